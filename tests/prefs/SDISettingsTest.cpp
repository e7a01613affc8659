/*
 * Takes SDI device records through SDISettings to an INI file and back, checking the keys written,
 * the defaults filled in, the log and the change signal. A record's values are stored under
 * sdi_out, then the family (aja or blackmagic), then the serial. The helpers load() and save()
 * open a store of their own for each call, so nothing passes between them except through the
 * stored preferences. Saving also picks the output board in the shared TimelineContext, which
 * outlives a test and is therefore reset in TearDown(). The last test makes the same round trip
 * through ZarnTovaPreferences.
 */
#include "prefs/SDISettings.h"

#include "core/CapturedLog.h"
#include "core/TovaSettings.h"
#include "frames/TimelineContext.h"
#include "frames/sdi/FakeOutputDevice.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/TempDir.h"
#include "viewer/sdi/DeviceRecord.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <QSettings>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

class SDISettingsTest : public ::testing::Test
{
protected:
    // Without this, a fake board or device list set by one test would still be there for the next.
    // It also runs after a failed ASSERT.
    void TearDown() override
    {
        auto const& context = TimelineContext::shared()->sdiContext;
        context->setSDIOutputBoard({});
        context->setSDIOutputDeviceList({});
    }

    QString path() const { return QString::fromStdString(mFolder.file("preferences.ini")); }

    // A fresh store over the file, as the preferences model opens one.
    std::unique_ptr<QSettings> store() const
    {
        return std::make_unique<QSettings>(path(), QSettings::IniFormat);
    }

    void write(std::initializer_list<std::pair<char const*, QVariant>> values) const
    {
        // The store writes its values out when it is destroyed at the end of this function, so the
        // next store sees them.
        auto s = store();
        for (auto const& [key, value] : values) {
            s->setValue(QString::fromLatin1(key), value);
        }
    }

    boost::shared_ptr<SDIOutputSettings> load() const
    {
        auto settings = boost::make_shared<SDIOutputSettings>();
        auto s = store();
        SDISettings::loadSettings(settings, *s);
        // A group left open would be put in front of the keys that later code reads from the same
        // store, so the open groups must be closed again.
        EXPECT_TRUE(s->group().isEmpty());
        return settings;
    }

    // Saves once and returns how often settingsChanged fired during that save.
    int save(boost::shared_ptr<SDIOutputSettings> const& settings) const
    {
        int fired = 0;
        auto const connection = settings->settingsChanged.connect([&] { ++fired; });
        {
            // The inner block destroys the store, so the file is written before the caller looks
            // at it.
            auto s = store();
            SDISettings::saveSettings(settings, *s);
            EXPECT_TRUE(s->group().isEmpty());
        }
        // The slot refers to the local fired, while settings live on after the return; a later
        // signal would otherwise write to a variable that is gone.
        connection.disconnect();
        return fired;
    }

    QStringList keys() const { return store()->allKeys(); }

    pellix::test::TempDir mFolder;
};

} // namespace

TEST_F(SDISettingsTest, StoreWithoutTheGroupLoadsNothingAndLogsNothing)
{
    // A key of another group makes sure the file exists and is not empty, so what is tested is the
    // missing sdi_out group.
    write({{"player/player_mode", 1}});
    CapturedLog log;
    EXPECT_TRUE(load()->devices.empty());
    EXPECT_FALSE(log.contains("config file"));
    EXPECT_FALSE(log.contains("Loading configuration"));
}

