#pragma once

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <vector>

namespace TOVA {
namespace Aux {

// One decoded 16-byte record of a stereo rig's auxiliary frame metadata: lens and rig values and a byte
// of switches. A record made for decoding starts all zero.
struct Meta3ality
{
    char header = 0;
    float tapeDistance = 0.0f;
    bool tapeDistanceInfinite = false;
    float focus = 0.0f;
    float iris = 0.0f;
    float zoom = 0.0f;
    float interAxial = 0.0f;
    float convergenceDistance = 0.0f;
    bool convergenceInfinite = false;
    float batteryVoltage = 0.0f;
    bool toggle1 = false;
    bool record = false;
    bool toggle2 = false;
    bool tapeType = false;
    bool toggle3 = false;
    bool distanceValid = false;
    // 0 decimal, 1 fractions, 2 and 3 metric.
    int displayFormat = 0;
};

// Decodes the first 16 bytes into `record`; true when the header is 0x3E and byte 15 is the low byte of
// the sum of bytes 0 to 14. Bytes after the first 16 are not read. On a wrong check byte the decoded
// values stay in the record.
bool parse3alityMetadata(Meta3ality* record, unsigned char const* bytes, std::size_t size);

// Appends every good whole 16-byte record of the run; false at the first bad one (those before it stay).
// Bytes after the last whole record are ignored.
bool parse3alityMetadata(std::vector<boost::shared_ptr<Meta3ality>>& records, unsigned char const* bytes,
                         std::size_t size);

} // namespace Aux
} // namespace TOVA
