/*
 * Compares the display texts for aperture, focus distance and focal length with fixed strings,
 * with most rows placed at the edges where unit or wording changes. One test swaps the global
 * locale to show that the texts do not follow it.
 */
#include "core/MetadataFormatter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Holds the call rather than its result, so functions with different arguments share one table.
struct LensCase
{
    std::function<std::string()> call;
    const char* expected;
};

std::function<std::string()> aperture(unsigned int value, bool tStop)
{
    return [=] { return MetadataFormatter::format_aperture(value, tStop); };
}

// Takes the distance first, while format_focus_distance takes the unit flag first.
std::function<std::string()> focus(unsigned int millimetres, bool imperial)
{
    return [=] { return MetadataFormatter::format_focus_distance(imperial, millimetres); };
}

} // namespace

TEST(MetadataFormatterTest, ReproducesTheDisplayTable)
{
    // Apertures come in tenths, and 65520 upwards reads CLOSED. Metric distances below 1000 mm are
    // cut to whole centimetres (999 gives 99cm), and longer ones are rounded to 0.1 m. 1000 mm is
    // 39.37 inches, hence 3'3". 65535 is infinity only in metric.
    const LensCase cases[] = {
        {aperture(28, true), "T2.8"},
        {aperture(28, false), "f/2.8"},
        {aperture(56, false), "f/5.6"},
        {aperture(160, false), "f/16"},
        {aperture(14, true), "T1.4"},
        {aperture(65519, true), "T6551.9"},
        {aperture(65520, true), "CLOSED"},
        {aperture(65520, false), "CLOSED"},
        {aperture(65535, false), "CLOSED"},
        {focus(190, true), "7\""},
        {focus(300, true), "1'"},
        {focus(1000, true), "3'3\""},
        {focus(65535, true), "215'"},
        {focus(16777215, true), "inf"},
        {focus(9, false), "0cm"},
        {focus(555, false), "55cm"},
        {focus(999, false), "99cm"},
        {focus(1000, false), "1.0m"},
        {focus(1049, false), "1.0m"},
        {focus(1051, false), "1.1m"},
        {focus(65534, false), "65.5m"},
        {focus(65535, false), "inf"},
        {[] { return MetadataFormatter::format_focal_length(50); }, "50mm"},
    };
    for (const LensCase& c : cases)
        EXPECT_EQ(c.call(), c.expected);
}

TEST(MetadataFormatterTest, ZeroIsFormattedLikeAnyOtherValue)
{
    EXPECT_EQ(MetadataFormatter::format_aperture(0, false), "f/0");
    EXPECT_EQ(MetadataFormatter::format_aperture(0, true), "T0");
    EXPECT_EQ(MetadataFormatter::format_focus_distance(true, 0), "0\"");
    EXPECT_EQ(MetadataFormatter::format_focus_distance(false, 0), "0cm");
    EXPECT_EQ(MetadataFormatter::format_focal_length(0), "0mm");
}

TEST(MetadataFormatterTest, GlobalLocaleDoesNotChangeTheSeparator)
{
    // A locale with a comma separator, made from the classic one so that no installed locale is needed.
    struct CommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        // Groups of three digits: a stream using this locale would print 12000 as 12.000.
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return '.'; }
    };
    // The locale owns the facet and deletes it. The checks below use EXPECT, so a failure still
    // reaches the line that restores the old locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_EQ(MetadataFormatter::format_aperture(28, true), "T2.8");
    EXPECT_EQ(MetadataFormatter::format_focus_distance(false, 65534), "65.5m");
    EXPECT_EQ(MetadataFormatter::format_focal_length(12000), "12000mm");
    std::locale::global(previous);
}