TEST_F(SDISettingsTest, SerialGroupsBecomeRecordsWithTheirFamilysKeys)
{
    write({{"sdi_out/aja/AJ100/selected", true},
           {"sdi_out/aja/AJ100/output_format", 5},
           {"sdi_out/aja/AJ100/burn_in_timecode", true},
           {"sdi_out/aja/AJ200/pixel_type", 2},
           {"sdi_out/blackmagic/1234/psf", true},
           {"sdi_out/blackmagic/1234/hdr_max_cll", 1000},
           {"sdi_out/other/X/selected", true}});
    CapturedLog log;
    auto const settings = load();
    // AJ100, AJ200 and 1234. The group named other is no known family, so its serial X gives no
    // record.
    ASSERT_EQ(settings->devices.size(), 3u);

    auto const first = settings->getDeviceWithSerial("AJ100");
    EXPECT_EQ(first->type, DeviceSettings::DeviceKona);
    EXPECT_TRUE(first->selected);
    EXPECT_EQ(first->get<int32_t>("output_format"), 5);
    EXPECT_TRUE(first->get<bool>("burn_in_timecode"));
    // Three keys were stored for AJ100, but the record is filled up with defaults: the twelve keys
    // both families share plus burn_in_timecode. selected is a field of the record and is not
    // counted among the values.
    EXPECT_EQ(first->values.size(), 13u);

    auto const second = settings->getDeviceWithSerial("AJ200");
    EXPECT_EQ(second->type, DeviceSettings::DeviceKona);
    EXPECT_FALSE(second->selected);
    EXPECT_EQ(second->get<int32_t>("pixel_type"), 2);
    EXPECT_FALSE(second->get<bool>("burn_in_timecode"));

    auto const deckLink = settings->getDeviceWithSerial("1234");
    EXPECT_EQ(deckLink->type, DeviceSettings::DeviceBlackMagic);
    // Looks for the key itself, since a record of this family must lack it, not hold it as false.
    EXPECT_EQ(deckLink->values.count("burn_in_timecode"), 0u);
    EXPECT_EQ(deckLink->values.size(), 12u);
    EXPECT_TRUE(deckLink->get<bool>("psf"));
    EXPECT_EQ(deckLink->get<int32_t>("hdr_max_cll"), 1000);

    EXPECT_TRUE(log.contains("AJA group in config file"));
    EXPECT_TRUE(log.contains("Blackmagic group in config file"));
    EXPECT_TRUE(log.contains("Loading configuration for AJA device with serial: AJ100"));
    EXPECT_TRUE(log.contains("Loading configuration for BlackMagic device with serial 1234"));
}

TEST_F(SDISettingsTest, MissingKeysLoadTheirDefaultsAndUnreadableValuesZero)
{
    // The selected entries are there so that the serials' groups exist at all. AJ1's
    // output_channel is present but is no number, and loads as 0.
    write({{"sdi_out/aja/AJ1/selected", false},
           {"sdi_out/aja/AJ1/output_channel", QString("abc")},
           {"sdi_out/blackmagic/77/selected", false}});
    auto const settings = load();
    struct Expected
    {
        char const* key;
        DeviceSettings::Value value;
    };
    // The casts matter because a value carries its type: an int32_t 0 and a false are different
    // values.
    Expected const defaults[] = {
        {"output_format", int32_t(3)},
        {"pixel_type", int32_t(0)},
        {"smpte_restricted", false},
        {"psf", false},
        {"hdr", false},
        {"hdr_eotf", int32_t(2)},
        {"hdr_primaries", int32_t(1)},
        {"hdr_min_luma", int32_t(5)},
        {"hdr_max_luma", int32_t(4000)},
        {"hdr_max_cll", int32_t(10000)},
        {"hdr_max_fall", int32_t(400)},
        {"output_channel", int32_t(0)},
    };
    // The serials belong to different families, which shows that both use the same defaults.
    for (char const* serial : {"AJ1", "77"}) {
        auto const device = settings->getDeviceWithSerial(serial);
        for (auto const& expected : defaults) {
            ASSERT_EQ(device->values.count(expected.key), 1u) << serial << " " << expected.key;
            EXPECT_EQ(device->values.at(expected.key), expected.value) << serial << " " << expected.key;
        }
    }
}

