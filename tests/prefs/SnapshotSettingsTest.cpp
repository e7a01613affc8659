// The two snapshot records: the snapshot format, size, folder and prompts, and the advanced debayer's
// unsharp mask.
#include "prefs/SnapshotSettings.h"

#include "prefs/BrontalAKBSnapshotSettings.h"
#include "prefs/PreferencesTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class SnapshotSettingsTest : public PreferencesTest
{
protected:
    // Builds a new record on each call, so what it returns comes from the defaults and the store,
    // not from an earlier load.
    static SnapshotSettings loaded()
    {
        SnapshotSettings settings;
        settings.loadSettings(*store());
        return settings;
    }
};

TEST_F(SnapshotSettingsTest, OutOfRangeFormatAndQualityReadAsZero)
{
    struct Case
    {
        QVariant format;
        QVariant quality;
        SnapshotSettings::Format expectedFormat;
        SnapshotSettings::Quality expectedQuality;
    };
    // 3 and 5 lie just past the accepted values 2 (JPEG) and 4 (Sixteenth), which later rows read
    // unchanged. The third row pairs a bad format with a good quality: one key falling back must
    // not reset the other.
    for (Case const& c : {Case{3, 5, SnapshotSettings::TIFF, SnapshotSettings::Full},
                          Case{-1, -2, SnapshotSettings::TIFF, SnapshotSettings::Full},
                          Case{"jpeg", 4, SnapshotSettings::TIFF, SnapshotSettings::Sixteenth},
                          Case{2, 1, SnapshotSettings::JPEG, SnapshotSettings::Half}}) {
        write({{"snapshot/format", c.format}, {"snapshot/quality", c.quality}});
        SnapshotSettings const settings = loaded();
        EXPECT_EQ(settings.format, c.expectedFormat) << c.format.toString().toStdString();
        EXPECT_EQ(settings.quality, c.expectedQuality) << c.quality.toString().toStdString();
    }
    // An empty string equals QString() just as a null one does, so this asks for no text at all
    // when the number names no format or quality.
    EXPECT_EQ(SnapshotSettings::toFormatString(SnapshotSettings::toFormatEnum(5)), QString());
    EXPECT_EQ(SnapshotSettings::toQualityString(SnapshotSettings::toQualityEnum(9)), QString());
    EXPECT_EQ(SnapshotSettings::toFormatString(SnapshotSettings::DPX), QStringLiteral("DPX"));
    EXPECT_EQ(SnapshotSettings::toQualityString(SnapshotSettings::Eighth), QStringLiteral("Eighth res"));
}

TEST_F(SnapshotSettingsTest, FolderDefaultsToTheDesktopThenPicturesThenHomeButAStoredEmptyOneStays)
{
    // A home of its own: many Linux desktops have no desktop folder, and then the default must still exist.
    QTemporaryDir home;
    QByteArray const savedHome = qgetenv("HOME");
    QByteArray const savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Qt looks in the config folder for user-dirs.dirs, which can move the desktop and pictures
    // folders, so this variable has to point into the temporary home as well.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    // The folders are created from the last choice to the first, with a new record after each
    // step, so the default has to be worked out afresh on construction.
    EXPECT_EQ(SnapshotSettings().directory, home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
    EXPECT_EQ(SnapshotSettings().directory, home.path() + "/Pictures");
    ASSERT_TRUE(QDir(home.path()).mkpath("Desktop"));
    EXPECT_EQ(SnapshotSettings().directory, home.path() + "/Desktop");
    EXPECT_EQ(loaded().directory, home.path() + "/Desktop");
    qputenv("HOME", savedHome);
    // qgetenv gives a null array for a variable that is not set. Putting that back as an empty
    // value would not be the same as unsetting it.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);

    // Present but empty differs from absent: with no key stored, loaded() returned the Desktop
    // default above.
    write({{"snapshot/directory", QString()}});
    EXPECT_TRUE(loaded().directory.isEmpty());
}

TEST_F(SnapshotSettingsTest, RecordsRoundTrip)
{
    SnapshotSettings written;
    written.format = SnapshotSettings::DPX;
    written.quality = SnapshotSettings::Quarter;
    written.directory = QStringLiteral("/stills");
    written.promptForFilename = true;
    written.useExportPreset = true;
    written.saveSettings(*store());
    SnapshotSettings const read = loaded();
    EXPECT_EQ(read.format, SnapshotSettings::DPX);
    EXPECT_EQ(read.quality, SnapshotSettings::Quarter);
    EXPECT_EQ(read.directory, QStringLiteral("/stills"));
    EXPECT_TRUE(read.promptForFilename);
    EXPECT_TRUE(read.useExportPreset);

    BrontalAKBSnapshotSettings fresh;
    fresh.loadSettings(*store());
    // This test has saved no mask values yet, so these come from the record's own defaults.
    EXPECT_TRUE(fresh.isEnabled());
    EXPECT_FLOAT_EQ(fresh.getUsmAmount(), 200.0f);
    EXPECT_FLOAT_EQ(fresh.getUsmRadius(), 0.6f);
    EXPECT_FLOAT_EQ(fresh.getUsmThreshold(), 1.0f);
    EXPECT_TRUE(fresh.showPopup());
    // No range is imposed on the mask.
    write(
        {{"brontal_akb/akb_unsharp_mask_amount", -5.0f}, {"brontal_akb/akb_unsharp_mask_radius", 10000.0f}});
    fresh.loadSettings(*store());
    EXPECT_FLOAT_EQ(fresh.getUsmAmount(), -5.0f);
    EXPECT_FLOAT_EQ(fresh.getUsmRadius(), 10000.0f);
    fresh.setEnabled(false);
    fresh.setShowPopup(false);
    fresh.setUsmThreshold(2.5f);
    fresh.saveSettings(*store());
    BrontalAKBSnapshotSettings read2;
    read2.loadSettings(*store());
    EXPECT_FALSE(read2.isEnabled());
    EXPECT_FALSE(read2.showPopup());
    EXPECT_FLOAT_EQ(read2.getUsmThreshold(), 2.5f);
    // No setter was called for the amount: fresh loaded the -5 and saved it back with the rest.
    EXPECT_FLOAT_EQ(read2.getUsmAmount(), -5.0f);
}

} // namespace
