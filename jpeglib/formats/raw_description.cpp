// The raw image description reader: a text file (extension HDR) that describes a headerless image
// stored in another file, by key letters F, B, C, W, H, O and D, each followed by an equals sign
// and a value. Every step stays within the text actually read.
#include <cctype>
#include <cstring>

#include "formats/file_name_rules.h"
#include "formats/identification.h"
#include "formats/identify.h"
#include "formats/output_header_area.h"
#include "platform/kernel.h"
#include "state/messages.h"

namespace zj {

namespace {

constexpr uint16_t bottom_up_bit = 0x800;  // of the C value

struct description_text {
    const uint8_t* bytes;
    size_t length;
    size_t at = 0;

    bool done() const { return at >= length; }
    uint8_t peek() const { return bytes[at]; }
};

bool is_line_end(uint8_t c) {
    return c < 0x20;
}

void skip_rest_of_line(description_text& text) {
    while (!text.done() && !is_line_end(text.peek())) ++text.at;
}

// A signed 16-bit decimal number: leading white space and a sign allowed; digits beyond 16 bits
// wrap as they would in a 16-bit conversion.
int16_t read_number(description_text& text) {
    while (!text.done() && std::isspace(text.peek())) ++text.at;
    bool negative = false;
    if (!text.done() && (text.peek() == '-' || text.peek() == '+')) {
        negative = text.peek() == '-';
        ++text.at;
    }
    uint16_t value = 0;
    while (!text.done() && std::isdigit(text.peek())) {
        value = uint16_t(value * 10u + (text.peek() - '0'));
        ++text.at;
    }
    return int16_t(negative ? uint16_t(0u - value) : value);
}

// The F value: every character above a blank up to the end of the line. False when it does not
// fit the 80-byte name buffer.
bool read_data_file_name(description_text& text, char* name) {
    size_t length = 0;
    bool fits = true;
    for (; !text.done() && !is_line_end(text.peek()); ++text.at) {
        if (text.peek() == ' ') continue;
        if (length < size_t(max_name_length)) {
            name[length++] = char(text.peek());
        } else {
            fits = false;
        }
    }
    name[length] = '\0';
    return fits;
}

// The D values: `count` decimal byte values separated by any non-digits. False when the text
// ends first.
bool read_header_bytes(description_text& text, uint32_t count) {
    output_headers.described_count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        while (!text.done() && !std::isdigit(text.peek())) ++text.at;
        if (text.done()) return false;
        unsigned value = 0;
        while (!text.done() && std::isdigit(text.peek())) {
            value = (value * 10u + unsigned(text.peek() - '0')) & 0xFFFFu;
            ++text.at;
        }
        // At most one value per two bytes of text, so the area always has room.
        if (i < described_header_capacity) {
            output_headers.described[i] = uint8_t(value);
            output_headers.described_count = i + 1;
        }
    }
    return true;
}

bool positive16(uint32_t value) {
    return int32_t(value) > 0;
}

}  // namespace

int16_t read_raw_description(char* name, file_info* info, uint8_t* buffer) {
    HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) return fail(message::unable_to_open, name);
    std::memset(buffer, 0, identify_buffer_size);
    UINT got = _lread(file, buffer, UINT(identify_read_size));
    _lclose(file);
    description_text text{buffer, got == UINT(HFILE_ERROR) ? 0 : size_t(got)};

    char description_name[name_capacity] = {};
    std::strncpy(description_name, name, name_capacity - 1);
    name[0] = '\0';
    info->components = 0;
    info->pixel_type = 0;
    info->width = 0;
    info->height = 0;
    info->data_offset = 0;
    std::memset(&output_headers, 0, sizeof output_headers);
    bool name_fits = true;

    while (!text.done()) {
        int key = std::toupper(text.peek());
        ++text.at;
        if (!std::strchr("FBCWHOD", key) || key == 0) continue;
        while (!text.done() && text.peek() != '=') ++text.at;
        if (text.done()) break;
        ++text.at;
        switch (key) {
            case 'F':
                name_fits = read_data_file_name(text, name);
                break;
            case 'D':
                if (!read_header_bytes(text, info->data_offset))
                    return fail(message::invalid_file_header, description_name);
                continue;  // scanning goes on right behind the last digit
            case 'B':
                info->components = uint16_t(read_number(text));
                break;
            case 'C': {
                uint16_t code = uint16_t(read_number(text));
                info->pixel_type = code & 0xFF;
                info->row_order = (code & bottom_up_bit) ? 0 : 2;
                break;
            }
            case 'W':
                info->width = uint32_t(int32_t(read_number(text)));
                break;
            case 'H':
                info->height = uint32_t(int32_t(read_number(text)));
                break;
            case 'O':
                info->data_offset = uint32_t(int32_t(read_number(text)));
                break;
        }
        skip_rest_of_line(text);
    }

    // A data file name too long for the name buffer is refused as if none were given.
    if (!name_fits) name[0] = '\0';
    bool sizes_ok = positive16(info->width) && positive16(info->height) &&
                    int16_t(info->components) > 0 && int32_t(info->data_offset) >= 0;
    if (name[0] == '\0' || info->pixel_type == 0 || !sizes_ok) {
        info->pixel_type = pixel_undecodable;
    }
    return JPEG_OK;
}

}  // namespace zj
