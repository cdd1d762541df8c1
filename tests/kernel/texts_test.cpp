// Texts: the string functions, wsprintf's conversions and the bounded form that never overruns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel.h"

namespace {

// Formats through wsprintf and checks on every call that the returned count equals the text's
// length, so callers compare the text alone. The buffer has room beyond the 1024 bytes at which
// wsprintf stops.
template <typename... Args>
std::string ws(const char* format, Args... args) {
    char buffer[1100];
    int n = wsprintf(buffer, format, args...);
    EXPECT_EQ(n, int(std::strlen(buffer)));
    return buffer;
}

template <typename... Args>
std::string c_printf(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Integer conversions agree with the C library for the formats both understand.
TEST(Texts, IntegerConversionsMatchTheCLibrary) {
    const char* formats[] = {"%d", "%5d",  "%-5d|", "%05d",  "%.3d", "%u", "%x",
                             "%X", "%08x", "%#x",   "%-8X|", "%3d",  "%i", "%1d"};
    // 0x80000000 is the smallest int, whose magnitude does not fit in an int. Negative values also
    // go through %u and %x, which read the same bits as unsigned: -7 gives fffffff9 under %x.
    const int values[] = {0, 7, -7, 42, -12345, 65535, 0x7FFFFFFF, int(0x80000000)};
    for (const char* format : formats) {
        for (int v : values) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(v));
            EXPECT_EQ(ws(format, v), c_printf(format, v));
        }
    }
}

TEST(Texts, LongConversionsUseThirtyTwoBits) {
    LONG negative = -100000;
    EXPECT_EQ(ws("%ld", negative), "-100000");  // a LONG passed where a long is read
    EXPECT_EQ(ws("%ld", long(-5)), "-5");
    // 4000000000 is above the largest signed 32-bit value, 2147483647; read as signed it would
    // come out as -294967296.
    EXPECT_EQ(ws("%lu", DWORD(4000000000u)), "4000000000");
    EXPECT_EQ(ws("%lx", DWORD(0xDEADBEEF)), "deadbeef");
    EXPECT_EQ(ws("%lX", 0xCAFEL), "CAFE");
    EXPECT_EQ(ws("%8ld|%-8ld|", LONG(12), LONG(-3)), "      12|-3      |");
}

TEST(Texts, StringsCharactersAndPercent) {
    // %ls takes a narrow string here, unlike in the C library. The texts are made while the table
    // is built, so a wrong count is reported from ws without the case's name.
    struct Case {
        const char* name;
        std::string got;
        const char* want;
    } cases[] = {
        {"plain", ws("Error opening '%ls'", "a.jpg"), "Error opening 'a.jpg'"},
        {"width", ws("[%6s]", "ab"), "[    ab]"},
        {"left", ws("[%-6s]", "ab"), "[ab    ]"},
        {"precision", ws("[%.2s]", "abcdef"), "[ab]"},
        {"null", ws("%s", static_cast<const char*>(nullptr)), "(null)"},
        {"char", ws("%c%c%3c", 'Q', 'Z', 'K'), "QZ  K"},
        {"percent", ws("100%%"), "100%"},
        {"mixed", ws("%d of %d: %s", 3, 12, "done"), "3 of 12: done"},
        {"unknown letter", ws("%q"), "q"},
        {"lone percent", ws("50%"), "50"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Texts, BoundedFormatNeverOverruns) {
    std::string long_name(300, 'n');
    // With 0 not even a terminator may be written; with 1 there is room for the terminator alone.
    for (int size : {0, 1, 2, 10, 80}) {
        SCOPED_TRACE(size);
        char buffer[100];
        std::memset(buffer, 'G', sizeof buffer);
        int n = zivo_wsnprintf(buffer, size, "File %s has %d rows", long_name.c_str(), 480);
        // The count is of characters stored, not of those wanted as with snprintf: size 10 gives
        // 9, the text being "File nnnn".
        int expected = size > 0 ? size - 1 : 0;
        EXPECT_EQ(n, expected);
        if (size > 0) {
            EXPECT_EQ(std::strlen(buffer), size_t(expected));
            EXPECT_EQ(std::string(buffer, n), ("File " + long_name).substr(0, n));
        }
        // Starts at size itself, so a terminator written one byte late is caught.
        for (int i = size; i < 100; ++i) ASSERT_EQ(buffer[i], 'G') << i;
    }
    char buffer[80];
    EXPECT_EQ(zivo_wsnprintf(buffer, sizeof buffer, "%05d|%-4s|", 42, "ab"), 11);
    EXPECT_STREQ(buffer, "00042|ab  |");
    // A huge width is cut at the buffer too.
    EXPECT_EQ(zivo_wsnprintf(buffer, sizeof buffer, "%9999d", 1), 79);
}

TEST(Texts, WsprintfStopsAtWindowsLimit) {
    std::string text(2000, 'x');
    char buffer[1100];
    std::memset(buffer, 'G', sizeof buffer);
    // 1023 characters and the terminator fill 1024 bytes; the byte after them must keep its fill.
    EXPECT_EQ(wsprintf(buffer, "%s", text.c_str()), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], 'G');
}

TEST(Texts, StringFunctions) {
    char buffer[32];
    EXPECT_EQ(lstrcpy(buffer, "Zivo"), buffer);
    EXPECT_EQ(lstrcat(buffer, " JPEG"), buffer);
    EXPECT_STREQ(buffer, "Zivo JPEG");
    EXPECT_EQ(lstrlen(buffer), 9);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
    EXPECT_EQ(lstrcat(buffer, nullptr), nullptr);

    struct Case {
        const char* a;
        const char* b;
        int exact;     // sign of lstrcmp
        int any_case;  // sign of lstrcmpi
    } cases[] = {
        {"GAUGEWIN", "gaugewin", -1, 0},
        {"ZMmeterProc", "ZMMETERPROC", 1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {"b", "A", 1, 1},
        {nullptr, "a", -1, -1},
    };
    // Just the sign is compared, since the size of a comparison's result carries no meaning.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        // Only a may be null in the table: b is appended to the string as it is.
        SCOPED_TRACE(std::string(c.a ? c.a : "null") + " vs " + c.b);
        EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.exact);
        EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.any_case);
    }
}

}  // namespace
