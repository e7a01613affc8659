/*
 * Checks what the base class does for an effect once its properties are registered: numbering,
 * key, enabled state, copying and session XML. The small test effect keeps its values in a vector
 * and gives the base one float property per element; the base then reaches the values through the
 * setters and getters, and copy() fills an object that create() has made. The last tests cover the
 * short string type, which has a fixed limit in bytes and either refuses longer text or cuts it at
 * a character boundary.
 */
#include "effects/ZarnImageEffectBase.h"

#include "core/CapturedLog.h"
#include "effects/ZarnEffectProperties.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace ZarnEffectProperties;
using PV = ZarnEffectPropertyPossibleValues;

// An effect with a given number of float properties, the first one switchable.
class TestEffect : public ZarnImageEffectBase
{
public:
    explicit TestEffect(int count, bool implemented = true)
        : ZarnImageEffectBase("com.test.effect", "Test", QStringLiteral("test")), m_values(count, 0.5f),
          m_implemented(implemented)
    {
        // The members are set before this body runs. That order matters, because making a property
        // calls its getter at once to record the default.
        for (int i = 0; i < count; ++i) {
            QString const key = QStringLiteral("v%1").arg(i);
            // The index is captured by value, since i changes with the loop. The captured this
            // ties the property to this one object, so another effect needs lambdas of its own,
            // which create() gets by running the constructor.
            FloatSetter setter = [this, i](float v) { m_values[i] = v; };
            FloatGetter getter = [this, i] { return m_values[i]; };
            if (i == 0) {
                addProperty(makeFloatProperty(
                    key, key, PV::makeNull(), setter, getter, [this](bool on) { m_switch = on; },
                    [this] { return m_switch; }));
            } else {
                addProperty(makeFloatProperty(key, key, PV::makeNull(), setter, getter));
            }
        }
    }

    boost::shared_ptr<ZarnImageEffect> create() const override
    {
        // Only the number of properties and the implemented flag are passed on. The values start
        // at 0.5 again and are filled in by copy().
        return boost::make_shared<TestEffect>(int(m_values.size()), m_implemented);
    }
    AvailableEffects getEffectId() const override { return Saturation; }
    bool hasOCLImplementation() const override { return false; }
    bool hasValidSettings() const override { return true; }
    bool isImplemented() const override { return m_implemented; }

    // Tests write here directly, bypassing the setters. The lambdas index without a check, so the
    // vector must not become shorter than the number of properties.
    std::vector<float> m_values;
    bool m_switch = true;
    bool m_implemented;
};

TEST(ZarnImageEffectBaseTest, PropertiesAreNumberedFromTwoInOrder)
{
    TestEffect const effect(3);
    QList<PropertyPtr> const properties = effect.getProperties();
    ASSERT_EQ(properties.size(), 3);
    EXPECT_EQ(properties[0]->getId(), 2);
    EXPECT_EQ(properties[1]->getId(), 3);
    EXPECT_EQ(properties[2]->getId(), 4);
    EXPECT_TRUE(effect.isEnabled());
    EXPECT_STREQ(effect.getClassID().c_str(), "com.test.effect");
    EXPECT_STREQ(effect.getName().c_str(), "Test");
}

TEST(ZarnImageEffectBaseTest, KeyMarksEachPropertyAndSkipsTheValueOfASwitchedOffOne)
{
    TestEffect effect(1);
    effect.m_values[0] = 1.0f;
    // A property adds the mark E and then its value, here the four little-endian bytes of 1.0f.
    EXPECT_EQ(effect.getKey(), QByteArray("E\x00\x00\x80\x3F", 5));
    effect.m_switch = false;
    // Switched off, it leaves just a small e. The value no longer matters to the key, but the
    // property still takes up its place.
    EXPECT_EQ(effect.getKey(), QByteArray("e"));
    EXPECT_TRUE(TestEffect(0).getKey().isEmpty());
}

