// The viewer's command line: the file to display and the switches T (test mode) and F (JPEG rows
// through the row writer). Tokens end at a blank; parsing ends at the first empty token. On
// POSIX a token that begins with '/' is a path unless it is a switch word ("/T", "/f"), and a
// token in double quotes is one token, so names with blanks arrive whole.
#include "command_line.h"

#include <cstring>
#include <string>
#include <string_view>

#include "file_names.h"
#include "viewer_state.h"

namespace qzk {
namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';

// Takes the token at `scan` and moves `scan` past the blank that ends it. Blanks inside double
// quotes belong to the token, the quotes themselves do not, and two quotes inside quotes stand
// for one (as the program entry writes an argument that holds a quote).
std::string next_token(const char*& scan) {
    std::string token;
    bool quoted = false;
    while (*scan) {
        const char c = *scan++;
        if (c == kQuote) {
            if (quoted && *scan == kQuote) {
                token += kQuote;
                ++scan;
            } else {
                quoted = !quoted;
            }
        } else if (c == kBlank && !quoted) {
            break;
        } else {
            token += c;
        }
    }
    return token;
}

bool is_prefix(char c) {
    return c == '/' || c == '-';
}

// The token without its leading '/' and '-' characters.
std::string_view without_prefixes(std::string_view token) {
    size_t start = 0;
    while (start < token.size() && is_prefix(token[start])) ++start;
    return token.substr(start);
}

// Whether the last element of a path has an extension (from its last '.') and a name before it.
struct name_facts {
    bool has_name;
    bool has_ext;
};

name_facts facts_of(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot == std::string_view::npos || base == "." || base == "..") {
        return {!base.empty(), false};
    }
    return {dot > 0, true};
}

// A token that begins with '/' is a path, unless after its '/' and '-' characters it is a word
// with no further '/' and no extension: that is a switch, as "/T" always was.
bool is_absolute_path(std::string_view token) {
    if (token.empty() || token[0] != '/') return false;
    std::string_view word = without_prefixes(token);
    return word.find('/') != std::string_view::npos || facts_of(word).has_ext;
}

// The first file argument that passes becomes the current file; a failed one sets bad_argument
// and leaves the place for a later one.
void take_file_argument(std::string_view token) {
    if (viewer.current_file[0] != '\0') return;
    file_name_record& record = viewer.source_name;
    if (token.size() >= sizeof record.typed) {  // refused whole rather than cut
        viewer.bad_argument = true;
        return;
    }
    std::memcpy(record.typed, token.data(), token.size());
    record.typed[token.size()] = '\0';
    if (validate_file_name(&record, name_mode::display_source)) {
        lstrcpy(viewer.current_file, record.full_path);
    } else {
        viewer.bad_argument = true;
    }
}

void take_switch(char letter) {
    switch (letter) {
        case 'F':
        case 'f':
            viewer.row_callback_mode = true;
            break;
        case 'T':
        case 't':
            viewer.test_mode = true;
            break;
        default:  // other switches are ignored
            break;
    }
}

}  // namespace

void parse_command_line(const char* command_line) {
    if (!command_line || !*command_line) return;
    viewer.current_file[0] = '\0';
    const char* scan = command_line;
    while (*scan) {
        const std::string token = next_token(scan);
        if (is_absolute_path(token)) {
            take_file_argument(token);
            continue;
        }
        std::string_view word = without_prefixes(token);
        if (word.empty()) return;  // a blank after a blank (or a lone prefix) ends the line
        name_facts facts = facts_of(word);
        if (facts.has_name && facts.has_ext) {
            take_file_argument(word);
        } else {
            take_switch(word[0]);
        }
    }
}

}  // namespace qzk
