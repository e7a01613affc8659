/*
 * Checks the property classes that give look settings a common interface for value, text, variant,
 * default and meta value. Simple kinds hold their own value, while lockable kinds work through
 * pointers into a settings block, so the tests write through the property and look at the block.
 * Enumerated kinds add converter functions between the block's native numbers and the look's, and
 * these run on get and set but not on a reset. The last test covers the display texts of the
 * enumerations.
 */
#include "look/ClipLookProperty.h"

#include "look/ClipLookTypeConversions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace ClipLookProperty;
using ClipLookTypes::ColorSpaceType;

TEST(ClipLookPropertyTest, FloatTextsHaveSixSignificantDigits)
{
    // The arguments are name, value, minimum, maximum, default and meta value.
    SimplePrimitiveProperty<float> property("Exposure", 0.0f, -7.0f, 7.0f, 0.0f, 0.5f);
    EXPECT_STREQ(property.type(), "float");
    struct Case
    {
        float value;
        char const* text;
    };
    // Rounding is to significant digits and not to decimals: 12.345678 keeps four decimals, 5600
    // keeps none, and 1e-7 switches to exponent form.
    for (Case const& c : {Case{12.345678f, "12.3457"}, Case{1.5f, "1.5"}, Case{0.1f, "0.1"},
                          Case{5600.0f, "5600"}, Case{1e-7f, "1e-07"}}) {
        property.set(c.value);
        EXPECT_EQ(property.getAsString(), QStringList{QString::fromLatin1(c.text)});
    }
    // Text that is no number stores zero; the previous value of 1e-7 is not kept.
    property.setFromString({"abc"});
    EXPECT_EQ(property.get(), 0.0f);
    property.setFromString({"100"});
    EXPECT_EQ(property.get(), 100.0f) << "no clamping to the range";
    property.setToMeta();
    EXPECT_EQ(property.get(), 0.5f);
    // A double goes in but a float variant comes out. 2.5 is exact in both types, so the
    // comparison is not disturbed by rounding.
    property.setFromVariant(QVariant(2.5));
    EXPECT_EQ(property.getAsVariant(), QVariant(2.5f));
    property.setToDefault();
    EXPECT_EQ(property.get(), 0.0f);
}

TEST(ClipLookPropertyTest, BoolAndTextForms)
{
    SimpleCorePrimitiveProperty<bool> flag("Enabled", true, false, true);
    EXPECT_STREQ(flag.type(), "bool");
    EXPECT_EQ(flag.getAsString(), QStringList{"true"});
    // The comparison is case-sensitive: "True" is not "true" and therefore reads as false. The
    // flag was true before, so the change is visible.
    flag.setFromString({"True"});
    EXPECT_FALSE(flag.get());
    EXPECT_EQ(flag.getAsString(), QStringList{"false"});
    flag.setFromString({"true"});
    EXPECT_TRUE(flag.get());
    flag.setToDefault();
    EXPECT_FALSE(flag.get());

    // This kind has neither default nor meta value, so both resets further down leave the text as
    // it is.
    SimpleBarePrimitiveProperty<QString> text("Path");
    EXPECT_STREQ(text.type(), "string");
    EXPECT_TRUE(text.get().isEmpty());
    // Only the first entry of the list is used.
    text.setFromString({"a", "b"});
    EXPECT_EQ(text.get(), QStringLiteral("a"));
    text.setToDefault();
    text.setToMeta();
    EXPECT_EQ(text.get(), QStringLiteral("a"));

    SimplePrimitiveProperty<unsigned long> count("Count", 7, 0, 10, 1, 2);
    EXPECT_STREQ(count.type(), "long");
    EXPECT_EQ(count.getAsString(), QStringList{"7"});
    // The number lies far above the maximum of 10 and needs more than 32 bits, so it shows both
    // that nothing is clamped and that the parsing is wide enough. The test relies on a platform
    // with a 64-bit unsigned long.
    count.setFromString({"123456789012"});
    EXPECT_EQ(count.get(), 123456789012ul);
    EXPECT_EQ(count.getAsVariant(), QVariant(qulonglong(123456789012ul)));
}