TEST_F(SDISettingsTest, AjaRecordWinsASerialFoundInBothFamilies)
{
    // Records are found by serial alone, so the two groups compete for one place; 7 and 9 tell
    // which of them was kept.
    write({{"sdi_out/aja/SAME/output_format", 7}, {"sdi_out/blackmagic/SAME/output_format", 9}});
    auto const device = load()->getDeviceWithSerial("SAME");
    EXPECT_EQ(device->type, DeviceSettings::DeviceKona);
    EXPECT_EQ(device->get<int32_t>("output_format"), 7);
}

TEST_F(SDISettingsTest, SavingWritesOnlyChangesAndSelected)
{
    // In the file but not in the settings that are saved: its key must survive, since a save does
    // not remove devices it does not know.
    write({{"sdi_out/aja/GONE/output_format", 8}});
    auto settings = boost::make_shared<SDIOutputSettings>();
    // Of these values only output_format is written, as 0 differs from its default 3. The others
    // equal their defaults, and panel_note is not a stored key.
    settings->addDevice("AJ1", deviceRecord(DeviceSettings::DeviceKona, "AJ1", false,
                                            {{"output_format", int32_t(0)},
                                             {"pixel_type", int32_t(0)},
                                             {"burn_in_timecode", false},
                                             {"hdr_max_luma", int32_t(4000)},
                                             {"panel_note", std::string("kept in memory only")}}));
    // burn_in_timecode is true, unlike its default elsewhere, but is no key of this family and so
    // is not written.
    settings->addDevice("55", deviceRecord(DeviceSettings::DeviceBlackMagic, "55", true,
                                           {{"psf", true}, {"burn_in_timecode", true}}));
    // The types of T1 and U0 have no group in the file, so neither is written, although T1 is
    // selected.
    settings->addDevice(
        "T1", deviceRecord(DeviceSettings::DeviceThrumm, "T1", true, {{"output_format", int32_t(4)}}));
    settings->addDevice(
        "U0", deviceRecord(DeviceSettings::DeviceUnknown, "U0", false, {{"output_format", int32_t(4)}}));
    EXPECT_EQ(save(settings), 1);

    QStringList written = keys();
    // Sorted so that the comparison does not depend on the order in which the store lists its
    // keys.
    written.sort();
    EXPECT_EQ(written, (QStringList{"sdi_out/aja/AJ1/output_format", "sdi_out/aja/AJ1/selected",
                                    "sdi_out/aja/GONE/output_format", "sdi_out/blackmagic/55/psf",
                                    "sdi_out/blackmagic/55/selected"}));

    auto const reloaded = load();
    // A 0 here must come from the file, since a missing key would have loaded as 3.
    EXPECT_EQ(reloaded->getDeviceWithSerial("AJ1")->get<int32_t>("output_format"), 0);
    EXPECT_TRUE(reloaded->getDeviceWithSerial("55")->selected);
    EXPECT_TRUE(reloaded->getDeviceWithSerial("55")->get<bool>("psf"));
    EXPECT_EQ(reloaded->getDeviceWithSerial("GONE")->get<int32_t>("output_format"), 8);
    EXPECT_EQ(reloaded->devices.count("T1"), 0u);

    // Back to the default: the stored value differs, so the default is written over it.
    settings->getDeviceWithSerial("AJ1")->values["output_format"] = int32_t(3);
    // A value is therefore compared with what the store holds and not just with the default;
    // skipping every default would leave the old 0 in the file.
    EXPECT_EQ(save(settings), 1);
    EXPECT_EQ(load()->getDeviceWithSerial("AJ1")->get<int32_t>("output_format"), 3);
}

TEST_F(SDISettingsTest, ChangeSignalFiresOncePerSaveAlsoWhenNothingIsWritten)
{
    auto settings = boost::make_shared<SDIOutputSettings>();
    EXPECT_EQ(save(settings), 1);
    EXPECT_TRUE(keys().isEmpty());
    settings->addDevice("AJ1", deviceRecord(DeviceSettings::DeviceKona, "AJ1", false, {{"hdr", false}}));
    // hdr equals its default, and the save after this one repeats the same values; listeners are
    // told each time all the same.
    EXPECT_EQ(save(settings), 1);
    EXPECT_EQ(save(settings), 1);
}

