/*
 * Collects one RTS block from stream payloads in a pool buffer and writes two UUIDs and a file
 * number into its header. create sizes the buffer, addData fills it front to back, and the first
 * addition triggers the stamping, because the copied bytes have just overwritten the header.
 * setUUIDs and setFileIndex keep their values and also stamp a buffer that exists, so they work
 * before or after the data. Nothing here locks, so the user must serialise the calls.
 */
#include "camera/stream/RTSData.h"

#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"

#include <cstring>

namespace K7QStreamServer {

namespace {
constexpr unsigned long kUuidsEnd = 48;
constexpr unsigned long kFileNumberEnd = 50;
constexpr unsigned int kFileIndexLimit = 65535;
} // namespace

RTSData::RTSData(ZarnImageProcessing::CpuMemoryPool* pool) : memoryPool(pool) {}

RTSData::~RTSData()
{
    resetBuf();
}

void RTSData::create(unsigned long size)
{
    if (buffer)
        Logger::Instance().log(4,
                               "The RTS buffer already exists (size = %u, pos = %u). Resetting RTS buffer.",
                               unsigned(bufferSize), unsigned(position));
    // This drops the old block but keeps the UUIDs and the file number, which reset() clears, so
    // the next block is stamped with the same identity.
    resetBuf();
    if (!memoryPool) {
        Logger::Instance().log(3, "Unable to allocate %u bytes for the RTS data. The memory pool is NULL.",
                               unsigned(size));
        return;
    }
    void* block = size ? memoryPool->get(size, 16) : nullptr;
    if (!block) {
        Logger::Instance().log(3, "Unable to allocate %u bytes from the memory pool for the RTS data.",
                               unsigned(size));
        return;
    }
    buffer = static_cast<unsigned char*>(block);
    bufferSize = size;
    std::memset(buffer, 0, size);
}

void RTSData::addData(unsigned char* data, unsigned long n)
{
    if (!data) {
        Logger::Instance().log(4, "Attempting to add %u bytes of NULL data to RTS buffer", unsigned(n));
        return;
    }
    if (!buffer) {
        Logger::Instance().log(4, "Attempting to add %u bytes of data to unallocated RTS buffer",
                               unsigned(n));
        return;
    }
    // position stays at or below bufferSize, so the subtraction cannot wrap, whereas position + n
    // could. A 4096-byte block takes four payloads of 1024; a fifth is refused whole.
    if (n > bufferSize - position) {
        Logger::Instance().log(4,
                               "Adding %u bytes of data will exceed RTS buffer size (total buffer size = %u, "
                               "pos = %u)",
                               unsigned(n), unsigned(bufferSize), unsigned(position));
        return;
    }
    const bool first = position == 0;
    std::memcpy(buffer + position, data, n);
    position += n;
    if (first) {
        stampUuids();
        stampFileNumber();
    }
}

void RTSData::setUUIDs(const boost::uuids::uuid& first, const boost::uuids::uuid& second)
{
    firstUuid = first;
    secondUuid = second;
    stampUuids();
}

void RTSData::setFileIndex(unsigned int index)
{
    // The header has 16 bits for the number, which is index + 1: index 65534 gives 65535, the
    // largest that fits.
    if (index >= kFileIndexLimit) {
        Logger::Instance().log(4, "File index %u exceeds range allowed in the RTS common block header",
                               index);
        return;
    }
    fileNumber = index + 1;
    stampFileNumber();
}

bool RTSData::readyToBeWritten() const
{
    return buffer && bufferSize != 0 && position == bufferSize;
}

void RTSData::reset()
{
    resetBuf();
    firstUuid = boost::uuids::uuid{};
    secondUuid = boost::uuids::uuid{};
    fileNumber = 1;
}

void RTSData::resetBuf()
{
    if (buffer) {
        if (memoryPool)
            memoryPool->release(buffer);
        else
            Logger::Instance().log(
                4, "There may be %u bytes of leaked RTS memory pool memory. The memory pool is NULL.",
                unsigned(bufferSize));
    }
    buffer = nullptr;
    bufferSize = 0;
    position = 0;
}

void RTSData::stampUuids()
{
    // A block too short for both UUIDs, which end at byte 48, is left unstamped.
    if (!buffer || bufferSize < kUuidsEnd)
        return;
    buffer[15] &= 0x01;
    std::memcpy(buffer + 16, firstUuid.data, 16);
    std::memcpy(buffer + 32, secondUuid.data, 16);
    Logger::Instance().log(10, "Updated RTS common block header UUIDs");
}

void RTSData::stampFileNumber()
{
    if (!buffer || bufferSize < kFileNumberEnd)
        return;
    buffer[15] &= 0x01;
    const uint16_t number = uint16_t(fileNumber);
    // The high byte goes first: number 258 is stored as 1, 2.
    buffer[48] = uint8_t(number >> 8);
    buffer[49] = uint8_t(number);
    Logger::Instance().log(10, "Updated RTS common block header file number to %u", unsigned(number));
}

} // namespace K7QStreamServer
