// The text form of automation scripts: one command per line, '#' starts a comment line.
#pragma once

#include <string>
#include <vector>

namespace zivo {

struct ScriptCommand {
    int line = 0;
    std::string name;               // lower case: "wait", "menu", "expect-title", ...
    std::vector<std::string> args;  // the arguments, quotes removed
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error;  // empty when the whole text was understood
};

// Parses a script. Commands whose last argument is a text take the rest of the line as that
// text (a text wholly in double quotes loses them and has \n, \r, \t, \" and \\ replaced);
// `menu` and `key` take several arguments, each a word or a quoted text.
ScriptParse parse_script(const std::string& text);

}  // namespace zivo
