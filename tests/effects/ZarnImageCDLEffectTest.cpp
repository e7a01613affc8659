/*
 * Checks a colour effect with slope, offset, power and saturation, together with the path and id
 * stored beside them. Session XML is compared byte for byte when written and loaded back in many
 * incomplete or malformed forms. Most loads start from an effect that has already been changed,
 * because the outcome for a value may be the number read, the identity or what was there before.
 * The key and copy tests then show which values count for each.
 */
#include "effects/ZarnImageCDLEffect.h"

#include "core/CapturedLog.h"

#include <gtest/gtest.h>

namespace {

using Values = std::vector<float>;

// The whole text is compared, so indentation, the line break at the end, the order of elements and
// the two decimals are all part of the expected format.
char const* const DefaultSession = "<cdl cdl_path=\"\" ccid=\"\">\n"
                                   "    <ColorCorrection id=\"\">\n"
                                   "        <SOPNode>\n"
                                   "            <Slope>1.00 1.00 1.00</Slope>\n"
                                   "            <Offset>0.00 0.00 0.00</Offset>\n"
                                   "            <Power>1.00 1.00 1.00</Power>\n"
                                   "        </SOPNode>\n"
                                   "        <SATNode>\n"
                                   "            <Saturation>1.00</Saturation>\n"
                                   "        </SATNode>\n"
                                   "    </ColorCorrection>\n"
                                   "</cdl>\n";

// A CDL effect whose values differ from the identity everywhere, to see what a load keeps.
void grade(ZarnImageCDLEffect& effect)
{
    // These numbers differ from the identity (1, 0, 1 and 1) and mostly from the numbers in the
    // test texts, so a kept value can be told from a reset or a loaded one.
    effect.setSlope({2.0f, 2.0f, 2.0f});
    effect.setOffset({0.5f, 0.5f, 0.5f});
    effect.setPower({3.0f, 3.0f, 3.0f});
    effect.setSaturation(0.25f);
    effect.setCdlPath(QStringLiteral("/old.cdl"));
    effect.setCCID(QStringLiteral("old"));
}

TEST(ZarnImageCDLEffectTest, ADefaultEffectPrintsTheAscForm)
{
    ZarnImageCDLEffect const effect;
    EXPECT_EQ(effect.getSessionData(), QByteArray(DefaultSession));
    EXPECT_FALSE(effect.isAvailableInQlm2());
    EXPECT_TRUE(effect.hasValidSettings());
    EXPECT_TRUE(effect.supportsThumbnails());
    EXPECT_EQ(effect.getProperties().size(), 6);
    // Properties are numbered from 2, so six of them end at id 7.
    EXPECT_EQ(effect.getProperties().last()->getId(), 7);
}

TEST(ZarnImageCDLEffectTest, ValuesAreStoredToTwoDecimalsAndReadBack)
{
    ZarnImageCDLEffect effect;
    // Numbers are rounded, not limited: 1.2345 becomes 1.23, the negative slope stays, and the
    // offset -0.004 rounds to zero but is written with its sign as -0.00.
    effect.setSlope({1.2345f, -0.5f, 10.0f});
    effect.setOffset({0.123f, -0.004f, 0.0f});
    effect.setSaturation(1.999f);
    // The literal is split after \xa9 because a hex escape takes in all hex digits that follow,
    // and the d and a of "dia" are such digits.
    effect.setCdlPath(QString::fromUtf8("/m\xc3\xa9"
                                        "dia/a&b.cdl"));
    effect.setCCID(QStringLiteral("shot_01"));
    QByteArray const session = effect.getSessionData();
    EXPECT_TRUE(session.contains("<Slope>1.23 -0.50 10.00</Slope>")) << session.constData();
    EXPECT_TRUE(session.contains("<Offset>0.12 -0.00 0.00</Offset>")) << session.constData();
    EXPECT_TRUE(session.contains("<Saturation>2.00</Saturation>"));
    EXPECT_TRUE(session.startsWith("<cdl cdl_path=\"/m\xc3\xa9"
                                   "dia/a&amp;b.cdl\" ccid=\"shot_01\">"));

    ZarnImageCDLEffect reread;
    reread.setSessionData(session);
    // Rounding when saving is final: 1.2345 comes back as 1.23. In the offset below the sign of
    // zero goes unchecked, since -0.0f and 0.0f compare equal.
    EXPECT_EQ(reread.slope(), (Values{1.23f, -0.5f, 10.0f}));
    EXPECT_EQ(reread.offset(), (Values{0.12f, -0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(reread.saturation(), 2.0f);
    EXPECT_EQ(reread.cdlPath(), QString::fromUtf8("/m\xc3\xa9"
                                                  "dia/a&b.cdl"));
    EXPECT_EQ(reread.ccid(), QStringLiteral("shot_01"));
}

TEST(ZarnImageCDLEffectTest, LoadRules)
{
    // The numbers in a case are what the effect holds after the text was loaded over the values
    // set by grade().
    struct Case
    {
        char const* name;
        char const* xml;
        Values slope, offset, power;
        float saturation;
    };
    Values const keptSlope{2.0f, 2.0f, 2.0f}, keptOffset{0.5f, 0.5f, 0.5f}, keptPower{3.0f, 3.0f, 3.0f};
    Values const one{1.0f, 1.0f, 1.0f}, zero{0.0f, 0.0f, 0.0f};
    // A missing element and an unreadable one are treated differently. Without an Offset element
    // the offset becomes 0, but with an Offset that is empty, has a bad piece or has the wrong
    // count of numbers the old list stays. Saturation has no such distinction: missing, empty or
    // unreadable, it becomes 1 and the old 0.25 is lost.
    Case const cases[] = {
        {"no ColorCorrection gives the identity", "<cdl/>", one, zero, one, 1.0f},
        {"a missing Offset gives zero offset",
         "<cdl><ColorCorrection><SOPNode><Slope>1.1 1.2 1.3</Slope><Power>0.9 0.8 0.7</Power></SOPNode>"
         "</ColorCorrection></cdl>",
         {1.1f, 1.2f, 1.3f},
         zero,
         {0.9f, 0.8f, 0.7f},
         1.0f},
        {"two numbers leave the slope as it was",
         "<cdl><ColorCorrection><SOPNode><Slope>1.1 1.2</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power>"
         "</SOPNode><SATNode><Saturation>0.5</Saturation></SATNode></ColorCorrection></cdl>",
         keptSlope, zero, one, 0.5f},
        {"four numbers are no slope: it stays as it was",
         "<cdl><ColorCorrection><SOPNode><Slope>1.1 1.2 1.3 9.9</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power>"
         "</SOPNode></ColorCorrection></cdl>",
         keptSlope, zero, one, 1.0f},
        {"line breaks and runs of spaces separate values",
         "<cdl><ColorCorrection><SOPNode><Slope>\n  1.1\n\t1.2    1.3\n</Slope><Offset>0.1   0.2 0.3"
         "</Offset><Power>1 1 1</Power></SOPNode></ColorCorrection></cdl>",
         {1.1f, 1.2f, 1.3f},
         {0.1f, 0.2f, 0.3f},
         one,
         1.0f},
        {"an unreadable piece or no text leaves a list; saturation falls back to 1",
         "<cdl><ColorCorrection><SOPNode><Slope>1 x 1</Slope><Offset/><Power>2 2 2</Power></SOPNode>"
         "<SATNode><Saturation>high</Saturation></SATNode></ColorCorrection></cdl>",
         keptSlope,
         keptOffset,
         {2.0f, 2.0f, 2.0f},
         1.0f},
        {"an empty Saturation is 1",
         "<cdl><ColorCorrection><SOPNode><Slope>1 1 1</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power>"
         "</SOPNode><SATNode><Saturation/></SATNode></ColorCorrection></cdl>",
         one, zero, one, 1.0f},
        {"a number with trailing text is no number",
         "<cdl><ColorCorrection><SOPNode><Slope>1 1 1</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power>"
         "</SOPNode><SATNode><Saturation>0.5 0.6</Saturation></SATNode></ColorCorrection></cdl>",
         one, zero, one, 1.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZarnImageCDLEffect effect;
        // Grading has to come before the load. On a new effect, a list left alone and a list reset
        // to the identity would look the same.
        grade(effect);
        effect.setSessionData(c.xml);
        // The lists are compared exactly, so a number read from text has to give the same float as
        // the literal, 1.1 the same as 1.1f.
        EXPECT_EQ(effect.slope(), c.slope);
        EXPECT_EQ(effect.offset(), c.offset);
        EXPECT_EQ(effect.power(), c.power);
        EXPECT_FLOAT_EQ(effect.saturation(), c.saturation);
        // Neither attribute is in these texts: both become empty.
        EXPECT_TRUE(effect.cdlPath().isEmpty());
        EXPECT_TRUE(effect.ccid().isEmpty());
    }
}

TEST(ZarnImageCDLEffectTest, MissingAttributesAreLogged)
{
    CapturedLog const log;
    ZarnImageCDLEffect effect;
    // The root is there but has no attributes, so the load gets as far as looking for them and
    // reports both.
    effect.setSessionData("<cdl/>");
    EXPECT_TRUE(log.contains("Unable to find cdl_path attribute of cdl element in XML."));
    EXPECT_TRUE(log.contains("Unable to find ccid attribute of cdl element in XML."));
}

TEST(ZarnImageCDLEffectTest, KeyHoldsTheValuesButNotThePathOrId)
{
    ZarnImageCDLEffect a;
    a.setSlope({1.0f, 0.5f, 2.0f});
    QByteArray const key = a.getKey();
    // The length is 2 bytes for path and id, which add a mark but no value, then 3 lists of 1 + 12
    // bytes, then 1 + 4 for saturation: 2 + 39 + 5 = 46.
    ASSERT_EQ(key.size(), 46);
    EXPECT_TRUE(key.startsWith("EEE"));
    // The slope starts at offset 2, after the marks of path and id: its own mark, then 1, 0.5 and
    // 2 as little-endian floats. The length 13 has to be given because the literal contains zero
    // bytes.
    EXPECT_EQ(key.mid(2, 13), QByteArray("E\x00\x00\x80\x3F\x00\x00\x00\x3F\x00\x00\x00\x40", 13));
    // Saturation follows the three lists, at 2 + 39 = 41, and fills the last five bytes.
    EXPECT_EQ(key.mid(41), QByteArray("E\x00\x00\x80\x3F", 5));

    ZarnImageCDLEffect b;
    b.setSlope({1.0f, 0.5f, 2.0f});
    b.setCdlPath(QStringLiteral("/elsewhere.cdl"));
    b.setCCID(QStringLiteral("other"));
    // Two effects that differ only in path or id share a key, so the key cannot be used to notice
    // a change of either.
    EXPECT_EQ(b.getKey(), key);
}

TEST(ZarnImageCDLEffectTest, ACopyCarriesEveryValue)
{
    ZarnImageCDLEffect source;
    grade(source);
    // Switching the source off shows that the copy takes over this state too, as a new effect
    // starts enabled.
    source.setEnabled(false);
    // copy() returns a pointer to the base type. The cast also checks that the copy is of the
    // right class, and the assertion after it ends the test before a null pointer is used.
    auto const copy = boost::dynamic_pointer_cast<ZarnImageCDLEffect>(source.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->slope(), source.slope());
    EXPECT_EQ(copy->offset(), source.offset());
    EXPECT_EQ(copy->power(), source.power());
    EXPECT_FLOAT_EQ(copy->saturation(), source.saturation());
    EXPECT_EQ(copy->cdlPath(), source.cdlPath());
    EXPECT_EQ(copy->ccid(), source.ccid());
    EXPECT_FALSE(copy->isEnabled());
}

} // namespace
