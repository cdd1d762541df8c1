// What the processor offers beyond the build's baseline, looked up once when the library is
// loaded: the decoding stages choose their wider forms by it.
#pragma once

namespace zj {

namespace detail {
extern const bool avx2_present;
}

// True where the processor (and the operating system) supports AVX2; false on other
// processors and in builds for other architectures.
inline bool cpu_has_avx2() {
    return detail::avx2_present;
}

// The forms of the vector stages: plain C++, 128-bit SSE2 (every x86-64 processor) and 256-bit
// AVX2. All give the same bytes.
enum class vector_form { portable, sse2, avx2 };

// The widest form this build and processor can run.
vector_form best_vector_form();

}  // namespace zj
