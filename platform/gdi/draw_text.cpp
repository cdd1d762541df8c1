// DrawText: text formatted in a rectangle with line breaks, word wrapping, alignment, '&'
// prefixes and tabs; DT_CALCRECT measures without drawing.
#include <cstring>
#include <string>

#include "text.h"

namespace zivo {
namespace {

struct text_line {
    std::string text;
    int underline_at = -1;  // index in text of the character a '&' prefix marks
};

// Removes '&' prefixes ("&&" is one '&') and notes the marked character.
text_line strip_prefixes(const std::string& raw, bool prefixes) {
    text_line line;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (prefixes && raw[i] == '&') {
            if (i + 1 < raw.size() && raw[i + 1] == '&') {
                line.text += '&';
                ++i;
                continue;
            }
            if (i + 1 < raw.size()) line.underline_at = static_cast<int>(line.text.size());
            continue;
        }
        line.text += raw[i];
    }
    return line;
}

// Expands tabs to stops every `stop` pixels, using spaces of the font.
std::string expand_tabs(font_instance* f, const std::string& s, int stop) {
    std::string out;
    int x = 0;
    int space = std::max(1, char_width(f, ' '));
    for (char c : s) {
        if (c == '\t') {
            int next = stop > 0 ? (x / stop + 1) * stop : x + space;
            while (x < next) {
                out += ' ';
                x += space;
            }
        } else {
            out += c;
            x += char_width(f, static_cast<unsigned char>(c));
        }
    }
    return out;
}

int width_of(font_instance* f, const std::string& s) {
    return run_width(f, s.data(), static_cast<int>(s.size()));
}

// Splits a paragraph into lines no wider than `limit` at blanks; a word wider than the limit
// stands on a line of its own. Lines are (start, length) in the paragraph.
void wrap(font_instance* f, const std::string& para, int limit,
          std::vector<std::pair<size_t, size_t>>* out) {
    size_t i = 0, line_start = std::string::npos, line_end = 0;
    while (i < para.size()) {
        while (i < para.size() && para[i] == ' ') ++i;
        if (i >= para.size()) break;
        size_t j = para.find(' ', i);
        if (j == std::string::npos) j = para.size();
        if (line_start == std::string::npos) {
            line_start = i;
        } else if (width_of(f, para.substr(line_start, j - line_start)) > limit) {
            out->push_back({line_start, line_end - line_start});
            line_start = i;
        }
        line_end = j;
        i = j;
    }
    if (line_start == std::string::npos) line_start = line_end = 0;
    out->push_back({line_start, line_end - line_start});
}

}  // namespace
}  // namespace zivo

using namespace zivo;

extern "C" int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
    dc_record* d = get_dc(dc);
    if (!d || !rect || (!text && count != 0)) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(text));
    font_instance* f = dc_font(*d);
    const font_metrics& m = metrics_of(f);
    bool single = format & DT_SINGLELINE;
    bool prefixes = !(format & DT_NOPREFIX);
    int line_height = m.height + ((format & DT_EXTERNALLEADING) ? m.external_leading : 0);
    int tab_chars = (format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8;
    int limit = rect->right - rect->left;

    // Paragraphs at line ends (single-line text shows them as blanks), then wrapped lines.
    std::vector<std::string> paragraphs;
    std::string current;
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (single) {
                current += ' ';
                continue;
            }
            paragraphs.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < count && text[i + 1] == '\n') ++i;
            continue;
        }
        current += c;
    }
    paragraphs.push_back(current);
    std::vector<text_line> lines;
    for (const std::string& p : paragraphs) {
        text_line stripped = strip_prefixes(p, prefixes);
        std::string body = stripped.text;
        if (format & DT_EXPANDTABS) body = expand_tabs(f, body, tab_chars * m.average_width);
        if ((format & DT_WORDBREAK) && !single && width_of(f, body) > limit) {
            std::vector<std::pair<size_t, size_t>> parts;
            wrap(f, body, limit, &parts);
            for (auto [start, length] : parts) {
                int mark = stripped.underline_at - static_cast<int>(start);
                lines.push_back({body.substr(start, length),
                                 mark >= 0 && mark < static_cast<int>(length) ? mark : -1});
            }
        } else {
            lines.push_back({body, stripped.underline_at});
        }
    }
    int total = line_height * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const text_line& l : lines) widest = std::max(widest, width_of(f, l.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    if (single && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect->bottom - line_height;
    // Clip to the rectangle unless told not to; the DC's own clipping is restored afterwards.
    std::vector<clip_op> saved_ops = d->ops;
    std::vector<RECT> saved_clip = d->clip;
    if (!(format & DT_NOCLIP)) {
        d->ops.push_back({true, RECT{dc_x(*d, rect->left), dc_y(*d, rect->top),
                                     dc_x(*d, rect->right), dc_y(*d, rect->bottom)}});
        rebuild_clip(*d);
    }
    int y = top;
    for (const text_line& l : lines) {
        int w = width_of(f, l.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (limit - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        draw_run(*d, f, dc_x(*d, x), dc_y(*d, y), l.text.data(), static_cast<int>(l.text.size()),
                 l.underline_at);
        y += line_height;
    }
    d->ops.swap(saved_ops);
    d->clip.swap(saved_clip);
    return total;
}
