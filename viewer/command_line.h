// The viewer's command line: an optional file to display and the switches T and F.
#pragma once

namespace qzk {

// Reads the command line into current_file, bad_argument, test_mode and row_callback_mode.
// Tokens end at a blank; a token in double quotes (a name with blanks) is taken whole. A token
// with a name and an extension, or one that begins with '/' and is not a switch word, is the
// file argument (the first valid one counts), checked in the display-source mode; any other
// token is a switch read by its first character after any '/' or '-' (F, T; others ignored).
// Parsing ends at the first empty token (two blanks).
void parse_command_line(const char* command_line);

}  // namespace qzk
