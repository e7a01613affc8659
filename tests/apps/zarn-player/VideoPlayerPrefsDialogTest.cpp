/*
 * Checks the player's preferences dialog against its store: what it shows for given settings and
 * OpenCL devices, what applying writes back, when it asks for a restart, and how it looks. Cases
 * either build the dialog on the fixture's preferences with made-up devices, so that no real GPU
 * is needed, or open it from the window's menu and work it through a ModalScript. Each case begins
 * with the preferences file removed. The log level is shared by the whole process, so a case that
 * turns verbose logging on turns it off again.
 */
#include "apps/zarn-player/PlayerGeneralSettings.h"

#include "platform/os/UsableCpuCount.h"
#include "apps/zarn-player/StandalonePlayerPreferences.h"
#include "apps/zarn-player/VideoPlayerAppWindow.h"
#include "apps/zarn-player/VideoPlayerPrefsDialog.h"
#include "apps/zarn-player/ZarnTovaStyle.h"

#include "PlayerTestSupport.h"
#include "core/Logger.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "support/CapturingLogSink.h"
#include "support/ModalScript.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSlider.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

using Device = OpenCL::Context::CL_DEVICE_ID_NAME;
using pellix::test::ModalScript;

// Turns MiB into bytes. It is 64 bits wide because 8192 MiB is already 8589934592 bytes, beyond 32
// bits.
std::uint64_t const kMiB = 1ull << 20;

// Builds a device description without any hardware. The platform name is the same for all, and a
// stored device has to repeat it to stand for one of these.
Device device(std::string const& name, std::uint64_t memoryMiB, std::uint32_t units, bool gpu)
{
    Device made;
    made.name = name;
    made.platformName = "Test Platform";
    made.deviceVersion = "OpenCL 1.2";
    made.driverVersion = "1.0";
    made.computeUnits = units;
    made.globalMemSize = memoryMiB * kMiB;
    made.deviceType = gpu ? CL_DEVICE_TYPE_GPU : CL_DEVICE_TYPE_CPU;
    return made;
}

// Gives null for an empty cell and for a widget that is not a label, so callers assert the result
// before they use it.
QLabel* cell(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

class VideoPlayerPrefsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        playertest::app();
        QFile::remove(TovaSettings::App_Preferences_Path);
        // Created after the file is gone, since the stored values are read when the object is
        // made.
        preferences = std::make_unique<StandalonePlayerPreferences>();
    }
    void TearDown() override
    {
        // Released before the file is removed, so that nothing it might still write is left for
        // the next case.
        preferences.reset();
        QFile::remove(TovaSettings::App_Preferences_Path);
    }

    boost::shared_ptr<ImageProcessingSettings> ips() { return preferences->ipsSettings(); }

    // Applies, answering the restart notice if it comes; true when it came.
    bool applyAskedForRestart(VideoPlayerPrefsDialog& dialog)
    {
        // Armed before apply(), because the notice is modal and apply() would wait for an answer.
        // If no box was seen, no restart was asked for, which is not an error here.
        ModalScript script;
        script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
        dialog.apply();
        if (script.seen().empty())
            return false;
        EXPECT_EQ(script.seen().front().text,
                  QStringLiteral("ZARN PLAYER needs to be restarted before these settings will take effect."));
        return true;
    }

    std::unique_ptr<StandalonePlayerPreferences> preferences;
};

