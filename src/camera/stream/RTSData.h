// The stream's current RTS block, collected into pooled memory and stamped with the identity of the clip
// segment it will be stored in.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <cstdint>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}

namespace K7QStreamServer {

class RTSData
{
public:
    explicit RTSData(ZarnImageProcessing::CpuMemoryPool* pool);
    ~RTSData();
    RTSData(const RTSData&) = delete;
    RTSData& operator=(const RTSData&) = delete;

    void create(unsigned long size);
    void addData(unsigned char* data, unsigned long n);
    void setUUIDs(const boost::uuids::uuid& first, const boost::uuids::uuid& second);
    void setFileIndex(unsigned int index);
    bool readyToBeWritten() const;
    unsigned char* buf() const { return buffer; }
    unsigned long size() const { return bufferSize; }
    void reset();
    void resetBuf();

private:
    void stampUuids();
    void stampFileNumber();

    ZarnImageProcessing::CpuMemoryPool* memoryPool;
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    unsigned long position = 0;
    boost::uuids::uuid firstUuid{};
    boost::uuids::uuid secondUuid{};
    uint32_t fileNumber = 1;
};

} // namespace K7QStreamServer
