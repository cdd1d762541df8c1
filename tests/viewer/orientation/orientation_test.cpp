// Photographs shown upright: the Exif orientation found among a JPEG stream's segments, and the
// eight orientations applied to a small DIB whose pixels are told apart by their values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dib_orientation.h"
#include "exif_orientation.h"
#include "fixtures.h"
#include "platform/kernel.h"
#include "viewer_dib.h"

namespace {

using fixtures::Bytes;

// The Exif payload of an APP1 segment: "Exif\0\0" and a TIFF structure whose first directory
// holds one entry (the orientation, or another tag), in either byte order.
Bytes exif_payload(int orientation, bool big_endian, uint16_t tag = 0x0112, uint16_t type = 3) {
    Bytes p = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        if (big_endian) {
            p.push_back(uint8_t(v >> 8));
            p.push_back(uint8_t(v));
        } else {
            p.push_back(uint8_t(v));
            p.push_back(uint8_t(v >> 8));
        }
    };
    auto u32 = [&](unsigned v) {
        if (big_endian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    p.push_back(big_endian ? 'M' : 'I');
    p.push_back(big_endian ? 'M' : 'I');
    u16(42);
    u32(8);  // the first directory follows the header
    u16(1);  // one entry
    u16(tag);
    u16(type);
    u32(1);
    u16(unsigned(orientation));
    u16(0);
    u32(0);  // no further directory
    return p;
}

Bytes jpeg_with(const std::vector<Bytes>& segments) {
    Bytes s = {0xFF, 0xD8};
    for (const Bytes& seg : segments) s.insert(s.end(), seg.begin(), seg.end());
    const Bytes rest = {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

TEST(ExifOrientation, EveryValueInBothByteOrders) {
    for (int value = 1; value <= 8; ++value) {
        for (bool big : {false, true}) {
            const Bytes s = jpeg_with(
                {fixtures::jfif_segment(), fixtures::app_segment(1, exif_payload(value, big))});
            EXPECT_EQ(qzk::exif_orientation(s.data(), s.size()), value) << value << " " << big;
        }
    }
}

TEST(ExifOrientation, MissingOrDamagedReadsAsNormal) {
    struct row {
        const char* name;
        Bytes stream;
    };
    Bytes truncated = jpeg_with({fixtures::app_segment(1, exif_payload(6, false))});
    truncated.resize(24);
    Bytes bad_offset = exif_payload(6, false);
    bad_offset[10] = 0xF0;  // the directory offset points past the segment
    const std::vector<row> rows = {
        {"no exif", jpeg_with({fixtures::jfif_segment()})},
        {"out of range", jpeg_with({fixtures::app_segment(1, exif_payload(9, false))})},
        {"zero", jpeg_with({fixtures::app_segment(1, exif_payload(0, true))})},
        {"another tag", jpeg_with({fixtures::app_segment(1, exif_payload(6, false, 0x0110))})},
        {"not a short", jpeg_with({fixtures::app_segment(1, exif_payload(6, false, 0x0112, 4))})},
        {"truncated", truncated},
        {"offset past the end", jpeg_with({fixtures::app_segment(1, bad_offset)})},
        {"after the scan",
         [] {
             Bytes s = jpeg_with({});
             Bytes app = fixtures::app_segment(1, exif_payload(6, false));
             s.insert(s.end() - 2, app.begin(), app.end());
             return s;
         }()},
        {"not a JPEG stream", Bytes{'B', 'M', 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(qzk::exif_orientation(r.stream.data(), r.stream.size()), 1) << r.name;
    }
}

// A 3 x 2 viewer DIB whose pixels, top row first, are 1..6 (every byte of a pixel the same).
HGLOBAL labelled_dib(int bits) {
    const uint32_t stride = qzk::dib_row_size(3, bits);
    HGLOBAL dib = GlobalAlloc(GHND, qzk::kInfoHeaderSize + qzk::kColourTableSize + stride * 2);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    h->biSize = qzk::kInfoHeaderSize;
    h->biWidth = 3;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = WORD(bits);
    h->biSizeImage = stride * 2;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = qzk::dib_pixels(h) + (1 - y) * stride + x * (bits / 8);
            for (int b = 0; b < bits / 8; ++b) p[b] = uint8_t(1 + y * 3 + x);
        }
    }
    GlobalUnlock(dib);
    return dib;
}

// The labels of an upright DIB, top row first, rows separated by '/'.
std::string labels(HGLOBAL dib) {
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    const uint32_t stride = qzk::dib_row_size(uint32_t(h->biWidth), h->biBitCount);
    std::string out;
    for (int y = 0; y < h->biHeight; ++y) {
        if (y) out += '/';
        for (int x = 0; x < h->biWidth; ++x) {
            const uint8_t* p =
                qzk::dib_pixels(h) + (h->biHeight - 1 - y) * stride + x * (h->biBitCount / 8);
            out += char('A' + p[0] - 1);
        }
    }
    GlobalUnlock(dib);
    return out;
}

TEST(DibOrientation, EightOrientationsOfABDEF) {
    // The picture ABC over DEF as each orientation makes it stand upright.
    const char* expected[] = {"ABC/DEF",  "CBA/FED",  "FED/CBA",  "DEF/ABC",
                              "AD/BE/CF", "DA/EB/FC", "FC/EB/DA", "CF/BE/AD"};
    for (int bits : {8, 24}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            HGLOBAL dib = qzk::orient_dib(labelled_dib(bits), orientation);
            ASSERT_NE(dib, 0);
            EXPECT_EQ(labels(dib), expected[orientation - 1]) << bits << " " << orientation;
            GlobalFree(dib);
        }
    }
}

TEST(DibOrientation, AQuarterTurnThatCannotHaveItsBlockKeepsThePicture) {
    HGLOBAL dib = labelled_dib(24);
    const unsigned live = zivo_global_block_count();
    zivo_fail_next_allocations(1);
    EXPECT_EQ(qzk::orient_dib(dib, 6), 0);
    EXPECT_EQ(zivo_global_block_count(), live);
    EXPECT_EQ(labels(dib), "ABC/DEF");
    GlobalFree(dib);
}

}  // namespace
