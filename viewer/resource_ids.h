// Command numbers of the menu "QZKMENU" and the control ids of the viewer's dialog templates.
// The resource texts in resources/ use the same numbers.
#pragma once

namespace qzk {

// Menu commands (the item numbers of "QZKMENU"), and the two that start-up posts.
constexpr int kCmdDisplay = 101;           // File "&Display..."
constexpr int kCmdCompress = 102;          // File "&Compress..." (no action)
constexpr int kCmdExpand = 103;            // File "&Expand..."
constexpr int kCmdExpandAndShow = 104;     // File "Expand and &Show..."
constexpr int kCmdDisplayCurrent = 105;    // posted at start-up: display current_file
constexpr int kCmdStartupImage = 106;      // posted at start-up: show the start-up image
constexpr int kCmdExit = 199;              // File "E&xit"
constexpr int kCmdAbout = 999;             // File "&About..."
constexpr int kCmdClearWindow = 201;       // View "&Clear Window"
constexpr int kCmdVerticalMirror = 202;    // View "&Vertical Mirror"
constexpr int kCmdHorizontalMirror = 203;  // View "&Horizontal Mirror"
constexpr int kCmdZoom = 204;              // View "&Zoom"
constexpr int kCmdPathPrefs = 301;         // Preferences "&Paths..."
constexpr int kCmdPrefsDisplay = 302;      // Preferences "&Display..."
constexpr int kCmdPrefsExpand = 303;       // Preferences "&Expand..."
constexpr int kCmdPrefsCompress = 304;     // Preferences "&Compress..." (no action)

// Zoom dialog "ZOOM".
constexpr int kIdZoomIcon = 967;
constexpr int kIdZoom100 = 226;  // "100 %"
constexpr int kIdZoomScrollBar = 222;
constexpr int kIdZoomLabel = 221;  // "Zoom Percent:"
constexpr int kIdZoomValue = 223;
constexpr int kIdZoomMinimum = 224;  // written "25" (the template has no such control)
constexpr int kIdZoomMaximum = 225;  // written "300" (the template has no such control)
constexpr int kIdMakerIcon = 978;    // "ZIVO1ICO"

// Display "LOADFILE" and Expand "EXPD2IMG" dialogs.
constexpr int kIdNameLabel = 121;  // "File&name:"
constexpr int kIdSourceName = 521;
constexpr int kIdSourceDirText = 523;
constexpr int kIdSwapDirs = 957;    // "Swap Src/Dst"
constexpr int kIdFilesLabel = 123;  // "&Files:"
constexpr int kIdFileList = 531;
constexpr int kIdDirsLabel = 124;  // "&Directories:"
constexpr int kIdDirList = 532;
constexpr int kIdSaveAsLabel = 126;  // "&Save As:"
constexpr int kIdDestName = 522;
constexpr int kIdDestDirText = 524;
// File information panel: File Size, Type, Bytes/Pixel, Color, Width, Height, Quant, Sampling.
constexpr int kIdInfoFirst = 720;
constexpr int kIdInfoLast = 727;

// Path Preferences "PATHLOCK".
constexpr int kIdLockSource = 127;
constexpr int kIdLockDestination = 128;
constexpr int kIdSourcePathText = 132;
constexpr int kIdDestPathText = 133;
constexpr int kIdSourceDirList = 134;
constexpr int kIdDestDirList = 135;
constexpr int kIdSelectSourceLabel = 136;
constexpr int kIdSelectDestLabel = 137;

// About "ABOUTQZK".
constexpr int kIdAboutVersion = 901;
constexpr int kIdAboutMaker = 968;
constexpr int kIdAboutMore = 998;  // "More"

}  // namespace qzk
