#pragma once
// Lists the NTV2 cards of the machine, in a fixed order, when it is constructed.
#include "platform/sdi/ntv2/NTV2Enums.h"

#include <cstdint>
#include <string>
#include <vector>

struct NTV2DeviceInfo
{
    uint32_t deviceIndex = 0; // what CNTV2Card::Open takes
    NTV2DeviceID deviceID = 0;
    std::string displayName;
    std::string serialNumber;
    uint32_t videoOutputs = 0;
};

using NTV2DeviceInfoList = std::vector<NTV2DeviceInfo>;

class CNTV2DeviceScanner
{
public:
    explicit CNTV2DeviceScanner(bool scanNow = true);

    void ScanHardware();
    NTV2DeviceInfoList const& GetDeviceInfoList() const { return mDevices; }
    size_t GetNumDevices() const { return mDevices.size(); }

private:
    NTV2DeviceInfoList mDevices;
};
