// The program entry of the Win16-style platform layer. A program links `zivo_entry`, which holds
// the process's main(): it joins the arguments into the one command line a Windows program gets,
// starts the linked modules (zivo_start_modules) and calls the program's WinMain. See
// docs/platform-kernel.md ("The program entry").
#pragma once

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The program's own entry, as Windows calls it: the instance, the previous instance (always 0:
// every process is a first instance), the command line without the program name, and the show
// command (SW_SHOWNORMAL). Its result is the process's exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command);

// The longest command line the entry builds (terminator included); longer ones are cut.
#define ZIVO_COMMAND_LINE_SIZE 4096

// Joins arguments into one command line: separated by one blank each, so an empty argument
// gives two blanks in a row; an argument holding a blank or a double quote is written in
// double quotes (a quote inside as two quotes), so a name with blanks stays one token. Writes
// at most size - 1 characters and the terminator; returns the length written.
int zivo_join_command_line(int count, const char* const* arguments, char* out, int size);

#ifdef __cplusplus
}
#endif