TEST_F(SDISettingsTest, ValueOfTheWrongTypeThrowsButClosesTheGroupsAndSignals)
{
    auto settings = boost::make_shared<SDIOutputSettings>();
    // output_format is an int32_t elsewhere, so the bool makes the save fail while its groups are
    // open.
    settings->addDevice("AJ1",
                        deviceRecord(DeviceSettings::DeviceKona, "AJ1", false, {{"output_format", true}}));
    int fired = 0;
    settings->settingsChanged.connect([&] { ++fired; });
    auto s = store();
    EXPECT_THROW(SDISettings::saveSettings(settings, *s), DeviceSettings::ValueError);
    // The groups are closed and the signal is sent even though the exception leaves
    // saveSettings(), so the store stays usable and listeners still hear of the save.
    EXPECT_TRUE(s->group().isEmpty());
    EXPECT_EQ(fired, 1);
}

TEST_F(SDISettingsTest, SavingSelectsTheConnectedBoard)
{
    auto const& context = TimelineContext::shared()->sdiContext;
    auto const first = boost::make_shared<sditest::FakeOutputDevice>("AAA");
    auto const second = boost::make_shared<sditest::FakeOutputDevice>("BBB");
    // Listed against the order of the serials, so that taking the last device of the list would
    // give AAA and not the expected BBB.
    context->setSDIOutputDeviceList({second, first});

    auto settings = boost::make_shared<SDIOutputSettings>();
    settings->addDevice("AAA", deviceRecord(DeviceSettings::DeviceKona, "AAA", true));
    settings->addDevice("BBB", deviceRecord(DeviceSettings::DeviceBlackMagic, "BBB", true));
    save(settings);
    EXPECT_EQ(context->getSDIOutputBoard(), second); // the serial that sorts last

    settings->getDeviceWithSerial("BBB")->selected = false;
    save(settings);
    EXPECT_EQ(context->getSDIOutputBoard(), first);

    // A selected device that is not connected leaves no board.
    settings->getDeviceWithSerial("AAA")->selected = false;
    // CCC has no device in the context's list. The board must become empty and not stay at AAA
    // from the save before.
    settings->addDevice("CCC", deviceRecord(DeviceSettings::DeviceKona, "CCC", true));
    save(settings);
    EXPECT_FALSE(context->getSDIOutputBoard());
}

TEST_F(SDISettingsTest, PreferencesLoadAndSaveTheDeviceRecords)
{
    mFolder.redirectHome(); // the model reads more than this file: layout files, the desktop folder
    write({{"sdi_out/aja/AJ1/output_format", 6}});
    // This fixture does not put the process-wide path back, so the test keeps the old value and
    // restores it after the model is gone.
    QString const previous = TovaSettings::App_Preferences_Path;
    TovaSettings::App_Preferences_Path = path();
    {
        ZarnTovaPreferences preferences;
        auto const settings = preferences.getSDIOutputSettings();
        EXPECT_EQ(settings->getDeviceWithSerial("AJ1")->get<int32_t>("output_format"), 6);
        int fired = 0;
        settings->settingsChanged.connect([&] { ++fired; });
        // Fires the signal without saving, which makes 1; the save below adds exactly one more.
        preferences.triggerSignals();
        EXPECT_EQ(fired, 1);
        settings->getDeviceWithSerial("AJ1")->values["output_format"] = int32_t(9);
        preferences.saveSettings();
        EXPECT_EQ(fired, 2);
    }
    TovaSettings::App_Preferences_Path = previous;
    // load() uses the fixture's own path(), so it reads the right file even though the shared path
    // has been restored.
    EXPECT_EQ(load()->getDeviceWithSerial("AJ1")->get<int32_t>("output_format"), 9);
}
