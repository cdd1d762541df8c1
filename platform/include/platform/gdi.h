// GDI operations of the Win16-style platform layer: device capabilities, device contexts,
// bitmaps and device-independent bitmaps, palettes, blits, brushes, pens and text. Each function
// behaves as Windows 3.1 would for the uses this system makes of it; where the layer differs, the
// comment says so. All drawing happens on the virtual screen (platform/screen.h) or on memory
// bitmaps; window device contexts are handed out by the window manager (GetDC, BeginPaint).
#pragma once

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef DWORD COLORREF;

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))  // nearest colour of the selected palette
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))  // entry i of that palette
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF

// ---- Device capabilities (GetDeviceCaps) -----------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// On the virtual screen: BITSPIXEL 4, 8 or 24 with PLANES 1; RASTERCAPS has RC_BITBLT and
// RC_STRETCHBLT unless the screen was configured with `nobitblt`, RC_PALETTE in 8-bit mode;
// SIZEPALETTE 256 and NUMRESERVED 20 in 8-bit mode, else 0; NUMCOLORS 16 (4-bit), 20 (8-bit, the
// static colours) or -1 (24-bit). A memory DC reports the capabilities of the screen.
int GetDeviceCaps(HDC dc, int index);

// ---- Raster operations ------------------------------------------------------------------------
// Ternary raster operations: the high word's low byte is the operation's truth table over
// pattern (brush), source and destination; the layer computes any of the 256 from that byte.
// On palette and 16-colour surfaces they work on the colour indices, as on a real device.
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

// ---- Stock objects ----------------------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

HGDIOBJ GetStockObject(int object);  // 0 for an unknown number

// ---- Device contexts --------------------------------------------------------------------------
// Window DCs come from the window manager (GetDC, GetWindowDC, BeginPaint); these are the GDI
// operations on any DC. Coordinates are logical: device = logical - window origin (MM_TEXT).
HDC CreateCompatibleDC(HDC dc);  // a memory DC with a 1x1 monochrome bitmap; dc may be 0
BOOL DeleteDC(HDC dc);           // memory DCs only; a window DC is released by its window
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // previous object of that kind, 0 on failure
BOOL DeleteObject(HGDIOBJ object);  // stock objects stay; a selected object is first deselected

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10
DWORD zivo_object_type(HGDIOBJ object);  // OBJ_*, or 0 for a stale or foreign handle

typedef struct tagBITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
} BITMAP;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int lbHatch;
} LOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN;

// BITMAP for a bitmap, LOGBRUSH, LOGPEN, LOGFONT, or the WORD entry count for a palette.
int GetObject(HGDIOBJ object, int size, void* buffer);

// Window origin: returns the previous origin, x in the low word and y in the high word.
DWORD SetWindowOrg(HDC dc, int x, int y);
// The DC's window origin: x in the low word, y in the high word.
DWORD GetWindowOrg(HDC dc);
// Sets the DC's viewport origin (device pixels); returns the previous one packed as above.
DWORD SetViewportOrg(HDC dc, int x, int y);
// The DC's viewport origin: x in the low word, y in the high word.
DWORD GetViewportOrg(HDC dc);

#define TRANSPARENT 1
#define OPAQUE 2
int SetBkMode(HDC dc, int mode);  // previous mode, 0 on failure
// The DC's background mode, OPAQUE or TRANSPARENT.
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);  // previous colour, CLR_INVALID on failure
// The DC's background colour.
COLORREF GetBkColor(HDC dc);
// Sets the colour text is drawn in; returns the previous one.
COLORREF SetTextColor(HDC dc, COLORREF colour);
// The colour the DC draws text in.
COLORREF GetTextColor(HDC dc);

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
int SetStretchBltMode(HDC dc, int mode);  // previous mode; shrinking always drops rows/columns
// The DC's stretching mode.
int GetStretchBltMode(HDC dc);

// Clipping: the DC's region is its window's visible region (or the bitmap); these narrow it.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);  // region kind
// Takes the rectangle (logical coordinates) out of the DC's clipping region; returns its kind.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);  // logical bounding box of what can be drawn, region kind

// ---- Colours and palettes ---------------------------------------------------------------------
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

HPALETTE CreatePalette(const LOGPALETTE* palette);  // 1 to 256 entries, else 0
// Selects a logical palette; force_background TRUE realises it as a background palette even
// in the active window. Returns the previous palette.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
// Maps the selected palette into the system palette (8-bit screen). A foreground realisation
// (active window, not forced to the background) claims the 236 non-static entries first; a
// background one uses exact matches and entries still free, else the nearest colours. Returns
// the number of entries whose system colour or whose mapping it changed (0: nothing to redraw).
UINT RealizePalette(HDC dc);
// Remaps the pixels of the DC's visible region, index by index, from the system palette as it was
// at the selected palette's previous realisation to the nearest colours of the current one.
int UpdateColors(HDC dc);
// Copies `count` entries of the palette from `start`; returns how many were copied.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Replaces `count` entries of the palette from `start`; returns how many were set.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Copies `count` entries of the system palette from `start`; returns how many were copied.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
// The index of the palette entry nearest to the colour.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
COLORREF GetNearestColor(HDC dc, COLORREF colour);  // the colour the device would draw

