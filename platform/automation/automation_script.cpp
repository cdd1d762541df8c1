// Parsing of automation scripts into commands with checked argument counts.
#include "automation_script.h"

#include <cctype>
#include <cstring>

namespace zivo {

namespace {

// Drives how parse_script reads one line: `fixed` and `optional` bound the words it collects, then
// either `text` takes the raw remainder of the line or the line must end there. No row sets both
// `text` and `list`, and rows with either one leave `optional` at 0. For example `scroll` is {2,
// false, false, 1}, so it takes two or three words, while `select` is {1, true, false, 0}, one
// word and then a text.
struct CommandForm {
    const char* name;
    int fixed;     // words before the text, or the minimum count for lists
    bool text;     // the rest of the line is one text argument
    bool list;     // any number (at least `fixed`) of words or quoted texts
    int optional;  // further optional words
};

// Names must be written in lower case here, because the typed name is lowered before it is
// compared. A new row gets its count checks from parse_script, but rules about the words
// themselves belong in check_words.
const CommandForm kForms[] = {
    {"wait", 0, false, false, 1},          {"menu", 1, false, true, 0},
    {"command", 1, false, false, 0},       {"click", 1, false, false, 0},
    {"dblclick", 1, true, false, 0},       {"select", 1, true, false, 0},
    {"type", 1, true, false, 0},           {"key", 1, false, true, 0},
    {"expect-title", 0, true, false, 0},   {"expect-window", 0, true, false, 0},
    {"expect-text", 1, true, false, 0},    {"expect-message", 0, true, false, 0},
    {"expect-cursor", 1, false, false, 0}, {"palette-change", 0, false, false, 0},
    {"screenshot", 1, false, false, 1},    {"quit", 0, false, false, 0},
    {"scroll", 2, false, false, 1},        {"click-at", 2, false, false, 0},
    {"expect-checked", 2, false, true, 0}, {"expect-enabled", 2, false, true, 0},
    {"expect-client", 2, false, false, 0}, {"expect-scroll", 4, false, false, 0},
    {"other-program", 1, false, false, 0}, {"activate-main", 0, false, false, 0},
    {"drop", 0, true, false, 0},
};

// Strips the outer quotes and resolves the escapes. A string that is not quoted at both ends comes
// back untouched with ok true, so a backslash in a bare word stays literal.
std::string unquote(const std::string& t, bool* ok) {
    *ok = true;
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return t;
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        char c = t[i];
        if (c == '\\' && i + 2 < t.size()) {
            char n = t[++i];
            switch (n) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                default:
                    *ok = false;
                    return t;
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Next word or quoted text from position p; false at the end of the line.
bool next_token(const std::string& line, size_t* p, std::string* out, bool* ok) {
    while (*p < line.size() && isspace(static_cast<unsigned char>(line[*p]))) ++*p;
    // False with ok untouched means the line simply ended; an unclosed quote also returns false
    // but clears ok, which is how the caller tells the two apart.
    if (*p >= line.size()) return false;
    size_t start = *p;
    if (line[*p] == '"') {
        ++*p;
        while (*p < line.size() && line[*p] != '"') {
            // A backslash skips the character after it, so \" does not end the token. This can
            // carry p past the end of the line, which is why the test after the loop is >= and
            // comes before substr.
            if (line[*p] == '\\') ++*p;
            ++*p;
        }
        if (*p >= line.size()) {
            *ok = false;
            return false;
        }
        // The token ends right at the closing quote, with no space required, so "a"b reads as two
        // tokens, a and b.
        ++*p;
        *out = unquote(line.substr(start, *p - start), ok);
        return true;
    }
    while (*p < line.size() && !isspace(static_cast<unsigned char>(line[*p]))) ++*p;
    *out = line.substr(start, *p - start);
    return true;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_number(const std::string& s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    // Refuses an empty string and a lone minus, and allows at most nine digits, so an accepted
    // number (up to 999999999 either way) fits a 32-bit int.
    if (i >= s.size() || s.size() - i > 9) return false;
    for (; i < s.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// The words of the state expectations and of other-program, checked with the rest of the script
// so that a mistake is found before the program starts using it. Keywords become lower case.
std::string check_words(ScriptCommand* cmd) {
    // The arguments are indexed without size checks here, so this must run after parse_script has
    // compared their count with `fixed`. An empty result means the words are acceptable.
    auto& a = cmd->args;
    const std::string& n = cmd->name;
    if (n == "expect-checked" || n == "expect-enabled") {
        // These two are list forms, so the answer is whichever word comes last; the words before
        // it keep their case.
        a.back() = lower(a.back());
        if (a.back() != "yes" && a.back() != "no")
            return n + " ends with yes or no, not \"" + a.back() + "\"";
    } else if (n == "expect-client") {
        if (!is_number(a[0]) || !is_number(a[1])) return "expect-client takes a width and a height";
    } else if (n == "expect-scroll") {
        a[0] = lower(a[0]);
        if (a[0] != "vert" && a[0] != "horz") return "expect-scroll takes vert or horz first";
        if (!is_number(a[1]) || !is_number(a[2]) || !is_number(a[3]))
            return "expect-scroll takes the numbers MIN MAX POS";
    } else if (n == "other-program") {
        a[0] = lower(a[0]);
        if (a[0] != "activate") return "other-program can only activate";
    }
    return "";
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

ScriptParse parse_script(const std::string& text) {
    ScriptParse result;
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the script.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string body = trim(line);
        if (body.empty() || body[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        size_t p = 0;
        std::string name;
        bool ok = true;
        next_token(body, &p, &name, &ok);
        for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const CommandForm* form = nullptr;
        for (const CommandForm& s : kForms)
            if (name == s.name) form = &s;
        // Clearing the commands makes the result all or nothing: after an error the caller never
        // holds the first part of a script.
        auto fail = [&](const std::string& why) {
            result.error = "line " + std::to_string(number) + ": " + why;
            result.commands.clear();
        };
        if (!form) {
            fail("unknown command \"" + name + "\"");
            return result;
        }
        ScriptCommand cmd;
        cmd.line = number;
        cmd.name = name;
        std::string arg;
        // List forms get a cap of 1048576, in effect no limit. For the others the loop stops at
        // the largest permitted count and leaves further words unread: `wait` reads at most one,
        // `scroll` three.
        int words = form->list ? 1 << 20 : form->fixed + form->optional;
        for (int i = 0; i < words; ++i) {
            size_t save = p;
            if (!next_token(body, &p, &arg, &ok)) {
                p = save;
                break;
            }
            if (form->text && i == form->fixed) {
                p = save;
                break;
            }
            cmd.args.push_back(arg);
            if (form->text && static_cast<int>(cmd.args.size()) == form->fixed) break;
        }
        // Tested before the count, so that `menu "File` is reported for its quotes and not for a
        // missing argument.
        if (!ok) {
            fail("unbalanced quotes or an unknown \\ escape");
            return result;
        }
        if (static_cast<int>(cmd.args.size()) < form->fixed) {
            fail(name + " needs " + std::to_string(form->fixed) + " argument(s)");
            return result;
        }
        if (form->text) {
            // The remainder is taken raw rather than token by token, which keeps inner spacing:
            // `type 12 Hello  world` gives the arguments 12 and Hello  world, with both spaces.
            std::string rest = trim(body.substr(std::min(p, body.size())));
            bool quoted_ok = true;
            std::string t = rest;
            if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
                t = unquote(rest, &quoted_ok);
            if (!quoted_ok) {
                fail("unknown \\ escape in the text");
                return result;
            }
            // Only these two may carry an empty text, which lets a script expect an empty title or
            // an empty control text.
            if (t.empty() && name != "expect-title" && name != "expect-text") {
                fail(name + " needs a text");
                return result;
            }
            cmd.args.push_back(t);
        } else {
            size_t save = p;
            std::string extra;
            if (next_token(body, &save, &extra, &ok)) {
                fail("too many arguments for " + name);
                return result;
            }
        }
        std::string wrong = check_words(&cmd);
        if (!wrong.empty()) {
            fail(wrong);
            return result;
        }
        result.commands.push_back(cmd);
        if (end == text.size()) break;
    }
    return result;
}

}  // namespace zivo
