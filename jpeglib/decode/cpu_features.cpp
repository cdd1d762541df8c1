// Processor features, asked of the processor once per process.
#include "cpu_features.h"

namespace zj {

bool cpu_has_avx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

vector_form best_vector_form() {
    if (cpu_has_avx2()) return vector_form::avx2;
#if defined(__SSE2__)
    return vector_form::sse2;
#else
    return vector_form::portable;
#endif
}

}  // namespace zj
