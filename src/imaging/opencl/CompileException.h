#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace OpenCL {

// Thrown by program and kernel creation; status is the OpenCL status (-2 for a missing store or source).
class CompileException : public std::runtime_error
{
public:
    CompileException(const std::string& message, std::int32_t code)
        : std::runtime_error(message), status(code)
    {
    }

    std::int32_t status;
};

} // namespace OpenCL