TEST(ZarnImageEffectBaseTest, AnUnimplementedEffectIsNeverEnabledNorItsCopy)
{
    TestEffect effect(1, false);
    // Asking for the effect to be enabled has no visible result while isImplemented() is false.
    // create() passes that flag on, so the copy behaves the same way.
    effect.setEnabled(true);
    EXPECT_FALSE(effect.isEnabled());
    EXPECT_FALSE(effect.copy()->isEnabled());
}

TEST(ZarnImageEffectBaseTest, CopyTakesValuesSwitchesAndTheEnabledState)
{
    TestEffect effect(2);
    effect.m_values = {0.1f, 0.9f};
    // With its switch off, the first value is left out of the key but is still copied: the copy
    // has to hold 0.1 as well as the switch.
    effect.m_switch = false;
    effect.setEnabled(false);
    auto const copy = boost::dynamic_pointer_cast<TestEffect>(effect.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_values, effect.m_values);
    EXPECT_FALSE(copy->m_switch);
    EXPECT_FALSE(copy->isEnabled());
    // Writing to the copy must leave the source at 0.1, which shows that the copy's properties are
    // bound to its own vector.
    copy->m_values[0] = 0.7f;
    EXPECT_FLOAT_EQ(effect.m_values[0], 0.1f);
}

// An effect whose create() makes one with another number of properties.
class ResizingEffect : public TestEffect
{
public:
    // The base constructor gets count, while create() uses copyCount, so copy() meets a target
    // with more or fewer properties than the source.
    ResizingEffect(int count, int copyCount) : TestEffect(count), m_copyCount(copyCount) {}
    boost::shared_ptr<ZarnImageEffect> create() const override
    {
        return boost::make_shared<TestEffect>(m_copyCount);
    }

private:
    int m_copyCount;
};

TEST(ZarnImageEffectBaseTest, CopyBetweenDifferentLengthsTakesTheCommonPart)
{
    ResizingEffect toLonger(2, 4);
    toLonger.m_values = {7.0f, 8.0f};
    // The cast goes to TestEffect because that is what create() makes here; the copy is not a
    // ResizingEffect.
    auto const longer = boost::dynamic_pointer_cast<TestEffect>(toLonger.copy());
    ASSERT_TRUE(longer);
    // Two values go into four places: the first two are taken over and the rest keep the 0.5 from
    // the constructor.
    EXPECT_EQ(longer->m_values, (std::vector<float>{7.0f, 8.0f, 0.5f, 0.5f}));

    ResizingEffect toShorter(3, 1);
    toShorter.m_values = {1.0f, 2.0f, 3.0f};
    auto const shorter = boost::dynamic_pointer_cast<TestEffect>(toShorter.copy());
    ASSERT_TRUE(shorter);
    // Three values meet one place: the first is taken over and the others are dropped.
    EXPECT_EQ(shorter->m_values, (std::vector<float>{1.0f}));
}

TEST(ZarnImageEffectBaseTest, SessionDataOfAnEffectWithoutPropertiesIsItsBareRoot)
{
    EXPECT_EQ(TestEffect(0).getSessionData(), QByteArray("<test />\n"));
    TestEffect effect(2);
    // Only v0 has a switch, so only v0 is followed by an _enabled attribute.
    EXPECT_EQ(effect.getSessionData(), QByteArray("<test v0=\"0.5\" v0_enabled=\"true\" v1=\"0.5\" />\n"));
}