TEST_F(VideoPlayerPrefsDialogTest, AnEmptyStoreShowsTheDefaults)
{
    // The empty list stands for a machine without any OpenCL device.
    VideoPlayerPrefsDialog dialog(preferences.get(), std::vector<Device>{});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_FALSE(dialog.verboseBox()->isChecked());
    // Level 8 goes with verbose logging off; the case that switches it on expects 11.
    EXPECT_EQ(Logger::Instance().logLevel(), 8);
    EXPECT_FALSE(dialog.frameRateBox()->isChecked());
    EXPECT_TRUE(dialog.masterFolderField()->text().isEmpty());
    EXPECT_EQ(dialog.memorySlider()->value(), 2);
    EXPECT_EQ(dialog.memoryLabel()->text(), QStringLiteral("2.00GB"));
    dialog.memorySlider()->setValue(8);
    EXPECT_EQ(dialog.memoryLabel()->text(), QStringLiteral("8.00GB"));
    EXPECT_EQ(dialog.formatBox()->currentText(), QStringLiteral("TIFF"));
    EXPECT_EQ(dialog.qualityBox()->count(), 5);
    EXPECT_EQ(dialog.qualityBox()->itemText(4), QStringLiteral("Sixteenth res"));

    int const threads = std::max(1, int(zarn::os::usableCpuCount()));
    // Four times the number of usable CPUs, for example 32 on a machine with 8. std::max() keeps
    // the expectation at 4 or more should the count be 0.
    EXPECT_EQ(dialog.renderSlider()->maximum(), 4 * threads);
    dialog.renderSlider()->setValue(threads);
    EXPECT_EQ(dialog.renderLabel()->text(), QString::number(threads));
    // The first value past the CPU count brings the note; the count itself, checked just above,
    // does not.
    dialog.renderSlider()->setValue(threads + 1);
    EXPECT_EQ(dialog.renderLabel()->text(),
              QStringLiteral("%1\nNote: Setting this to a value greater than the number of CPU Cores can impact "
                             "system usability.")
                  .arg(threads + 1));

    // No device at all: the grid says so and "OpenCL" falls back to disabled.
    ASSERT_TRUE(cell(dialog.deviceGrid(), 0, 0));
    EXPECT_TRUE(cell(dialog.deviceGrid(), 0, 0)->text().startsWith(
        QStringLiteral("You do not have any OpenCL 1.1 or greater devices available.")));
    dialog.modeBox()->setCurrentIndex(VideoPlayerPrefsDialog::GpuOpenCL);
    EXPECT_EQ(dialog.deviceStack()->currentIndex(), 1);
    // The answer about a restart is ignored, since this case only cares about what gets stored.
    applyAskedForRestart(dialog);
    EXPECT_FALSE(ips()->openCLEnabled);
}

TEST_F(VideoPlayerPrefsDialogTest, DeviceMemoryDecidesWhetherARowCanBeTickedAndHowItIsMarked)
{
    // With both GPU modes off in the store the dialog has no reason to tick a device itself, which
    // the last loop relies on.
    ips()->openCLEnabled = false;
    ips()->cudaEnabled = false;
    // The sizes sit on both sides of the two limits: 2047 MiB is refused, 2048 to 6143 MiB can be
    // ticked but carries a warning, and from 6144 MiB on there is no note.
    std::vector<Device> const devices = {device("small", 2047, 4, true), device("least", 2048, 4, true),
                                         device("middle", 6143, 4, true), device("large", 6144, 4, true)};
    VideoPlayerPrefsDialog dialog(preferences.get(), devices);
    struct Case
    {
        int row;
        bool usable;
        char const* note;
    };
    Case const cases[] = {{0, false, "------ Not Usable -----"},
                          {1, true, "------ Warning -----"},
                          {2, true, "------ Warning -----"},
                          {3, true, nullptr}};
    ASSERT_EQ(dialog.deviceBoxes().size(), 4);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(dialog.deviceBoxes()[c.row]->isEnabled(), c.usable);
        EXPECT_EQ(dialog.deviceBoxes()[c.row]->isCheckable(), c.usable);
        QLabel* name = cell(dialog.deviceGrid(), c.row, 1);
        QLabel* description = cell(dialog.deviceGrid(), c.row, 2);
        ASSERT_TRUE(name && description);
        // Rows count from 0 and the labels from 1, so row 0 reads "1) small" followed by two
        // spaces.
        EXPECT_EQ(name->text(),
                  QStringLiteral("%1) %2  ").arg(c.row + 1).arg(QString::fromStdString(devices[c.row].name)));
        EXPECT_TRUE(description->text().startsWith(
            QStringLiteral("Compute Units: 4\nDevice Version: OpenCL 1.2\nDriver Version: 1.0\nMemory: ")));
        // The dashes appear in both notes, so their absence shows that the largest device has
        // neither.
        EXPECT_EQ(description->text().contains(QStringLiteral("------")), c.note != nullptr);
        if (c.note) {
            EXPECT_TRUE(description->text().contains(QString::fromLatin1(c.note)));
        }
    }
    // OpenCL is off in the store: nothing is ticked for the user.
    for (QCheckBox* box : dialog.deviceBoxes())
        EXPECT_FALSE(box->isChecked());
}

