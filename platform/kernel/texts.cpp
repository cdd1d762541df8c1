// Texts: lstrlen, lstrcpy, lstrcat, lstrcmp, lstrcmpi, wsprintf, wvsprintf and the bounded
// zivo_wsnprintf / zivo_wvsnprintf that cut what does not fit.
#include <cstdint>
#include <cstring>

#include "platform/kernel.h"

namespace zivo {
namespace {

// Windows' wsprintf writes at most 1024 bytes, terminator included; so does ours.
constexpr int kWsprintfLimit = 1024;

// Collects formatted output into a buffer of `capacity` characters plus the terminator.
struct Output {
    char* out;
    size_t capacity;
    size_t length = 0;

    void put(char c) {
        if (length < capacity) out[length++] = c;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
    void finish() { out[length] = '\0'; }
};

struct Conversion {
    bool left = false;    // '-': align left in the width
    bool zeros = false;   // '0': pad numbers with zeros instead of spaces
    bool prefix = false;  // '#': 0x before a non-zero hexadecimal number
    int width = 0;
    int precision = -1;  // minimum digits of a number, maximum characters of a string
    bool is_long = false;
};

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

void put_padded(Output& o, const Conversion& conv, const char* text, int length) {
    int pad = conv.width > length ? conv.width - length : 0;
    if (!conv.left) o.repeat(' ', pad);
    for (int i = 0; i < length; ++i) o.put(text[i]);
    if (conv.left) o.repeat(' ', pad);
}

void put_string(Output& o, const Conversion& conv, const char* text) {
    if (!text) text = "(null)";
    int length = 0;
    while (text[length] && (conv.precision < 0 || length < conv.precision)) ++length;
    put_padded(o, conv, text, length);
}

// A number with its sign, optional 0x, minimum digits and padding.
void put_number(Output& o, const Conversion& conv, uint64_t magnitude, bool negative, unsigned base,
                bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char body[32];
    int n = 0;
    do {
        body[n++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    if (conv.precision == 0 && n == 1 && body[0] == '0') n = 0;
    int digit_count = conv.precision > n ? conv.precision : n;
    const char* head = negative ? "-" : "";
    if (conv.prefix && base == 16 && !(n == 1 && body[0] == '0') && n > 0) {
        head = upper ? "0X" : "0x";
    }
    int head_length = int(std::strlen(head));
    int pad = conv.width - head_length - digit_count;
    if (pad < 0) pad = 0;
    bool zero_pad = conv.zeros && !conv.left && conv.precision < 0;
    if (!zero_pad && !conv.left) o.repeat(' ', pad);
    for (int i = 0; i < head_length; ++i) o.put(head[i]);
    if (zero_pad) o.repeat('0', pad);
    o.repeat('0', digit_count - n);
    while (n > 0) o.put(body[--n]);
    if (conv.left) o.repeat(' ', pad);
}

// Reads a conversion's flags, width, precision and size from `p`; returns the conversion letter.
const char* parse_conversion(const char* p, Conversion& conv) {
    for (;; ++p) {
        if (*p == '-') {
            conv.left = true;
        } else if (*p == '0') {
            conv.zeros = true;
        } else if (*p == '#') {
            conv.prefix = true;
        } else {
            break;
        }
    }
    while (*p >= '0' && *p <= '9') {
        if (conv.width < 10000) conv.width = conv.width * 10 + (*p - '0');
        ++p;
    }
    if (*p == '.') {
        conv.precision = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            if (conv.precision < 10000) conv.precision = conv.precision * 10 + (*p - '0');
        }
    }
    if (*p == 'l' || *p == 'L') {
        conv.is_long = true;
        ++p;
    } else if (*p == 'h') {
        ++p;
    }
    return p;
}

// %d and %i read an int; %ld a long-sized argument of which the low 32 bits count, so both a
// LONG and a long print as the 32-bit value Win16 would have passed.
void format(Output& o, const char* format, va_list args) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            o.put(*p);
            continue;
        }
        Conversion conv;
        p = parse_conversion(p + 1, conv);
        switch (*p) {
            case 'd':
            case 'i': {
                int32_t v = conv.is_long ? int32_t(va_arg(args, long)) : va_arg(args, int);
                uint64_t magnitude = v < 0 ? uint64_t(-(int64_t)v) : uint64_t(v);
                put_number(o, conv, magnitude, v < 0, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                uint32_t v = conv.is_long ? uint32_t(va_arg(args, unsigned long))
                                          : va_arg(args, unsigned int);
                put_number(o, conv, v, false, *p == 'u' ? 10 : 16, *p == 'X');
                break;
            }
            case 's':
                put_string(o, conv, va_arg(args, const char*));
                break;
            case 'c': {
                char c = char(va_arg(args, int));
                put_padded(o, conv, &c, 1);
                break;
            }
            case '\0':  // a lone '%' at the end
                --p;
                break;
            default:  // '%%' and unknown letters print the letter itself
                o.put(*p);
                break;
        }
    }
}

}  // namespace
}  // namespace zivo

// Length of a text; 0 for a null pointer.
extern "C" int lstrlen(LPCSTR text) {
    return text ? int(std::strlen(text)) : 0;
}

// Copies a text; NULL (and nothing written) when either pointer is null.
extern "C" LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
    if (!dest || !src) return nullptr;
    std::memmove(dest, src, std::strlen(src) + 1);
    return dest;
}

extern "C" LPSTR lstrcat(LPSTR dest, LPCSTR src) {
    if (!dest || !src) return nullptr;
    std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
    return dest;
}

// Compares byte by byte (Windows uses the language driver's order; the system only tests for
// equality). A null pointer sorts before every text.
extern "C" int lstrcmp(LPCSTR a, LPCSTR b) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return std::strcmp(a, b);
}

// Compares without regard to the case of the ASCII letters.
extern "C" int lstrcmpi(LPCSTR a, LPCSTR b) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    for (;; ++a, ++b) {
        int ca = (unsigned char)zivo::ascii_lower(*a);
        int cb = (unsigned char)zivo::ascii_lower(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

extern "C" int zivo_wvsnprintf(LPSTR out, int size, LPCSTR format, va_list args) {
    if (!out || size <= 0) return 0;
    zivo::Output o{out, size_t(size - 1)};
    if (format) zivo::format(o, format, args);
    o.finish();
    return int(o.length);
}

extern "C" int zivo_wsnprintf(LPSTR out, int size, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = zivo_wvsnprintf(out, size, format, args);
    va_end(args);
    return n;
}

// Like Windows, writes at most 1024 bytes including the terminator.
extern "C" int wvsprintf(LPSTR out, LPCSTR format, va_list args) {
    return zivo_wvsnprintf(out, zivo::kWsprintfLimit, format, args);
}

extern "C" int wsprintf(LPSTR out, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = zivo_wvsnprintf(out, zivo::kWsprintfLimit, format, args);
    va_end(args);
    return n;
}
