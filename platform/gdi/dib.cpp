// Bitmaps and device-independent bitmaps: CreateBitmap, CreateCompatibleBitmap, CreateDIBitmap,
// SetDIBits, GetDIBits, SetDIBitsToDevice and StretchDIBits. DIBs have a 40-byte header, BI_RGB,
// 1, 4, 8 or 24 bits per pixel and bottom-up rows padded to 4 bytes; their colour tables hold RGB
// quads (DIB_RGB_COLORS) or 16-bit indices into the DC's selected palette (DIB_PAL_COLORS).
#include <immintrin.h>

#include <thread>

#include "blit.h"

namespace zivo {
namespace {

// From this many pixels a true-colour bitmap is converted by several threads, at most this many.
constexpr int64_t kParallelPixels = int64_t(1) << 21;
constexpr unsigned kMostConversionThreads = 8;

// 24-bit DIB pixels (blue, green, red) into 0x00RRGGBB words: the conversion of every picture
// made into a bitmap of the true-colour screen, so it takes 16 bytes at a time where the
// processor can (SSSE3, chosen at run time), with the plain loop for the rest.
void bgr_to_rgb32_plain(const uint8_t* in, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i, in += 3) {
        out[i] = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void bgr_to_rgb32_ssse3(const uint8_t* in, uint32_t* out, int n) {
    // Four pixels (12 bytes) become four words; byte 3 of each word is 0 (index -1 of the shuffle).
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // Each step reads 16 bytes, so the last 4 bytes it reads must still belong to the row.
    for (; i + 6 <= n; i += 4, in += 12) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(bytes, order));
    }
    bgr_to_rgb32_plain(in, out + i, n - i);
}

void bgr_to_rgb32(const uint8_t* in, uint32_t* out, int n) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        bgr_to_rgb32_ssse3(in, out, n);
    } else {
        bgr_to_rgb32_plain(in, out, n);
    }
}
#else
void bgr_to_rgb32(const uint8_t* in, uint32_t* out, int n) {
    bgr_to_rgb32_plain(in, out, n);
}
#endif

struct dib_view {
    int width = 0;
    int height = 0;
    int bits = 0;
    size_t stride = 0;
    const void* colours = nullptr;  // RGBQUAD[] or WORD[]
    int colour_count = 0;
};

// Checks a DIB header; false for anything this layer does not draw.
bool read_dib(const BITMAPINFO* info, dib_view* v) {
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
        return false;
    if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 65535 || h.biHeight > 65535) return false;
    if (static_cast<int64_t>(h.biWidth) * h.biHeight > (int64_t(1) << 28)) return false;
    v->width = h.biWidth;
    v->height = h.biHeight;
    v->bits = h.biBitCount;
    v->stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    v->colours = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biBitCount <= 8) {
        int full = 1 << h.biBitCount;
        v->colour_count = h.biClrUsed && h.biClrUsed < static_cast<DWORD>(full)
                              ? static_cast<int>(h.biClrUsed)
                              : full;
    }
    return true;
}

// Rows of a DIB converted to a destination format. Row y counts from the top of the image; the
// buffer holds the scan lines first..first+lines-1 counted from the bottom.
struct dib_rows : row_source {
    dib_view v;
    const uint8_t* bits = nullptr;
    unsigned first = 0;
    pixel_format to = pixel_format::rgb32;
    std::array<uint32_t, 256> lut{};
    image_colour_mapper mapper;
    std::vector<uint8_t> temp;

