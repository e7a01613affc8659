#include "effects/HdrBlendSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray withBias(char letter, float bias)
{
    QByteArray key(1, letter);
    char bytes[4];
    std::memcpy(bytes, &bias, 4);
    key.append(bytes, 4);
    return key;
}

TEST(HdrBlendSettingsTest, ModesGiveTheirNamesEnabledStatesAndKeys)
{
    struct Row
    {
        int mode;
        char const* name;
        bool enabled;
        QByteArray key;
    };
    float const bias = 0.25f;
    Row const rows[] = {
        {0, "A Frame", false, "a"},
        {1, "Duospan", true, withBias('l', bias)},
        {2, "Sennavel", true, withBias('m', bias)},
        {3, "X Frame", false, "x"},
        {7, "Unknown", true, "a"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        HdrBlendSettings settings;
        settings.setBias(bias);
        settings.setHdrSetting(static_cast<HdrBlendSettings::HdrSetting>(row.mode));
        EXPECT_EQ(HdrBlendSettings::GetHdrSettingString(settings.getHdrSetting()),
                  QString::fromLatin1(row.name));
        EXPECT_EQ(settings.isEnabled(), row.enabled);
        EXPECT_EQ(settings.getKey(), row.key);
    }
}

TEST(HdrBlendSettingsTest, ParsingIgnoresCaseAndFallsBackToAFrame)
{
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("duospan"), HdrBlendSettings::Duospan);
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("SENNAVEL"), HdrBlendSettings::Sennavel);
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("x frame"), HdrBlendSettings::XFrame);
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("A Frame"), HdrBlendSettings::AFrame);
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("XFrame"), HdrBlendSettings::AFrame);
}

TEST(HdrBlendSettingsTest, CopyAndSetFromTakeModeAndBias)
{
    HdrBlendSettings settings;
    EXPECT_EQ(settings.getHdrSetting(), HdrBlendSettings::AFrame);
    EXPECT_EQ(settings.getBias(), 0.0f);
    settings.setHdrSetting(HdrBlendSettings::Sennavel);
    settings.setBias(-0.5f);
    HdrBlendSettingsPtr const copy = settings.copy();
    EXPECT_EQ(copy->getHdrSetting(), HdrBlendSettings::Sennavel);
    EXPECT_EQ(copy->getBias(), -0.5f);
    copy->setBias(0.75f);
    EXPECT_EQ(settings.getBias(), -0.5f);

    HdrBlendSettings target;
    target.setFrom(copy);
    EXPECT_EQ(target.getHdrSetting(), HdrBlendSettings::Sennavel);
    EXPECT_EQ(target.getBias(), 0.75f);
    target.setFrom(HdrBlendSettingsPtr());
    EXPECT_EQ(target.getBias(), 0.75f);
}

} // namespace
