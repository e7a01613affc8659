/*
 * Formats a printf-style message, cut to 1023 characters, and prints it with a prefix on standard
 * error.
 */
#include "platform/metal/SystemLog.h"

#include <cstdarg>
#include <cstdio>

namespace MTL {

void systemLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "Metal: %s\n", line);
}

} // namespace MTL
