// The shell operations of the Win16-style platform layer that the system calls: files dragged
// from another program (a file manager) and dropped on a window. A window that accepts dropped
// files (DragAcceptFiles) gets WM_DROPFILES (user.h) with an HDROP in wParam, reads the names
// and the point from it and frees it with DragFinish, as a Windows 3.1 program would.
#pragma once

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The files of one drop: a handle into the layer's table (a stale handle is refused).
typedef HANDLE HDROP;

// DragQueryFile's index for the number of files instead of a name.
#define DRAG_QUERY_COUNT 0xFFFF

// Sets or clears WS_EX_ACCEPTFILES: whether the window takes WM_DROPFILES.
void DragAcceptFiles(HWND window, BOOL accept);
// Name `index` of the drop (0 first) copied into `buffer` (at most size - 1 characters and the
// end), returning the characters copied; with a null buffer the name's length; with index
// 0xFFFF the number of files. 0 for a bad handle or index. Names are full paths as the file
// system has them.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// Where the files were dropped, in the client coordinates of the window that got them; TRUE
// when that is in its client area. A drop whose place the presenter could not tell gives (0, 0)
// and FALSE.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the drop's names; the handle is no longer valid.
void DragFinish(HDROP drop);

#ifdef __cplusplus
}
#endif
