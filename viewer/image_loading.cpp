// Loading the displayed file: the library identifies it, the viewer builds its DIB (header and
// colour table, then the pixels read or expanded into it), its palette, a device bitmap and a
// memory DC, and sizes the window to it. release_image undoes all of it.
#include "image_loading.h"

#include <cstdint>

#include "default_palette_mapping.h"
#include "dib_orientation.h"
#include "exif_orientation.h"
#include "image_file.h"
#include "image_palette.h"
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

// An open file that is closed when it goes out of scope (read_image_pixels may close it first).
struct open_image_file {
    HFILE handle = HFILE_ERROR;
    ~open_image_file() {
        if (handle != HFILE_ERROR) _lclose(handle);
    }
};

// Asks the library about the file before loading it, so that the control block describes it
// (its stream kind tells a tables-only JPEG) and holds the source's own pixel format.
void query_displayed_file() {
    jpeg_control& q = viewer.query_block;
    q.src_type = SourceFile;
    q.src = viewer.displayed_file;
    q.in_buf = nullptr;
    q.strip_buf = nullptr;
    q.in_buf_size = 0;
    q.strip_buf_size = 0;
    q.info = nullptr;
    q.status = JPEG_OK;
    jpeg_dll_query(&q);
}

// The identity table of palette indices: the DIB's colours are then those of image_palette.
void write_index_table(BITMAPINFOHEADER* header) {
    auto* indices = reinterpret_cast<uint16_t*>(dib_colour_area(header));
    for (int i = 0; i < kMaxColours; ++i) indices[i] = static_cast<uint16_t>(i);
}

// The padded size of the DIB's pixels as the viewer stores them: 3 bytes per pixel above 8 bits
// (16-bit Targa is widened), else 1. 0 when the size cannot be held.
uint32_t padded_image_size(const BITMAPINFOHEADER& header) {
    const uint64_t bytes_per_pixel = header.biBitCount > 8 ? 3 : 1;
    const uint64_t row = (uint64_t(uint32_t(header.biWidth)) * bytes_per_pixel + 3) / 4 * 4;
    const uint64_t size = row * uint64_t(uint32_t(header.biHeight));
    const uint64_t limit = ZIVO_GLOBAL_SIZE_LIMIT - kInfoHeaderSize - kColourTableSize;
    return size > limit ? 0 : static_cast<uint32_t>(size);
}

// Shrinks the DIB block to what its (now 8-bit) pixels need.
bool shrink_dib(uint32_t size_image) {
    HGLOBAL smaller = GlobalReAlloc(viewer.image_dib, kInfoHeaderSize + size_image +
                                                          kColourTableSize, GMEM_MOVEABLE);
    if (smaller) {
        viewer.image_dib = smaller;
        return true;
    }
    return false;
}

// The device bitmap and the memory DC that painting draws from.
bool make_device_bitmap(HWND window, BITMAPINFOHEADER* header) {
    HDC dc = GetDC(window);
    HPALETTE previous = 0;
    if (viewer.palette_in_use) {
        previous = SelectPalette(dc, viewer.image_palette, FALSE);
        RealizePalette(dc);
    }
    if (viewer.can_bitblt) {
        viewer.image_bitmap = CreateDIBitmap(
            dc, header, CBM_INIT, dib_pixels(header), reinterpret_cast<const BITMAPINFO*>(header),
            viewer.index_colour_table ? DIB_PAL_COLORS : DIB_RGB_COLORS);
        if (!viewer.image_bitmap) {
            if (viewer.palette_in_use) SelectPalette(dc, previous, FALSE);
            ReleaseDC(window, dc);
            return false;
        }
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    viewer.memory_dc = CreateCompatibleDC(dc);
    if (viewer.palette_in_use) SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
    return true;
}

// Turns a photograph upright as its Exif orientation says, before anything is mapped or drawn,
// so that mirrors, zoom and scrolling work on the upright picture.
bool orient_upright(const char* name) {
    HGLOBAL upright = orient_dib(viewer.image_dib, exif_orientation_of_file(name));
    if (!upright) return false;
    viewer.image_dib = upright;
    return true;
}

int fail_load(const char* message) {
    if (message) show_message(viewer.main_window, "%s", message);
    release_image();
    return 0;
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

int load_image(HWND window) {
    release_image();
    query_displayed_file();
    const char* name = viewer.displayed_file;

    file_info info{};
    if (jdll_QZFileQuery(name, &info) == -1) {
        show_message(window, "Error opening '%s'", name);
        return 0;
    }
    open_image_file file;
    OFSTRUCT opened;
    file.handle = OpenFile(name, &opened, OF_READ);
    if (file.handle == HFILE_ERROR) {
        show_message(window, "Error opening '%s'", name);
        return 0;
    }
    viewer.image_dib = read_image_header(file.handle, info);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib));
    if (!header) {
        show_message(window, "%s is not a Legitimate DIB File! (QZK:2164)", name);
        return fail_load(nullptr);
    }
    const bool has_colours = dib_colour_count(header) != 0;
    GlobalUnlock(viewer.image_dib);
    viewer.palette_in_use = has_colours || !viewer.hi_color;
    if (viewer.palette_in_use) {
        viewer.image_palette = create_image_palette(viewer.image_dib);
        if (!viewer.image_palette) return fail_load("CreatePalette() Failed");
    }

    // The pixel area, from the header's checked size.
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib));
    const uint32_t file_image_size = header->biSizeImage;
    const uint32_t image_size = padded_image_size(*header);
    GlobalUnlock(viewer.image_dib);
    HGLOBAL grown = image_size ? GlobalReAlloc(viewer.image_dib,
                                               kInfoHeaderSize + image_size + kColourTableSize,
                                               GMEM_MOVEABLE | GMEM_ZEROINIT)
                               : 0;
    if (!grown) return fail_load(kCouldNotLoad);
    viewer.image_dib = grown;

    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib));
    header->biSizeImage = image_size;
    const uint32_t bytes = read_image_pixels(window, &file.handle, header, info, file_image_size);
    if (viewer.palette_in_use) {
        viewer.index_colour_table = true;
        write_index_table(header);
    }
    viewer.image_present = true;
    if (viewer.query_block.image_kind == STREAM_TABLES_ONLY) {
        // The expansion has said "Abbreviated Format - Table Data"; nothing is drawn.
        GlobalUnlock(viewer.image_dib);
        return 1;
    }
    if (bytes < file_image_size) {
        // A failed JPEG expansion has shown its own message.
        return fail_load(info.file_type == FILE_JPEG ? nullptr : kCouldNotLoad);
    }
    if (info.file_type == FILE_JPEG) {
        GlobalUnlock(viewer.image_dib);
        if (!orient_upright(name)) return fail_load(kCouldNotLoad);
        header = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib));
    }
    if (!viewer.hi_color && header->biBitCount > 8) {
        map_to_default_palette(header);
        const uint32_t mapped_size = header->biSizeImage;
        GlobalUnlock(viewer.image_dib);
        if (!shrink_dib(mapped_size)) {
            return fail_load(viewer.test_mode ? "GlobalReAlloc Error(QZK:2268)!"
                                              : "Memory Allocation Error(QZK:2270)!");
        }
        header = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib));
    }
    const bool made = make_device_bitmap(window, header);
    GlobalUnlock(viewer.image_dib);
    if (!made) return fail_load("Memory Allocation Error (QZK:2299)!");
    fit_window_to_image(window);
    return 1;
}

}  // namespace qzk