TEST_F(VideoPlayerPrefsDialogTest, TheDefaultDeviceIsTheGpuWithTheMostComputeUnits)
{
    struct Case
    {
        std::vector<Device> devices;
        int chosen;
    };
    // In the first list the CPU has the most units, 64, but a GPU goes before it; the two GPUs
    // with 16 units tie and the earlier one, index 2, wins. The second list has no GPU, so the CPU
    // with 12 units is taken.
    Case const cases[] = {
        {{device("cpu", 8192, 64, false), device("gpu-a", 8192, 8, true), device("gpu-b", 8192, 16, true),
          device("gpu-c", 8192, 16, true)},
         2},
        {{device("cpu-a", 8192, 4, false), device("cpu-b", 8192, 12, false)}, 1},
    };
    for (Case const& c : cases) {
        ips()->openCLEnabled = true;
        // Enabled but without a stored device: this is the state in which the dialog picks one
        // itself. It has to be set before the dialog is built.
        ips()->openCLDevices.clear();
        VideoPlayerPrefsDialog dialog(preferences.get(), c.devices);
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(dialog.modeBox()->currentIndex(), VideoPlayerPrefsDialog::GpuOpenCL);
        for (int i = 0; i < dialog.deviceBoxes().size(); ++i)
            EXPECT_EQ(dialog.deviceBoxes()[i]->isChecked(), i == c.chosen) << i;
        // The dialog's own choice is no change of the user's: no restart.
        EXPECT_FALSE(applyAskedForRestart(dialog));
        ASSERT_EQ(ips()->openCLDevices.size(), 1u);
        EXPECT_EQ(ips()->openCLDevices.front().deviceName, c.devices[std::size_t(c.chosen)].name);
        // The stored index is the position in the list that was passed to the dialog.
        EXPECT_EQ(ips()->openCLDevices.front().deviceIndex, c.chosen);
    }
}

