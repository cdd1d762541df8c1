// The options of a command, parsed from one table: one more option is one more row.
#pragma once

#include <span>
#include <string>
#include <vector>

// One option: a flag sets `flag`; an option with a value (named `value` in messages) stores
// the argument after it in `text`.
struct command_option {
    const char* name;   // as typed: "-q", "--json"
    const char* value;  // the value's name ("DIR"), or null for a flag
    bool* flag = nullptr;
    std::string* text = nullptr;
};

#include <cstdio>

enum class parsed { ok, help, wrong };

// Sorts argv[1..argc) into the options of `table` and the operands; "--help" and "-h" ask for
// the help; "-" alone is an operand, and so is everything after "--". A wrong command line is
// reported on stderr under `command` ("zivojpeg expand").
parsed parse_options(const char* command, int argc, char** argv,
                     std::span<const command_option> table, std::vector<const char*>& operands);

// What a command does after parse_options: -1 to go on (parsed::ok); else the exit code after
// `usage` printed the usage, on the standard output for the help (0), on the standard error for
// a wrong command line (64).
int exit_after_options(parsed outcome, int (*usage)(FILE* out, int code));
