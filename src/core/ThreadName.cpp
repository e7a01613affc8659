#include "core/ThreadName.h"

namespace VOS {

void thread_setname(char const* /*name*/) {}

} // namespace VOS