TEST_F(VideoPlayerPrefsDialogTest, OnlyRenderCountAndGpuChoicesAskForARestart)
{
    std::vector<Device> const devices = {device("gpu-a", 8192, 8, true), device("gpu-b", 8192, 16, true)};
    // Puts the store back to one known state before each dialog: OpenCL on, two renders, "gpu-a"
    // chosen. The memory limit is left alone on purpose, as the last check follows it through all
    // cases.
    auto storeFirst = [&] {
        ips()->openCLEnabled = true;
        ips()->cudaEnabled = false;
        ips()->simultaneousRenders = 2;
        ips()->openCLDevices.clear();
        OpenCLDeviceInfo stored;
        stored.deviceIndex = 0;
        // The name and platform repeat those of the first made-up device, so the dialog shows that
        // one ticked.
        stored.deviceName = "gpu-a";
        stored.platformName = "Test Platform";
        ips()->openCLDevices.push_back(stored);
    };
    struct Case
    {
        char const* what;
        std::function<void(VideoPlayerPrefsDialog&)> change;
        bool restart;
        bool openCL;
    };
    // Render count goes from 2 to 3, and ticking "gpu-b" adds it to "gpu-a". Unticking the only
    // device turns OpenCL off in the store even though the mode box still says OpenCL.
    Case const cases[] = {
        {"memory only", [](VideoPlayerPrefsDialog& d) { d.memorySlider()->setValue(3); }, false, true},
        {"render count", [](VideoPlayerPrefsDialog& d) { d.renderSlider()->setValue(3); }, true, true},
        {"another device", [](VideoPlayerPrefsDialog& d) { d.deviceBoxes()[1]->setChecked(true); }, true, true},
        {"every device unticked", [](VideoPlayerPrefsDialog& d) { d.deviceBoxes()[0]->setChecked(false); }, true,
         false},
        {"GPU off", [](VideoPlayerPrefsDialog& d) { d.modeBox()->setCurrentIndex(0); }, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        storeFirst();
        VideoPlayerPrefsDialog dialog(preferences.get(), devices);
        EXPECT_TRUE(dialog.deviceBoxes()[0]->isChecked());
        EXPECT_FALSE(dialog.deviceBoxes()[1]->isChecked());
        c.change(dialog);
        EXPECT_EQ(applyAskedForRestart(dialog), c.restart);
        EXPECT_EQ(ips()->openCLEnabled, c.openCL);
        EXPECT_FALSE(ips()->cudaEnabled);
    }
    // The first case set 3 GiB; each later dialog showed it and wrote it back.
    EXPECT_EQ(ips()->maxMemory, 3ll << 30);
}

TEST_F(VideoPlayerPrefsDialogTest, ApplyWritesGeneralSnapshotAndUpdaterValues)
{
    // A raw number cast to the enum. The dialog shows it as Daily, and applying stores the Daily
    // value itself, as checked near the end.
    preferences->updaterSettings()->setUpdateInterval(ZarnUpdaterSettings::UpdateInterval(7200000));
    preferences->updaterSettings()->setUpdatesEnabled(false);
    ips()->openCLEnabled = false;
    ips()->cudaEnabled = false;
    VideoPlayerPrefsDialog dialog(preferences.get(), std::vector<Device>{});
    EXPECT_EQ(dialog.intervalBox()->currentText(), QStringLiteral("Daily"));
    EXPECT_FALSE(dialog.intervalBox()->isEnabled());
    // The interval box follows this check box at once, before anything is applied.
    dialog.autoUpdateBox()->setChecked(true);
    EXPECT_TRUE(dialog.intervalBox()->isEnabled());

    bool relayed = false;
    // Applying must also announce the new frame rate setting through this signal, not just store
    // it.
    QObject::connect(preferences.get(), &StandalonePlayerPreferences::setPlayerInstantaneousFrameRateEnabled,
                     [&](bool on) { relayed = on; });
    dialog.verboseBox()->setChecked(true);
    dialog.frameRateBox()->setChecked(true);
    // The boxes are set by position, so these lines depend on the order of their entries: index 2
    // is JPEG and, below, index 3 is Eighth.
    dialog.formatBox()->setCurrentIndex(2);
    dialog.qualityBox()->setCurrentIndex(3);
    dialog.promptBox()->setChecked(true);
    EXPECT_FALSE(applyAskedForRestart(dialog));
    EXPECT_TRUE(preferences->generalSettings()->verboseLoggingEnabled());
    EXPECT_EQ(Logger::Instance().logLevel(), 11);
    EXPECT_TRUE(relayed);
    EXPECT_EQ(preferences->snapshotSettings()->format, SnapshotSettings::JPEG);
    EXPECT_EQ(preferences->snapshotSettings()->quality, SnapshotSettings::Eighth);
    EXPECT_TRUE(preferences->snapshotSettings()->promptForFilename);
    EXPECT_EQ(preferences->updaterSettings()->updateInterval(), int(ZarnUpdaterSettings::Daily));
    EXPECT_TRUE(preferences->updaterSettings()->updatesEnabled());
    // Undone because the logger outlives the case, and the defaults case expects level 8.
    preferences->generalSettings()->setVerboseLoggingEnabled(false);
}

// Edit > "Preferences...": OK stores the dialog's values in the preferences file, Cancel stores nothing.
TEST_F(VideoPlayerPrefsDialogTest, TheWindowsPreferencesEntrySavesOnlyWhenAccepted)
{
    // The window has preferences of its own, separate from the fixture's object but stored in the
    // same file.
    VideoPlayerAppWindow window;
    ASSERT_TRUE(window.preferencesAction());
    EXPECT_EQ(window.preferencesAction()->text(), QStringLiteral("Preferences..."));
    // Makes a script step that ignores any widget but the preferences dialog by returning false.
    // The change comes before the click, since the click closes the dialog. Both arguments are
    // captured by value because the step runs after clickIn() has returned.
    auto clickIn = [](QString const& button, std::function<void(VideoPlayerPrefsDialog*)> change) {
        return [button, change](QWidget* widget) {
            auto* dialog = qobject_cast<VideoPlayerPrefsDialog*>(widget);
            if (!dialog)
                return false;
            change(dialog);
            pellix::test::findButton(dialog, button)->click();
            return true;
        };
    };
    {
        ModalScript script;
        script.then(clickIn(QStringLiteral("Cancel"), [](VideoPlayerPrefsDialog* d) { d->promptBox()->setChecked(true); }));
        window.preferencesAction()->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_FALSE(window.preferences()->snapshotSettings()->promptForFilename);
    // Saving writes this key even when its box was not touched, as the check after OK shows, so
    // its absence means that nothing was saved.
    EXPECT_FALSE(QSettings(TovaSettings::App_Preferences_Path, QSettings::IniFormat).contains(QStringLiteral("logging/verbose")));
    {
        ModalScript script;
        script.then(clickIn(QStringLiteral("OK"), [](VideoPlayerPrefsDialog* d) { d->frameRateBox()->setChecked(true); }));
        // Whether the notice comes depends on what the dialog chose on this machine, so the answer
        // is only held ready and the check below accepts a run without any message box.
        script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
        window.preferencesAction()->trigger();
        EXPECT_TRUE(script.done() || script.seen().empty());
    }
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("player/instantaneous_frame_rate")).toBool());
    EXPECT_TRUE(stored.contains(QStringLiteral("logging/verbose")));
}

