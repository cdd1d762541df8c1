// Processor features, asked of the processor once, when the library is loaded.
#include "cpu_features.h"

namespace zj {

namespace {
bool ask_avx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
}  // namespace

namespace detail {
const bool avx2_present = ask_avx2();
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
