// KERNEL operations of the Win16-style platform layer: global memory, files, profile files,
// modules and exports, resources, clock, directories and texts. Each function behaves as Windows
// 3.1 would for the uses this system makes of it; where the layer differs, the comment says so.
#pragma once

#include <stdarg.h>

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Global memory --------------------------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GMEM_DISCARDED 0x4000
#define GMEM_INVALID_HANDLE 0x8000  // GlobalFlags of a handle that is not a live block

// The largest block GlobalAlloc and GlobalReAlloc hand out (256 MiB); larger requests fail.
#define ZIVO_GLOBAL_SIZE_LIMIT 0x10000000UL

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // 0 on failure or beyond the size limit
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);  // ZEROINIT also clears the grown part
void* GlobalLock(HGLOBAL mem);                                // NULL for a stale or foreign handle
BOOL GlobalUnlock(HGLOBAL mem);   // non-zero while the block is still locked
HGLOBAL GlobalFree(HGLOBAL mem);  // 0 on success, the handle on failure
DWORD GlobalSize(HGLOBAL mem);    // 0 for a bad handle
UINT GlobalFlags(HGLOBAL mem);    // lock count in GMEM_LOCKCOUNT
// Copies `count` bytes from src to dest (the areas may be of any size).
void hmemcpy(void* dest, const void* src, long count);

// Test control: the next `count` allocations (GlobalAlloc, GlobalReAlloc) fail.
void zivo_fail_next_allocations(int count);
// Test control: the next `count` allocations of exactly `bytes` bytes fail (also set for a whole
// run by the environment: ZIVO_TEST_FAIL_ALLOCATION=BYTES[xCOUNT]).
void zivo_fail_allocations_of_size(DWORD bytes, int count);
// Test control: the number of live global blocks (to show that nothing leaks).
unsigned zivo_global_block_count(void);

// ---- Files ------------------------------------------------------------------------------------
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_SEARCH 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define READ OF_READ
#define WRITE OF_WRITE
#define READ_WRITE OF_READWRITE
#define OFS_MAXPATHNAME 260

typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT;

// OF_SEARCH looks in the current directory, the program's directory and PATH, in that order, and
// puts the fully qualified name found into szPathName.
HFILE OpenFile(LPCSTR name, OFSTRUCT* info, UINT style);
// Opens an existing file (OF_READ, OF_WRITE or OF_READWRITE); HFILE_ERROR on failure.
HFILE _lopen(LPCSTR name, int mode);
// Creates a file, or empties an existing one, for writing; HFILE_ERROR on failure.
HFILE _lcreat(LPCSTR name, int attribute);
UINT _lread(HFILE file, void* buffer, UINT bytes);  // (UINT)HFILE_ERROR on error
// Reads up to `bytes` bytes; returns how many were read, or -1 on failure.
long _hread(HFILE file, void* buffer, long bytes);
// Writes `bytes` bytes; returns how many were written, or (UINT)-1 on failure.
UINT _lwrite(HFILE file, const void* buffer, UINT bytes);
// Writes `bytes` bytes; returns how many were written, or -1 on failure.
long _hwrite(HFILE file, const void* buffer, long bytes);
LONG _llseek(HFILE file, LONG offset, int origin);  // origin 0 start, 1 current, 2 end
HFILE _lclose(HFILE file);                          // 0 on success
// Test control: the number of files open through this layer (to show that nothing leaks).
unsigned zivo_open_file_count(void);

// Files written whole (no Windows counterpart). zivo_create_replacement begins a new version of
// the file `name` leads to (a symbolic link is followed to its final target, which need not
// exist): a new, empty file under a unique name in that target's directory, open for reading and
// writing; HFILE_ERROR, with nothing made, when the target exists and is not a regular file or is
// read-only, or the directory cannot take a new file. zivo_commit_replacement puts the complete
// file in place of the target in one step (the target's owner and mode kept, flushed to disk,
// renamed over it) and closes the handle; FALSE when that fails, the new file then removed and
// the target left as it was. _lclose of a new version that was not committed removes it.
HFILE zivo_create_replacement(LPCSTR name);  // see above
BOOL zivo_commit_replacement(HFILE file);    // see above

// ---- Profile (INI) files --------------------------------------------------------------------
// Copies the text under `key` in `section` of the profile file (default_value when there is none)
// into buffer, at most size - 1 characters; a null key lists the section's keys, a null section
// the sections. Returns the length.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size, LPCSTR file);
// The number under `key` in `section` of the profile file, or default_value when there is none.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file);
// Writes `value` under `key` in `section` of the profile file (a null key removes the section, a
// null value the key).
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Test control: when `bytes` >= 0, the next WritePrivateProfileString stops after writing that
// many bytes of the new file and kills the process, to show that a crash leaves the old file.
void zivo_set_profile_crash_point(long bytes);

// ---- Modules, exports and resources ---------------------------------------------------------
typedef void (*FARPROC)(void);

typedef struct ZIVO_EXPORT {
    const char* name;  // upper case, as in a module definition file
    WORD ordinal;
    FARPROC proc;
} ZIVO_EXPORT;

typedef struct ZIVO_MODULE {
    const char* name;  // module name, e.g. "ZIVOJPEG"
    const ZIVO_EXPORT* exports;
    unsigned export_count;
    // Start-up and exit entries; either may be null. lib_main returns non-zero for success.
    int (*lib_main)(HINSTANCE instance, WORD data_segment, WORD heap_size, LPSTR command_line);
    int (*wep)(int exit_code);
} ZIVO_MODULE;

