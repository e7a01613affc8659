/*
 * Checks how named bit flags turn into a mask and back, and how they survive a round trip through
 * an ini file. A small event class is tested too, for its message and its neutral action values.
 */
#include "ui/widgets/BitFlagSettings.h"
#include "ui/widgets/ErrorLogEvent.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only clips2d is on by default, so a fresh set has mask 1; with both on it is 512 + 1 = 513.
BitFlagSettings clipKindFlags()
{
    BitFlagSettings flags;
    flags.addFlag("clips2d", 1, true);
    flags.addFlag("still_sequences", 512, false);
    return flags;
}

TEST(BitFlagSettingsTest, LoadsDefaultsAndSavesTheUpdatedMask)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("filters.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        BitFlagSettings flags = clipKindFlags();
        flags.loadSettings(settings);
        EXPECT_EQ(flags.getMask(), 1);
        flags.updateFlags(513);
        EXPECT_EQ(flags.getMask(), 513);
        flags.saveSettings(settings);
    }
    // The first QSettings has gone out of scope by now, and its destructor writes out pending
    // changes.
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_TRUE(settings.value("clips2d").toBool());
    EXPECT_TRUE(settings.value("still_sequences").toBool());

    BitFlagSettings reread = clipKindFlags();
    // Clears both flags first, so 513 can come only from the stored values; the defaults would
    // give 1.
    reread.updateFlags(0);
    reread.loadSettings(settings);
    EXPECT_EQ(reread.getMask(), 513);
}

TEST(BitFlagSettingsTest, FlagValuesAndMasks)
{
    BitFlagSettings none;
    EXPECT_EQ(none.getMask(), 0);
    // Asking for a bit that no flag covers answers true, not false.
    EXPECT_TRUE(none.getFlagValue(4)); // no flag with that bit

    BitFlagSettings flags = clipKindFlags();
    flags.addFlag("raw", 256 | 2, false); // several bits: on when any one is in the mask
    EXPECT_FALSE(flags.getFlagValue(512));
    EXPECT_TRUE(flags.getFlagValue(8));

    struct Case
    {
        int mask;
        bool clips2d;
        bool stills;
        bool raw;
        int result;
    };
    // One set serves all rows, so each update must also clear: 513 shares no bit with 258 and
    // turns raw off again. A partial hit yields the whole flag, 2 becoming 258, and -1 gives 1 +
    // 512 + 258 = 771, without bits that belong to no flag.
    for (Case const& c : {Case{0, false, false, false, 0}, Case{2, false, false, true, 258},
                          Case{256, false, false, true, 258}, Case{513, true, true, false, 513},
                          Case{-1, true, true, true, 771}}) {
        flags.updateFlags(c.mask);
        EXPECT_EQ(flags.getFlagValue(1), c.clips2d) << c.mask;
        EXPECT_EQ(flags.getFlagValue(512), c.stills) << c.mask;
        EXPECT_EQ(flags.getFlagValue(258), c.raw) << c.mask;
        EXPECT_EQ(flags.getMask(), c.result) << c.mask;
    }
}

TEST(ErrorLogEventTest, CarriesTheMessageAndAPlainActionPart)
{
    int const type = QEvent::registerEventType();
    ErrorLogEvent event(type, QStringLiteral("Disk full"));
    EXPECT_EQ(static_cast<int>(event.type()), type);
    EXPECT_EQ(event.getMessage(), QStringLiteral("Disk full"));
    EXPECT_EQ(event.value, 0);
    EXPECT_EQ(event.analogValue, 0.0);
    EXPECT_FALSE(event.pressed);
    // Code that holds only the base reference can still recover the derived event and so its
    // message.
    PLXActionEvent const& action = event;
    EXPECT_NE(dynamic_cast<ErrorLogEvent const*>(&action), nullptr);
}

} // namespace
