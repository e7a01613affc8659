#pragma once

#include "platform/metal/KernelContext.h"
#include "platform/metal/Types.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace MTL {

// One command as it ran: which kernel with which arguments and sizes, or which blit.
struct CommandRecord
{
    enum class Kind
    {
        Dispatch,
        CopyBuffer,
        FillBuffer,
        Synchronize,
        RenderPass, // resource: the colour attachment's texture; size: the number of draws
    };

    Kind kind = Kind::Dispatch;
    std::string commandQueueLabel;
    std::string commandBufferLabel;
    std::string encoderLabel;

    // Dispatch. Pointers identify the bound objects; they are not kept alive by the record.
    std::string function;
    Size threadgroups;
    Size threadsPerThreadgroup;
    ArgumentTable arguments;

    // Blits.
    const Buffer* source = nullptr;
    uint64_t sourceOffset = 0;
    const Buffer* destination = nullptr; // copy and fill target
    uint64_t destinationOffset = 0;
    uint64_t size = 0;
    Range range;
    uint8_t fillValue = 0;
    const void* resource = nullptr;

    // The bytes bound at a buffer index, read as a value; zero-filled when fewer bytes were bound.
    template <class T> T argument(uint64_t index) const
    {
        T v{};
        if (index < MaxBufferArguments) {
            const auto& bytes = arguments.buffers[index].bytes;
            std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof(T)));
        }
        return v;
    }
    const Buffer* bufferArgument(uint64_t index) const
    {
        return index < MaxBufferArguments ? arguments.buffers[index].buffer : nullptr;
    }
    const Texture* textureArgument(uint64_t index) const
    {
        return index < MaxTextureArguments ? arguments.textures[index] : nullptr;
    }
};

// While it lives, records every command that runs on the device's queues, in the order they run. Tests
// switch it on to see the exact arguments each dispatch received.
class DispatchRecorder
{
public:
    explicit DispatchRecorder(DevicePtr device);
    ~DispatchRecorder();
    DispatchRecorder(const DispatchRecorder&) = delete;
    DispatchRecorder& operator=(const DispatchRecorder&) = delete;

    std::vector<CommandRecord> records() const;
    // The dispatches alone.
    std::vector<CommandRecord> dispatches() const;
    void clear();

    void record(const CommandRecord& record);

private:
    DevicePtr m_device;
    mutable std::mutex m_mutex;
    std::vector<CommandRecord> m_records;
};

} // namespace MTL
