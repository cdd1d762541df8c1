/*
 * Runs the library's expansion for the tests and gathers the status, the last message and the
 * resulting bytes in one output. Test pictures are turned into JPEG files by an external command,
 * then expanded to a DIB, a file or a write function. The write function gets its strip layout
 * from file-level variables, which are set after the request is prepared and before the expansion
 * starts, so such expansions cannot overlap.
 */
#include "extended_support.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace extended_test {

using expand_test::prepare;
using expand_test::request;

std::string scratch::write(const std::string& name, const fixtures::Bytes& bytes) const {
    std::string path = file(name);
    if (!fixtures::write_file(path, bytes)) throw std::runtime_error("cannot write " + path);
    return path;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

namespace {

// The search resumes after the inserted value, so a value that contains the key is not replaced
// again and the loop ends.
std::string replaced(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

output finish(int16_t status) {
    output o;
    o.status = status;
    o.message = jdll_GetLastMessage();
    return o;
}

// RAW_BLOCKS also falls into the default of 3, so its strip size must come from the control block
// instead.
int output_bytes(uint16_t pixel_format) {
    switch (pixel_format) {
        case MONO_8:
        case JPG_8:
        case MONO_8_NEG:
            return 1;
        case RGB_565:
        case RGB_555:
            return 2;
        default:
            return 3;
    }
}

// The strips handed to the write function of the running expansion: 8 contiguous rows, or a
// table of 8 row pointers when the strip buffer is split.
std::vector<uint8_t>* collected = nullptr;
size_t strip_bytes = 0;
bool split_rows = false;

void collect(void* rows, jpeg_control*) {
    if (!collected) return;
    if (!split_rows) {
        auto* bytes = static_cast<const uint8_t*>(rows);
        collected->insert(collected->end(), bytes, bytes + strip_bytes);
        return;
    }
    auto* const* table = static_cast<uint8_t* const*>(rows);
    // A split strip is joined row by row, so the collected bytes have the same layout as a
    // contiguous strip.
    for (int i = 0; i < 8; ++i)
        collected->insert(collected->end(), table[i], table[i] + strip_bytes / 8);
}

}  // namespace

// Returns an empty path when the picture cannot be written or the command fails. The paths are
// quoted for the shell, so the placeholders in a command must stand unquoted.
std::string encode_with(const scratch& dir, const fixtures::Image& picture,
                        const std::string& command, const std::string& name) {
    std::string in = dir.file(name + (picture.components == 1 ? ".pgm" : ".ppm"));
    std::string out = dir.file(name);
    if (!fixtures::write_pnm(in, picture)) return "";
    if (!run(replaced(replaced(command, "{in}", "'" + in + "'"), "{out}", "'" + out + "'")))
        return "";
    return out;
}

output expand_to_dib(const std::string& jpeg) {
    request r;
    prepare(r, jpeg, DestMemDib);
    int16_t status = jpeg_dll_expand(&r.ctl);
    output o = finish(status);
    o.bytes = r.dib;
    return o;
}

output expand_to_file(const std::string& jpeg, const std::string& destination) {
    request r;
    r.destination = destination;
    prepare(r, jpeg, DestFile);
    int16_t status = jpeg_dll_expand(&r.ctl);
    output o = finish(status);
    // Bytes are read back only after success; a failed expansion leaves them empty.
    if (status == 0) o.bytes = fixtures::read_file(destination).value_or(std::vector<uint8_t>{});
    return o;
}

output expand_to_function(const std::string& jpeg, uint16_t pixel_format, bool keep_rows) {
    request r;
    prepare(r, jpeg, DestFunction, pixel_format);
    r.ctl.dst = reinterpret_cast<void*>(&collect);
    int bytes_per_pixel = output_bytes(pixel_format);
    // For pixel formats a strip is 8 unpadded rows: 100 pixels of RGB_888 give 8 * 100 * 3 = 2400
    // bytes.
    strip_bytes = pixel_format == RAW_BLOCKS ? r.ctl.strip_buf_size
                                             : size_t(8) * r.ctl.width * size_t(bytes_per_pixel);
    split_rows = r.ctl.strip_buf_size >= JPEG_SPLIT_STRIP_SIZE;
    output o;
    // Without keep_rows the strips are dropped, which spares memory when just the status matters.
    collected = keep_rows ? &o.bytes : nullptr;
    int16_t status = jpeg_dll_expand(&r.ctl);
    // The pointer refers to a local output, so it must not outlive this call.
    collected = nullptr;
    o.status = status;
    o.message = jdll_GetLastMessage();
    return o;
}

// A failed expansion gives -1, which falls below any sensible PSNR threshold and so fails the
// caller's check.
double psnr_against_djpeg(const std::string& jpeg) {
    request r;
    prepare(r, jpeg, DestMemDib);
    if (jpeg_dll_expand(&r.ctl) != 0) return -1;
    return expand_test::compare(expand_test::dib_pixels(r), expand_test::oracle_expand(jpeg)).psnr;
}

}  // namespace extended_test