    bool init(dc_record& dc, const BITMAPINFO* info, UINT use, const void* data,
              unsigned first_line, unsigned lines, pixel_format target) {
        if (!read_dib(info, &v) || !data || (use != DIB_RGB_COLORS && use != DIB_PAL_COLORS))
            return false;
        bits = static_cast<const uint8_t*>(data);
        first = first_line;
        to = target;
        width = v.width;
        height = v.height;
        // Rows available, top-down: bottom-up scan line b is row height - 1 - b.
        int64_t top_b = std::min<int64_t>(int64_t(first_line) + lines, v.height) - 1;
        int64_t low_b = first_line;
        y_lo = top_b < low_b ? 0 : static_cast<int>(v.height - 1 - top_b);
        y_hi = top_b < low_b ? 0 : static_cast<int>(v.height - low_b);
        init_image_mapper(dc, target, &mapper);
        if (v.bits <= 8) {
            for (int i = 0; i < 256; ++i) {
                int k = i < v.colour_count ? i : 0;
                if (use == DIB_PAL_COLORS) {
                    lut[i] =
                        palette_index_pixel(dc, target, static_cast<const WORD*>(v.colours)[k]);
                } else {
                    const RGBQUAD& q = static_cast<const RGBQUAD*>(v.colours)[k];
                    lut[i] = mapper.map((uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) |
                                        q.rgbBlue);
                }
            }
        }
        return true;
    }

    const uint8_t* row(int y, int x0, int x1) override {
        temp.resize(static_cast<size_t>(x1 - x0) * (to == pixel_format::rgb32 ? 4 : 1));
        convert(y, x0, x1, temp.data());
        return temp.data();
    }

    // Converts pixels x0..x1-1 of row y into out (the destination's pixel format).
    void convert(int y, int x0, int x1, uint8_t* out) {
        const uint8_t* in =
            bits + static_cast<size_t>(v.height - 1 - y - static_cast<int>(first)) * v.stride;
        int n = x1 - x0;
        int bpp = to == pixel_format::rgb32 ? 4 : 1;
        uint32_t* out32 = reinterpret_cast<uint32_t*>(out);
        uint8_t* out8 = out;
        switch (v.bits) {
            case 24:
                in += static_cast<size_t>(x0) * 3;
                if (bpp == 4) {
                    bgr_to_rgb32(in, out32, n);
                } else {
                    for (int i = 0; i < n; ++i, in += 3)
                        out8[i] = static_cast<uint8_t>(
                            mapper.map((uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0]));
                }
                break;
            case 8:
                in += x0;
                if (bpp == 4)
                    for (int i = 0; i < n; ++i) out32[i] = lut[in[i]];
                else
                    for (int i = 0; i < n; ++i) out8[i] = static_cast<uint8_t>(lut[in[i]]);
                break;
            case 4:
                for (int i = 0; i < n; ++i) {
                    int x = x0 + i;
                    uint32_t p = lut[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                    if (bpp == 4)
                        out32[i] = p;
                    else
                        out8[i] = static_cast<uint8_t>(p);
                }
                break;
            case 1:
                for (int i = 0; i < n; ++i) {
                    int x = x0 + i;
                    uint32_t p = lut[(in[x >> 3] >> (7 - (x & 7))) & 1];
                    if (bpp == 4)
                        out32[i] = p;
                    else
                        out8[i] = static_cast<uint8_t>(p);
                }
                break;
        }
    }
};

pixel_format screen_format() {
    return screen_surface().format;
}

HBITMAP new_bitmap(int width, int height, pixel_format format, bool cleared = true) {
    bitmap_record b;
    if (!make_surface(&b.surf, width, height, format, cleared)) return 0;
    return add_object({obj_kind::bitmap, false, std::move(b)});
}

int set_dib_rows(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, const void* bits,
                 const BITMAPINFO* info, UINT use) {
    bitmap_record* b = lookup<bitmap_record>(bitmap);
    if (!b || is_stock(bitmap)) return 0;
    dc_record scratch;
    dc_record* d = dc ? get_dc(dc) : nullptr;
    if (dc && !d) return 0;
    if (!d) {
        scratch.palette = stock_object(DEFAULT_PALETTE);
        d = &scratch;
    }
    dib_rows rows;
    if (!rows.init(*d, info, use, bits, first_line, lines, b->surf.format)) return 0;
    surface& s = b->surf;
    const int w = std::min(rows.width, s.width);
    const int y_end = std::min(rows.y_hi, s.height);
    auto convert_rows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            rows.convert(y, 0, w, s.data.data() + static_cast<size_t>(y) * s.width * s.bpp);
        }
    };
    // A large true-colour picture is converted by several threads, each on its own rows: the
    // 24-bit to 0x00RRGGBB conversion reads only the DIB and writes only its rows (the mapping
    // to palette colours keeps caches, so it stays on one thread).
    const int64_t pixels = int64_t(w) * std::max(0, y_end - rows.y_lo);
    const unsigned cores = std::thread::hardware_concurrency();
    if (rows.v.bits == 24 && s.format == pixel_format::rgb32 && pixels >= kParallelPixels &&
        cores > 1) {
        const int parts = static_cast<int>(std::min(cores, kMostConversionThreads));
        const int span = (y_end - rows.y_lo + parts - 1) / parts;
        std::vector<std::thread> helpers;
        for (int p = 1; p < parts; ++p) {
            const int from = rows.y_lo + p * span;
            if (from < y_end)
                helpers.emplace_back(convert_rows, from, std::min(y_end, from + span));
        }
        convert_rows(rows.y_lo, std::min(y_end, rows.y_lo + span));
        for (std::thread& t : helpers) t.join();
    } else {
        convert_rows(rows.y_lo, y_end);
    }
    return std::max(0, y_end - rows.y_lo);
}

}  // namespace
}  // namespace zivo