TEST(ZarnImageEffectBaseTest, SessionDataRoundTripsAndBadTextChangesNothing)
{
    TestEffect source(2);
    source.m_values = {0.25f, 4.0f};
    source.m_switch = false;
    // The target starts with 0.5 in both places and its switch on, so the checks below can pass
    // only if the load changed them.
    TestEffect target(2);
    target.setSessionData(source.getSessionData());
    EXPECT_EQ(target.m_values, source.m_values);
    EXPECT_FALSE(target.m_switch);

    CapturedLog const log;
    TestEffect untouched(2);
    // Empty input fails in the parser, while the text after it parses but has the wrong root name.
    // The log tells the two apart, and in both cases the values stay as they were; a v0 of 9 would
    // show if it had been read.
    untouched.setSessionData(QByteArray());
    EXPECT_TRUE(log.contains("Unable to parse Test XML"));
    untouched.setSessionData("<other v0=\"9\" />");
    EXPECT_TRUE(log.contains("Unable to find Test root element"));
    EXPECT_EQ(untouched.m_values, (std::vector<float>{0.5f, 0.5f}));
}

TEST(ZarnImageEffectBaseTest, NamesThatDoNotFitAreRefused)
{
    std::string const id63(63, 'a');
    std::string const id64(64, 'a');
    // Braces are needed here: written as a statement with parentheses, ShortString(id63) would
    // declare a variable named id63 instead of converting the string.
    EXPECT_NO_THROW(ShortString{id63});
    // EXPECT_THROW would check just the type of the exception; catching it by hand allows its
    // message to be compared too.
    try {
        ShortString const tooLong{id64};
        FAIL() << "no length error";
    } catch (std::length_error const& error) {
        EXPECT_STREQ(error.what(), "ShortString overflow");
    }
    // The limit counts UTF-8 bytes: 61 letters and a two-byte one are 63 and fit, one more is too many.
    QString const fits = QString(61, QLatin1Char('a')) + QChar(0xE9);
    // QString counts UTF-16 units, so this text has length 62 there but takes 63 bytes here. Its
    // QString length therefore does not tell whether a text fits.
    EXPECT_EQ(ShortString(fits).toQString(), fits);
    EXPECT_THROW(ShortString{fits + QLatin1Char('a')}, std::length_error);
}

TEST(ZarnImageEffectBaseTest, TextBeyondAsciiReadsBackAsItWasGiven)
{
    // The samples hold characters of two, three and four UTF-8 bytes. One literal is split because
    // the letters c and d after \xac would be read as further hex digits.
    for (char const* text : {"com.acme.caf\xc3\xa9",
                             "ab\xe2\x82\xac"
                             "cd",
                             "\xe6\x97\xa5\xe6\x9c\xac.fx", "glow\xf0\x9f\x94\xa5", "\xc3\xbf\xc3\x80"}) {
        QString const given = QString::fromUtf8(text);
        EXPECT_EQ(ShortString(given).toQString(), given) << text;
        // Text that fits goes through truncated() unchanged, so cutting can be applied without
        // checking the length first.
        EXPECT_EQ(ShortString::truncated(given).toQString(), given) << text;
    }
}

TEST(ZarnImageEffectBaseTest, CuttingNeverSplitsACharacter)
{
    // 62 letters leave one byte: a character of two, three or four bytes after them goes whole.
    QString const head(62, QLatin1Char('x'));
    for (char const* tail : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x94\xa5"}) {
        ShortString const cut = ShortString::truncated(head + QString::fromUtf8(tail));
        EXPECT_EQ(cut.toQString(), head) << tail;
        // The size is counted in bytes. It is 62 and not 63, because the byte left over cannot
        // hold a whole character and stays unused.
        EXPECT_EQ(cut.size(), 62u);
    }
    // 61 letters leave two: the two-byte character fits, the longer ones do not.
    QString const shorter(61, QLatin1Char('x'));
    // 61 letters and the two-byte character make exactly 63 bytes, so the cut falls right behind
    // it and removes the two z.
    EXPECT_EQ(ShortString::truncated(shorter + QString::fromUtf8("\xc3\xa9zz")).toQString(),
              shorter + QChar(0xE9));
    // The three-byte character would end at byte 64, so the cut goes back to the 61 letters and
    // leaves two bytes unused.
    EXPECT_EQ(ShortString::truncated(shorter + QString::fromUtf8("\xe2\x82\xac")).toQString(), shorter);
}

} // namespace
