#include "formats/output_header_area.h"

namespace zj {

output_header_area output_headers;

}  // namespace zj