TEST(ClipLookPropertyTest, HandlesTravelByVariantButNotByText)
{
    int target = 0;
    SimplePrimitiveProperty<void*> handle("Handle", nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(handle.type(), "handle");
    handle.setFromVariant(QVariant::fromValue(static_cast<void*>(&target)));
    EXPECT_EQ(handle.get(), &target);
    EXPECT_EQ(handle.getAsString(), QStringList{QString::number(quintptr(&target))});
    // The text form is the address as a decimal number, but reading it back gives null: a pointer
    // is never rebuilt from text.
    handle.setFromString(handle.getAsString());
    EXPECT_EQ(handle.get(), nullptr);
    // A variant that holds no pointer clears the handle and does not leave the old one in place.
    handle.setFromVariant(QVariant(QStringLiteral("text")));
    EXPECT_EQ(handle.get(), nullptr);
}

// A settings block as a look holds it: native numbering differs from the look's.
struct Block
{
    // Current and meta values differ in each pair of fields, so a reset to meta can be told from
    // no change.
    std::int32_t colorSpace = 7;
    std::int32_t metaColorSpace = 42;
    float curve[ClipLookTypes::CurveValueCount] = {};
    float metaCurve[ClipLookTypes::CurveValueCount] = {0, 0, 0.2f, 0.3f, 0.5f, 0.5f, 0.7f, 0.8f, 1, 1};
    float exposure = 0.0f;
    float metaExposure = 1.5f;
    bool flag = false;
    bool metaFlag = true;
    unsigned long iso = 320;
    unsigned long metaIso = 800;
};

// Native n shows as look value n + 100 and back.
ColorSpaceType toLook(std::int32_t native)
{
    // Native 7 becomes 107. The offset is large enough that a number on the wrong side of the
    // converter stands out.
    return static_cast<ColorSpaceType>(native + 100);
}
std::int32_t toNative(ColorSpaceType value)
{
    return std::int32_t(value) - 100;
}

TEST(ClipLookPropertyTest, EnumeratedPropertiesShowNumbersAndResetPastTheConverters)
{
    Block block;
    QReadWriteLock lock;
    // The default of 3 is a native number, whereas the two limits after it are look values.
    // Swapping the numberings would shift a default by 100.
    LockableEnumProperty<ColorSpaceType, std::int32_t> property(
        &block.colorSpace, &block.metaColorSpace, 3, ClipLookTypes::ColorSpaceCameraRGB,
        ClipLookTypes::ColorSpaceRec2020, &toLook, &toNative, "ColorSpace", &lock);
    EXPECT_STREQ(property.type(), "long");
    EXPECT_EQ(property.get(), ColorSpaceType(107));
    EXPECT_EQ(property.getAsString(), QStringList{"107"});
    EXPECT_EQ(property.getAsVariant(), QVariant(qlonglong(107)));
    EXPECT_EQ(property.getAsVariant().type(), QVariant::LongLong);

    // 110 - 100 = 10 is what reaches the block.
    property.setFromString({"110"});
    EXPECT_EQ(block.colorSpace, 10) << "stored through the converter, not limited by max()";
    property.setFromVariant(QVariant(qlonglong(105)));
    EXPECT_EQ(block.colorSpace, 5);

    // The reset copies the native 42 straight across. Sent through toNative it would arrive as 42
    // - 100 = -58.
    property.setToMeta();
    EXPECT_EQ(block.colorSpace, 42);
    EXPECT_EQ(property.getNativeMeta(), 42);
    EXPECT_EQ(property.getMeta(), ColorSpaceType(142));
    property.setToDefault();
    EXPECT_EQ(block.colorSpace, 3);
    EXPECT_EQ(property.getDefault(), ColorSpaceType(103));

    // A negative value travels zero-extended.
    property.setFromLong(4294967295L);
    // 4294967295 has all 32 low bits set and narrows to -1, which is stored as native -101 and
    // read back as -101 + 100 = -1. The long form widens it without the sign, giving 4294967295
    // again.
    EXPECT_EQ(property.get(), ColorSpaceType(-1));
    EXPECT_EQ(property.getAsLong(), 4294967295L);
}

// Native n under version v shows as n × 10 + v.
ColorSpaceType toLookWithVersion(std::int32_t native, int version)
{
    // Native 7 under version 3 gives 73.
    return static_cast<ColorSpaceType>(native * 10 + version);
}
std::int32_t toNativeWithoutVersion(ColorSpaceType value)
{
    // Integer division drops the version digit: 55 / 10 = 5. That is why storing needs no
    // parameter.
    return std::int32_t(value) / 10;
}

TEST(ClipLookPropertyTest, ParameterisedEnumerationsAskTheParameterOnEveryConversion)
{
    Block block;
    int version = 3;
    int asked = 0;
    LockableEnumPropertyWParam<ColorSpaceType, std::int32_t, int> property(
        &block.colorSpace, &block.metaColorSpace, 1, ClipLookTypes::ColorSpaceCameraRGB,
        ClipLookTypes::ColorSpaceRec2020, &toLookWithVersion,
        [&] {
            // Captured by reference, so a later change of version takes effect on the next
            // conversion, with no need to rebuild the property.
            ++asked;
            return version;
        },
        &toNativeWithoutVersion, "ColorSpace", nullptr);
    EXPECT_EQ(property.get(), ColorSpaceType(73));
    version = 2;
    EXPECT_EQ(property.getMeta(), ColorSpaceType(422));
    EXPECT_EQ(property.getDefault(), ColorSpaceType(12));
    // One question each for get, getMeta and getDefault; construction asks none.
    EXPECT_EQ(asked, 3);
    property.set(ColorSpaceType(55));
    EXPECT_EQ(block.colorSpace, 5);
}

TEST(ClipLookPropertyTest, CurvesTakeOnlyWholeTextLists)
{
    Block block;
    QReadWriteLock lock;
    LockableCurveProperty curve(block.curve, block.metaCurve, ClipLookTypes::CurveValueCount, "LumaCurve",
                                &lock);
    EXPECT_STREQ(curve.type(), "float_list");
    curve.setToDefault();
    EXPECT_TRUE(std::equal(block.curve, block.curve + 10, ClipLookTypes::IdentityCurve));

    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine << QString::number(i);
    // Nine texts for a curve of ten values are refused as a whole. Were they taken one by one,
    // index 1 would now hold 1 and not the 0 of the identity curve.
    curve.setFromString(nine);
    EXPECT_EQ(block.curve[1], 0.0f);
    QStringList ten = nine;
    ten << "0.9";
    curve.setFromString(ten);
    EXPECT_EQ(block.curve[0], 0.0f);
    // Curve values are not limited to the range from 0 to 1 either.
    EXPECT_EQ(block.curve[8], 8.0f);
    EXPECT_EQ(block.curve[9], 0.9f);
    EXPECT_EQ(curve.getAsString(), ten);
    EXPECT_EQ(curve.getAsVariant(), QVariant(ten));

    curve.setToMeta();
    EXPECT_EQ(curve.get(3), 0.3f);
    // Indices outside the curve are ignored.
    curve.set(10, 5.0f);
    curve.set(-1, 5.0f);
    // Reading outside the curve gives zero, at both ends.
    EXPECT_EQ(curve.get(10), 0.0f);
    EXPECT_EQ(curve.get(-1), 0.0f);
    float out[10] = {};
    curve.get(out);
    EXPECT_TRUE(std::equal(out, out + 10, block.metaCurve));
    // Null buffers are accepted in both directions and do nothing.
    curve.set(static_cast<float const*>(nullptr));
    curve.get(static_cast<float*>(nullptr));
}

TEST(ClipLookPropertyTest, LockableValuesWorkWithoutALock)
{
    Block block;
    // Here the default is passed by value but the meta value by pointer, so a reset to meta reads
    // the block at the time of the call. A null lock means access without locking.
    LockablePrimitiveProperty<float> exposure(&block.exposure, -7.0f, 7.0f, 0.0f, &block.metaExposure,
                                              "Exposure", nullptr);
    exposure.set(2.0f);
    EXPECT_EQ(block.exposure, 2.0f);
    exposure.setToMeta();
    EXPECT_EQ(exposure.get(), 1.5f);

    LockableCorePrimitiveProperty<bool> flag(&block.flag, &block.metaFlag, false, "Flag", nullptr);
    flag.setToMeta();
    EXPECT_TRUE(block.flag);

    unsigned long const list[] = {320, 800};
    // No name is passed, as the property calls itself "ISO". The 2 is the number of entries in the
    // list, which a plain pointer cannot tell.
    LockableISOProperty iso(&block.iso, &block.metaIso, 320, list, 2, nullptr);
    EXPECT_STREQ(iso.name().c_str(), "ISO");
    iso.setToMeta();
    EXPECT_EQ(block.iso, 800ul);
    EXPECT_EQ(iso.getListCount(), 2);
    EXPECT_EQ(iso.getList()[1], 800ul);
}

TEST(ClipLookPropertyTest, PredicatesDecideSupportAndEmptyFunctionsThrow)
{
    Block block;
    bool supported = false;
    // The predicate is evaluated at each isSupported call, so flipping the captured flag changes
    // the answer of an existing property.
    LockablePrimitivePredicateProperty<float> exposure([&] { return supported; }, &block.exposure, -7.0f,
                                                       7.0f, 0.0f, &block.metaExposure,
                                                       ShortString("Exposure"), nullptr);
    EXPECT_FALSE(exposure.isSupported());
    supported = true;
    EXPECT_TRUE(exposure.isSupported());

    // Empty converters are accepted at construction and only throw once a conversion is needed.
    LockableEnumProperty<ColorSpaceType, std::int32_t> empty(
        &block.colorSpace, &block.metaColorSpace, 1, ClipLookTypes::ColorSpaceCameraRGB,
        ClipLookTypes::ColorSpaceRec2020, {}, {}, "X", nullptr);
    EXPECT_THROW(empty.get(), boost::bad_function_call);
    EXPECT_THROW(empty.set(ClipLookTypes::ColorSpaceRec709), boost::bad_function_call);
    // The failed set threw before storing, so the block keeps its initial 7.
    EXPECT_EQ(block.colorSpace, 7);
    // A name of 64 characters is already too long for ShortString, which throws and does not
    // truncate.
    EXPECT_THROW(SimplePrimitiveProperty<float>(ShortString(std::string(64, 'n')), 0, 0, 0, 0, 0),
                 std::length_error);
}

TEST(ClipLookPropertyTest, DisplayTexts)
{
    using namespace ClipLookTypeConversions;
    EXPECT_EQ(getColorSpaceText(ColorSpaceType(3)), QStringLiteral("ZARNcolor"));
    EXPECT_EQ(getColorSpaceTextShort(ColorSpaceType(3)), QStringLiteral("ZC"));
    // A value without a text of its own is shown as its number, in the long and the short form
    // alike.
    EXPECT_EQ(getColorSpaceText(ColorSpaceType(7)), QStringLiteral("7"));
    EXPECT_EQ(getColorSpaceTextShort(ColorSpaceType(7)), QStringLiteral("7"));
    EXPECT_EQ(getColorSpaceTextShort(ColorSpaceType(1005)), QStringLiteral("DCI-P3 D65"));
    EXPECT_EQ(getGammaSpaceText(ClipLookTypes::GammaCurveType(1008)), QStringLiteral("Hybrid Log-Gamma"));
    EXPECT_EQ(getGammaSpaceTextShort(ClipLookTypes::GammaCurveType(1008)), QStringLiteral("Hybrid Log"));
    EXPECT_EQ(getGammaSpaceTextShort(ClipLookTypes::GammaCurveType(2)), QStringLiteral("ZS"));
    EXPECT_EQ(getDetailText(ClipLookTypes::DetailType(3)), QStringLiteral("3"));
    EXPECT_EQ(getDetailText(ClipLookTypes::DetailType(-1)), QStringLiteral("-1"));
    EXPECT_EQ(getDenoiseText(ClipLookTypes::DenoiseType(6)), QStringLiteral("Maximum"));
    EXPECT_EQ(getRollOffText(ClipLookTypes::RollOffType(4)), QStringLiteral("Very Soft"));
    // Here the highest value, 3, stands for no tone mapping; zero does not.
    EXPECT_EQ(getToneMapText(ClipLookTypes::ToneMapType(3)), QStringLiteral("None"));
    EXPECT_EQ(getFlashingPixelAdjustmentText(ClipLookTypes::FlashingPixelAdjustmentType(0)),
              QStringLiteral("OFF"));
    EXPECT_EQ(getOLPFCompensationText(ClipLookTypes::OLPFCompensationType(2)), QStringLiteral("Medium"));
    for (int version : {0, 1, 2})
        EXPECT_EQ(getColorVersionText(ClipLookTypes::ColorVersionType(version)), QStringLiteral("Legacy"));
    EXPECT_EQ(getColorVersionText(ClipLookTypes::ColorVersionQlm2), QStringLiteral("QLM2"));
}

} // namespace
