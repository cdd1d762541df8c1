/*
 * Gives the fuzz targets files and memory blocks to feed the library from. The first scratch_dir()
 * call creates the directory and registers its removal at exit. Failing to create it or to write a
 * file aborts the process, while errors in removal and renaming are ignored.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/types.h"

namespace fuzz {

namespace {

// Kept apart from the static in scratch_dir(), which is completed after the exit handler is
// registered and so is destroyed before the handler runs.
std::string made_dir;

void remove_scratch_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(made_dir, ignored);
}

}  // namespace

const std::string& scratch_dir() {
    static const std::string dir = [] {
        // Memory-backed when the machine has it: every input is written and read as a file, and
        // the settings writer syncs what it writes.
        std::error_code ignored;
        std::string pattern =
            std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
        pattern += "/zivo-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so made points into pattern and is copied before
        // pattern goes.
        const char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        made_dir = made;
        std::atexit(remove_scratch_dir);
        return std::string(made);
    }();
    return dir;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

void make_raw_data_file() {
    static const bool made = [] {
        std::error_code ignored;
        // An existing file is kept whatever it holds; it lies outside the scratch directory and so
        // outlives the process.
        if (std::filesystem::exists(raw_data_path, ignored)) return true;
        // Written beside and renamed, so a process reading it never sees it half-written.
        const std::string part = scratch_dir() + "/data.raw";
        const std::vector<uint8_t> pixels(16 * 16 * 3 + 4, 0x80);
        write_file(part, pixels.data(), pixels.size());
        std::filesystem::rename(part, raw_data_path, ignored);
        return true;
    }();
    (void)made;
}

std::vector<uint8_t> memory_jpeg_dib(const uint8_t* stream, size_t size) {
    // The structure fills 40 of the 68 header bytes and the rest stay zero. A 100-byte stream
    // gives 168 bytes.
    std::vector<uint8_t> dib(68 + size);
    BITMAPINFOHEADER header = {};
    header.biSize = 68;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = 0x4745504A;  // "JPEG"
    header.biSizeImage = uint32_t(size);
    std::memcpy(dib.data(), &header, sizeof header);
    if (size) std::memcpy(dib.data() + 68, stream, size);
    return dib;
}

}  // namespace fuzz
