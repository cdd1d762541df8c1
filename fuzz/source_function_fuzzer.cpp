// The expansion of a JPEG stream delivered by a SourceFunction, into each destination kind and
// pixel format. The first input byte chooses destination and format; the rest is the stream.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

struct source {
    const uint8_t* data;
    size_t size;
    size_t at;
};
source current;

uint32_t read_source(void* dest, uint32_t count, jpeg_control*) {
    size_t left = current.size - current.at;
    size_t n = count < left ? count : left;
    std::memcpy(dest, current.data + current.at, n);
    current.at += n;
    return uint32_t(n);
}

void write_rows(void*, jpeg_control*) {}

const uint16_t formats[] = {MONO_8, RGB_565, RGB_555, RGB_888, BGR_888, RAW_BLOCKS, JPG_24, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t choice = data[0];
    const uint8_t* stream = data + 1;
    size_t stream_size = size - 1;

    // Learn the image's size through a memory-DIB query of the same stream.
    std::vector<uint8_t> dib = fuzz::memory_jpeg_dib(stream, stream_size);
    jpeg_control ctl = {};
    ctl.src_type = SourceMemDib;
    ctl.dst_type = DestMemDib;
    ctl.src = dib.data();
    if (jpeg_dll_query(&ctl) != 0 || ctl.content != CONTENT_IMAGE) return 0;
    if (uint32_t(ctl.width) * ctl.height > fuzz::max_expanded_pixels) return 0;

    int destination = choice % 5;  // 0 function, 1 memory DIB, 2 BMP, 3 TIF, 4 TGA
    ctl.pixel_format = formats[(choice / 5) % 8];
    ctl.bytes_per_pixel = 0;
    ctl.status = 0;
    if (jdll_CalcExpandBuffers(&ctl, uint32_t(stream_size)) != 0) return 0;

    std::vector<uint8_t> in(ctl.in_buf_size ? ctl.in_buf_size : 2048);
    // A strip of 65,531 bytes or more is given as a table of 8 blocks of ceil(size / 8) bytes,
    // each a separate allocation so that a write past one block is caught.
    const bool split = ctl.strip_buf_size >= JPEG_SPLIT_STRIP_SIZE;
    const size_t block = (size_t(ctl.strip_buf_size) + 7) / 8;
    std::vector<uint8_t> strip(split ? 0 : ctl.strip_buf_size ? ctl.strip_buf_size : 1);
    std::vector<std::vector<uint8_t>> blocks(split ? 8 : 0, std::vector<uint8_t>(block));
    void* table[8] = {};
    for (size_t i = 0; i < blocks.size(); ++i) table[i] = blocks[i].data();
    HGLOBAL dib_out = 0;
    std::string name;
    ctl.src_type = SourceFunction;
    ctl.src = reinterpret_cast<void*>(&read_source);
    switch (destination) {
        case 0:
            ctl.dst_type = DestFunction;
            ctl.dst = reinterpret_cast<void*>(&write_rows);
            break;
        case 1:
            dib_out = JDLL_ALLOCRGBDIB(ctl.width, ctl.height, ctl.bytes_per_pixel == 1 ? 8 : 24, 0);
            if (!dib_out) return 0;
            ctl.dst_type = DestMemDib;
            ctl.dst = GlobalLock(dib_out);
            break;
        default: {
            static const char* ext[] = {".bmp", ".tif", ".tga"};
            name = fuzz::scratch_dir() + "/out" + ext[destination - 2];
            ctl.dst_type = DestFile;
            ctl.dst = name.data();
        }
    }
    ctl.in_buf = in.data();
    ctl.in_buf_size = uint32_t(in.size());
    ctl.strip_buf = split ? static_cast<void*>(table) : strip.data();
    ctl.status = 0;
    current = {stream, stream_size, 0};
    jpeg_dll_expand(&ctl);
    if (dib_out) {
        GlobalUnlock(dib_out);
        GlobalFree(dib_out);
    }
    return 0;
}
