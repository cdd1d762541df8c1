/*
 * Builds whole or damaged JPEG files, runs them through the library and hands back bytes to
 * compare. Both expansions take one path: a query fills the control block with buffer sizes, the
 * buffers struct attaches memory of those sizes, then the destination is set and jpeg_dll_expand
 * runs on the same block. The buffers must outlive that call, since the control block only points
 * at them. The expected bytes come from the same file expansion in a second directory, so they
 * check how a file is replaced, not whether its pixels are right.
 */
#include "safety_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace safety {

scratch_dir::scratch_dir() : path_(fixtures::make_temp_dir("safety")) {}

scratch_dir::~scratch_dir() {
    fixtures::remove_temp_dir(path_);
}

std::string scratch_dir::write(const std::string& name, const Bytes& bytes) const {
    std::string path = file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::string> scratch_dir::names_of(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes photo_jpeg(int width, int height, int components, uint32_t seed) {
    fixtures::EncoderSettings settings =
        components == 1 ? fixtures::baseline_settings(1) : fixtures::baseline_settings(3);
    return fixtures::make_jpeg(fixtures::photo(width, height, components, seed), settings);
}

Bytes cut_in_data(const Bytes& jpeg) {
    // The last SOS segment decides where the data begins. With SOS at offset 600, length 12 and
    // 1000 bytes in total, data begins at 614 and the cut falls at 614 + 193 = 807. A stream
    // without SOS comes back uncut.
    size_t data = jpeg.size();
    for (const fixtures::SegmentInfo& segment : fixtures::list_segments(jpeg))
        if (segment.marker == fixtures::kSOS) data = segment.offset + 2 + segment.length;
    return Bytes(jpeg.begin(), jpeg.begin() + long(data + (jpeg.size() - data) / 2));
}

namespace {

// Buffers of the sizes a query gives, a strip of JPEG_SPLIT_STRIP_SIZE bytes or more given as 8
// blocks through a table.
struct buffers {
    std::vector<uint8_t> input, strip;
    void* table[8] = {};
    void attach(jpeg_control& ctl) {
        input.resize(ctl.in_buf_size);
        strip.resize(ctl.strip_buf_size);
        ctl.in_buf = input.data();
        ctl.strip_buf = strip.data();
        if (ctl.strip_buf_size >= JPEG_SPLIT_STRIP_SIZE) {
            // Rounded up so that 8 equal blocks hold the whole strip: 100001 bytes give blocks of
            // 12501. The resize must come before the table is filled, as it may move the storage.
            size_t block = (ctl.strip_buf_size + 7) / 8;
            strip.resize(block * 8);
            for (int i = 0; i < 8; ++i) table[i] = strip.data() + i * block;
            ctl.strip_buf = table;
        }
    }
};

}  // namespace

int16_t expand_file(const std::string& source, const std::string& destination) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(source.c_str());
    if (jpeg_dll_query(&ctl) != 0) return ctl.status;
    buffers b;
    b.attach(ctl);
    ctl.dst_type = DestFile;
    ctl.dst = const_cast<char*>(destination.c_str());
    ctl.status = 0;
    return jpeg_dll_expand(&ctl);
}

Bytes expand_to_dib(const std::string& source) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(source.c_str());
    if (jpeg_dll_query(&ctl) != 0) return {};
    buffers b;
    b.attach(ctl);
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15 and become 16.
    uint32_t row = (uint32_t(ctl.width) * uint32_t(ctl.bytes_per_pixel) + 3) / 4 * 4;
    uint32_t colours = ctl.bytes_per_pixel == 1 ? 256 : 0;
    Bytes dib(sizeof(BITMAPINFOHEADER) + 4 * colours + size_t(row) * ctl.height);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biClrUsed = colours;
    header->biSizeImage = row * ctl.height;
    ctl.dst = dib.data();
    ctl.status = 0;
    if (jpeg_dll_expand(&ctl) != 0) return {};
    return dib;
}

Bytes expansion_of(const std::string& source, const std::string& name) {
    scratch_dir elsewhere;
    if (expand_file(source, elsewhere.file(name)) != 0) return {};
    return read_bytes(elsewhere.file(name));
}

}  // namespace safety
