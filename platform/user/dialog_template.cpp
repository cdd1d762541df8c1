// Dialog templates: the text form embedded as RT_DIALOG resources (docs/platform-dialogs.md).
// A template names the dialog, its position and size in dialog units, its style words, caption
// and font, then one line per control: kind, id, position, size, an optional quoted text and
// style words. Every number and word is checked; a bad line is reported by its number.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dialog_internal.h"

namespace zivo {

namespace {

// Turns dialog template text into a DialogTemplate, either from a string or from an RT_DIALOG
// resource that is loaded first. Each line is cut into tokens, and its first token decides whether
// the header, STYLE, CAPTION, FONT, END or the control parser handles it. Style words go through
// tables of bits to set and clear. Errors travel back as message strings, an empty one meaning
// success, and the first bad line stops the parse.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words and quoted texts ("\"" and "\\" inside quotes); '#' outside quotes
// starts a comment. Returns false on an unterminated quote.
bool tokenize(const std::string& line, std::vector<Token>* out) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash escapes just a quote or another backslash; before other characters
                // it is kept, so "C:\dir" stays as written. A text that ends in a backslash must
                // double it, or the closing quote is taken as part of the text.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text.push_back(line[i++]);
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.text.push_back(d);
                }
            }
            if (!closed) return false;
        } else {
            // A word runs to the next white space, so a '#' or a quote in its middle belongs to
            // the word.
            while (i < line.size() && !isspace(static_cast<unsigned char>(line[i])))
                t.text.push_back(line[i++]);
        }
        out->push_back(t);
    }
    return true;
}

// Accepts an unquoted decimal within min and max, both included, and leaves *v alone on failure.
bool number(const Token& t, int min, int max, int* v) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    long n = strtol(t.text.c_str(), &end, 10);
    // *end is nonzero when characters remain after the digits, so "12px" and "0x10" fail. A value
    // too big for long comes back clamped by strtol and then fails the range test.
    if (*end || n < min || n > max) return false;
    *v = static_cast<int>(n);
    return true;
}

bool same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

struct Kind {
    const char* name;
    const char* class_name;
    DWORD style;
};
// The kinds of control line and the style each starts with.
const Kind kKinds[] = {
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX},
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP},
    {"ICON", "STATIC", SS_ICON},
    {"EDITTEXT", "EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {"SCROLLBAR", "SCROLLBAR", SBS_HORZ},
};

// A style word turns on the bits in set and turns off those in clear; a "no..." word can thus
// remove a default that came from the control's kind.
struct Word {
    const char* name;
    DWORD set;
    DWORD clear;
};
const Word kControlWords[] = {
    {"group", WS_GROUP, 0},         {"tabstop", WS_TABSTOP, 0},     {"notabstop", 0, WS_TABSTOP},
    {"disabled", WS_DISABLED, 0},   {"hidden", 0, WS_VISIBLE},      {"border", WS_BORDER, 0},
    {"noborder", 0, WS_BORDER},     {"vscroll", WS_VSCROLL, 0},     {"novscroll", 0, WS_VSCROLL},
    {"hscroll", WS_HSCROLL, 0},     {"sort", LBS_SORT, 0},          {"nonotify", 0, LBS_NOTIFY},
    {"vert", SBS_VERT, 0},          {"horz", 0, SBS_VERT},          {"noprefix", SS_NOPREFIX, 0},
    {"uppercase", ES_UPPERCASE, 0}, {"lowercase", ES_LOWERCASE, 0}, {"lefttext", BS_LEFTTEXT, 0},
};
const Word kDialogWords[] = {
    {"caption", WS_CAPTION, 0},   {"modalframe", DS_MODALFRAME, 0}, {"sysmenu", WS_SYSMENU, 0},
    {"visible", WS_VISIBLE, 0},   {"border", WS_BORDER, 0},         {"sysmodal", DS_SYSMODAL, 0},
    {"absalign", DS_ABSALIGN, 0}, {"noidlemsg", DS_NOIDLEMSG, 0},
};

// Words match in any letter case and change the style at once, so of two opposite words on a line
// the later wins: "tabstop notabstop" ends without WS_TABSTOP. An unknown word leaves the style
// unchanged.
template <size_t N>
bool apply_word(const Word (&words)[N], const std::string& w, DWORD* style) {
    for (const Word& x : words)
        if (same(w, x.name)) {
            *style = (*style | x.set) & ~x.clear;
            return true;
        }
    return false;
}

