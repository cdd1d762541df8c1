// Marker segments and stream assembly for fixtures.
#include "stream.h"

#include <set>
#include <stdexcept>

namespace fixtures {

namespace {

// Writes big-endian, high byte first, as JPEG segment fields are: 1000 becomes 0x03 0xE8. Only the
// low 16 bits survive, so 65536 would be written as 0.
void put16(Bytes& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The set removes duplicates when components share a table and sorts by class first, so DC tables
// come out before AC tables, each class in ascending id. That order is what dht_for and the
// kDhtEach piece write.
std::set<std::pair<int, int>> huffman_tables_used(const EncoderSettings& s) {
    std::set<int> comps;
    // An empty scan list counts as using all components. Otherwise a component that no scan names
    // contributes no Huffman tables.
    if (s.scans.empty()) {
        for (size_t i = 0; i < s.components.size(); ++i) comps.insert(static_cast<int>(i));
    }
    for (const auto& scan : s.scans) comps.insert(scan.begin(), scan.end());
    std::set<std::pair<int, int>> used;  // (class, id)
    for (int c : comps) {
        used.insert({0, s.components[c].dc_table});
        used.insert({1, s.components[c].ac_table});
    }
    return used;
}

// Goes by the frame's components, not by the scans, because the frame header names a quantisation
// table for each component even when no scan codes it.
std::set<int> quant_tables_used(const EncoderSettings& s) {
    std::set<int> used;
    for (const auto& c : s.components) used.insert(c.quant);
    return used;
}

}  // namespace

Bytes segment(uint8_t marker_code, const Bytes& payload) {
    // The length field counts its own two bytes, so 65533 bytes of payload give 65535, the largest
    // value 16 bits hold. One byte more would wrap to 0.
    if (payload.size() > 65533) throw std::invalid_argument("segment payload too long");
    Bytes out{0xFF, marker_code};
    put16(out, static_cast<int>(payload.size() + 2));
    append(out, payload);
    return out;
}

Bytes marker(uint8_t code) {
    return Bytes{0xFF, code};
}

Bytes fill_bytes(size_t count) {
    return Bytes(count, 0xFF);
}

// The fixed part is 14 bytes: the five-byte identifier with its terminating zero, three single
// bytes, two 16-bit densities and two thumbnail sizes. Without a thumbnail the length field is
// therefore 16, and a thumbnail over 65519 bytes makes segment() throw.
Bytes jfif_segment(const JfifParams& p) {
    Bytes payload{'J', 'F', 'I', 'F', 0, p.major, p.minor, p.units};
    put16(payload, p.x_density);
    put16(payload, p.y_density);
    payload.push_back(p.thumb_width);
    payload.push_back(p.thumb_height);
    append(payload, p.thumbnail);
    return segment(kAPP0, payload);
}

Bytes com_segment(std::string_view text) {
    return segment(kCOM, Bytes(text.begin(), text.end()));
}

Bytes app_segment(int n, const Bytes& payload) {
    // Past 15 the sum would leave the APPn range 0xE0 to 0xEF and produce another kind of marker.
    if (n < 0 || n > 15) throw std::invalid_argument("APPn number must be 0 to 15");
    return segment(static_cast<uint8_t>(kAPP0 + n), payload);
}

// B.2.4.1: Pq/Tq, then 64 elements in zig-zag order, 8 or 16 bits each.
Bytes dqt_segment(const std::vector<std::pair<int, QuantTable>>& tables) {
    Bytes payload;
    // A table takes 65 bytes at precision 0 and 129 at precision 1. Two 8-bit tables make a
    // payload of 130 and a length field of 132.
    for (const auto& [id, table] : tables) {
        payload.push_back(static_cast<uint8_t>((table.precision << 4) | (id & 0x0F)));
        for (int k = 0; k < 64; ++k) {
            // The table is stored in row-major order, so the lookup goes through kZigzag: k = 2
            // reads values[8], the first entry of the second row.
            const uint16_t v = table.values[kZigzag[k]];
            if (table.precision) {
                put16(payload, v);
            } else {
                payload.push_back(static_cast<uint8_t>(v));
            }
        }
    }
    return segment(kDQT, payload);
}

// B.2.4.2: Tc/Th, 16 counts (Li), then the values (Vij).
Bytes dht_segment(const std::vector<HuffmanSpec>& tables) {
    Bytes payload;
    // A table takes 17 bytes plus its values. The four Annex K tables hold 12, 12, 162 and 162
    // values, which gives a payload of 4 x 17 + 348 = 416 bytes.
    for (const auto& table_entry : tables) {
        payload.push_back(
            static_cast<uint8_t>((table_entry.table_class << 4) | (table_entry.id & 0x0F)));
        payload.insert(payload.end(), table_entry.table.counts.begin(),
                       table_entry.table.counts.end());
        append(payload, table_entry.table.values);
    }
    return segment(kDHT, payload);
}

// B.2.2: P, Y, X, Nf, then Ci, Hi/Vi, Tqi per component.
Bytes sof_segment(uint8_t marker_code, int width, int height,
                  const std::vector<ComponentSpec>& components, int precision) {
    Bytes payload{static_cast<uint8_t>(precision)};
    // Height goes before width in a frame header, the reverse of this function's parameter order.
    put16(payload, height);
    put16(payload, width);
    payload.push_back(static_cast<uint8_t>(components.size()));
    for (const auto& c : components) {
        payload.push_back(c.id);
        // The horizontal factor sits in the high four bits: h = 2, v = 1 gives 0x21.
        payload.push_back(static_cast<uint8_t>((c.h << 4) | c.v));
        payload.push_back(static_cast<uint8_t>(c.quant));
    }
    return segment(marker_code, payload);
}

Bytes dri_segment(int interval) {
    Bytes payload;
    put16(payload, interval);
    return segment(kDRI, payload);
}

// B.2.3: Ns, then Csj, Tdj/Taj per component, then Ss, Se, Ah/Al.
Bytes sos_segment(const std::vector<ComponentSpec>& components, const std::vector<int>& scan,
                  int ss, int se, int ah_al) {
    Bytes payload{static_cast<uint8_t>(scan.size())};
    // The entries of `scan` are indexes into `components`, not component identifiers; the
    // identifier is looked up and written. at() throws on an index past the end before the
    // unchecked accesses below use it.
    for (int c : scan) {
        payload.push_back(components.at(c).id);
        payload.push_back(
            static_cast<uint8_t>((components[c].dc_table << 4) | components[c].ac_table));
    }
    payload.push_back(static_cast<uint8_t>(ss));
    payload.push_back(static_cast<uint8_t>(se));
    payload.push_back(static_cast<uint8_t>(ah_al));
    return segment(kSOS, payload);
}

std::vector<Piece> default_layout(const Encoded& encoded, bool with_jfif) {
    std::vector<Piece> layout{Piece::kSoi};
    if (with_jfif) layout.push_back(Piece::kJfif);
    layout.push_back(Piece::kDqt);
    layout.push_back(Piece::kSof);
    layout.push_back(Piece::kDht);
    // A decoder takes restarts as disabled until a DRI says otherwise, so the segment can be left
    // out for interval 0.
    if (encoded.settings.restart_interval > 0) layout.push_back(Piece::kDri);
    layout.push_back(Piece::kScans);
    layout.push_back(Piece::kEoi);
    return layout;
}

std::vector<Piece> template_layout(std::string_view comment) {
    std::vector<Piece> layout{Piece::kSoi};
    // The comment is turned into finished bytes here, so a text over 65533 bytes throws while the
    // layout is being built, not in assemble().
    if (!comment.empty()) layout.push_back(raw_piece(com_segment(comment)));
    for (auto kind :
         {Piece::kDqt, Piece::kSof, Piece::kDht, Piece::kDri, Piece::kScans, Piece::kEoi}) {
        // Unlike default_layout, DRI is present even for interval 0, which states explicitly that
        // there are no restarts.
        layout.push_back(kind);
    }
    return layout;
}

Bytes dqt_for(const EncoderSettings& s) {
    std::vector<std::pair<int, QuantTable>> tables;
    for (int id : quant_tables_used(s)) tables.push_back({id, s.quant[id]});
    return dqt_segment(tables);
}

Bytes dht_for(const EncoderSettings& s) {
    std::vector<HuffmanSpec> tables;
    for (auto [cls, id] : huffman_tables_used(s)) {
        tables.push_back({cls, id, cls == 0 ? s.dc[id] : s.ac[id]});
    }
    return dht_segment(tables);
}

// Plays the layout in order without checking it: repeated, missing or misplaced pieces go out as
// asked. Tables, interval and components come from the settings stored in `encoded`, so the
// headers describe the data that was actually encoded.
Bytes assemble(const Encoded& encoded, const std::vector<Piece>& layout,
               const StreamOptions& options) {
    const EncoderSettings& s = encoded.settings;
    Bytes out;
    // Shared by the three scan pieces. The index is checked by at(), so a piece naming a scan that
    // does not exist throws; a negative index turns into a huge size_t and ends the same way.
    auto scan_bytes = [&](size_t i, bool with_header) {
        const EncodedScan& scan = encoded.scans.at(i);
        if (with_header) append(out, sos_segment(s.components, scan.components));
        append(out, scan.data);
    };
    for (const Piece& piece : layout) {
        switch (piece.kind) {
            case Piece::kSoi:
                append(out, marker(kSOI));
                break;
            case Piece::kEoi:
                append(out, marker(kEOI));
                break;
            case Piece::kJfif:
                append(out, jfif_segment(options.jfif));
                break;
            case Piece::kDqt:
                append(out, dqt_for(s));
                break;
            case Piece::kDqtEach:
                // Same tables and order as kDqt, but wrapped one by one, so each has its own
                // marker and length.
                for (int id : quant_tables_used(s)) append(out, dqt_segment({{id, s.quant[id]}}));
                break;
            case Piece::kSof:
                append(out, sof_segment(options.sof_marker, encoded.width, encoded.height,
                                        s.components));
                break;
            case Piece::kDht:
                append(out, dht_for(s));
                break;
            case Piece::kDhtEach:
                for (auto [cls, id] : huffman_tables_used(s)) {
                    append(out, dht_segment({{cls, id, cls == 0 ? s.dc[id] : s.ac[id]}}));
                }
                break;
            case Piece::kDri:
                append(out, dri_segment(s.restart_interval));
                break;
            case Piece::kScans:
                for (size_t i = 0; i < encoded.scans.size(); ++i) scan_bytes(i, true);
                break;
            case Piece::kScan:
                scan_bytes(static_cast<size_t>(piece.index), true);
                break;
            case Piece::kScanData:
                scan_bytes(static_cast<size_t>(piece.index), false);
                break;
            case Piece::kRaw:
                append(out, piece.bytes);
                break;
        }
    }
    return out;
}

Bytes make_jpeg(const Image& image, const EncoderSettings& settings, bool with_jfif) {
    const Encoded encoded = encode(image, settings);
    // The layout is derived from the encoder's result, because default_layout reads the restart
    // interval stored there.
    return assemble(encoded, default_layout(encoded, with_jfif));
}

// Needs no picture, since the tables come straight from the settings. `extra` goes in unchanged
// right after SOI, so it must already consist of complete segments.
Bytes tables_only_stream(const EncoderSettings& settings, const Bytes& extra) {
    Bytes out = marker(kSOI);
    append(out, extra);
    append(out, dqt_for(settings));
    append(out, dht_for(settings));
    append(out, marker(kEOI));
    return out;
}

std::vector<SegmentInfo> list_segments(const Bytes& stream) {
    std::vector<SegmentInfo> out;
    size_t pos = 0;
    while (pos + 1 < stream.size()) {
        if (stream[pos] != 0xFF) break;
        // Steps over one 0xFF at a time, so the recorded offset is that of the last 0xFF, the one
        // directly before the code.
        if (stream[pos + 1] == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        const uint8_t code = stream[pos + 1];
        SegmentInfo info{code, pos, 0};
        // These markers have no length field: SOI, EOI, TEM (0x01) and RST0 to RST7. Reading a
        // length after them would swallow the start of the next marker.
        const bool bare =
            code == kSOI || code == kEOI || code == 0x01 || (code >= kRST0 && code <= kRST0 + 7);
        if (bare) {
            out.push_back(info);
            pos += 2;
            if (code == kEOI) break;
            continue;
        }
        // Both length bytes must be present; a marker cut off before them is not listed.
        if (pos + 3 >= stream.size()) break;
        info.length = (stream[pos + 2] << 8) | stream[pos + 3];
        out.push_back(info);
        // The field includes its own two bytes, so less than 2 is malformed. The segment is
        // already listed at this point, but the walk cannot continue from it.
        if (info.length < 2) break;
        // The 2 covers the marker itself. An APP0 at offset 2 with length 16 puts the next marker
        // at 20. A length running past the end simply ends the loop.
        pos += 2 + info.length;
        if (code == kSOS) break;
    }
    return out;
}

int count_restart_markers(const Bytes& stream) {
    int count = 0;
    bool in_scan = false;
    for (size_t i = 0; i + 1 < stream.size(); ++i) {
        if (stream[i] != 0xFF) continue;
        const uint8_t code = stream[i + 1];
        if (code == kSOS) in_scan = true;
        // Inside entropy-coded data a literal 0xFF is followed by a stuffed 0x00, so a data byte
        // is not mistaken for RSTn.
        if (in_scan && code >= kRST0 && code <= kRST0 + 7) ++count;
    }
    return count;
}

}  // namespace fixtures
