// The property-holding effects: their identities, properties, ranges and answers.
#include "effects/ZarnImage1DLutEffect.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageAlchemyGroupEffect.h"
#include "effects/ZarnImageFilmGrainEffect.h"
#include "effects/ZarnImageHighPassEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSMPTERestrictedValuesEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "effects/ZarnImageUnsharpMaskEffect.h"

#include <gtest/gtest.h>

namespace {

using Values = std::vector<float>;
using PropertyPtr = boost::shared_ptr<ZarnEffectProperty>;

struct PropertyRow
{
    char const* name;
    char const* keyName;
    double minimum, maximum;
    int precision, decimals;
    float initial;
};

// Checks name, key name, range, precision, decimals and default of each property in order.
void expectProperties(ZarnImageEffect const& effect, std::vector<PropertyRow> const& rows)
{
    QList<PropertyPtr> const properties = effect.getProperties();
    ASSERT_EQ(properties.size(), int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PropertyRow const& row = rows[i];
        PropertyPtr const& property = properties[int(i)];
        SCOPED_TRACE(row.keyName);
        EXPECT_EQ(property->getName(), QString::fromLatin1(row.name));
        EXPECT_EQ(property->getKeyName(), QString::fromLatin1(row.keyName));
        ZarnEffectPropertyPossibleValues const values = property->getPossibleValues();
        EXPECT_EQ(values.type(), ZarnEffectPropertyPossibleValues::ContinuousRange);
        EXPECT_DOUBLE_EQ(values.minimum().toDouble(), row.minimum);
        EXPECT_DOUBLE_EQ(values.maximum().toDouble(), row.maximum);
        EXPECT_EQ(values.sliderMinimum(), values.minimum());
        EXPECT_EQ(values.sliderMaximum(), values.maximum());
        EXPECT_EQ(values.precision().toInt(), row.precision);
        EXPECT_EQ(values.decimals().toInt(), row.decimals);
        EXPECT_EQ(values.crHints(), 0);
        EXPECT_TRUE(values.needsDefaultButton());
        EXPECT_FLOAT_EQ(property->getValue().toFloat(), row.initial);
        EXPECT_EQ(property->getDefaultValue(), QVariant(row.initial));
    }
}

TEST(StandardEffectsTest, FilmGrainPropertiesAndAnswers)
{
    ZarnImageFilmGrainEffect effect;
    expectProperties(effect, {{"Grain Strength", "strength", 0, 1, 1000, 3, 0.3f},
                              {"Grain Size", "size", 1, 2, 20, 2, 1.3f},
                              {"Grain Chroma", "chroma", 0, 1, 1000, 3, 0.3f},
                              {"Grain Softness", "softness", 0, 1.5, 1000, 3, 0.3f},
                              {"Shadow", "shadow", 0.05, 0.5, 1000, 3, 0.35f},
                              {"Highlight", "highlight", 0.5, 0.95, 1000, 3, 0.75f}});
    EXPECT_TRUE(effect.supportsPresets());
    effect.getProperties()[4]->setValue(0.2);
    effect.getProperties()[5]->setValue(0.9);
    EXPECT_FLOAT_EQ(effect.loCutoff(), 0.2f);
    EXPECT_FLOAT_EQ(effect.hiCutoff(), 0.9f);
    effect.setStrength(1.5f);
    EXPECT_FLOAT_EQ(effect.strength(), 1.5f);
    effect.setStrength(0.0f);
    EXPECT_TRUE(effect.hasValidSettings());
    EXPECT_EQ(effect.getSessionData(), QByteArray("<filmgrain strength=\"0\" size=\"1.3\" chroma=\"0.3\" "
                                                  "softness=\"0.3\" shadow=\"0.2\" highlight=\"0.9\" />\n"));
}

TEST(StandardEffectsTest, SharpeningAndSaturationProperties)
{
    ZarnImageUnsharpMaskEffect unsharp;
    expectProperties(unsharp, {{"Amount", "unsharpmask_amount", 0, 500, 1, 0, 50.0f},
                               {"Radius", "unsharpmask_radius", 0.1, 5, 1000, 3, 1.0f},
                               {"Threshold", "unsharpmask_threshold", 0, 255, 100, 2, 0.0f}});
    unsharp.setRadius(7.0f);
    EXPECT_FLOAT_EQ(unsharp.radius(), 7.0f);

    ZarnImageHighPassEffect highPass;
    expectProperties(highPass, {{"Radius", "highpass_radius", 0.1, 10, 1000, 3, 1.0f}});

    ZarnImageSaturationEffect saturation;
    expectProperties(saturation, {{"Saturation", "saturation", 0, 2, 1000, 3, 1.0f}});
    EXPECT_FALSE(saturation.isAvailableInQlm2());
    EXPECT_TRUE(unsharp.isAvailableInQlm2());
    EXPECT_TRUE(highPass.isAvailableInQlm2());
}

TEST(StandardEffectsTest, TheSmpteEffectHasNoSettings)
{
    ZarnImageSMPTERestrictedValuesEffect const effect;
    EXPECT_TRUE(effect.getProperties().isEmpty());
    EXPECT_TRUE(effect.hasValidSettings());
    EXPECT_TRUE(effect.getKey().isEmpty());
    EXPECT_EQ(effect.getSessionData(), QByteArray("<smpte />\n"));
}

TEST(StandardEffectsTest, AlchemySwitchesKeepValuesAndChangeTheKey)
{
    ZarnImageAlchemyGroupEffect effect;
    expectProperties(effect, {{"Alchemy", "alchemy", -1, 1, 1000, 3, 0.0f},
                              {"Clarity", "clarity", -1, 1, 1000, 3, 0.0f},
                              {"Skin", "skin", 0, 1, 1000, 3, 0.0f}});
    for (PropertyPtr const& property : effect.getProperties()) {
        EXPECT_TRUE(property->canBeEnabled());
        EXPECT_TRUE(property->isEnabled());
    }
    effect.setClarityValue(0.4f);
    QByteArray const onKey = effect.getKey();
    effect.getProperties()[1]->setEnabled(false);
    EXPECT_FALSE(effect.clarityEnabled());
    EXPECT_FLOAT_EQ(effect.clarityValue(), 0.4f);
    EXPECT_NE(effect.getKey(), onKey);
    effect.getProperties()[1]->setEnabled(true);
    EXPECT_EQ(effect.getKey(), onKey);

    effect.setSkinEnabled(false);
    effect.setEnabled(false);
    EXPECT_FALSE(effect.skinEnabled());
    EXPECT_TRUE(effect.alchemyEnabled());
    effect.setSkinValue(-0.5f);
    EXPECT_FLOAT_EQ(effect.skinValue(), -0.5f);
    EXPECT_EQ(
        effect.getSessionData(),
        QByteArray("<alchemy alchemy=\"0\" alchemy_enabled=\"true\" clarity=\"0.4\" clarity_enabled=\"true\" "
                   "skin=\"-0.5\" skin_enabled=\"false\" />\n"));

    ZarnImageAlchemyGroupEffect reread;
    reread.setSessionData(effect.getSessionData());
    EXPECT_FALSE(reread.skinEnabled());
    EXPECT_FLOAT_EQ(reread.clarityValue(), 0.4f);
}

TEST(StandardEffectsTest, LevelsListsAreIndependentAndCopied)
{
    ZarnImageLevelsEffect effect;
    Values const neutral{0, 1, 255, 0, 255};
    QList<PropertyPtr> const properties = effect.getProperties();
    ASSERT_EQ(properties.size(), 4);
    char const* const keys[] = {"levels_rgb", "levels_red", "levels_green", "levels_blue"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(properties[i]->getKeyName(), QString::fromLatin1(keys[i]));
        EXPECT_EQ(properties[i]->getPossibleValues().type(), ZarnEffectPropertyPossibleValues::Null);
    }
    EXPECT_EQ(effect.rgbLevels(), neutral);
    EXPECT_FALSE(effect.supportsThumbnails());
    EXPECT_TRUE(effect.hasOCLImplementation());

    Values red = effect.redLevels();
    red[ZarnImageLevelsEffect::Gamma] = 1.2f;
    effect.setRedLevels(red);
    EXPECT_EQ(effect.redLevels(), (Values{0, 1.2f, 255, 0, 255}));
    EXPECT_EQ(effect.greenLevels(), neutral);
    effect.setBlueLevels({10, 0.8f, 240, 5, 250});
    auto const copy = boost::dynamic_pointer_cast<ZarnImageLevelsEffect>(effect.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->blueLevels(), (Values{10, 0.8f, 240, 5, 250}));
    EXPECT_EQ(copy->rgbLevels(), neutral);
    EXPECT_TRUE(
        effect.getSessionData().startsWith("<levels levels_rgb0=\"0\" levels_rgb1=\"1\" levels_rgb2=\"255\" "
                                           "levels_rgb3=\"0\" levels_rgb4=\"255\" "
                                           "levels_red0=\"0\" levels_red1=\"1.2\""));
}

TEST(StandardEffectsTest, LevelsConsumersCheckTheListLength)
{
    using Levels = ZarnImageLevelsEffect;
    EXPECT_TRUE(Levels::isComplete(Levels::neutralLevels()));
    EXPECT_TRUE(Levels::isNeutral(Levels::neutralLevels()));
    EXPECT_TRUE(Levels::isNeutral({-1, 1, 300, 0, 256}));
    EXPECT_FALSE(Levels::isNeutral({0, 1.01f, 255, 0, 255}));
    EXPECT_FALSE(Levels::isNeutral({0, 1, 254, 0, 255}));
    // A short list, as a property set from an outside value list can leave it, is neither.
    ZarnImageLevelsEffect effect;
    effect.getProperties()[0]->setValue(QList<QVariant>{0, 1});
    EXPECT_EQ(effect.rgbLevels().size(), 2u);
    EXPECT_FALSE(Levels::isComplete(effect.rgbLevels()));
    EXPECT_FALSE(Levels::isNeutral(effect.rgbLevels()));
    EXPECT_FALSE(Levels::isComplete({0, 1, 255, 0, 255, 7}));
}

TEST(StandardEffectsTest, LutEffectsHoldPathAndEdgeLength)
{
    ZarnImage3DLutEffect lut3d;
    EXPECT_TRUE(lut3d.lutPath().isEmpty());
    EXPECT_EQ(lut3d.lutEdgeLength(), 32);
    EXPECT_FALSE(lut3d.hasValidSettings());
    lut3d.setLutPath(QStringLiteral("/luts/look.cube"));
    EXPECT_TRUE(lut3d.hasValidSettings());
    for (int length : {0, -3}) {
        lut3d.setLutEdgeLength(length);
        EXPECT_EQ(lut3d.lutEdgeLength(), length);
        EXPECT_FALSE(lut3d.hasValidSettings());
    }
    lut3d.setLutEdgeLength(100);
    EXPECT_EQ(lut3d.lutEdgeLength(), 100);

    QList<PropertyPtr> const properties = lut3d.getProperties();
    ASSERT_EQ(properties.size(), 2);
    EXPECT_EQ(properties[0]->getKeyName(), QStringLiteral("lut_path"));
    EXPECT_EQ(properties[0]->getPossibleValues().type(), ZarnEffectPropertyPossibleValues::FileChooser);
    EXPECT_EQ(properties[1]->getKeyName(), QStringLiteral("edge_length"));
    ZarnEffectPropertyPossibleValues const edge = properties[1]->getPossibleValues();
    EXPECT_EQ(edge.type(), ZarnEffectPropertyPossibleValues::IntegerRange);
    EXPECT_EQ(edge.minimum(), QVariant(1));
    EXPECT_EQ(edge.maximum(), QVariant(64));
    EXPECT_EQ(properties[1]->getDefaultValue(), QVariant(32));

    ZarnImage1DLutEffect lut1d;
    EXPECT_FALSE(lut1d.hasValidSettings());
    ASSERT_EQ(lut1d.getProperties().size(), 1);
    EXPECT_EQ(lut1d.getProperties()[0]->getKeyName(), QStringLiteral("lut_path"));
    QString const path = QString::fromUtf8("/luts/\xc3\xa9t\xc3\xa9.cube");
    lut1d.setLutPath(path);
    EXPECT_EQ(lut1d.lutPath(), path);
    EXPECT_TRUE(lut1d.hasValidSettings());

    auto const copy = boost::dynamic_pointer_cast<ZarnImage3DLutEffect>(lut3d.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lutPath(), QStringLiteral("/luts/look.cube"));
    EXPECT_EQ(copy->lutEdgeLength(), 100);
    EXPECT_EQ(lut3d.getSessionData(),
              QByteArray("<lut3d lut_path=\"/luts/look.cube\" edge_length=\"100\" />\n"));
    ZarnImage3DLutEffect reread;
    reread.setSessionData(lut3d.getSessionData());
    EXPECT_EQ(reread.lutPath(), lut3d.lutPath());
    EXPECT_EQ(reread.lutEdgeLength(), 100);
}

TEST(StandardEffectsTest, TwoLutFilesNeverShareAKey)
{
    ZarnImage3DLutEffect a, b;
    a.setLutPath(QStringLiteral("/luts/a.cube"));
    b.setLutPath(QStringLiteral("/luts/b.cube"));
    EXPECT_NE(a.getKey(), b.getKey());
    EXPECT_TRUE(a.getKey().contains("/luts/a.cube"));
    b.setLutPath(a.lutPath());
    EXPECT_EQ(a.getKey(), b.getKey());
    b.setLutEdgeLength(17);
    EXPECT_NE(a.getKey(), b.getKey());

    ZarnImage1DLutEffect c, d;
    c.setLutPath(QString::fromUtf8("/luts/\xc3\xa9.cube"));
    d.setLutPath(QStringLiteral("/luts/e.cube"));
    EXPECT_NE(c.getKey(), d.getKey());
    EXPECT_TRUE(c.getKey().contains("/luts/\xc3\xa9.cube"));
}

} // namespace