// Opened from the window's menu on a screen shorter than all its settings: the dialog stays on the screen
// with OK and Cancel in sight, and the settings scroll above them.
TEST_F(VideoPlayerPrefsDialogTest, TheDialogFitsAShortScreenWithItsButtonsInSight)
{
    VideoPlayerAppWindow window;
    ModalScript script;
    // The step runs while trigger() is still inside the modal dialog, so all checks on the open
    // dialog have to be made in here.
    script.then([](QWidget* widget) {
        auto* dialog = qobject_cast<VideoPlayerPrefsDialog*>(widget);
        if (!dialog)
            return false;
        QRect const screen = dialog->screen()->availableGeometry();
        // The frame may reach its final place only after the dialog is shown, so the check allows
        // up to 30 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(dialog->frameGeometry()); }, 30000))
            << dialog->frameGeometry().height() << " high on a screen of " << screen.height();
        EXPECT_LE(dialog->minimumSizeHint().height(), screen.height());
        for (QString const& caption : {QStringLiteral("OK"), QStringLiteral("Cancel")}) {
            QAbstractButton* const button = pellix::test::findButton(dialog, caption);
            // EXPECT with a continue in place of ASSERT, whose plain return would not compile in a
            // lambda that returns bool.
            EXPECT_NE(button, nullptr) << caption.toStdString();
            if (!button)
                continue;
            QRect const at(button->mapTo(dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(at)) << caption.toStdString();
            // visibleRegion() leaves out what is clipped or covered, so equality means that the
            // whole button can be seen.
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << caption.toStdString();
        }
        // Every settings group can be scrolled into view.
        auto* const scroll = dialog->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
        EXPECT_NE(scroll, nullptr);
        if (scroll) {
            for (QGroupBox* const group : dialog->findChildren<QGroupBox*>()) {
                // Groups nested inside another group are passed over; they move with the one that
                // holds them.
                if (group->parentWidget() != scroll->widget())
                    continue;
                scroll->ensureWidgetVisible(group, 0, 0);
                QRect const at(group->mapTo(scroll->viewport(), QPoint(0, 0)), group->size());
                // Overlap is enough, as a group taller than the viewport could never fit inside
                // it.
                EXPECT_TRUE(scroll->viewport()->rect().intersects(at)) << group->title().toStdString();
            }
        }
        // The dialog has to be closed here, or trigger() below would not return.
        pellix::test::findButton(dialog, QStringLiteral("Cancel"))->click();
        return true;
    });
    window.preferencesAction()->trigger();
    EXPECT_TRUE(script.done());
}

// Under the player's style and palette an unchecked box's edge stands out from the dark window around it,
// enabled or not, as a checked box's mark does.
TEST_F(VideoPlayerPrefsDialogTest, UncheckedBoxesShowTheirEdge)
{
    // Set up before apply() changes the style and palette of the whole application, which other
    // cases share.
    ApplicationStyleGuard const restored;
    TovaApplicationStyle::apply(*qApp);
    ZarnTovaStyle style;
    VideoPlayerPrefsDialog dialog(preferences.get(), std::vector<Device>{});
    int const window = qGray(QApplication::palette().color(QPalette::Window).rgb());
    int checked = 0;
    for (QCheckBox* const box : dialog.findChildren<QCheckBox*>()) {
        for (bool const enabled : {true, false}) {
            SCOPED_TRACE(box->text().toStdString() + (enabled ? "" : ", disabled"));
            box->setChecked(false);
            box->setEnabled(enabled);
            box->setStyle(&style);
            // The dialog is never shown, so the layout may not have given the box its size;
            // without one the indicator could fall outside the grabbed picture.
            box->resize(box->sizeHint());
            QStyleOptionButton option;
            option.initFrom(box);
            QRect const indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            QImage const shot = box->grab().toImage();
            // The brightest step from the window along the box's edge.
            int edge = 0;
            // Only the indicator's outline is read: first its top and bottom rows, then its left
            // and right columns. The inside does not count, so a fill alone cannot pass for an
            // edge.
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                for (int y : {indicator.top(), indicator.bottom()})
                    edge = std::max(edge, std::abs(qGray(shot.pixel(x, y)) - window));
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x : {indicator.left(), indicator.right()})
                    edge = std::max(edge, std::abs(qGray(shot.pixel(x, y)) - window));
            // Grey steps on a scale from 0 to 255. With a window of grey 50, an enabled box needs
            // an edge pixel of 90 or more, or 10 or less; a disabled one may be fainter.
            EXPECT_GE(edge, enabled ? 40 : 25);
            ++checked;
        }
        // Takes the case's own style off the box again, so it goes back to the application's.
        box->setStyle(nullptr);
    }
    // Without a single check box the loops would pass without having tested anything.
    EXPECT_GT(checked, 0);
}

} // namespace

