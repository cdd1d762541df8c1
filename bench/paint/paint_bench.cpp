// Paint benchmark: the visible part of a 12-megapixel picture drawn into a 1024x768 screen at
// 100 % and 25 % (plain and mirrored), through a device bitmap and without BitBlt, in each
// screen depth. A frame is 16 ms; painting should take a small part of it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/gdi.h"
#include "platform/screen.h"

namespace {

constexpr int picture_w = 4000, picture_h = 3000;
constexpr int screen_w = 1024, screen_h = 768;

struct timing {
    double median_ms, best_ms;
};

// Calls f once untimed and then runs times, so f must be repeatable. The median is the element at
// index runs / 2 after sorting: with 50 runs that is ms[25], the upper of the two middle values.
// runs must be at least 1, because an empty list has no ms[0].
timing measure(int runs, const std::function<void()>& f) {
    std::vector<double> ms;
    f();  // warm the caches and the lazy tables
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[0]};
}

// Callers pass measure(...) as the argument, so the line is printed after all runs have finished
// and printing is never timed.
void report(int bits, const char* what, timing t) {
    std::printf("%2d-bit  %-44s %8.3f ms  (best %.3f ms)\n", bits, what, t.median_ms, t.best_ms);
}

}  // namespace

int main() {
    // The picture: a 24-bit DIB with a colour gradient and some detail.
    size_t stride = ((static_cast<size_t>(picture_w) * 24 + 31) / 32) * 4;
    // One row is 4000 * 24 = 96000 bits, exactly 3000 DWORDs, so stride is 12000 bytes without
    // padding and the buffer takes 36,000,000 bytes.
    std::vector<uint8_t> pixels(stride * picture_h);
    for (int y = 0; y < picture_h; ++y) {
        uint8_t* row = &pixels[stride * y];
        for (int x = 0; x < picture_w; ++x) {
            // A 24-bit DIB stores blue, green, red. Multiplying before dividing keeps the
            // gradient: x = 2000 gives 127, and the last column gives 254.
            row[3 * x] = static_cast<uint8_t>(x * 255 / picture_w);
            row[3 * x + 1] = static_cast<uint8_t>(y * 255 / picture_h);
            row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 0xFF);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER),          picture_w, picture_h, 1, 24, BI_RGB,
                      static_cast<DWORD>(pixels.size()), 0,         0,         0, 0};
    // The same picture as the viewer keeps it on palette screens: 8-bit indices into its own
    // palette, with an identity index table (DIB_PAL_COLORS).
    size_t stride8 = (static_cast<size_t>(picture_w) + 3) & ~size_t(3);
    // Squares of 16 x 16 pixels share an index: x = 40, y = 20 gives 2 + 1 = 3. The remainder
    // keeps each index below 236, the number of palette entries.
    std::vector<uint8_t> indices(stride8 * picture_h);
    for (int y = 0; y < picture_h; ++y)
        for (int x = 0; x < picture_w; ++x)
            indices[stride8 * y + x] = static_cast<uint8_t>((x / 16 + y / 16) % 236);
    // With DIB_PAL_COLORS the colour table holds 16-bit palette indices instead of RGBQUADs, so
    // the block is the header followed by 256 WORDs.
    std::vector<uint8_t> info8_block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(WORD));
    auto* info8 = reinterpret_cast<BITMAPINFO*>(info8_block.data());
    info8->bmiHeader = {sizeof(BITMAPINFOHEADER),           picture_w, picture_h, 1,   8,  BI_RGB,
                        static_cast<DWORD>(indices.size()), 0,         0,         256, 236};
    WORD* table = reinterpret_cast<WORD*>(info8_block.data() + sizeof(BITMAPINFOHEADER));
    // Entries 236 to 255 point past the logical palette, but no pixel uses them.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<WORD>(i);
    // LOGPALETTE already contains one PALETTEENTRY, so this leaves room for one more than the 236
    // used.
    std::vector<uint8_t> lp_block(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(lp_block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 236;
    for (int i = 0; i < 236; ++i)
        lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                              static_cast<BYTE>(i * 7), 0};

    std::printf("picture %d x %d (%.1f megapixels), screen %d x %d\n", picture_w, picture_h,
                picture_w * picture_h / 1e6, screen_w, screen_h);

    // Each depth resets the screen and creates its own DCs, bitmap and palette; only the source
    // pixels and their headers are shared between depths.
    for (int bits : {24, 8, 4}) {
        zivo::screen_config c;
        c.width = screen_w;
        c.height = screen_h;
        c.bits = bits;
        c.presenter = zivo::presenter_kind::headless;
        zivo::screen_reset(c);
        RECT all{0, 0, screen_w, screen_h};
        HDC dc = zivo::create_window_dc(1, POINT{0, 0}, &all, 1);
        HBITMAP bitmap = 0;
        // Each run deletes the bitmap of the run before, so the timing includes that deletion
        // except in the warm-up. The bitmap of the last run survives and is the source of the
        // blits below.
        report(bits, "CreateDIBitmap 24-bit DIB -> device bitmap", measure(3, [&] {
                   if (bitmap) DeleteObject(bitmap);
                   bitmap = CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, pixels.data(), &info,
                                           DIB_RGB_COLORS);
               }));
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bitmap);
        // COLORONCOLOR drops surplus rows and columns instead of combining them, which sets the
        // work done by the 25 % cases.
        SetStretchBltMode(dc, COLORONCOLOR);
        // Scrolled to the middle of the picture: the window shows 1024 x 768 of it.
        SetWindowOrg(dc, 1500, 1100);
        // With the origin at (1500, 1100), the picture's corner falls at device (-1500, -1100).
        // The whole picture is requested, but only columns 1500 to 2523 and rows 1100 to 1867
        // reach the screen.
        report(bits, "StretchBlt 100 % (visible part)", measure(50, [&] {
                   StretchBlt(dc, 0, 0, picture_w, picture_h, mem, 0, 0, picture_w, picture_h,
                              SRCCOPY);
               }));
        // Starting at the far corner with negative extents covers the same destination rectangle,
        // with both axes reversed.
        report(bits, "StretchBlt 100 % mirrored both ways", measure(50, [&] {
                   StretchBlt(dc, picture_w, picture_h, -picture_w, -picture_h, mem, 0, 0,
                              picture_w, picture_h, SRCCOPY);
               }));
        // The origin must return to zero here: at 25 % the whole picture fits the screen, and the
        // SetDIBitsToDevice cases below also draw at (0, 0).
        SetWindowOrg(dc, 0, 0);
        report(bits, "StretchBlt 25 % (1000 x 750)", measure(50, [&] {
                   StretchBlt(dc, 0, 0, picture_w / 4, picture_h / 4, mem, 0, 0, picture_w,
                              picture_h, SRCCOPY);
               }));
        report(bits, "StretchBlt 25 % mirrored horizontally", measure(50, [&] {
                   StretchBlt(dc, picture_w / 4, 0, -picture_w / 4, picture_h / 4, mem, 0, 0,
                              picture_w, picture_h, SRCCOPY);
               }));
        // The positive biHeight makes the DIB bottom-up, so the source row 1100 counts from the
        // bottom of the picture.
        report(bits, "SetDIBitsToDevice 24-bit DIB (no BitBlt path)", measure(20, [&] {
                   SetDIBitsToDevice(dc, 0, 0, screen_w, screen_h, 1500, 1100, 0, picture_h,
                                     pixels.data(), &info, DIB_RGB_COLORS);
               }));
        // The palette is selected and realized before measure starts, so the figure covers drawing
        // alone.
        HPALETTE palette = CreatePalette(lp);
        HPALETTE old_palette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        report(bits, "SetDIBitsToDevice 8-bit DIB, DIB_PAL_COLORS", measure(20, [&] {
                   SetDIBitsToDevice(dc, 0, 0, screen_w, screen_h, 1500, 1100, 0, picture_h,
                                     indices.data(), info8, DIB_PAL_COLORS);
               }));
        // GDI objects must be out of every DC before they are deleted, so the old palette and
        // bitmap go back first.
        SelectPalette(dc, old_palette, FALSE);
        DeleteObject(palette);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bitmap);
        zivo::release_window_dc(dc);
    }
    return 0;
}
