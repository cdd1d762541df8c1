// Loading the displayed file: the library identifies it, the viewer builds its DIB (header and
// colour table, then the pixels read or expanded into it), its palette, a device bitmap and a
// memory DC, and sizes the window to it. release_image undoes all of it.
//
// The new picture is built beside the one on show and replaces it only when it is complete: a
// file that cannot be shown (truncated, refused, too large) gets its message and the previous
// picture stays, and painting during a metered expansion (the meter's message pump) draws the
// previous picture, never a half-built one.
#include "image_loading.h"

#include <cstdint>

#include "default_palette_mapping.h"
#include "dib_orientation.h"
#include "exif_orientation.h"
#include "header_query.h"
#include "image_file.h"
#include "image_palette.h"
#include "library_names.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "scrolling.h"
#include "show_message.h"
#include "viewer_dib.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

constexpr char kCouldNotLoad[] = "Could not load input file!";

// The picture being built: the items of the displayed image, until it replaces them.
struct loaded_image {
    HGLOBAL dib = 0;
    HPALETTE palette = 0;
    HBITMAP bitmap = 0;
    HDC memory_dc = 0;
    bool palette_in_use = false;
    bool index_colour_table = false;

    ~loaded_image() {
        if (palette) DeleteObject(palette);
        if (bitmap) DeleteObject(bitmap);
        if (dib) GlobalFree(dib);
        if (memory_dc) DeleteDC(memory_dc);
    }
    // Gives up the handles (they now belong to the displayed image).
    void disown() {
        dib = 0;
        palette = 0;
        bitmap = 0;
        memory_dc = 0;
    }
    // The locked header of the DIB (the block is locked once at a time).
    BITMAPINFOHEADER* lock() const { return static_cast<BITMAPINFOHEADER*>(GlobalLock(dib)); }
    void unlock() const { GlobalUnlock(dib); }
};

// An open file that is closed when it goes out of scope (read_image_pixels may close it first).
struct open_image_file {
    HFILE handle = HFILE_ERROR;
    ~open_image_file() {
        if (handle != HFILE_ERROR) _lclose(handle);
    }
};

// Asks the library about the file before loading it, so that the control block describes it (its
// stream kind tells a tables-only JPEG) and holds the source's own pixel format; and identifies
// it into `info`. False (after the message) when the file cannot be opened or is of no known
// kind.
bool identify(HWND window, const char* name, file_info* info) {
    if (!query_header(window, name)) return false;
    library_names names(name);
    if (jdll_QZFileQuery(names.name(0), info) == -1) {
        show_message(window, "Error opening '%s'", name);
        return false;
    }
    return true;
}

// The identity table of palette indices: the DIB's colours are then those of the palette.
void write_index_table(BITMAPINFOHEADER* header) {
    auto* indices = reinterpret_cast<uint16_t*>(dib_colour_area(header));
    for (int i = 0; i < kMaxColours; ++i) indices[i] = static_cast<uint16_t>(i);
}

// Turns a photograph upright as its Exif orientation says, before anything is mapped or drawn,
// so that mirrors, zoom and scrolling work on the upright picture.
bool orient_upright(loaded_image* image, const char* name) {
    HGLOBAL upright = orient_dib(image->dib, exif_orientation_of_file(name));
    if (!upright) return false;
    image->dib = upright;
    return true;
}

// Maps a 24-bit picture to the default palette and shrinks its block to the 8-bit pixels.
bool map_and_shrink(loaded_image* image) {
    BITMAPINFOHEADER* header = image->lock();
    map_to_default_palette(header);
    const uint32_t size = kInfoHeaderSize + kColourTableSize + header->biSizeImage;
    image->unlock();
    HGLOBAL smaller = GlobalReAlloc(image->dib, size, GMEM_MOVEABLE);
    if (!smaller) return false;
    image->dib = smaller;
    return true;
}

// The device bitmap and the memory DC that painting draws from.
bool make_device_bitmap(HWND window, loaded_image* image) {
    BITMAPINFOHEADER* header = image->lock();
    HDC dc = GetDC(window);
    HPALETTE previous = 0;
    if (image->palette_in_use) {
        previous = SelectPalette(dc, image->palette, FALSE);
        RealizePalette(dc);
    }
    bool made = true;
    if (viewer.can_bitblt) {
        image->bitmap = CreateDIBitmap(dc, header, CBM_INIT, dib_pixels(header),
                                       reinterpret_cast<const BITMAPINFO*>(header),
                                       image->index_colour_table ? DIB_PAL_COLORS : DIB_RGB_COLORS);
        made = image->bitmap != 0;
    }
    if (made) {
        SetStretchBltMode(dc, COLORONCOLOR);
        image->memory_dc = CreateCompatibleDC(dc);
    }
    if (image->palette_in_use) SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
    image->unlock();
    return made;
}

