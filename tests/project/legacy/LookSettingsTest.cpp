/*
 * Checks the legacy look's store of named settings, each a type name and a list of text values.
 * Typed setters turn numbers into text, and typed getters parse that text again, falling back to
 * zero, a null string or an empty list when there is nothing to parse. Disabling a setting is a
 * rename to a name with a leading underscore, so the plain name stops being found while the value
 * and type are kept for a later enable.
 */
#include "project/legacy/LookSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(LookSettingsTest, TypedSettersWriteTheirTextForms)
{
    struct Case
    {
        char const* name;
        QString text;
    };
    LookSettings look;
    // Floats are written with six significant digits and change to exponent form when very large
    // or very small: 0.1234567 becomes "0.123457" and 1234567 becomes "1.23457e+06".
    look.setSetting(QStringLiteral("float"), QStringLiteral("small"), 0.1234567f);
    look.setSetting(QStringLiteral("float"), QStringLiteral("large"), 1234567.0f);
    look.setSetting(QStringLiteral("float"), QStringLiteral("tiny"), 0.0000001f);
    look.setSetting(QStringLiteral("long"), QStringLiteral("long"), -42L);
    look.setSetting(QStringLiteral("long"), QStringLiteral("int"), 17);
    const Case cases[] = {{"small", QStringLiteral("0.123457")},
                          {"large", QStringLiteral("1.23457e+06")},
                          {"tiny", QStringLiteral("1e-07")},
                          {"long", QStringLiteral("-42")},
                          {"int", QStringLiteral("17")}};
    for (Case const& c : cases)
        EXPECT_EQ(look.getSettingAsStringList(QLatin1String(c.name)), QStringList{c.text}) << c.name;
    EXPECT_EQ(look.getSettings().value(QStringLiteral("long")).type, QStringLiteral("long"));
    // The expected value is the rounded 0.123457, not the 0.1234567 that was set, because the
    // digits dropped from the text are lost.
    EXPECT_FLOAT_EQ(look.getSettingAsFloat(QStringLiteral("small")), 0.123457f);
    EXPECT_EQ(look.getSettingAsLong(QStringLiteral("long")), -42L);
    EXPECT_EQ(look.getSettingAsInt(QStringLiteral("int")), 17);
}

TEST(LookSettingsTest, GettersFallBackOnMissingOrNonNumericValues)
{
    LookSettings look;
    look.setSetting(QStringLiteral("string"), QStringLiteral("word"), QStringList{QStringLiteral("abc")});
    // The unreadable middle value becomes 0 in its place, giving 0.5, 0, 2, so the later curve
    // points keep their index.
    look.setSetting(QStringLiteral("float_list"), QStringLiteral("curve"),
                    QStringList{QStringLiteral("0.5"), QStringLiteral("x"), QStringLiteral("2")});
    look.setSetting(QStringLiteral("float_list"), QStringLiteral("empty"), QStringList());
    // Three ways to have no number: no setting, text that is not numeric, and a setting with an
    // empty list.
    for (char const* name : {"missing", "word", "empty"}) {
        EXPECT_EQ(look.getSettingAsFloat(QLatin1String(name)), 0.0f) << name;
        EXPECT_EQ(look.getSettingAsInt(QLatin1String(name)), 0) << name;
        EXPECT_EQ(look.getSettingAsLong(QLatin1String(name)), 0L) << name;
    }
    EXPECT_TRUE(look.getSettingAsString(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(look.getSettingAsString(QStringLiteral("empty")).isNull());
    EXPECT_TRUE(look.getSettingAsStringList(QStringLiteral("missing")).isEmpty());
    EXPECT_TRUE(look.getSettingAsFloatList(QStringLiteral("missing")).isEmpty());
    EXPECT_EQ(look.getSettingAsFloatList(QStringLiteral("curve")), (QList<float>{0.5f, 0.0f, 2.0f}));
    EXPECT_TRUE(look.getSettings().value(QStringLiteral("missing")).type.isNull());
}

TEST(LookSettingsTest, DisablingAndEnablingMovesTheSettingUnderTheHiddenName)
{
    LookSettings look;
    look.setSetting(QStringLiteral("float"), QStringLiteral("Kelvin"), 5600.0f);
    look.enableSetting(QStringLiteral("Kelvin"), false);
    EXPECT_FALSE(look.contains(QStringLiteral("Kelvin")));
    EXPECT_TRUE(look.getSettings().contains(QStringLiteral("_Kelvin")));
    // Disabling what is only stored disabled changes nothing.
    look.enableSetting(QStringLiteral("Kelvin"), false);
    // The second disable must not overwrite the hidden entry with an empty setting, which would
    // lose the 5600.
    EXPECT_EQ(look.getSettingAsStringList(QStringLiteral("_Kelvin")), QStringList{QStringLiteral("5600")});
    look.enableSetting(QStringLiteral("Kelvin"), true);
    EXPECT_EQ(look.getSettingAsFloat(QStringLiteral("Kelvin")), 5600.0f);
    EXPECT_EQ(look.getSettings().value(QStringLiteral("Kelvin")).type, QStringLiteral("float"));
    EXPECT_FALSE(look.getSettings().contains(QStringLiteral("_Kelvin")));

    // Enabling a name stored in neither form leaves an empty setting under it.
    look.enableSetting(QStringLiteral("Tint"), true);
    // A name can therefore be contained and still have neither type nor values, so contains()
    // alone does not promise a readable value.
    ASSERT_TRUE(look.contains(QStringLiteral("Tint")));
    EXPECT_TRUE(look.getSettings().value(QStringLiteral("Tint")).type.isNull());
    EXPECT_TRUE(look.getSettingAsStringList(QStringLiteral("Tint")).isEmpty());
}

} // namespace
