/*
 * Turns look enum values into integer codes by way of constant tables, with no state kept between
 * calls. Gamma curves and color spaces have gaps in their numbering, so they share a linear search
 * over pairs, while the other three settings count up from 0 and index an array after a range
 * check. Each setting has its own fallback code.
 */
#include "export/formats/tokens/VoltrunClipLookConversions.h"

#include "core/Logger.h"

#include <utility>

namespace {

// N is deduced from the table, so a pair can be added without a count to keep in step. The message
// needs exactly one %d, because value is its only argument.
template <std::size_t N>
int lookUp(std::pair<int, int> const (&table)[N], int value, int fallback, char const* message)
{
    for (auto const& [look, code] : table)
        if (look == value)
            return code;
    Logger::Instance().log(1, message, value);
    return fallback;
}

} // namespace

int VoltrunClipLookConversions::toVoltrunGammaCurve(ClipLookTypes::GammaCurveType curve)
{
    // Each pair is look value, then code: 101 gives 19. Value 9 matches no pair and gives 14, the
    // code that value 2 has too.
    static std::pair<int, int> const codes[] = {{0, -1},    {1, 1},     {2, 14},   {3, 3},    {4, 5},
                                                {5, 4},     {6, 6},     {7, 15},   {8, 2},    {101, 19},
                                                {108, 26},  {110, 28},  {111, 29}, {112, 30}, {1004, 31},
                                                {1005, 32}, {1006, 33}, {1007, 34}};
    return lookUp(codes, int(curve), 14, "Unknown Voltrun gamma curve type %d");
}

int VoltrunClipLookConversions::toVoltrunColorSpace(ClipLookTypes::ColorSpaceType space)
{
    static std::pair<int, int> const codes[] = {{0, 12},   {1, 13},   {2, 11},   {3, 14},    {4, 16},
                                                {5, 5},    {100, 15}, {101, 18}, {102, 19},  {103, 20},
                                                {104, 22}, {105, 23}, {106, 24}, {1002, 21}, {1003, 25}};
    return lookUp(codes, int(space), 11, "Unknown Voltrun color space type %d");
}

int VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType detail)
{
    static int const codes[] = {1, 4, 8};
    int const value = int(detail);
    // Both ends are checked because an enum can hold a number outside its named values: 2 reads
    // the last entry, 3 falls through to the log.
    if (value >= 0 && value < 3)
        return codes[value];
    Logger::Instance().log(1, "Unknown Voltrun detail type %d", value);
    return 8;
}

int VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType compensation)
{
    // Value 0 and the fallback both give -1, so only the log tells them apart.
    static int const codes[] = {-1, 1, 50, 100};
    int const value = int(compensation);
    if (value >= 0 && value < 4)
        return codes[value];
    Logger::Instance().log(1, "Unknown Voltrun OLPF type %d", value);
    return -1;
}

int VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType denoise)
{
    // From value 1 on, the codes fall as the value rises: 1 gives 1000, 6 gives 10.
    static int const codes[] = {0, 1000, 500, 250, 100, 50, 10};
    int const value = int(denoise);
    if (value >= 0 && value < 7)
        return codes[value];
    Logger::Instance().log(1, "Unknown Voltrun denoise type %d", value);
    return 0;
}
