/*
 * Checks the description of the values a property accepts: a type, a list of values and a map of
 * options with integer keys. The factories fill these in, the chained modifiers change the object
 * in place, and the readers turn stored entries into named answers, with a fallback where an entry
 * is absent. Some tests look at the raw map as well as the readers, so the integer keys themselves
 * are held fixed here.
 */
#include "effects/ZarnEffectPropertyPossibleValues.h"

#include <gtest/gtest.h>

namespace {

using PV = ZarnEffectPropertyPossibleValues;

TEST(ZarnEffectPropertyPossibleValuesTest, ContinuousRangeSetsRangeAndEditorOptions)
{
    PV const values = PV::makeContinuousRange(0.0, 1.0, 1000, 3, 0);
    EXPECT_EQ(values.type(), PV::ContinuousRange);
    EXPECT_EQ(values.values(), (QList<QVariant>{0.0, 1.0}));
    // Precision 1000 goes under key 0 and decimals 3 under key 1. Keys 4 and 5 repeat the ends of
    // the range as the slider's limits, which is why the slider readers agree with minimum() and
    // maximum() below.
    QMap<int, QVariant> const expected{{0, 1000}, {1, 3}, {2, 0}, {3, 0}, {4, 0.0}, {5, 1.0}};
    EXPECT_EQ(values.options(), expected);
    EXPECT_EQ(values.sliderMinimum(), values.minimum());
    EXPECT_EQ(values.sliderMaximum(), values.maximum());
    EXPECT_TRUE(values.needsDefaultButton());
    EXPECT_EQ(PV::makeMappedContinuousRange(0.0, 1.0, 1000, 3, 1).type(), PV::MappedContinuousRange);
}

TEST(ZarnEffectPropertyPossibleValuesTest, AbsentOptionsGiveTheirDocumentedValues)
{
    PV const range = PV::makeIntegerRange(1, 64, 0);
    EXPECT_EQ(range.type(), PV::IntegerRange);
    // An absent option reads as an invalid QVariant, which a caller can tell apart from a stored
    // 0.
    EXPECT_FALSE(range.precision().isValid());
    EXPECT_FALSE(range.decimals().isValid());
    EXPECT_EQ(range.sliderMinimum(), QVariant(1));
    EXPECT_EQ(range.sliderMaximum(), QVariant(64));

    PV const enumeration = PV::makeEnum({"One", 1, "Two", 2});
    EXPECT_EQ(enumeration.crHints(), 0);
    EXPECT_EQ(enumeration.sliderStyle(), PV::DefaultSliderStyle);
    EXPECT_FALSE(enumeration.metadataValue().isValid());
    EXPECT_TRUE(enumeration.needsDefaultButton());

    PV const label = PV::makeStaticLabel();
    // A label has no values to take limits from, so both ends are invalid instead of 0.
    EXPECT_FALSE(label.minimum().isValid());
    EXPECT_FALSE(label.maximum().isValid());
    EXPECT_EQ(PV::makeCheckbox().values(), (QList<QVariant>{false, true}));
    EXPECT_EQ(PV::makeNull().type(), PV::Null);
    EXPECT_EQ(PV::makeFileChooser().type(), PV::FileChooser);
    EXPECT_EQ(PV::makeEditableString().type(), PV::EditableString);
}

TEST(ZarnEffectPropertyPossibleValuesTest, EnumNamesAndValuesAlternate)
{
    // Even positions are names and odd positions are values. "C" at index 4 has no value after it,
    // which gives three names but two values, so code that pairs them by index has to check both
    // lengths.
    PV const values = PV::makeEnum({"A", 10, "B", 20, "C"});
    EXPECT_EQ(values.enumNames(), (QList<QVariant>{"A", "B", "C"}));
    EXPECT_EQ(values.enumValues(), (QList<QVariant>{10, 20}));
    EXPECT_EQ(values.enumNamesAndValues().size(), 5);

    PV const single = PV::makeEnum({"only"});
    EXPECT_TRUE(single.enumValues().isEmpty());
    EXPECT_EQ(single.enumNames(), (QList<QVariant>{"only"}));
}

TEST(ZarnEffectPropertyPossibleValuesTest, ModifiersChainOnTheSameObject)
{
    PV values = PV::makeContinuousRange(1.0, 2.0, 1000, 3, 0);
    PV& same = values.withPrecision(20).withDecimals(2).withDefaultButton(false).withMetadataValue(1.5);
    // Comparing addresses shows that the modifiers return the object itself. If they returned a
    // copy, the changes made along the chain would not be in values.
    EXPECT_EQ(&same, &values);
    EXPECT_EQ(values.precision(), QVariant(20));
    EXPECT_EQ(values.decimals(), QVariant(2));
    EXPECT_FALSE(values.needsDefaultButton());
    EXPECT_EQ(values.metadataValue(), QVariant(1.5));
    // withProperty() writes straight to a key of the map. Key 4 is the one sliderMinimum() reads,
    // so the slider now starts at 1.25 while the range still starts at 1.
    values.withCRHints(1).withSliderStyle(static_cast<PV::SliderStyle>(4)).withProperty(4, 1.25);
    EXPECT_EQ(values.crHints(), 1);
    EXPECT_EQ(int(values.sliderStyle()), 4);
    EXPECT_EQ(values.sliderMinimum(), QVariant(1.25));
}

TEST(ZarnEffectPropertyPossibleValuesTest, EnumColorsRoundTripAndDecodeShortEntriesAsInvalid)
{
    PV values = PV::makeEnum({"Red", 2});
    // Colours are kept under key 7 as one flat list that alternates an enum value with a list of
    // its four components.
    values.withEnumColor(2, PV::Color(255, 0, 0, 255));
    EXPECT_EQ(values.options().value(7).toList(),
              (QList<QVariant>{2, QVariant(QList<QVariant>{255, 0, 0, 255})}));
    EXPECT_EQ(values.enumColors().value(2), PV::Color(255, 0, 0, 255));

    // A three-number colour, a later pair replacing an earlier one, and a last unpaired element.
    values.withProperty(7, QList<QVariant>{2, QVariant(QList<QVariant>{1, 2, 3}), 5,
                                           QVariant(QList<QVariant>{9, 9, 9, 9}), 5,
                                           QVariant(QList<QVariant>{8, 8, 8, 8}), 7});
    QMap<int, PV::Color> const colors = values.enumColors();
    EXPECT_EQ(colors.size(), 2);
    // QMap::value() also returns a default colour for a missing key, so it is the size checked
    // above that shows 2 was kept.
    EXPECT_EQ(colors.value(2), PV::Color());
    EXPECT_EQ(colors.value(5), PV::Color(8, 8, 8, 8));
}

TEST(ZarnEffectPropertyPossibleValuesTest, ColorIsValidOnlyWithAPositiveFirstComponent)
{
    // A default colour is invalid, so the entry that enumColors() makes for a short component list
    // can be recognised with isValid().
    EXPECT_FALSE(PV::Color().isValid());
    EXPECT_FALSE(PV::Color(0, 255, 0, 255).isValid());
    EXPECT_TRUE(PV::Color(1, 0, 0, 0).isValid());
}

} // namespace
