// The handle rule that widens exported clips, and the "Export" settings dialog before edit-list exports.
#include "export/jobs/TranscodeHelpers.h"

#include "JobsTestSupport.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "export/formats/ExportPreset.h"
#include "ui/export/jobs/ExportSettingsDialog.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesExportPage.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"

#include <QComboBox>
#include <QFile>

namespace {

// Checks how far TranscodeHelpers widens a clip's in and out points by a handle count, and what
// the settings dialog writes to the preferences. The clips are changed in place, while the preset
// supplies the count or receives it, so both are read back after each call. The dialog test
// answers a modal window by script and compares the preferences file before and after.
class TranscodeHelpersTest : public JobsTest
{
protected:
    boost::shared_ptr<TOVA::Clip> clip(long frames, long in, long out)
    {
        // Only the frame count is given, so the other options keep their defaults. The cast is
        // needed because braces reject a narrowing conversion from long.
        auto made = generatedClip({uint64_t(frames)});
        made->setInAndOut(in, out);
        return made;
    }
};

} // namespace

TEST_F(TranscodeHelpersTest, HandlesNeverReachPastTheClipAndRecordWhatWasAdded)
{
    // Handles stop at the clip's ends and only the frames gained are recorded. For 8-17 of 20
    // frames with 5 handles, in becomes 3 with 5 added, and out would be 22 but stops at 19 with 2
    // added.
    struct Case
    {
        long frames, in, out;
        int handles;
        long newIn, newOut, handleIn, handleOut;
    } const cases[] = {
        {20, 3, 10, 5, 0, 15, 3, 5},
        {20, 0, 19, 5, 0, 19, 0, 0},
        {20, 8, 12, 5, 3, 17, 5, 5},
        {20, 8, 17, 5, 3, 19, 5, 2},
    };
    for (Case const& c : cases) {
        auto const shot = clip(c.frames, c.in, c.out);
        auto settings = boost::make_shared<TranscodeGuiSettings>();
        settings->transcodeHandles = c.handles;
        auto preset = boost::make_shared<ExportPreset>();
        TranscodeHelpers::adjustClipHandles(settings, {shot}, preset);
        EXPECT_EQ(shot->getIn(), c.newIn) << c.in << "-" << c.out;
        EXPECT_EQ(shot->getOut(), c.newOut) << c.in << "-" << c.out;
        EXPECT_EQ(shot->getHandleInSize(), c.handleIn) << c.in << "-" << c.out;
        EXPECT_EQ(shot->getHandleOutSize(), c.handleOut) << c.in << "-" << c.out;
        // The preset records the full count asked for, even where a clip had room for less.
        EXPECT_EQ(preset->handlesSize, c.handles);
    }
}

TEST_F(TranscodeHelpersTest, ThePresetDecidesWhetherTheSettingOrItsOwnCountApplies)
{
    auto settings = boost::make_shared<TranscodeGuiSettings>();
    settings->transcodeHandles = 0;
    auto preset = boost::make_shared<ExportPreset>();
    preset->handlesSize = 9;
    auto const untouched = clip(20, 3, 10);
    TranscodeHelpers::adjustClipHandles(settings, {untouched}, preset);
    EXPECT_EQ(preset->handlesSize, 0) << "the default count is written even when it is 0";
    EXPECT_EQ(untouched->getIn(), 3);
    EXPECT_EQ(untouched->getOut(), 10);

    preset->useDefaultHandles = false;
    preset->handlesSize = 2;
    // A count of 50 would widen the clip to 0-19, so the result 1-12 can only come from the
    // preset's own 2.
    settings->transcodeHandles = 50;
    auto const own = clip(20, 3, 10);
    TranscodeHelpers::adjustClipHandles(settings, {own}, preset);
    EXPECT_EQ(own->getIn(), 1);
    EXPECT_EQ(own->getOut(), 12);

    // A negative count, typed into the file by hand, adds nothing and moves nothing.
    preset->handlesSize = -4;
    // Plain arithmetic with -4 would move in to 7 and out to 6, past each other.
    auto const negative = clip(20, 3, 10);
    TranscodeHelpers::adjustClipHandles(settings, {negative}, preset);
    EXPECT_EQ(negative->getIn(), 3);
    EXPECT_EQ(negative->getOut(), 10);
    EXPECT_EQ(negative->getHandleInSize(), 0);

    // Ignored in and out points: the whole clip, the handle sizes as they were.
    preset->ignoreInOutPoints = true;
    auto const whole = clip(30, 10, 20);
    // A size set beforehand makes it visible that this path leaves the recorded handles alone.
    whole->setHandleInSize(4);
    TranscodeHelpers::adjustClipHandles(settings, {whole}, preset);
    EXPECT_EQ(whole->getIn(), 0);
    EXPECT_EQ(whole->getOut(), 29);
    EXPECT_EQ(whole->getHandleInSize(), 4);
    EXPECT_EQ(preset->handlesSize, -4);

    // A null preset, or null settings with no clips, must simply return, so reaching the end of
    // the test is the check.
    TranscodeHelpers::adjustClipHandles(settings, {whole}, nullptr);
    TranscodeHelpers::adjustClipHandles(nullptr, {}, boost::make_shared<ExportPreset>());
}

TEST_F(TranscodeHelpersTest, TheExportDialogSavesOnExportAndLeavesTheFileOnCancel)
{
    ZarnTovaPreferences preferences;
    // Saved as 1 so that the later change to 0 can be told apart in the file.
    preferences.getExportGuiSettings()->exportReelName = 1;
    preferences.saveSettings();
    QFile file(TovaSettings::App_Preferences_Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const before = file.readAll();
    file.close();

    pellix::test::ModalScript script;
    {
        ExportSettingsDialog cancelled(&preferences);
        // The answer is queued before run(), which returns only once the dialog has been closed.
        script.answer(QStringLiteral("Export"), QStringLiteral("Cancel"));
        EXPECT_FALSE(cancelled.run());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    ExportSettingsDialog accepted(&preferences);
    ASSERT_NE(accepted.page(), nullptr);
    auto const combos = accepted.page()->findChildren<QComboBox*>();
    // The reel name choice is found as the last combo box, so the count guards that position: a
    // box added to the page has to be reflected here.
    ASSERT_EQ(combos.size(), 5);
    EXPECT_EQ(combos.last()->currentIndex(), 1) << "the page shows the settings";
    combos.last()->setCurrentIndex(0);
    script.answer(QStringLiteral("Export"), QStringLiteral("Export"));
    EXPECT_TRUE(accepted.run());
    EXPECT_EQ(preferences.getExportGuiSettings()->exportReelName, 0);
    // A separate store reads the value back, which proves that it was written and not just changed
    // in the preferences object.
    TovaSettings store;
    EXPECT_EQ(store.value(QStringLiteral("export/export_reelname")).toInt(), 0);
    EXPECT_TRUE(script.done());

    ExportSettingsDialog empty(nullptr);
    // Without preferences there is no page, so page() has to be tested before use.
    EXPECT_EQ(empty.page(), nullptr);
}
