/*
 * Tests a look preset against a fake sidecar whose document is plain text, so that an expected
 * document can be read off as a string. The fixture registers the fake through a static function
 * before a test and clears it afterwards, because a preset reaches the sidecar through that
 * registration and is never handed one. Constructing a preset from a look saves it through the
 * sidecar; applyTo sends the document back into a look and then settles the name. A last test,
 * outside the fixture, covers the output transform settings.
 */
#include "look/ClipLookPreset.h"

#include "core/CapturedLog.h"
#include "look/DummyClipLookSettings.h"
#include "look/LookPresetSidecar.h"
#include "look/OutputTransformSettings.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

// A sidecar that writes the look's Kelvin and name as text and reads them back, or refuses.
class FakeSidecar : public LookPresetSidecar
{
public:
    bool saveVmkLookPreset(QByteArray& xml, boost::shared_ptr<ClipLookSettings> const& look) override
    {
        // The space is the separator, so a name that itself holds a space would not survive a
        // round trip: "Preset Name" would read back as "Preset". 3200.0f prints as "3200", without
        // a decimal point.
        xml = QByteArray::number(double(look->Kelvin().get())) + ' ' + look->Name().get().toUtf8();
        return accept;
    }
    bool loadVmkLookPreset(QByteArray const& xml, boost::shared_ptr<ClipLookSettings> const& look,
                           QString const& path) override
    {
        lastPath = path;
        // value() gives an empty array past the end of the list, so a document without a space
        // yields an empty name instead of an out-of-range access.
        QList<QByteArray> const parts = xml.split(' ');
        look->Kelvin().set(parts.value(0).toFloat());
        look->Name().set(QString::fromUtf8(parts.value(1)));
        // The look has been changed by now even when this returns false; the test of a failed load
        // depends on that.
        return accept;
    }
    QString lookPresetDocumentError(QByteArray const& xml) override
    {
        // A non-empty text marks the document as damaged, a null string means it can be read.
        return xml.startsWith("cut") ? QStringLiteral("cut short") : QString();
    }

    // One switch for both saving and loading.
    bool accept = true;
    QString lastPath;
};

class ClipLookPresetTest : public ::testing::Test
{
protected:
    void SetUp() override { LookPresetSidecar::registerSidecar(m_sidecar); }
    // The registration is static and would otherwise carry this test's fake into the next one.
    void TearDown() override { LookPresetSidecar::registerSidecar({}); }

    // GoogleTest builds a new fixture for each test, so accept starts out true and lastPath empty.
    boost::shared_ptr<FakeSidecar> m_sidecar = boost::make_shared<FakeSidecar>();
};

TEST_F(ClipLookPresetTest, APresetCarriesTheLookItsNameAndVersion)
{
    auto const look = boost::make_shared<DummyClipLookSettings>();
    look->Kelvin().set(3200.0f);
    look->Name().set(QStringLiteral("Warm"));
    ClipLookPreset const preset(look);
    EXPECT_EQ(preset.getName(), QStringLiteral("Warm"));
    EXPECT_EQ(preset.getColorVersion(), 3);
    EXPECT_EQ(preset.getXml(), QByteArray("3200 Warm"));

    // The version is taken when a preset is constructed, so the change needs a second preset to
    // show. Legacy1 comes out as 2, the number a preset without a look also has.
    look->ColorVersion().set(ClipLookTypes::ColorVersionLegacy1);
    EXPECT_EQ(ClipLookPreset(look).getColorVersion(), 2);

    // Braces are needed here: with parentheses the line would declare a function.
    ClipLookPreset const empty{boost::shared_ptr<ClipLookSettings>()};
    EXPECT_TRUE(empty.getXml().isEmpty());
    EXPECT_EQ(empty.getColorVersion(), 2);
}

