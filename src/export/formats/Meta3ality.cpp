/*
 * Decodes 16-byte big-endian records into Meta3ality values, singly or as a run. The run overload
 * walks the buffer in steps of 16 bytes, hands each slice to the single-record overload and stops
 * at the first one refused. Most quantities are stored in hundredths, and a raw 0xFFFF marks an
 * infinite distance.
 */
#include "export/formats/Meta3ality.h"

#include <cmath>

namespace TOVA {
namespace Aux {
namespace {

constexpr std::size_t RecordSize = 16;

unsigned wireValue(unsigned char const* bytes, std::size_t at)
{
    // High byte first: 01 F4 is 500, which hundredths() turns into 5.0.
    return (unsigned(bytes[at]) << 8) | unsigned(bytes[at + 1]);
}

float hundredths(unsigned value)
{
    return float(value) / 100.0f;
}

} // namespace

bool parse3alityMetadata(Meta3ality* record, unsigned char const* bytes, std::size_t size)
{
    if (!record || !bytes || size < RecordSize)
        return false;
    // Stored before the header test, so a refused record has still been changed.
    record->header = char(bytes[0]);
    if (bytes[0] != 0x3E)
        return false;
    // Longer blocks hold further data after the record; the check covers the record alone.
    unsigned sum = 0;
    for (std::size_t i = 0; i < RecordSize - 1; ++i)
        sum += bytes[i];

    unsigned const tape = wireValue(bytes, 1);
    record->tapeDistance = hundredths(tape);
    // An infinite distance also leaves 655.35 in tapeDistance, so readers must look at the flag
    // first.
    record->tapeDistanceInfinite = tape == 0xFFFF;
    record->focus = hundredths(wireValue(bytes, 3));
    float const mantissa = float(bytes[5]) / 10.0f;
    float const exponent = float(bytes[6]) / 10.0f;
    // 0.150515 is half of log10(2), so this is mantissa times 2 to the power exponent / 2. Bytes
    // 10 and 40 give 1.0 and 4.0, hence an iris of about 4.0.
    record->iris = float(std::pow(10.0, double(exponent * 0.150515f))) * mantissa;
    record->zoom = hundredths(wireValue(bytes, 7));
    record->interAxial = hundredths(wireValue(bytes, 9));
    unsigned const convergence = wireValue(bytes, 11);
    record->convergenceDistance = hundredths(convergence);
    record->convergenceInfinite = convergence == 0xFFFF;
    record->batteryVoltage = hundredths(bytes[13]);
    unsigned char const switches = bytes[14];
    record->toggle1 = switches & 0x80;
    record->record = switches & 0x40;
    record->toggle2 = switches & 0x20;
    record->tapeType = switches & 0x10;
    record->toggle3 = switches & 0x08;
    record->distanceValid = switches & 0x04;
    record->displayFormat = switches & 0x03;
    return bytes[15] == (sum & 0xFF);
}

bool parse3alityMetadata(std::vector<boost::shared_ptr<Meta3ality>>& records, unsigned char const* bytes,
                         std::size_t size)
{
    // A null buffer counts as an empty run and succeeds.
    std::size_t const count = bytes ? size / RecordSize : 0;
    for (std::size_t i = 0; i < count; ++i) {
        boost::shared_ptr<Meta3ality> record(new Meta3ality);
        if (!parse3alityMetadata(record.get(), bytes + i * RecordSize, RecordSize))
            return false;
        records.push_back(record);
    }
    return true;
}

} // namespace Aux
} // namespace TOVA
