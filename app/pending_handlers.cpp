// Handlers whose operations are still being built; each moves to its own file when it is.
#include "app/zandrel_view.h"

namespace zandrel {


}  // namespace zandrel
