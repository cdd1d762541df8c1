// Automation scripts: any program on the layer can be driven by a script named in ZIVO_SCRIPT,
// headless or in the window presenter. The format is described in docs/automation-scripts.md.
// Controls take part through the messages below: a list box answers ZIVO_AM_SELECT and
// ZIVO_AM_DBLCLICK for the script commands `select` and `dblclick`.
#pragma once

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Exit codes of a program whose script failed.
#define ZIVO_EXIT_EXPECTATION_FAILED 86  // an expect-... command found something else
#define ZIVO_EXIT_SCRIPT_ERROR 87        // the script is malformed or a command cannot be done

// Messages the automation sends to controls (below WM_USER, unused by Windows 3.1). lParam is
// the item text (const char*); the control returns non-zero when it has such an item and has
// selected it (ZIVO_AM_SELECT) or selected and double-clicked it, notifying its parent as a
// person's double click would (ZIVO_AM_DBLCLICK).
#define ZIVO_AM_SELECT 0x0370
#define ZIVO_AM_DBLCLICK 0x0371

// For tests inside one process: runs `text` as a script (name is used in messages) instead of
// ZIVO_SCRIPT; relative screenshot paths are taken from the working directory of this call. A
// null text stops the current script.
void zivo_automation_start(const char* text, const char* name);
// For tests: failures call `handler` (code, message) instead of ending the program; the script
// stops. A null handler restores ending the program.
void zivo_automation_set_failure_handler(void (*handler)(int code, const char* message));
// True while a script has commands left (or is ending the program).
BOOL zivo_automation_running(void);

#ifdef __cplusplus
}
#endif
