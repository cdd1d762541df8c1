// What the processor offers beyond the build's baseline, looked up once: the decoding stages
// choose their wider forms by it.
#pragma once

namespace zj {

// True where the processor (and the operating system) supports AVX2; false on other
// processors and in builds for other architectures.
bool cpu_has_avx2();

}  // namespace zj
