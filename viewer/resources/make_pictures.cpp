// Draws the viewer's built-in pictures at build time, so that no picture file is kept in the
// source tree: the start-up picture (280 x 172, written as a PPM file that the fixture toolkit
// turns into the JPEG DIB resource "zjdib"), the program's icon "QZKICON" (a framed landscape) and
// the maker's icon "ZIVO1ICO" (a Z in a ring), both 32 x 32 icon files with a 24-bit image and a
// transparency mask. Everything is integer arithmetic, so the same bytes come out everywhere.
//
//   make_pictures OUTPUT-FOLDER   writes startup.ppm, qzk.ico and zivo1.ico there
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    std::vector<bool> opaque;  // for icons: which pixels the mask leaves visible
    Canvas(int w, int h) : width(w), height(h), pixels(w * h), opaque(w * h, false) {}
    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        pixels[y * width + x] = c;
        opaque[y * width + x] = true;
    }
    Rgb at(int x, int y) const { return pixels[y * width + x]; }
    // Blends c over the pixel with weight alpha of 256.
    void blend(int x, int y, Rgb c, int alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
        if (alpha > 256) alpha = 256;
        Rgb o = at(x, y);
        set(x, y,
            {(o.r * (256 - alpha) + c.r * alpha) / 256, (o.g * (256 - alpha) + c.g * alpha) / 256,
             (o.b * (256 - alpha) + c.b * alpha) / 256});
    }
};

Rgb mix(Rgb a, Rgb b, int t, int range) {
    return {a.r + (b.r - a.r) * t / range, a.g + (b.g - a.g) * t / range,
            a.b + (b.b - a.b) * t / range};
}

// A filled disc with a soft edge one pixel wide (coverage from the squared distance).
void disc(Canvas& c, int cx, int cy, int radius, Rgb colour) {
    const int outer = (radius + 1) * (radius + 1);
    const int inner = radius * radius;
    for (int y = cy - radius - 1; y <= cy + radius + 1; ++y) {
        for (int x = cx - radius - 1; x <= cx + radius + 1; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= inner) {
                c.blend(x, y, colour, 256);
            } else if (d < outer) {
                c.blend(x, y, colour, 256 * (outer - d) / (outer - inner));
            }
        }
    }
}

void ring(Canvas& c, int cx, int cy, int radius, int thickness, Rgb colour) {
    for (int y = cy - radius - 1; y <= cy + radius + 1; ++y) {
        for (int x = cx - radius - 1; x <= cx + radius + 1; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const int r_in = radius - thickness;
            if (d <= radius * radius && d >= r_in * r_in) c.blend(x, y, colour, 256);
        }
    }
}

void box(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) c.set(x, y, colour);
    }
}

// ---- A 5 x 7 pixel font for the texts of the pictures ----------------------------------------
struct Glyph {
    char ch;
    const char* rows[7];
};

const Glyph kFont[] = {
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

const Glyph* glyph(char ch) {
    for (const Glyph& g : kFont) {
        if (g.ch == ch) return &g;
    }
    return &kFont[sizeof kFont / sizeof kFont[0] - 1];
}

// Text in the pixel font, each font pixel drawn as scale x scale, with a one-pixel shadow.
int text_width(const std::string& text, int scale) {
    return static_cast<int>(text.size()) * 6 * scale - scale;
}

void text(Canvas& c, int x, int y, const std::string& s, int scale, Rgb colour, Rgb shadow) {
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        const Rgb ink = pass == 0 ? shadow : colour;
        int cx = x;
        for (char ch : s) {
            const Glyph* g = glyph(ch);
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (g->rows[row][col] != '#') continue;
                    box(c, cx + col * scale + offset, y + row * scale + offset,
                        cx + (col + 1) * scale + offset, y + (row + 1) * scale + offset, ink);
                }
            }
            cx += 6 * scale;
        }
    }
}

// A triangle wave from 0 up to `height` and back over `period` pixels.
int triangle(int x, int period, int height) {
    const int t = x % period;
    return (t < period / 2 ? t : period - t) * 2 * height / period;
}