typedef struct ZIVO_RESOURCE {
    LPCSTR type;  // a string ("JPEGDIB") or MAKEINTRESOURCE(RT_...)
    LPCSTR name;  // a string ("QCALIB") or MAKEINTRESOURCE(id)
    const BYTE* data;
    DWORD size;
} ZIVO_RESOURCE;

// Registration, called from static constructors of each module (program or shared object). The
// anchor is any address inside the module; the layer finds the module's file from it.
void zivo_register_module(const ZIVO_MODULE* module, const void* anchor);
// Registers the resources embedded in the module that holds `anchor` (called by the generated
// code).
void zivo_register_resources(const ZIVO_RESOURCE* table, unsigned count, const void* anchor);

#define ZIVO_DECLARE_MODULE(descriptor)                                       \
    static void zivo_module_ctor_(void) __attribute__((constructor));         \
    static void zivo_module_ctor_(void) {                                     \
        zivo_register_module(&(descriptor), (const void*)&zivo_module_ctor_); \
    }

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)

// LoadLibrary returns a handle above 32 (module handles are 256 or more), or an error code: 2 file
// not found, 3 path not found, 11 not a loadable shared object (or its symbols do not resolve),
// 14 a shared object that declares no module, 20 the module's lib_main returned 0. A library
// loaded this way is started (lib_main) before LoadLibrary returns; a library linked to the
// program is started by zivo_start_modules() or at the first lookup on it, whichever comes first.
HINSTANCE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HINSTANCE module);  // the last FreeLibrary calls wep and unloads the module
FARPROC GetProcAddress(HINSTANCE module,
                       LPCSTR name);  // name in any case, or MAKEINTRESOURCE(ordinal)
// The handle of the loaded module of that name, or 0.
HMODULE GetModuleHandle(LPCSTR name);
// Copies the module's file path into buffer (at most size - 1 characters); returns its length.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);
HINSTANCE zivo_program_instance(void);  // the program's own instance, valid before main runs
// Runs lib_main of every library linked to the program that has not started yet, in the order
// they were loaded (dependencies first). The program's entry calls it before WinMain.
void zivo_start_modules(void);

// The resource of that name and type in the module, or 0.
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
// A handle to the resource's bytes, or 0.
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
// The resource's bytes, or null.
void* LockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);  // as in Windows: FALSE on success
#define UnlockResource(resource) GlobalUnlock(resource)
// The size of the resource in bytes, 0 for a bad handle.
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

// ---- Clock and version ----------------------------------------------------------------------
typedef struct ZIVO_TIME_OF_DAY {
    BYTE hour, minute, second, hundredths;
} ZIVO_TIME_OF_DAY;

DWORD GetTickCount(void);                          // milliseconds, monotonic
void zivo_get_time_of_day(ZIVO_TIME_OF_DAY* now);  // the DOS time of day
DWORD GetVersion(void);                            // Windows 3.10: low byte 3, next byte 10
void UnlockSegment(UINT segment);                  // nothing to do on flat memory
// Test control: GetVersion reports `version` instead (0x0003 is Windows 3.0); 0 restores 3.10.
void zivo_set_test_version(DWORD version);

// Test controls: fix the time of day and the tick count (clear to return to the real clock).
void zivo_set_test_time_of_day(const ZIVO_TIME_OF_DAY* fixed);
// Test control: GetTickCount returns `ticks` until the clock is cleared.
void zivo_set_test_tick_count(DWORD ticks);
// Test control: GetTickCount follows the real clock again.
void zivo_clear_test_clock(void);

// ---- Directories and path names -------------------------------------------------------------
// There are no drives on POSIX: the drive part of a path is always empty and changing the drive
// does nothing. The separator is '/'. _splitpath and _makepath cut each part to these sizes
// (terminator included).
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
// Copies the working directory into buffer; null when it does not fit.
char* _getcwd(char* buffer, int size);
// Changes the working directory; 0, or -1 on failure.
int _chdir(const char* path);
int _getdrive(void);      // always 0
int _chdrive(int drive);  // does nothing, returns 0
// Splits a path into its drive (always empty), directory, name and extension.
void _splitpath(const char* path, char* drive, char* dir, char* name, char* ext);
// Joins a drive, directory, name and extension into a path.
void _makepath(char* path, const char* drive, const char* dir, const char* name, const char* ext);

// ---- Texts ------------------------------------------------------------------------------------
// The length of a text.
int lstrlen(LPCSTR text);
// Copies src to dest; returns dest.
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
// Appends src to dest; returns dest.
LPSTR lstrcat(LPSTR dest, LPCSTR src);
// Compares two texts; negative, 0 or positive.
int lstrcmp(LPCSTR a, LPCSTR b);
// Compares two texts without regard to letter case; negative, 0 or positive.
int lstrcmpi(LPCSTR a, LPCSTR b);
// Conversions: %d %i %u %ld %lu %x %lx %X %s %ls %c %%, widths, precision, and the '-', '0' and
// '#' flags. Win16 passes %d as a 16-bit int; here %d takes an int, and %ld a long-sized
// argument of which the low 32 bits are printed (so a LONG and a long both work). Like Windows,
// wsprintf and wvsprintf write at most 1024 bytes, terminator included; a null %s prints (null).
int wsprintf(LPSTR out, LPCSTR format, ...);
// Formats `args` into out (at most 1024 bytes with the terminator, as in Windows); returns the
// length.
int wvsprintf(LPSTR out, LPCSTR format, va_list args);
// The bounded form: never writes more than `size` bytes (terminator included); cuts the rest.
int zivo_wvsnprintf(LPSTR out, int size, LPCSTR format, va_list args);
// wsprintf into a buffer of `size` bytes, cut to fit; returns the length written.
int zivo_wsnprintf(LPSTR out, int size, LPCSTR format, ...);

#ifdef __cplusplus
}
#endif