TEST_F(ClipLookPresetTest, ApplyingSetsTheNameOnlyAfterASuccessfulLoad)
{
    auto const look = boost::make_shared<DummyClipLookSettings>();
    ClipLookPreset preset;
    preset.setXml("4000 FromFile");
    preset.applyTo(look, QStringLiteral("/clips/A001.VMK"));
    EXPECT_EQ(look->Kelvin().get(), 4000.0f);
    EXPECT_EQ(look->Name().get(), QStringLiteral("FromFile"));
    EXPECT_EQ(m_sidecar->lastPath, QStringLiteral("/clips/A001.VMK"));
    EXPECT_EQ(preset.getColorVersion(), 3);

    // The document still says FromFile, so the look first receives that name from the sidecar and
    // then the preset's own. Above, the preset had no name and the loaded one stayed.
    preset.setName(QStringLiteral("Preset Name"));
    preset.applyTo(look, QString());
    EXPECT_EQ(look->Name().get(), QStringLiteral("Preset Name"));

    CapturedLog const log;
    m_sidecar->accept = false;
    preset.setXml("4500 Failed");
    // The look is at version 3, so a 2 here makes the expected 3 below traceable to the look
    // alone.
    preset.setColorVersion(2);
    preset.applyTo(look, QString());
    EXPECT_EQ(look->Kelvin().get(), 4500.0f) << "what the reader wrote stays";
    // The preset is still called "Preset Name"; finding "Failed" shows that this name is not
    // applied after a refused load.
    EXPECT_EQ(look->Name().get(), QStringLiteral("Failed"));
    EXPECT_EQ(preset.getColorVersion(), 3) << "taken from the look before loading";
    EXPECT_TRUE(log.contains("Unable to load look preset"));
}

TEST_F(ClipLookPresetTest, ADocumentTheReaderCallsDamagedNeverReachesTheLook)
{
    auto const look = boost::make_shared<DummyClipLookSettings>();
    look->Kelvin().set(3200.0f);
    look->Name().set(QStringLiteral("Kept"));
    ClipLookPreset preset;
    preset.setName(QStringLiteral("Damaged"));
    // Had the fake parsed this text, the look would end up with Kelvin 0, from "cut", and the name
    // "4000".
    preset.setXml("cut 4000 Other");
    EXPECT_EQ(preset.documentError(), QStringLiteral("cut short"));
    CapturedLog const log;
    EXPECT_FALSE(preset.applyTo(look, QString()));
    EXPECT_EQ(look->Kelvin().get(), 3200.0f);
    EXPECT_EQ(look->Name().get(), QStringLiteral("Kept"));
    EXPECT_TRUE(log.contains("Unable to load look preset Damaged: cut short"));
}

TEST_F(ClipLookPresetTest, EmptyPresetsAndMissingSidecarsAreLogged)
{
    CapturedLog const log;
    auto const look = boost::make_shared<DummyClipLookSettings>();
    ClipLookPreset().applyTo(look, QString());
    EXPECT_TRUE(log.contains("Trying to apply an empty look preset"));
    EXPECT_EQ(look->Kelvin().get(), 5600.0f);

    // Without a sidecar the document cannot be written, yet the preset still takes its version
    // from the look.
    LookPresetSidecar::registerSidecar({});
    ClipLookPreset const preset(look);
    EXPECT_TRUE(log.contains("Unable to save look preset"));
    EXPECT_EQ(preset.getColorVersion(), 3);
}

TEST(OutputTransformSettingsTest, DefaultsNamesAndEquality)
{
    OutputTransformSettings const standard;
    EXPECT_EQ(standard.getName(), QStringLiteral("Default"));
    EXPECT_TRUE(standard.getOutputTransformEnabled());
    EXPECT_EQ(standard.getColorSpace(), 1);
    EXPECT_EQ(standard.getGamma(), 1005);
    EXPECT_EQ(standard.getMidGreyNitsPercent(), 18);
    EXPECT_EQ(standard.getHdrPeakNits(), 10000);
    EXPECT_EQ(standard.getColorSpaceName(), QStringLiteral("REC 709"));
    EXPECT_EQ(standard.getGammaName(), QStringLiteral("BT1886"));

    OutputTransformSettings aces(QStringLiteral("ACES"), OutputTransformSettings::AcesAP0, 1004, 18, 1000,
                                 false);
    EXPECT_EQ(aces.getColorSpaceName(), QStringLiteral("ACES AP0"));
    EXPECT_EQ(OutputTransformSettings::getGammaName(-15), QStringLiteral("-15"));

    // Takes everything from the second argument except the name, which is why the two compare
    // unequal.
    OutputTransformSettings const renamed(QStringLiteral("Other"), aces);
    EXPECT_FALSE(renamed.getOutputTransformEnabled());
    EXPECT_EQ(renamed.getHdrPeakNits(), 1000);
    EXPECT_NE(renamed, aces);
    OutputTransformSettings lower(QStringLiteral("aces"), aces);
    EXPECT_NE(lower, aces) << "names compare exactly";
    lower.setName(QStringLiteral("ACES"));
    EXPECT_EQ(lower, aces);

    OutputTransformSettings target;
    // The name is copied too, since equality includes it.
    target.copy(&aces);
    EXPECT_EQ(target, aces);
}

} // namespace