// ---- Bitmaps and device-independent bitmaps -------------------------------------------------
#define CBM_INIT 0x04L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// A device-dependent bitmap of the size and format, filled from `bits` when given; 0 on failure.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);  // device format of the DC
// DIBs: 40-byte BITMAPINFOHEADER, BI_RGB, 1, 4, 8 or 24 bits, bottom-up rows padded to 4 bytes.
// With DIB_PAL_COLORS the colour table holds 16-bit indices into the DC's selected palette.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT colour_use);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT colour_use);  // lines copied, 0 on failure
// Reads rows of a bitmap as a DIB described by info (24-bit or 8-bit with colour table written).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, void* bits, BITMAPINFO* info,
              UINT colour_use);
// Copies DIB rows first_line..first_line+lines-1 (counted from the bottom) to the device; the
// source rectangle's origin (src_x, src_y) is its lower-left corner. Lines copied, 0 on failure.
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int src_x, int src_y,
                      UINT first_line, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT colour_use);
// Copies a rectangle of a DIB's pixels to the DC, stretched to the destination; returns the rows
// copied.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT colour_use,
                  DWORD rop);

// ---- Drawing ----------------------------------------------------------------------------------
// Copies a rectangle of pixels from src to dest, combined with the destination by `rop`.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop);
// Negative extents mirror (both axes: half a turn). Destination pixel i of n takes source pixel
// i * source extent / n (truncated): enlarging replicates, shrinking drops rows and columns.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);
// Fills the rectangle with the DC's brush combined with the destination by `rop`.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// The colour of the pixel at (x, y), or CLR_INVALID outside the clipping region.
COLORREF GetPixel(HDC dc, int x, int y);
// Sets the pixel at (x, y) to the device colour nearest to `colour`; CLR_INVALID outside the
// clipping region.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
// A brush of one colour; 0 on failure.
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);  // BS_SOLID and BS_NULL

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
HPEN CreatePen(int style, int width, COLORREF colour);  // styled pens are drawn solid
// A pen as the LOGPEN record describes it; 0 on failure.
HPEN CreatePenIndirect(const LOGPEN* pen);

// Rectangles and lines. FillRect, FrameRect and InvertRect leave the current pen and brush
// alone; a brush value of a system colour index + 1 (1..31) fills with that system colour.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Draws a one-pixel border around the rectangle with the brush.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverts the pixels of the rectangle.
void InvertRect(HDC dc, const RECT* rect);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // pen frame, brush inside
DWORD MoveTo(HDC dc, int x, int y);  // previous position, x low word, y high word
BOOL LineTo(HDC dc, int x, int y);   // the end point itself is not drawn

// ---- Text -------------------------------------------------------------------------------------
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define LF_FACESIZE 32

typedef struct tagLOGFONT {
    int lfHeight;  // < 0: character height in pixels; > 0: cell height; 0: the default (-11)
    int lfWidth;
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
} LOGFONT;

typedef struct tagTEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;  // as dialog units use it: (width of "A".."Z" "a".."z" / 26 + 1) / 2
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
} TEXTMETRIC;

// Every face is drawn with one TrueType font: DejaVu Sans (bold weights with DejaVu Sans Bold),
// or the file named by ZIVO_FONT. Characters are Windows-1252 bytes.
HFONT CreateFontIndirect(const LOGFONT* font);
// A font of the face, height and weight nearest to those asked for (FreeType); 0 on failure.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face);
// Fills the metrics of the font selected into the DC.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);  // width low word, height high word
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, POINT* size);  // size.x, size.y

#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
// Sets how TextOut places text at its point (TA_ flags); returns the previous alignment.
UINT SetTextAlign(HDC dc, UINT align);
// The DC's text alignment (TA_ flags).
UINT GetTextAlign(HDC dc);
// Draws with the text colour; in OPAQUE mode the text's cell is first filled with the
// background colour. count -1 is not allowed here (as in Windows 3.1): give the length.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000
// Formats text in a rectangle: lines, word breaks, alignment, '&' prefixes (underlined; "&&" is
// one '&'), tabs of 8 average characters. count -1: the text is zero-terminated. Returns the
// height of the text; DT_CALCRECT only measures and sets rect's right and bottom.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);

#ifdef __cplusplus
}
#endif