std::string at(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Needs at least one token, which the caller ensures by skipping empty lines. The control is
// appended after all checks pass, so a bad line adds nothing, and controls keep the order of the
// text.
std::string parse_control(const std::vector<Token>& t, int line, DialogTemplate* out) {
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (same(t[0].text, k.name)) kind = &k;
    if (!kind) return at(line, "unknown line \"" + t[0].text + "\"");
    // This check must come before the reads of t[1] to t[5] below.
    if (t.size() < 6) return at(line, t[0].text + " needs ID X Y WIDTH HEIGHT");
    ControlTemplate c;
    c.class_name = kind->class_name;
    // Controls start visible, which is why the word list has "hidden" but no word for the
    // opposite.
    c.style = kind->style | WS_VISIBLE;
    c.line = line;
    if (!number(t[1], -1, 65535, &c.id)) return at(line, "the id is a number from -1 to 65535");
    if (!number(t[2], 0, 32767, &c.x) || !number(t[3], 0, 32767, &c.y) ||
        !number(t[4], 0, 32767, &c.cx) || !number(t[5], 0, 32767, &c.cy))
        return at(line, "position and size are numbers from 0 to 32767");
    // Tokens 0 to 5 are the kind and five numbers. A text is taken at index 6 alone, so a quoted
    // token after a style word is refused even if it is the first.
    size_t i = 6;
    if (i < t.size() && t[i].quoted) c.text = t[i++].text;
    for (; i < t.size(); ++i) {
        if (t[i].quoted) return at(line, "only one text per control");
        if (!apply_word(kControlWords, t[i].text, &c.style))
            return at(line, "unknown style word \"" + t[i].text + "\"");
    }
    // An id of -1 is stored as 65535, its 16-bit form, so both spellings give the same control id.
    if (c.id == -1) c.id = 0xFFFF;
    out->controls.push_back(c);
    return "";
}

}  // namespace

// Clears *out first. After an error *out may hold the part parsed so far, so callers should use it
// only when the result is empty.
std::string parse_dialog_template(const std::string& text, DialogTemplate* out) {
    *out = DialogTemplate{};
    bool begun = false, ended = false;
    int line_no = 0;
    size_t pos = 0;
    // The test is <= so that a last line without a newline is read. For "END" alone, size 3, no
    // newline is found, pos becomes 4 and the loop stops.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        // Blank and comment lines count too, so reported numbers match the text.
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<Token> t;
        if (!tokenize(line, &t)) return at(line_no, "a text has no closing quote");
        // Comes before the test for END, which lets blank lines and comments follow it.
        if (t.empty()) continue;
        if (ended) return at(line_no, "text after END");
        const std::string& key = t[0].text;
        if (!begun) {
            if (!same(key, "DIALOG") || t.size() != 6)
                return at(line_no, "a template starts with DIALOG NAME X Y WIDTH HEIGHT");
            out->name = t[1].text;
            if (!number(t[2], 0, 32767, &out->x) || !number(t[3], 0, 32767, &out->y) ||
                !number(t[4], 1, 32767, &out->cx) || !number(t[5], 1, 32767, &out->cy))
                return at(line_no, "position and size are numbers (size at least 1)");
            // STYLE lines add to this base, and several of them accumulate. The dialog is not
            // visible unless the word "visible" is given.
            out->style = WS_POPUP;
            begun = true;
        } else if (same(key, "END") && t.size() == 1) {
            ended = true;
        } else if (same(key, "STYLE")) {
            for (size_t i = 1; i < t.size(); ++i)
                if (t[i].quoted || !apply_word(kDialogWords, t[i].text, &out->style))
                    return at(line_no, "unknown style word \"" + t[i].text + "\"");
        } else if (same(key, "CAPTION")) {
            if (t.size() != 2 || !t[1].quoted) return at(line_no, "CAPTION \"TEXT\"");
            out->caption = t[1].text;
        } else if (same(key, "FONT")) {
            // The count is tested first because the later conditions read t[1] and t[2]. Without a
            // FONT line font_points stays 0, the system font.
            if (t.size() != 3 || !number(t[1], 1, 72, &out->font_points) || !t[2].quoted)
                return at(line_no, "FONT POINTS \"FACE\" (1 to 72 points)");
            out->font_face = t[2].text;
        } else {
            std::string e = parse_control(t, line_no, out);
            if (!e.empty()) return e;
        }
    }
    if (!begun) return "the template is empty";
    if (!ended) return "the template has no END";
    return "";
}

// *error is set on each path and is empty on success. *out is untouched when the resource is not
// found or cannot be loaded.
bool load_dialog_template(HINSTANCE instance, LPCSTR name, DialogTemplate* out,
                          std::string* error) {
    if (!instance) instance = zivo_program_instance();
    HRSRC found = FindResource(instance, name, RT_DIALOG);
    if (!found) {
        *error = "no dialog template";
        return false;
    }
    HGLOBAL data = LoadResource(instance, found);
    const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    if (!bytes) {
        *error = "the template cannot be loaded";
        return false;
    }
    // The length comes from the resource, so the bytes need no terminating zero. The copy must be
    // made before the resource is unlocked and freed, since parsing happens afterwards.
    std::string text(bytes, SizeofResource(instance, found));
    UnlockResource(data);
    FreeResource(data);
    *error = parse_dialog_template(text, out);
    return error->empty();
}

}  // namespace zivo
