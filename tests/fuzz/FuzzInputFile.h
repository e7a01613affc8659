// A file in the temporary folder that holds one fuzz input, for readers that only take a path. The name
// carries the process id, so targets running side by side never share a file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline std::string temporaryPath(std::string const& name)
{
    char const* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/pellix-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// Writes the bytes to the path, replacing what was there; false when the file cannot be written.
inline bool writeFile(std::string const& path, std::uint8_t const* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool const written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace fuzzing
