// The viewer's one global state.
#include "viewer_state.h"

namespace qzk {

viewer_state viewer;

}  // namespace qzk