using namespace zivo;

extern "C" {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    gdi_init();
    pixel_format f;
    UINT depth = planes * bits_per_pixel;
    if (depth == 1)
        f = pixel_format::mono;
    else if (depth == 4)
        f = pixel_format::index4;
    else if (depth == 8)
        f = pixel_format::index8;
    else if (depth == 24 || depth == 32)
        f = pixel_format::rgb32;
    else
        return 0;
    HBITMAP h = new_bitmap(width, height, f);
    bitmap_record* b = lookup<bitmap_record>(h);
    if (b && bits) {
        // Device-dependent rows as Windows 3 lays them out: padded to 16 bits.
        const uint8_t* in = static_cast<const uint8_t*>(bits);
        size_t stride = ((static_cast<size_t>(width) * depth + 15) / 16) * 2;
        for (int y = 0; y < height; ++y, in += stride) {
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                if (depth == 1)
                    v = (in[x >> 3] >> (7 - (x & 7))) & 1;
                else if (depth == 4)
                    v = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                else if (depth == 8)
                    v = in[x];
                else if (depth == 24)
                    v = (uint32_t(in[3 * x + 2]) << 16) | (uint32_t(in[3 * x + 1]) << 8) |
                        in[3 * x];
                else
                    v = (uint32_t(in[4 * x + 2]) << 16) | (uint32_t(in[4 * x + 1]) << 8) |
                        in[4 * x];
                b->surf.put(x, y, v);
            }
        }
    }
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    // A memory DC gives its selected bitmap's format (monochrome until a bitmap is selected).
    pixel_format f = d->memory ? dc_surface(*d)->format : screen_format();
    if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    return new_bitmap(width, height, f);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT colour_use) {
    gdi_init();
    if (!header || header->biWidth <= 0 || header->biHeight <= 0) return 0;
    if (dc && !get_dc(dc)) return 0;
    // A bitmap made from a DIB of its own size gets every pixel from it: it need not be cleared
    // first (a picture's bitmap is tens of megabytes).
    dib_view whole;
    const bool filled = (init & CBM_INIT) && bits && read_dib(info, &whole) &&
                        whole.width == header->biWidth && whole.height == header->biHeight;
    HBITMAP h = new_bitmap(header->biWidth, header->biHeight, screen_format(), !filled);
    if (!h) return 0;
    if (init & CBM_INIT) {
        dib_view v;
        if (!bits || !read_dib(info, &v) ||
            set_dib_rows(dc, h, 0, static_cast<UINT>(v.height), bits, info, colour_use) == 0) {
            DeleteObject(h);
            return 0;
        }
    }
    return h;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT colour_use) {
    return set_dib_rows(dc, bitmap, first_line, lines, bits, info, colour_use);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, void* bits, BITMAPINFO* info,
              UINT colour_use) {
    bitmap_record* b = lookup<bitmap_record>(bitmap);
    if (!b || !info || (dc && !get_dc(dc)) || colour_use != DIB_RGB_COLORS) return 0;
    surface& s = b->surf;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize != sizeof(BITMAPINFOHEADER)) return 0;
    bool indexed = s.format != pixel_format::rgb32;
    if (!bits || h.biBitCount == 0) {
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = indexed ? 8 : 24;
        h.biCompression = BI_RGB;
    }
    if (h.biBitCount != 24 && !(h.biBitCount == 8 && indexed)) return 0;
    size_t stride = ((static_cast<size_t>(s.width) * h.biBitCount + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(stride * s.height);
    if (h.biBitCount == 8) {
        h.biClrUsed = 256;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = pixel_rgb(s.format, i);
            info->bmiColors[i] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
        }
    }
    if (!bits) return s.height;
    int copied = 0;
    uint8_t* out = static_cast<uint8_t*>(bits);
    for (UINT k = 0; k < lines; ++k) {
        int64_t line = int64_t(first_line) + k;  // bottom-up scan line
        if (line >= s.height) break;
        int y = s.height - 1 - static_cast<int>(line);
        uint8_t* row = out + stride * k;
        std::memset(row, 0, stride);
        for (int x = 0; x < s.width; ++x) {
            uint32_t p = s.get(x, y);
            if (h.biBitCount == 8) {
                row[x] = static_cast<uint8_t>(p);
            } else {
                uint32_t c = pixel_rgb(s.format, p);
                row[3 * x] = static_cast<uint8_t>(c);
                row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
            }
        }
        ++copied;
    }
    return copied;
}