// ---- The pictures ----------------------------------------------------------------------------
// Mountains under an evening sky, a low sun, the product's name: what the viewer is for.
Canvas startup_picture() {
    Canvas c(280, 172);
    const Rgb sky_top{18, 32, 86}, sky_low{236, 132, 70}, ground{22, 38, 52};
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) c.set(x, y, mix(sky_top, sky_low, y, 120));
    }
    disc(c, 196, 104, 26, {255, 214, 120});
    disc(c, 196, 104, 18, {255, 240, 190});
    // Two ranges of hills: a far one lighter and higher, a near one dark.
    for (int x = 0; x < c.width; ++x) {
        const int far = 104 - triangle(x + 30, 150, 34) - triangle(x, 46, 8);
        const int near = 140 - triangle(x + 90, 210, 30) - triangle(x + 7, 64, 6);
        for (int y = far; y < c.height; ++y) c.blend(x, y, {84, 70, 110}, 200);
        for (int y = near; y < c.height; ++y) c.set(x, y, mix({48, 52, 82}, ground, y - near, 60));
    }
    const std::string title = "Zivo JPEG";
    text(c, (c.width - text_width(title, 4)) / 2, 18, title, 4, {255, 255, 255}, {20, 20, 50});
    const std::string line = "Viewer & Expander";
    text(c, (c.width - text_width(line, 2)) / 2, 58, line, 2, {255, 236, 200}, {40, 30, 60});
    const std::string version = "Version 3.1";
    text(c, (c.width - text_width(version, 1)) / 2, 156, version, 1, {200, 210, 230}, {10, 16, 24});
    return c;
}

// A framed landscape: the program's icon.
Canvas viewer_icon() {
    Canvas c(32, 32);
    box(c, 2, 4, 30, 28, {96, 64, 32});     // the frame
    box(c, 4, 6, 28, 26, {120, 180, 240});  // the sky
    disc(c, 21, 11, 3, {255, 224, 96});
    for (int x = 4; x < 28; ++x) {
        const int top = 24 - (x < 14 ? x - 4 : 24 - x) * 3 / 4;
        for (int y = top; y < 26; ++y) c.set(x, y, {40, 120, 56});
    }
    return c;
}

// A Z in a ring: the maker's icon.
Canvas maker_icon() {
    Canvas c(32, 32);
    disc(c, 16, 16, 14, {0, 0, 128});
    ring(c, 16, 16, 14, 2, {255, 255, 255});
    text(c, 9, 6, "Z", 3, {255, 220, 0}, {0, 0, 64});
    // Outside the disc stays transparent.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 15 * 15) c.opaque[y * 32 + x] = false;
        }
    }
    return c;
}

bool write_ppm(const std::string& path, const Canvas& c) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", c.width, c.height);
    for (const Rgb& p : c.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p.r),
                                      static_cast<unsigned char>(p.g),
                                      static_cast<unsigned char>(p.b)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An icon file with one 32 x 32 image: a 24-bit XOR image and a 1-bit AND mask (1 = transparent).
bool write_ico(const std::string& path, const Canvas& c) {
    const unsigned xor_size = 32 * 32 * 3, and_size = 32 * 4, size = 40 + xor_size + and_size;
    std::vector<uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out.push_back(32);
    out.push_back(32);
    out.push_back(0);  // colour count: none (24 bits)
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 24);  // bits
    put32(out, size);
    put32(out, 22);  // offset of the image
    put32(out, 40);
    put32(out, 32);
    put32(out, 64);  // XOR and AND images
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i) put32(out, i == 1 ? xor_size + and_size : 0);
    for (int y = 31; y >= 0; --y) {
        for (int x = 0; x < 32; ++x) {
            const Rgb p = c.opaque[y * 32 + x] ? c.at(x, y) : Rgb{};
            out.push_back(static_cast<uint8_t>(p.b));
            out.push_back(static_cast<uint8_t>(p.g));
            out.push_back(static_cast<uint8_t>(p.r));
        }
    }
    for (int y = 31; y >= 0; --y) {
        for (int byte = 0; byte < 4; ++byte) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (!c.opaque[y * 32 + byte * 8 + bit]) bits |= 0x80 >> bit;
            }
            out.push_back(bits);
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(out.data(), 1, out.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!write_ppm(dir + "/startup.ppm", startup_picture()) ||
        !write_ico(dir + "/qzk.ico", viewer_icon()) ||
        !write_ico(dir + "/zivo1.ico", maker_icon())) {
        std::fprintf(stderr, "make_pictures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
