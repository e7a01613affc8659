#pragma once

namespace MTL {

// The layer's own messages (refused copies, missing functions), one line each on standard error, as a
// GPU driver writes to the system log.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace MTL