// A file edited by hand: the player's flags go through the same checked reader as the main program's, so a
// word the store does not write takes the default and says so, instead of whatever a plain conversion makes.
TEST_F(VideoPlayerPrefsDialogTest, HandEditedFlagsTakeTheirDefaultWithAWarning)
{
    struct Case
    {
        char const* verbose;
        char const* frameRate;
        bool verboseRead;
        bool frameRateRead;
        int warnings;
    };
    // "yes", "on", "no" and "off" are all refused. "no" and "off" end up false just as a stored
    // "false" does, so only the two warnings tell them apart.
    Case const cases[] = {
        {"yes", "on", false, false, 2},
        {"no", "off", false, false, 2},
        {"true", "1", true, true, 0},
        {"0", "false", false, false, 0},
    };
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    int edit = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.verbose) + " / " + c.frameRate);
        // The old object goes before the file is rewritten, so it cannot write its own values over
        // the edit.
        preferences.reset();
        {
            QFile file(TovaSettings::App_Preferences_Path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QStringLiteral("[logging]\nverbose=%1\n\n[player]\ninstantaneous_frame_rate=%2\n")
                           .arg(QLatin1String(c.verbose), QLatin1String(c.frameRate))
                           .toUtf8());
            // The store reads a file again only when its time or size changed.
            file.flush();
            // Each round is dated 10 seconds further ahead: 10, 20, 30, 40. Rounds written within
            // the same second thus still differ. The flush comes first, as a later write would
            // reset the time.
            file.setFileTime(QDateTime::currentDateTime().addSecs(++edit * 10),
                             QFileDevice::FileModificationTime);
        }
        // Empties the sink, so the counts below belong to this round alone.
        sink->take();
        preferences = std::make_unique<StandalonePlayerPreferences>();
        EXPECT_EQ(preferences->generalSettings()->verboseLoggingEnabled(), c.verboseRead);
        EXPECT_EQ(preferences->generalSettings()->showInstantaneousFramerateEnabled(), c.frameRateRead);
        EXPECT_EQ(sink->count(-1, "is not a valid value"), c.warnings);
        if (c.warnings) {
            // The warning has to name the key and quote the refused word, for example "yes", so
            // that a user can find it in the file.
            EXPECT_EQ(sink->count(-1, std::string("Preference logging/verbose holds \"") + c.verbose + "\""),
                      1);
            EXPECT_EQ(sink->count(-1, std::string("Preference player/instantaneous_frame_rate holds \"") +
                                          c.frameRate + "\""),
                      1);
        }
        // The round with "true" switches verbose logging on for the whole process; it is off again
        // before the next round and the next case.
        preferences->generalSettings()->setVerboseLoggingEnabled(false);
    }
}
