// The library's measurement and test entries: the calibration expansion of the built-in picture
// QCALIB, DIBs of random pixels, the static input buffer, and an uncompressed image file opened
// at its pixel data. The viewer does not call them.
#include <cstdint>
#include <cstring>

#include "decode/copy_huge.h"
#include "formats/identify.h"
#include "interface/entry_guard.h"
#include "interface/initialisation.h"
#include "interface/random_generator.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/static_input_buffer.h"
#include "zivojpeg.h"

namespace zj {

namespace {

constexpr int16_t largest_random_width = 3000;
constexpr DWORD jpeg_dib_file_header_size = 14;

HINSTANCE own_module() {
    return lib.instance ? lib.instance : GetModuleHandle("ZIVOJPEG");
}

// Expands the calibration picture; the DIB it makes (or 0) and the milliseconds it took.
HGLOBAL expand_calibration_picture(DWORD* elapsed) {
    HINSTANCE module = own_module();
    HRSRC found = FindResource(module, "QCALIB", "JPEGDIB");
    if (!found) return 0;
    HGLOBAL resource = LoadResource(module, found);
    const BYTE* bytes = resource ? static_cast<const BYTE*>(LockResource(resource)) : nullptr;
    HGLOBAL dib = 0;
    // The file image must at least hold its file header and the JPEG DIB information header.
    if (bytes && SizeofResource(module, found) >= jpeg_dib_file_header_size + 68) {
        DWORD start = GetTickCount();
        dib = jdll_ExpnJdibToDib(
            reinterpret_cast<const BITMAPINFOHEADER*>(bytes + jpeg_dib_file_header_size), 0);
        *elapsed = GetTickCount() - start;
    }
    if (bytes) UnlockResource(resource);
    if (resource) FreeResource(resource);
    return dib;
}

// Windows 3.0's hmemcpy is not to be relied on; the library copies with its own routine there.
void copy_row(void* dest, const void* src, uint32_t count) {
    bool windows_3_0 = (lib.version & 0xFF) == 3 && ((lib.version >> 8) & 0xFF) == 0;
    if (windows_3_0)
        copy_huge(dest, src, count);
    else
        hmemcpy(dest, src, long(count));
}

void fill_random(uint8_t* at, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) at[i] = uint8_t(next_random());
}

uint32_t calibrate() {
    DWORD elapsed = 0;
    HGLOBAL dib = expand_calibration_picture(&elapsed);
    if (!dib) return 0;
    uint32_t result = 0;
    if (auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))) {
        uint64_t pixels =
            uint64_t(header->biWidth < 0 ? 0 : header->biWidth) *
            uint64_t(header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight);
        // A picture expanded within one clock tick counts as one millisecond.
        uint64_t rate = pixels * 1000 / (elapsed == 0 ? 1 : elapsed);
        result = rate > UINT32_MAX ? UINT32_MAX : uint32_t(rate);
        GlobalUnlock(dib);
    }
    GlobalFree(dib);
    return result;
}

HGLOBAL build_random_dib(int16_t width, int16_t height, int16_t bit_count) {
    if (width > largest_random_width) width = largest_random_width;
    if (width < 1 || height < 1) return 0;
    uint32_t row_bytes, entries;
    if (bit_count == 8) {
        row_bytes = (uint32_t(width) + 3) & ~3u;
        entries = 256;
    } else if (bit_count == 24) {
        row_bytes = (3 * uint32_t(width) + 3) & ~3u;
        entries = 0;
    } else {
        return 0;
    }
    HGLOBAL dib = JDLL_ALLOCRGBDIB(uint32_t(width), uint32_t(height), uint16_t(bit_count), entries);
    if (!dib) return 0;
    HGLOBAL scratch =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_NOT_BANKED | GMEM_DDESHARE, 3 * DWORD(width));
    auto* row = scratch ? static_cast<uint8_t*>(GlobalLock(scratch)) : nullptr;
    auto* header = row ? static_cast<BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
    if (!header) {
        if (scratch) GlobalFree(scratch);
        GlobalFree(dib);
        return 0;
    }
    uint8_t* pixels = reinterpret_cast<uint8_t*>(header) + header->biSize + 4 * header->biClrUsed;
    if (bit_count == 8) {
        // Every byte of the image, row padding included.
        fill_random(pixels, header->biSizeImage);
    } else {
        // Each row's pixels; its padding stays 0.
        for (int16_t y = 0; y < height; ++y) {
            fill_random(row, 3 * uint32_t(width));
            copy_row(pixels + uint32_t(y) * row_bytes, row, 3 * uint32_t(width));
        }
    }
    GlobalUnlock(scratch);
    GlobalFree(scratch);
    GlobalUnlock(dib);
    return dib;
}

HFILE seek_file_pixels(const char* name) {
    if (init_guard() == 0) return 0;
    // Identification may rewrite the name (a raw description names its data file), so it works
    // on a copy in its own 80-byte buffer; a longer name is refused rather than cut to another.
    if (!name || std::strlen(name) >= size_t(name_capacity)) return HFILE_ERROR;
    char buffer[name_capacity] = {};
    std::strcpy(buffer, name);
    file_info info{};
    HFILE file;
    identify_file(buffer, &info, &file);
    if (info.file_type == FILE_JPEG) {
        if (file != HFILE_ERROR) _lclose(file);
        return HFILE_ERROR;
    }
    return file;
}

}  // namespace

}  // namespace zj

extern "C" uint32_t JDLL_CALIBEXPAND(void) {
    return zj::guarded(uint32_t(0), [] { return zj::calibrate(); });
}

extern "C" HGLOBAL JDLL_BUILDRANDOMDIB(int16_t width, int16_t height, int16_t bit_count) {
    return zj::guarded(HGLOBAL(0), [&] { return zj::build_random_dib(width, height, bit_count); });
}

extern "C" void* JDLL_GETSTATICHUFBUF(uint32_t size) {
    return zj::guarded(static_cast<void*>(nullptr), [&]() -> void* {
        return size == JPEG_STATIC_BUFFER_SIZE ? zj::static_input_buffer : nullptr;
    });
}

extern "C" HFILE JDLL_SEEKFILEPIXELS(const char* name) {
    return zj::guarded(HFILE(HFILE_ERROR), [&] { return zj::seek_file_pixels(name); });
}
