// copy_huge: pieces never cross a 64 KB boundary on either side, and the bytes arrive whole.
#include "decode/copy_huge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace zj;

// Callback that copy_huge runs for each piece; `context` must be the vector of sizes passed along
// with it.
void record(uint32_t size, void* context) {
    static_cast<std::vector<uint32_t>*>(context)->push_back(size);
}

TEST(CopyHuge, Pieces) {
    constexpr size_t span = 4 * 65536;
    // Alignment to 64 KB makes an offset into the buffer equal to the offset within a segment, so
    // the expected pieces can be worked out from the table.
    auto* src = static_cast<uint8_t*>(std::aligned_alloc(65536, span));
    auto* dst = static_cast<uint8_t*>(std::aligned_alloc(65536, span));
    ASSERT_TRUE(src && dst);
    // i * 7 alone repeats every 256 bytes; adding the segment number makes the same offset differ
    // between segments.
    for (size_t i = 0; i < span; ++i) src[i] = uint8_t(i * 7 + (i >> 16));
    struct {
        const char* name;
        uint32_t dst_offset, src_offset, count;
        std::vector<uint32_t> pieces;
    } cases[] = {
        {"70000 bytes from offset 0", 0, 0, 70000, {65472, 64, 4464}},
        {"source nearer its segment end", 0, 65000, 2000, {536, 1464}},
        {"destination nearer its segment end", 65530, 100, 20, {6, 14}},
        {"small copy inside a segment", 10, 20, 30, {30}},
        {"nothing to copy", 0, 0, 0, {}},
    };
    // From source offset 65000 the first piece is 65536 - 65000 = 536 bytes, leaving 1464.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(dst, 0, span);
        std::vector<uint32_t> pieces;
        copy_huge(dst + c.dst_offset, src + c.src_offset, c.count, record, &pieces);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(0, std::memcmp(dst + c.dst_offset, src + c.src_offset, c.count));
        // The byte just after the copy must still be zero.
        EXPECT_EQ(dst[c.dst_offset + c.count], 0);
    }
    std::free(src);
    std::free(dst);
}

}  // namespace
