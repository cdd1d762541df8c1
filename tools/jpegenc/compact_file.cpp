// Compact JPEG file fixtures and the header templates they are rebuilt with.
#include "compact_file.h"

#include "stream.h"

namespace fixtures {

namespace {

void put16le(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Every value except 1 counts as colour, so 2 and 3 lead to the same three-component settings,
// tables and template.
bool colour(const CompactParams& p) {
    return p.components != 1;
}

}  // namespace

CompactFrame compact_frame(const CompactParams& p, int width) {
    CompactFrame f;
    if (!colour(p)) {
        f = CompactFrame{1, 1, 8, 0};
    } else if ((p.sampling & 3) == kCompactLR1) {
        f = CompactFrame{4, 1, 32, 0};
    } else if ((p.sampling & 3) == kCompactHR) {
        f = CompactFrame{1, 1, 8, 0};
    } else {
        f = CompactFrame{2, 1, 16, 0};
    }
    // Rounding up counts a partial last MCU: width 100 with 16-wide MCUs gives 115 / 16 = 7. Each
    // of these frames has luma_v 1, so an MCU is one block high and this many MCUs make exactly
    // one row.
    if (p.restart) f.restart_interval = (width + f.mcu_width - 1) / f.mcu_width;
    return f;
}

EncoderSettings compact_settings(const CompactParams& p, int width) {
    const CompactFrame f = compact_frame(p, width);
    EncoderSettings s = baseline_settings(colour(p) ? 3 : 1, Sampling{f.luma_h, f.luma_v});
    set_zivo_quality(s, p.luma_quality, p.chroma_quality);
    s.restart_interval = f.restart_interval;
    return s;
}

Bytes compact_header(const CompactParams& p, int width, int height) {
    const uint8_t pixel_type = p.pixel_type ? p.pixel_type : (colour(p) ? 12 : 11);
    // The masks keep the fields apart: other_flag_bits can't touch the pixel type, the restart bit
    // or the sampling bits. Colour with restarts and kCompactLR1 gives 0x0C | 0x1000 | 0x4000 =
    // 0x500C, stored as 0C 50.
    const uint16_t flags =
        static_cast<uint16_t>(pixel_type | (p.other_flag_bits & 0x2F00) | (p.restart ? 0x1000 : 0) |
                              ((p.sampling & 3) << 14));
    Bytes h;
    put16le(h, p.file_type);
    put16le(h, p.components);
    put16le(h, flags);
    put16le(h, static_cast<uint16_t>(width));
    put16le(h, static_cast<uint16_t>(height));
    put16le(h, p.reserved);
    put16le(h, static_cast<uint16_t>(p.luma_quality));
    put16le(h, static_cast<uint16_t>(p.chroma_quality));
    return h;
}

Bytes header_template(const CompactParams& p, int width, int height) {
    const EncoderSettings s = compact_settings(p, width);
    Bytes t;
    // The area keeps its size whatever the text, so the segments after it stay at fixed offsets;
    // text beyond 146 bytes is cut.
    Bytes comment(146, 0);
    for (size_t i = 0; i < p.comment.size() && i < comment.size(); ++i) {
        comment[i] = static_cast<uint8_t>(p.comment[i]);
    }
    append(t, segment(kCOM, comment));
    if (colour(p)) {
        append(t, dqt_segment({{0, s.quant[0]}, {1, s.quant[1]}}));
    } else {
        append(t, dqt_segment({{0, s.quant[0]}}));
    }
    append(t, sof_segment(kSOF0, width, height, s.components));
    if (colour(p)) {
        append(t,
               dht_segment({{0, 0, s.dc[0]}, {1, 0, s.ac[0]}, {0, 1, s.dc[1]}, {1, 1, s.ac[1]}}));
    } else {
        append(t, dht_segment({{0, 0, s.dc[0]}, {1, 0, s.ac[0]}}));
    }
    // Written even without restarts, when the interval is 0 and tells a decoder to expect none.
    // The template length therefore doesn't depend on p.restart.
    append(t, dri_segment(s.restart_interval));
    std::vector<int> all;
    for (size_t i = 0; i < s.components.size(); ++i) all.push_back(static_cast<int>(i));
    append(t, sos_segment(s.components, all));
    return t;
}

Bytes compact_tables_only(const CompactParams& p, int width, int height) {
    const Bytes t = header_template(p, width, height);
    Bytes out = marker(kSOI);
    for (const SegmentInfo& seg : list_segments(t)) {
        if (seg.marker == kCOM || seg.marker == kDQT || seg.marker == kDHT) {
            // The offset points at the marker, and the length counts its own two bytes but not the
            // marker's, hence the extra 2 to reach the segment's end.
            out.insert(out.end(), t.begin() + static_cast<long>(seg.offset),
                       t.begin() + static_cast<long>(seg.offset + 2 + seg.length));
        }
    }
    append(out, marker(kEOI));
    return out;
}

Bytes compact_prefix() {
    JfifParams jfif;
    jfif.major = 1;
    jfif.minor = 1;
    Bytes out = marker(kSOI);
    append(out, jfif_segment(jfif));
    return out;
}

CompactFile make_compact(const Image& image, const CompactParams& p) {
    CompactFile result;
    // The same compact_settings call feeds the encoder here and header_template below, which is
    // what makes the rebuilt tables, sampling and restart interval match the coded data. Encoding
    // first also rejects a picture size that wouldn't fit the header's 16-bit words.
    result.encoded = encode(image, compact_settings(p, image.width));
    // Refers into result.encoded, which must stay unmoved while both streams are built. The scan
    // data is already padded to a whole byte and may hold restart markers, but has no EOI.
    const Bytes& data = result.encoded.scans.at(0).data;
    result.file = compact_header(p, image.width, image.height);
    append(result.file, data);
    append(result.file, marker(kEOI));
    result.equivalent = compact_prefix();
    append(result.equivalent, header_template(p, image.width, image.height));
    append(result.equivalent, data);
    append(result.equivalent, marker(kEOI));
    return result;
}

}  // namespace fixtures
