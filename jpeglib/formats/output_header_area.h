// The library's output-header area: the header bytes that a raw image description lists (its D
// values), kept from reading the description until the output file's header is written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zj {

// A description's text is at most 1200 bytes, so it can list at most 600 byte values.
constexpr size_t described_header_capacity = 600;

struct output_header_area {
    uint8_t described[described_header_capacity];
    uint32_t described_count;  // bytes the last description listed
};

extern output_header_area output_headers;

}  // namespace zj
