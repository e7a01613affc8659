/*
 * Prints the prefix directly before the line, adding no newline.
 */
#include "core/StdErrSink.h"

#include <cstdio>

void StdErrSink::log(int /*level*/, char const* line, char const* prefix)
{
    std::fprintf(stderr, "%s%s", prefix, line);
}

void StdErrSink::flush()
{
    std::fflush(stderr);
}