int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int src_x, int src_y,
                      UINT first_line, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT colour_use) {
    dc_record* d = get_dc(dc);
    if (!d || width < 0 || height < 0) return 0;
    dib_rows rows;
    if (!rows.init(*d, info, colour_use, bits, first_line, lines, dc_surface(*d)->format)) return 0;
    // Scan lines given beyond the DIB's height are not read.
    int held = static_cast<int>(std::max<int64_t>(
        0, std::min<int64_t>(int64_t(first_line) + lines, rows.height) - first_line));
    if (width == 0 || height == 0 || held == 0) return held;
    // The source rectangle's origin is its lower-left corner in the DIB.
    RECT source{src_x, rows.height - src_y - height, src_x + width, rows.height - src_y};
    RECT dest{dc_x(*d, x), dc_y(*d, y), dc_x(*d, x + width), dc_y(*d, y + height)};
    stretch_rows(*d, dest, false, false, rows, source, decode_rop(SRCCOPY), 0);
    return held;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT colour_use,
                  DWORD rop_code) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    dib_rows rows;
    if (!rows.init(*d, info, colour_use, bits, 0,
                   info ? static_cast<UINT>(info->bmiHeader.biHeight) : 0, dc_surface(*d)->format))
        return 0;
    rop_info rop = decode_rop(rop_code);
    bool hollow = false;
    uint32_t pattern = rop.uses_pattern ? dc_pattern(*d, &hollow) : 0;
    bool fx = width < 0, fy = height < 0, sfx = src_width < 0, sfy = src_height < 0;
    RECT dl{x, y, x + width, y + height};
    if (dl.left > dl.right) std::swap(dl.left, dl.right);
    if (dl.top > dl.bottom) std::swap(dl.top, dl.bottom);
    RECT dest{dc_x(*d, dl.left), dc_y(*d, dl.top), dc_x(*d, dl.right), dc_y(*d, dl.bottom)};
    int sw = std::abs(src_width), sh = std::abs(src_height);
    int sx = sfx ? src_x + src_width : src_x;
    int sy = sfy ? src_y + src_height : src_y;
    RECT source{sx, rows.height - sy - sh, sx + sw, rows.height - sy};
    stretch_rows(*d, dest, fx != sfx, fy != sfy, rows, source, rop, pattern);
    return std::abs(height);
}

}  // extern "C"
