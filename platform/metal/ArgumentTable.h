#pragma once

#include "platform/metal/Types.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace MTL {

inline constexpr uint64_t MaxBufferArguments = 31;
inline constexpr uint64_t MaxTextureArguments = 128;
inline constexpr uint64_t MaxThreadgroupMemoryArguments = 31;

// Raised by a kernel (or by the argument accessors below) to fail its command buffer with this message.
class KernelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One entry of the buffer table: a buffer at an offset, or a small block of bytes copied by value. Bytes
// and buffers share the table, as in Metal, so an argument index names either.
struct BufferArgument
{
    Buffer* buffer = nullptr;
    uint64_t offset = 0;
    uint64_t bufferLength = 0; // the buffer's length, kept here so kernels need not reach the buffer
    std::vector<unsigned char> bytes;
    bool isBytes = false;

    bool bound() const { return buffer != nullptr || isBytes; }
};

// The arguments a dispatch received, as the encoder held them when it dispatched.
struct ArgumentTable
{
    std::array<BufferArgument, MaxBufferArguments> buffers;
    std::array<Texture*, MaxTextureArguments> textures{};
    std::array<uint64_t, MaxThreadgroupMemoryArguments> threadgroupMemoryLengths{};
};

// Reading the arguments of a dispatch or a draw: what kernels, vertex and fragment functions share.
class ArgumentAccess
{
public:
    explicit ArgumentAccess(const ArgumentTable& arguments) : m_arguments(arguments) {}

    // The bound buffer's bytes from its offset (or the bound bytes); KernelError when the index is empty.
    template <class T = unsigned char> T* buffer(uint64_t index) const
    {
        return reinterpret_cast<T*>(bufferBytes(index));
    }
    // Bytes from the binding's start to the end of the buffer (or of the bound bytes).
    uint64_t bufferLength(uint64_t index) const
    {
        const BufferArgument& a = boundBuffer(index);
        return a.isBytes ? a.bytes.size() : a.bufferLength - a.offset;
    }
    // A value passed by setBytes (or read from the start of a bound buffer); KernelError when shorter.
    template <class T> T value(uint64_t index) const
    {
        if (bufferLength(index) < sizeof(T))
            throw KernelError("argument " + std::to_string(index) + " is shorter than the value read");
        T v;
        std::memcpy(&v, bufferBytes(index), sizeof(T));
        return v;
    }
    Texture& texture(uint64_t index) const;

protected:
    const ArgumentTable& m_arguments;

private:
    // Kept inline: functions written per thread call them for every thread.
    const BufferArgument& boundBuffer(uint64_t index) const
    {
        if (index >= MaxBufferArguments || !m_arguments.buffers[index].bound()) [[unlikely]]
            throwUnbound(index);
        return m_arguments.buffers[index];
    }
    unsigned char* bufferBytes(uint64_t index) const
    {
        const BufferArgument& a = boundBuffer(index);
        return a.isBytes ? const_cast<unsigned char*>(a.bytes.data()) : bufferStorage(a);
    }
    [[noreturn]] static void throwUnbound(uint64_t index);
    static unsigned char* bufferStorage(const BufferArgument& argument);
};

} // namespace MTL