// The new picture replaces the one on show.
void show_loaded(loaded_image* image) {
    release_image();
    viewer.image_dib = image->dib;
    viewer.image_palette = image->palette;
    viewer.image_bitmap = image->bitmap;
    viewer.memory_dc = image->memory_dc;
    viewer.palette_in_use = image->palette_in_use;
    viewer.index_colour_table = image->index_colour_table;
    viewer.image_present = true;
    viewer.image_bitmap_stale = false;
    image->disown();
}

// Reads the file's header, palette and pixels into `image`; 0 when it cannot be shown (its
// message shown), 1 otherwise.
int read_picture(HWND window, const char* name, const file_info& info, loaded_image* image) {
    open_image_file file;
    OFSTRUCT opened;
    file.handle = OpenFile(name, &opened, OF_READ);
    if (file.handle == HFILE_ERROR) {
        show_message(window, "Error opening '%s'", name);
        return 0;
    }
    image->dib = read_image_header(file.handle, info);
    BITMAPINFOHEADER* header = image->lock();
    if (!header) {
        show_message(window, "%s is not a Legitimate DIB File! (QZK:2164)", name);
        return 0;
    }
    const bool has_colours = dib_colour_count(header) != 0;
    const uint32_t file_image_size = header->biSizeImage;
    uint32_t area = 0;
    const bool fits = pixel_area_size(*header, info, &area);
    image->unlock();

    image->palette_in_use = has_colours || !viewer.hi_color;
    if (image->palette_in_use) {
        image->palette = create_image_palette(image->dib);
        if (!image->palette) {
            show_message(window, "CreatePalette() Failed");
            return 0;
        }
    }
    HGLOBAL grown = fits ? GlobalReAlloc(image->dib, kInfoHeaderSize + kColourTableSize + area,
                                         GMEM_MOVEABLE | GMEM_ZEROINIT)
                         : 0;
    if (!grown) {
        show_message(window, "%s", kCouldNotLoad);
        return 0;
    }
    image->dib = grown;
    header = image->lock();
    header->biSizeImage = area;
    const uint32_t bytes = read_image_pixels(window, &file.handle, header, info, file_image_size);
    if (image->palette_in_use) {
        image->index_colour_table = true;
        write_index_table(header);
    }
    image->unlock();
    if (bytes < file_image_size) {
        // A failed JPEG expansion has shown its own message.
        if (info.file_type != FILE_JPEG) show_message(window, "%s", kCouldNotLoad);
        return 0;
    }
    return 1;
}

}  // namespace

void release_image() {
    if (viewer.image_palette) DeleteObject(viewer.image_palette);
    if (viewer.image_bitmap) DeleteObject(viewer.image_bitmap);
    if (viewer.image_dib) GlobalFree(viewer.image_dib);
    if (viewer.memory_dc) DeleteDC(viewer.memory_dc);
    viewer.image_palette = 0;
    viewer.image_bitmap = 0;
    viewer.image_dib = 0;
    viewer.memory_dc = 0;
    viewer.index_colour_table = false;
    viewer.image_present = false;
}

bool remake_image_bitmap(HDC dc) {
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib));
    if (!header) return false;
    HBITMAP remade = CreateDIBitmap(dc, header, CBM_INIT, dib_pixels(header),
                                    reinterpret_cast<const BITMAPINFO*>(header),
                                    viewer.index_colour_table ? DIB_PAL_COLORS : DIB_RGB_COLORS);
    GlobalUnlock(viewer.image_dib);
    if (!remade) return false;
    DeleteObject(viewer.image_bitmap);
    viewer.image_bitmap = remade;
    return true;
}

int load_image(HWND window) {
    const char* name = viewer.displayed_file;
    file_info info{};
    if (!identify(window, name, &info)) return 0;
    loaded_image image;
    if (!read_picture(window, name, info, &image)) return 0;
    if (viewer.query_block.image_kind == STREAM_TABLES_ONLY) {
        // The expansion has said "Abbreviated Format - Table Data": nothing to draw, and the title
        // and size stay as they are.
        show_loaded(&image);
        return 1;
    }
    if (info.file_type == FILE_JPEG && !orient_upright(&image, name)) {
        show_message(window, "%s", kCouldNotLoad);
        return 0;
    }
    BITMAPINFOHEADER* header = image.lock();
    const bool needs_mapping = !viewer.hi_color && header->biBitCount > 8;
    image.unlock();
    if (needs_mapping && !map_and_shrink(&image)) {
        show_message(window, "%s",
                     viewer.test_mode ? "GlobalReAlloc Error(QZK:2268)!"
                                      : "Memory Allocation Error(QZK:2270)!");
        return 0;
    }
    if (!make_device_bitmap(window, &image)) {
        show_message(window, "Memory Allocation Error (QZK:2299)!");
        return 0;
    }
    show_loaded(&image);
    fit_window_to_image(window);
    return 1;
}

}  // namespace qzk
