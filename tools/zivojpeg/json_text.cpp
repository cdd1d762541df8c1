/*
 * Builds the JSON string in one pass: ASCII is copied or escaped byte by byte, higher bytes are
 * tested as a whole UTF-8 sequence, and a byte that fails is escaped, so no input is refused.
 */
#include "json_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at `at` (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF), or 0.
size_t utf8_sequence(const std::string& s, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t lead = byte(at);
    size_t length;
    // The lead narrows this range: E0 80 would be overlong, ED A0 a surrogate and F4 90 above
    // U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Comes before the later bytes are read; a sequence cut short by the end is invalid.
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void append_escape(std::string& out, unsigned code) {
    // Codes here stay within four hex digits, so six characters and the terminator fit.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

}  // namespace

std::string json_string(const std::string& bytes) {
    std::string out = "\"";
    for (size_t at = 0; at < bytes.size();) {
        auto c = static_cast<uint8_t>(bytes[at]);
        if (c >= 0x80) {
            size_t length = utf8_sequence(bytes, at);
            if (length == 0) {
                append_escape(out, 0xDC00u + c);
                ++at;
            } else {
                out.append(bytes, at, length);
                at += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20)
                    append_escape(out, c);
                else
                    out += char(c);
        }
        ++at;
    }
    return out + "\"";
}
