/*
 * Checks the conversions from clip look settings to integer codes by casting plain numbers to the
 * setting enums and comparing the results with tables. The first two tests look at results alone;
 * the last one also captures the log, since a fallback code can equal the code of a mapped
 * setting. For that, loggedBy() puts a capturing sink on the process-wide logger, runs one
 * conversion, takes the sinks off again and returns the level-1 lines. The sink has to be in place
 * before the conversion runs, or its message would be missed.
 */
#include "export/formats/tokens/VoltrunClipLookConversions.h"

#include "core/ScopedLoggerState.h"
#include "support/CapturingLogSink.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

TEST(VoltrunClipLookConversions, MapsEveryKnownSettingAndFallsBackOnOthers)
{
    // The position in the array is the enum's number: detail setting 2 must give 8. The two tables
    // below work the same way.
    int const detail[] = {1, 4, 8};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType(i)), detail[i]) << i;
    int const olpf[] = {-1, 1, 50, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType(i)), olpf[i])
            << i;
    int const denoise[] = {0, 1000, 500, 250, 100, 50, 10};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType(i)),
                  denoise[i])
            << i;

    // The probes lie just below the range, just past its end and far outside. The fallback 8 is
    // also the code of setting 2, so the result alone does not show which way was taken.
    for (int unknown : {-1, 3, 99})
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType(unknown)), 8)
            << unknown;
    for (int unknown : {-1, 4, 99})
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType(unknown)), -1)
            << unknown;
    for (int unknown : {-1, 7, 99})
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType(unknown)), 0)
            << unknown;
}

namespace {

// The level-1 lines logged while `convert` runs.
template <typename Convert> std::vector<std::string> loggedBy(Convert const& convert)
{
    // Declared first and so destroyed last, after the level has been changed and the sinks have
    // been taken off.
    ScopedLoggerState state;
    auto const sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().setLogLevel(11);
    Logger::Instance().addSink(sink);
    convert();
    // The sink comes off before its lines are read, so the loop below walks a list that no longer
    // grows.
    Logger::Instance().removeAllSinks();
    std::vector<std::string> lines;
    // An entry holds the level and the text. Trailing line ends are cut: in "abc\n" the last other
    // character is at 2, so 3 characters stay. A text of nothing but line ends becomes empty,
    // because npos + 1 is 0.
    for (auto const& line : sink->lines)
        if (line.first == 1)
            lines.push_back(line.second.substr(0, line.second.find_last_not_of("\r\n") + 1));
    return lines;
}

} // namespace

TEST(VoltrunClipLookConversions, GammaCurvesAndColourSpacesMapByTheRenderersTables)
{
    // Number and code stand in pairs because the settings are sparse, jumping from 8 to 101 and
    // from 112 to 1004, and the codes do not follow their order.
    std::pair<int, int> const gamma[] = {{0, -1},    {1, 1},     {2, 14},   {3, 3},    {4, 5},
                                         {5, 4},     {6, 6},     {7, 15},   {8, 2},    {101, 19},
                                         {108, 26},  {110, 28},  {111, 29}, {112, 30}, {1004, 31},
                                         {1005, 32}, {1006, 33}, {1007, 34}};
    for (auto const& [look, code] : gamma)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunGammaCurve(ClipLookTypes::GammaCurveType(look)), code)
            << look;
    std::pair<int, int> const space[] = {{0, 12},   {1, 13},   {2, 11},   {3, 14},    {4, 16},
                                         {5, 5},    {100, 15}, {101, 18}, {102, 19},  {103, 20},
                                         {104, 22}, {105, 23}, {106, 24}, {1002, 21}, {1003, 25}};
    for (auto const& [look, code] : space)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunColorSpace(ClipLookTypes::ColorSpaceType(look)), code)
            << look;
}

TEST(VoltrunClipLookConversions, UnmappedValuesLogTheirNumberAndTakeTheFallback)
{
    struct Case
    {
        std::function<int()> convert;
        int fallback;
        std::string line; // empty: a mapped value, nothing is logged
    };
    using T = ClipLookTypes::GammaCurveType;
    using S = ClipLookTypes::ColorSpaceType;
    // The fallbacks 14 and 11 are also the codes of gamma curve 2 and colour space 2. Detail 2 and
    // OLPF 0 return the same code as their fallback but are mapped, so their expected line is
    // empty: only the log separates them from detail 3 and OLPF 4.
    Case const cases[] = {
        {[] { return VoltrunClipLookConversions::toVoltrunGammaCurve(T(1001)); }, 14,
         "Unknown Voltrun gamma curve type 1001"},
        {[] { return VoltrunClipLookConversions::toVoltrunGammaCurve(T(1008)); }, 14,
         "Unknown Voltrun gamma curve type 1008"},
        {[] { return VoltrunClipLookConversions::toVoltrunColorSpace(S(1001)); }, 11,
         "Unknown Voltrun color space type 1001"},
        {[] { return VoltrunClipLookConversions::toVoltrunColorSpace(S(1005)); }, 11,
         "Unknown Voltrun color space type 1005"},
        {[] { return VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType(2)); }, 8, ""},
        {[] { return VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType(3)); }, 8,
         "Unknown Voltrun detail type 3"},
        {[] { return VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType(0)); }, -1,
         ""},
        {[] { return VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType(4)); }, -1,
         "Unknown Voltrun OLPF type 4"},
        {[] { return VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType(7)); }, 0,
         "Unknown Voltrun denoise type 7"},
    };
    for (Case const& c : cases) {
        int result = 0;
        // The result leaves through the captured reference because loggedBy() returns the lines;
        // one run thus gives both values to check.
        auto const lines = loggedBy([&] { result = c.convert(); });
        EXPECT_EQ(result, c.fallback) << c.line;
        if (c.line.empty())
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
}
