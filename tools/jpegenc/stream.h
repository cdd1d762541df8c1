// The stream builder: marker segments (ISO/IEC 10918-1 B.1 to B.2.4 and JFIF APP0) and the
// assembly of an encoded picture into a stream whose layout is spelled out piece by piece, so a
// test can put segments in any order, leave tables out, add fill bytes or cut the stream short.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "encoder.h"

namespace fixtures {

// Marker codes (second byte after 0xFF).
enum Marker : uint8_t {
    kSOF0 = 0xC0,
    kSOF1 = 0xC1,
    kSOF2 = 0xC2,
    kSOF3 = 0xC3,
    kDHT = 0xC4,
    kSOF9 = 0xC9,
    kDAC = 0xCC,
    kRST0 = 0xD0,
    kSOI = 0xD8,
    kEOI = 0xD9,
    kSOS = 0xDA,
    kDQT = 0xDB,
    kDNL = 0xDC,
    kDRI = 0xDD,
    kAPP0 = 0xE0,
    kAPP1 = 0xE1,
    kCOM = 0xFE,
};

// 0xFF marker, 2-byte big-endian length (payload + 2), payload. Throws when the payload exceeds
// 65533 bytes.
Bytes segment(uint8_t marker, const Bytes& payload);
// A bare marker without length (SOI, EOI, RSTn, TEM).
Bytes marker(uint8_t code);
// `count` 0xFF fill bytes (B.1.1.2), to put in front of a marker.
Bytes fill_bytes(size_t count);

struct JfifParams {
    uint8_t major = 1;
    uint8_t minor = 2;
    uint8_t units = 0;  // 0 aspect ratio only, 1 dots per inch, 2 per centimetre
    uint16_t x_density = 1;
    uint16_t y_density = 1;
    uint8_t thumb_width = 0;
    uint8_t thumb_height = 0;
    Bytes thumbnail;  // RGB bytes written as they are (normally 3 x width x height)
};
Bytes jfif_segment(const JfifParams& params = {});
Bytes com_segment(std::string_view text);
// APPn (n = 0..15) with a raw payload.
Bytes app_segment(int n, const Bytes& payload);
// One DQT segment holding the given (identifier, table) pairs, each at its own precision.
Bytes dqt_segment(const std::vector<std::pair<int, QuantTable>>& tables);

struct HuffmanSpec {
    int table_class = 0;  // Tc: 0 DC, 1 AC
    int id = 0;           // Th
    HuffmanTable table;
};
// One DHT segment holding the given tables.
Bytes dht_segment(const std::vector<HuffmanSpec>& tables);
// A frame header (SOF0, SOF1, SOF2, ...) for the settings' components.
Bytes sof_segment(uint8_t marker_code, int width, int height,
                  const std::vector<ComponentSpec>& components, int precision = 8);
Bytes dri_segment(int interval);
// A scan header for the given components (Ss 0, Se 63, Ah Al 0 unless given).
Bytes sos_segment(const std::vector<ComponentSpec>& components, const std::vector<int>& scan,
                  int ss = 0, int se = 63, int ah_al = 0);

// The pieces a stream is assembled from, in the order given.
struct Piece {
    enum Kind {
        kSoi,       // 0xFF 0xD8
        kJfif,      // APP0 "JFIF" with StreamOptions::jfif
        kDqt,       // one DQT segment with every table the frame uses
        kDqtEach,   // one DQT segment per table
        kSof,       // frame header with StreamOptions::sof_marker
        kDht,       // one DHT segment with every table the scans use
        kDhtEach,   // one DHT segment per table
        kDri,       // DRI with the settings' interval (even when it is 0)
        kScans,     // every scan: SOS and its entropy-coded data
        kScan,      // scan number `index` only
        kScanData,  // entropy-coded data of scan `index` without its SOS
        kEoi,       // 0xFF 0xD9
        kRaw,       // `bytes` as they are
    };
    Piece(Kind k, int i = 0) : kind(k), index(i) {}          // NOLINT: a kind converts to its piece
    Piece(Bytes raw) : kind(kRaw), bytes(std::move(raw)) {}  // NOLINT: raw bytes likewise
    Kind kind = kRaw;
    Bytes bytes;
    int index = 0;
};
inline Piece raw_piece(Bytes bytes) {
    return Piece(std::move(bytes));
}

struct StreamOptions {
    JfifParams jfif;             // used by kJfif pieces
    uint8_t sof_marker = kSOF0;  // SOF1/SOF2/... for refusal tests; the data stays baseline
};

// The usual layout: SOI, JFIF APP0 (when `with_jfif`), DQT, SOF, DHT, DRI (when the restart
// interval is non-zero), the scans, EOI.
std::vector<Piece> default_layout(const Encoded& encoded, bool with_jfif = true);
// The layout of the system's header templates: SOI, COM (when `comment` is not empty), DQT, SOF,
// DHT, DRI, scans, EOI (no JFIF APP0).
std::vector<Piece> template_layout(std::string_view comment = {});

Bytes assemble(const Encoded& encoded, const std::vector<Piece>& layout,
               const StreamOptions& options = {});

// Encodes and assembles with the default layout.
Bytes make_jpeg(const Image& image, const EncoderSettings& settings, bool with_jfif = true);

// The table segments alone: DQT, DHT for the given settings (tables 0 and 1 of each kind when
// the settings use only those; every table the components name).
Bytes dqt_for(const EncoderSettings& settings);
Bytes dht_for(const EncoderSettings& settings);
// An abbreviated stream of table definitions (ISO/IEC 10918-1 B.5): SOI, `extra` segments, DQT,
// DHT, EOI.
Bytes tables_only_stream(const EncoderSettings& settings, const Bytes& extra = {});

// Helpers for reading streams back in tests.
struct SegmentInfo {
    uint8_t marker = 0;
    size_t offset = 0;  // of the 0xFF
    size_t length = 0;  // length field (0 for markers without one)
};
// Walks the markers of a stream up to the first SOS (included) or EOI; entropy-coded data is
// not entered. Stops quietly at malformed data.
std::vector<SegmentInfo> list_segments(const Bytes& stream);
// Counts the RSTn markers in a stream's entropy-coded data after each SOS.
int count_restart_markers(const Bytes& stream);

}  // namespace fixtures
