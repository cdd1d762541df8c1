/*
 * Walks a command line once, from left to right, storing options straight through the pointers in
 * the caller's table and operands in the caller's vector. Parsing stops at the first help request
 * or error, so whatever came before it is already stored. The outcome then goes to
 * exit_after_options, which prints the usage if needed.
 */
#include "command_options.h"

#include <cstdio>
#include <cstring>

#include "commands.h"

parsed parse_options(const char* command, int argc, char** argv,
                     std::span<const command_option> table, std::vector<const char*>& operands) {
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // An empty argument is an operand too, since its first character is no dash.
        if (options_end || argument[0] != '-' || argument[1] == '\0') {
            operands.push_back(argument);
            continue;
        }
        if (!std::strcmp(argument, "--")) {
            options_end = true;
            continue;
        }
        if (!std::strcmp(argument, "--help") || !std::strcmp(argument, "-h")) return parsed::help;
        const command_option* option = nullptr;
        for (const command_option& row : table)
            if (!std::strcmp(argument, row.name)) option = &row;
        if (!option) {
            std::fprintf(stderr, "%s: unknown option '%s'\n", command, argument);
            return parsed::wrong;
        }
        if (!option->value) {
            *option->flag = true;
            continue;
        }
        // The next argument is taken whatever it looks like: "-d -q" stores "-q" as the value of
        // -d.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value (%s)\n", command, argument, option->value);
            return parsed::wrong;
        }
        *option->text = argv[++i];
    }
    return parsed::ok;
}

int exit_after_options(parsed outcome, int (*usage)(FILE* out, int code)) {
    switch (outcome) {
        case parsed::help:
            return usage(stdout, 0);
        case parsed::wrong:
            return usage(stderr, usage_error);
        case parsed::ok:
            break;
    }
    return -1;
}
