// The one reader of an image source: a file opened by name, the caller's read function, or the
// JPEG stream of a DIB in memory, read through one working buffer with refills that keep only
// the unread tail. The header parser reads the markers through it and leaves it at the first
// entropy-coded byte; the scan loop reads on from there with the same buffer and counts.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel.h"
#include "zivojpeg.h"

namespace zj {

struct source_reader {
    source_reader() = default;
    source_reader(const source_reader&) = delete;
    source_reader& operator=(const source_reader&) = delete;
    ~source_reader();  // closes the file

    jpeg_control* ctl = nullptr;
    int16_t kind = 0;               // SourceFile, SourceFunction, SourceMemDib
    const char* name = "";          // the file name, or the source's display name, in messages
    HFILE file = HFILE_ERROR;       // SourceFile: the open file
    uint32_t file_length = 0;       // SourceFile: its length, measured once at opening
    bool ends_with_eoi = false;     // SourceFile: its last two bytes are an EOI
    jpeg_read_proc read = nullptr;  // SourceFunction
    const BITMAPINFOHEADER* dib = nullptr;  // SourceMemDib: the DIB's information header
    const uint8_t* dib_next = nullptr;      // SourceMemDib: the next stream byte to copy
    uint32_t dib_left = 0;                  // SourceMemDib: stream bytes not yet copied

    uint8_t* buf = nullptr;  // the working buffer
    uint32_t size = 0;
    bool caller_buffer = false;  // the buffer is the control block's in_buf
    uint32_t pos = 0;            // read position in the buffer (beyond `valid` while skipping)
    uint32_t valid = 0;          // bytes of the buffer the source delivered
    uint32_t total = 0;          // bytes taken from the source so far
    bool exhausted = false;      // the source has delivered its last byte
    int16_t failure = 0;         // status of a read that failed (its message composed), or 0

    // Stream offset of the byte at `pos`, and of the buffer's first byte.
    uint32_t offset() const { return total - valid + pos; }
    uint32_t base() const { return total - valid; }
    const uint8_t* at() const { return buf + pos; }

    // The reader's own buffer of JPEG_STATIC_BUFFER_SIZE bytes, made when the caller gives none
    // or one too small; it lives and goes with the reader.
    std::unique_ptr<uint8_t[]> own_buffer;
};

// A caller's buffer must hold the rebuilt head of a compact file (763 bytes) and a marker with
// its length field; it is used up to 65535 bytes.
constexpr uint32_t smallest_caller_buffer = 763 + 4;
constexpr uint32_t largest_reader_buffer = 65535;

// Chooses the working buffer, opens the source that ctl->src_type and ctl->src name and makes
// the first fill. Returns 0, or the status with its message composed (`name` in messages).
int16_t open_source(source_reader& r, jpeg_control* ctl, const char* name);

// Keeps the bytes from the position on (or drops the ones a skip passed over) and fills the
// buffer behind them, unless the source is exhausted. False when a read failed (`failure`).
bool refill_source(source_reader& r);

// Makes the `n` bytes from the position (n <= buffer size) valid; false when the source ends
// first or a read fails.
bool make_available(source_reader& r, uint32_t n);

// Copies `n` bytes from the position on into `dest`, refilling as often as needed.
bool copy_out(source_reader& r, uint8_t* dest, uint32_t n);

// Moves the position to stream offset `target` (not before the buffer's first byte).
void seek_to(source_reader& r, uint32_t target);

// SourceFile: keeps the first `kept` bytes the caller placed in the buffer and fills the rest
// from file offset `file_offset`; the stream the reader holds is then those bytes followed by
// the file from that offset. False when the file cannot be read there (`failure`).
bool reread_file_behind(source_reader& r, uint32_t kept, uint32_t file_offset);

// The name a message gives the control block's source: the file name for SourceFile, else the
// source kind's display name ("SourceFunction"; "SourceMemDIB" in a query and "SourceMemDib" in
// an expansion).
const char* source_display_name(const jpeg_control* ctl, bool in_query);

}  // namespace zj
