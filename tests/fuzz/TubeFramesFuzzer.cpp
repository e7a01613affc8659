// Feeds arbitrary bytes to the hub link's frame splitter in reads of varying size, and every frame it
// hands out to the frame parser, as the hub device receives them.
#include "surfaces/tangent_hub/TUBEPackets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of each read, as a socket may split the stream anywhere.
    std::size_t const chunk = std::size_t(data[0]) + 1;
    TangentTUBE::FrameSplitter splitter;
    for (std::size_t offset = 1; offset < size && !splitter.broken(); offset += chunk) {
        std::size_t const length = offset + chunk > size ? size - offset : chunk;
        splitter.append(reinterpret_cast<char const*>(data) + offset, length);
        char const* frame = nullptr;
        std::size_t frameSize = 0;
        while (splitter.nextFrame(frame, frameSize)) {
            TangentTUBE::membuf buffer(frame, frameSize);
            std::istream in(&buffer);
            std::uint32_t ids = 0;
            TangentTUBE::parseFrame(
                in, [&](TangentTUBE::ResponsePacket& packet) { ids ^= packet.packetId(); },
                [&](std::uint32_t id) { ids ^= id; });
            (void)ids;
        }
    }
    return 0;
}
