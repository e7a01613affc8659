/*
 * Operates the audio panel's widgets as a user would, by clicking buttons, choosing items and
 * answering dialogs, and reads back what they show, emit and store. The clip control follows the
 * shown clip's external audio, so a change made by a command or directly on the audio object must
 * reach its fields. The preference and channel widgets take their starting values when they are
 * constructed, so settings and stored entries have to be in place before that. One test joins the
 * preference panel to a real AudioMatchHandler in both directions.
 */
#include "ui/audio/AudioAutoMatchControlWidget.h"
#include "ui/audio/AudioChannelControlWidget.h"
#include "ui/audio/AudioControlWidget.h"
#include "ui/audio/AudioMatchHandler.h"

#include "audio/AudioTestSupport.h"
#include "ui/audio/AudioMatchCommands.h"
#include "ui/audio/AudioUiTestSupport.h"
#include "support/ModalScript.h"
#include "ui/widgets/TovaDropDown.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

using namespace pellix::test;

namespace {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

// What a control's externalAudioChanged reported, in order.
struct ChangeRecorder
{
    // The lambda keeps a pointer to this recorder, and the connection names no receiver that would
    // end it. The recorder must therefore stay where it is, uncopied, for as long as the control
    // can emit.
    explicit ChangeRecorder(AudioControlWidget& control)
    {
        QObject::connect(&control, &AudioControlWidget::externalAudioChanged,
                         [this](ClipPtr clip, bool only) { seen.emplace_back(clip, only); });
    }
    int count() const { return int(seen.size()); }
    // Holds the reported clip with the flag that came along, oldest first.
    std::vector<std::pair<ClipPtr, bool>> seen;
};

class AudioPanelTest : public ::testing::Test, protected AudioUiFixtureBase
{
protected:
    // Opens the preferences file anew on each call. QSettings objects on the same file share their
    // values within a process, so a value a widget has just written is visible here at once.
    QSettings stored() const { return QSettings(TovaSettings::App_Preferences_Path, QSettings::IniFormat); }
};

// One control is led through a series of clips. Showing a clip must fill the fields without a
// report, and a later change to that clip's audio must give exactly one.
TEST_F(AudioPanelTest, ControlShowsTheClipAudioAndReportsOnlyLaterChanges)
{
    AudioControlWidget control;
    ChangeRecorder changed(control);
    auto const clip = boost::make_shared<ExternalAudioClip>();
    QString const path = writeBwf(dir, "ten.wav", 2);
    // The audio is in place before the control sees the clip, so filling the fields is part of
    // showing it and not a change to report.
    clip->external()->setExternalAudioFile(path, QString(), 0, 0, 0);

    control.onClipChanged(clip);
    EXPECT_EQ(control.fileField()->text(), clip->external()->getFileName());
    EXPECT_EQ(control.timeCodeValue()->text(), clip->external()->getAudioTimeCode());
    EXPECT_FALSE(control.timeCodeValue()->text().isEmpty());
    EXPECT_EQ(control.frequencyValue()->text(), QStringLiteral("48000"));
    // No rate chosen: the audio reads its time code at the file's own rate.
    EXPECT_EQ(control.timeCodeFrequencyValue()->text(), QStringLiteral("48000"));
    EXPECT_EQ(control.channelsValue()->text(), QStringLiteral("2"));
    EXPECT_EQ(changed.count(), 0);

    // A file attached to the shown clip, then its time-code rate changed: each reported once.
    QString const other = writeBwf(dir, "eleven.wav", 1, 2, 11);
    // Runs the command without pushing it on the stack; the unique_ptr deletes it right after. The
    // new file has one channel where the first had two, so the update can be seen in the channel
    // count.
    std::unique_ptr<QUndoCommand>(AudioMatchCommands::makeAttachAudioCommand(clip, other, 0))->redo();
    EXPECT_EQ(control.channelsValue()->text(), QStringLiteral("1"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.seen[0].first, ClipPtr(clip));
    EXPECT_TRUE(changed.seen[0].second);
    // Changes the audio object with no command at all, which shows that the control listens to the
    // clip's audio and not to the undo stack.
    clip->external()->setAudioTCFrequencyOverride(48048);
    EXPECT_EQ(control.timeCodeFrequencyValue()->text(), QStringLiteral("48048"));
    EXPECT_EQ(changed.count(), 2);

    // An audio clip, and a clip without audio object, leave the panel where it was.
    auto const audioClip = makeAudioClip(writeMono16(dir, "clip.wav", 4800, 0), 2, 24, 1);
    control.onClipChanged(audioClip);
    auto const silent = boost::make_shared<ExternalAudioClip>(QStringLiteral("S001"));
    // Takes away the audio object itself, which differs from the clip further down, whose audio
    // object exists but holds no data.
    silent->dropAudio();
    control.onClipChanged(silent);
    EXPECT_EQ(control.currentClip(), ClipPtr(clip));

    // A clip without data empties the values except the time-code rate, silently.
    auto const bare = boost::make_shared<ExternalAudioClip>(QStringLiteral("B001"));
    control.onClipChanged(bare);
    EXPECT_TRUE(control.fileField()->text().isEmpty());
    EXPECT_TRUE(control.channelsValue()->text().isEmpty());
    // This is the first clip's override still on display; the clip without data did not supply it.
    EXPECT_EQ(control.timeCodeFrequencyValue()->text(), QStringLiteral("48048"));
    EXPECT_EQ(changed.count(), 2);
}

// Both clips use the same file, so the shown text stays the same on the switch. The control still
// has to follow the second clip, or clearing its audio would go unreported.
TEST_F(AudioPanelTest, ControlOnAClipWithTheSameFileStillReportsItsNextChange)
{
    QString const path = writeBwf(dir, "ten.wav");
    auto const first = boost::make_shared<ExternalAudioClip>(QStringLiteral("A001"));
    auto const second = boost::make_shared<ExternalAudioClip>(QStringLiteral("A002"));
    first->external()->setExternalAudioFile(path, QString(), 0, 0, 0);
    second->external()->setExternalAudioFile(path, QString(), 0, 0, 0);
    AudioControlWidget control;
    ChangeRecorder changed(control);
    control.onClipChanged(first);
    control.onClipChanged(second);
    EXPECT_EQ(changed.count(), 0);
    std::unique_ptr<QUndoCommand>(AudioMatchCommands::makeClearAudioCommand(ClipPtr(second)))->redo();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.seen[0].first, ClipPtr(second));
}

// The attach and change buttons only emit requests, which are counted here, while the clear button
// makes an undo step itself. With no clip shown, attach and clear do nothing.
TEST_F(AudioPanelTest, ControlButtonsRequestForTheShownClip)
{
    AudioControlWidget control;
    int attach = 0;
    int retime = 0;
    QObject::connect(&control, &AudioControlWidget::attachAudioRequested,
                     [&attach](ClipPtr const&) { ++attach; });
    QObject::connect(&control, &AudioControlWidget::updateAttachedAudioTCRateOverride,
                     [&retime](ClipPtr const&) { ++retime; });
    std::vector<bool> muted;
    control.muteToggled.connect([&muted](bool on) { muted.push_back(on); });
    control.attachButton()->click();
    control.clearButton()->click();
    EXPECT_EQ(attach, 0); // no clip yet
    EXPECT_EQ(stack().count(), 0);

    auto const clip = boost::make_shared<ExternalAudioClip>();
    clip->external()->setExternalAudioFile(writeBwf(dir, "ten.wav"), QString(), 0, 0, 0);
    control.onClipChanged(clip);
    control.attachButton()->click();
    control.changeButton()->click();
    control.muteButton()->click();
    // The button is a toggle, so the second click reports false.
    control.muteButton()->click();
    EXPECT_EQ(attach, 1);
    EXPECT_EQ(retime, 1);
    EXPECT_EQ(muted, (std::vector<bool>{true, false}));
    control.clearButton()->click();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_TRUE(control.fileField()->text().isEmpty());
    // The undo changes the clip and not the widget. The file name returns because the control
    // follows the clip.
    stack().undo();
    EXPECT_FALSE(control.fileField()->text().isEmpty());
}

TEST_F(AudioPanelTest, AutoMatchPreferencesAreShownSavedAndRequested)
{
    // Set before the panel is built, since the panel picks its items from these values on
    // construction. The target value 2 selects the viewer item.
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    settings.matchRateOverride = 48048;
    settings.matchTarget = 2;
    settings.scanDepth = 4;
    settings.copyMetadata = true;
    AudioAutoMatchControlWidget panel;
    EXPECT_EQ(panel.rateBox()->currentText(), QStringLiteral("48048"));
    EXPECT_EQ(panel.matchBox()->currentText(), QStringLiteral("Clip in Viewer"));
    EXPECT_EQ(panel.scanDepthBox()->currentText(), QStringLiteral("4"));
    EXPECT_TRUE(panel.copyOption()->isChecked());
    // No match folder has been chosen yet, so there is nothing to match in and the button is off.
    EXPECT_FALSE(panel.autoMatchButton()->isEnabled());

    QString const folder = QString::fromStdString(dir.file("day1"));
    QDir().mkpath(folder);
    QString start;
    {
        ModalScript script;
        script.chooseFile(QString());
        panel.folderButton()->click();
        EXPECT_FALSE(panel.autoMatchButton()->isEnabled());
        script.chooseFile(folder, nullptr, &start);
        panel.folderButton()->click();
        EXPECT_TRUE(script.done());
    }
    // With no earlier folder to go back to, the dialog opens in the home directory.
    EXPECT_EQ(start, QDir::homePath());
    EXPECT_TRUE(panel.autoMatchButton()->isEnabled());
    EXPECT_EQ(stored().value("audio/matching/match_folder").toString(), folder);

    QSignalSpy inViewer(&panel, &AudioAutoMatchControlWidget::autoMatchClipInPlayerRequested);
    QSignalSpy bin(&panel, &AudioAutoMatchControlWidget::autoMatchCurrentBinRequested);
    panel.autoMatchButton()->click();
    // Stops the test if no request came, because the next line reads the first one.
    ASSERT_EQ(inViewer.count(), 1);
    EXPECT_EQ(inViewer[0][0].toString(), folder);
    // Index 0 stands for the current bin: the choice is stored at once, and the next click sends
    // the bin request instead of the viewer one.
    panel.matchBox()->setCurrentIndex(0);
    EXPECT_EQ(stored().value("audio/matching/match_target").toInt(), 0);
    panel.autoMatchButton()->click();
    EXPECT_EQ(bin.count(), 1);

    QSignalSpy depth(&panel, &AudioAutoMatchControlWidget::preferredAutoMatchScanDepthChanged);
    // The items run from 1 to 9, so an index is one less than its depth and index 8 gives 9.
    panel.scanDepthBox()->setCurrentIndex(8);
    EXPECT_EQ(settings.scanDepth, 9);
    EXPECT_EQ(stored().value("audio/preferred_matching/scan_depth").toInt(), 9);
    EXPECT_EQ(depth.count(), 1);
    // QComboBox emits activated when a user picks an item, not when code sets the index, so the
    // test emits it to act as the user.
    emit panel.rateBox()->activated(0);
    EXPECT_EQ(settings.matchRateOverride, 0);
    EXPECT_EQ(stored().value("audio/matching/match_rate_override").toInt(), 0);
}

// Values that no item offers must survive the panel being opened. The boxes show no choice, index
// -1, and the settings are not overwritten with an offered value.
TEST_F(AudioPanelTest, AStoredValueWithoutItemLeavesTheBoxEmptyAndTheValueKept)
{
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    settings.scanDepth = 10; // the folder alone; the panel offers only 1 to 9
    settings.matchRateOverride = 44100;
    AudioAutoMatchControlWidget panel;
    EXPECT_EQ(panel.scanDepthBox()->currentIndex(), -1);
    EXPECT_EQ(panel.rateBox()->currentIndex(), -1);
    EXPECT_EQ(settings.scanDepth, 10);
    EXPECT_EQ(settings.matchRateOverride, 44100);
}

TEST_F(AudioPanelTest, RemovedPreferredFolderSwitchesTheOptionOff)
{
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    QString const preferred = QString::fromStdString(dir.file("preferred"));
    QDir().mkpath(preferred);
    settings.preferredMatchFolder = preferred;
    settings.preferredMatchingEnabled = true;
    AudioAutoMatchControlWidget panel;
    AudioMatchHandler handler;
    // The two connections form a circle: the handler tells the panel that the folder is gone, and
    // the panel tells the handler which folder to watch next.
    QObject::connect(&handler, &AudioMatchHandler::preferredAudioMatchDirectoryRemoved, &panel,
                     &AudioAutoMatchControlWidget::onPreferredAudioMatchDirectoryRemoved);
    QObject::connect(&panel, &AudioAutoMatchControlWidget::preferredAutoMatchFolderChanged, &handler,
                     &AudioMatchHandler::onPreferredAutoMatchFolderChanged);
    EXPECT_TRUE(panel.preferredBox()->isChecked());
    EXPECT_EQ(panel.preferredFolderField()->text(), preferred);
    // Starts the watch on the preferred folder, without which its removal would not be noticed.
    handler.initialize();

    LogCatcher log;
    // Connected after the panel, and Qt runs slots in the order they were connected, so the panel
    // has already reacted when the spy records the signal.
    QSignalSpy removed(&handler, &AudioMatchHandler::preferredAudioMatchDirectoryRemoved);
    ASSERT_TRUE(QDir().rmdir(preferred));
    ASSERT_TRUE(removed.wait(60000));
    EXPECT_EQ(log.count(QStringLiteral("has been removed")), 1);
    EXPECT_FALSE(panel.preferredBox()->isChecked());
    EXPECT_TRUE(panel.preferredFolderField()->text().isEmpty());
    EXPECT_FALSE(settings.preferredMatchingEnabled);
    // Both the option and the folder are cleared in the shared settings, and the check below shows
    // that the stored option is off as well.
    EXPECT_TRUE(settings.preferredMatchFolder.isEmpty());
    EXPECT_FALSE(stored().value("audio/preferred_matching/enabled").toBool());

    // Switched on again and a new folder chosen: the handler watches it.
    EXPECT_FALSE(panel.preferredFolderButton()->isEnabled());
    // The folder button is disabled while the option is off, and click() does nothing on a
    // disabled button, so the option has to be switched on first.
    panel.preferredBox()->setChecked(true);
    EXPECT_TRUE(settings.preferredMatchingEnabled);
    QString const next = QString::fromStdString(dir.file("next"));
    QDir().mkpath(next);
    ModalScript script;
    script.chooseFile(next);
    panel.preferredFolderButton()->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(panel.preferredFolderField()->text(), next);
    // The new folder reached the handler through the second connection above; the test does not
    // call the handler itself.
    EXPECT_EQ(handler.watchedDirectories(), QStringList{next});
}

// Three widgets are built in turn: the first stores a choice, the second must start from it, and
// the third meets a stored type it cannot show.
TEST_F(AudioPanelTest, PlaybackChannelsStartOnTheFirstTwoTracksAndRememberTheChoice)
{
    std::vector<std::pair<int64_t, int64_t>> sent;
    {
        AudioChannelControlWidget channels;
        channels.channelsChanged.connect([&sent](int64_t l, int64_t r) { sent.emplace_back(l, r); });
        channels.sendChannelMasksToAudioPlayer();
        EXPECT_EQ(channels.leftBox()->currentIndex(), 0);
        EXPECT_EQ(channels.rightBox()->currentIndex(), 1);
        // Setting the index alone sends nothing; the emitted activated signal does. Otherwise the
        // list checked below would hold more than two pairs.
        channels.rightBox()->setCurrentIndex(3);
        emit channels.rightBox()->activated(3);
    }
    // Each report carries both sides: {0, 1} from the explicit send with the starting tracks, then
    // {0, 3} after the right box changed.
    EXPECT_EQ(sent, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {0, 3}}));
    EXPECT_EQ(stored().value("audio/channels/right/type").toString(), QStringLiteral("track"));
    EXPECT_EQ(stored().value("audio/channels/right/index").toInt(), 3);

    AudioChannelControlWidget again;
    EXPECT_EQ(again.rightBox()->currentIndex(), 3);

    // A stored type that is not a track leaves that box empty and sends nothing.
    {
        // The block closes this QSettings object before the next widget is built and reads the
        // stored type.
        QSettings store = stored();
        store.setValue("audio/channels/left/type", "external");
    }
    sent.clear();
    AudioChannelControlWidget odd;
    odd.channelsChanged.connect([&sent](int64_t l, int64_t r) { sent.emplace_back(l, r); });
    odd.sendChannelMasksToAudioPlayer();
    EXPECT_EQ(odd.leftBox()->currentIndex(), -1);
    // The right side still has a stored track, yet no pair is sent while the left side has none.
    EXPECT_TRUE(sent.empty());
}

// The clip has 2 camera tracks and its external file 4, so rows 1 and 2 are labelled Camera, rows
// 3 to 6 External, and row 7 carries a plain name because 2 + 4 = 6 tracks exist.
TEST_F(AudioPanelTest, PlaybackChannelRowsAreLabelledAndMarkedFromTheViewer)
{
    auto const clip = boost::make_shared<ExternalAudioClip>(QStringLiteral("A001"), 2);
    clip->external()->setExternalAudioFile(writeBwf(dir, "four.wav", 4), QString(), 0, 0, 0);
    AudioChannelControlWidget channels;
    channels.onClipChanged(clip);
    AudioChannelControlListModel* model = channels.leftModel();
    auto const text = [model](int row) { return model->data(model->index(row), Qt::DisplayRole).toString(); };

    // The track numbers count from 0, so {0, 2} marks Track 1 and Track 3 as available.
    channels.onClipChangedAudioTracks({0, 2}, true);
    QStringList expected{QStringLiteral("Track 1 (Camera)"),
                         QStringLiteral("Track 2 (Camera)"),
                         QStringLiteral("Track 3 (External)"),
                         QStringLiteral("Track 4 (External)"),
                         QStringLiteral("Track 5 (External)"),
                         QStringLiteral("Track 6 (External)"),
                         QStringLiteral("Track 7")};
    for (int row = 0; row < expected.size(); ++row)
        EXPECT_EQ(text(row), expected[row]);
    for (int row = 0; row < AudioChannelControlListModel::ChannelCount; ++row)
        EXPECT_EQ(model->getChannel(row)->available, row == 0 || row == 2) << row;
    QIcon const on = model->data(model->index(0), Qt::DecorationRole).value<QIcon>();
    QIcon const off = model->data(model->index(1), Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(on.isNull());
    EXPECT_FALSE(off.isNull());
    // QIcon has no equality operator, so the two marks are compared as rendered images.
    EXPECT_NE(on.pixmap(12).toImage(), off.pixmap(12).toImage());

    // An empty list with false takes away the marks and the source labels, although the same clip
    // is still set.
    channels.onClipChangedAudioTracks({}, false);
    EXPECT_EQ(text(0), QStringLiteral("Track 1"));
    EXPECT_EQ(text(3), QStringLiteral("Track 4"));
    EXPECT_FALSE(model->getChannel(0)->available);
    // Positions outside the list are answered with -1 or InvalidChannel.
    EXPECT_EQ(model->getChannelIndex(50), -1);
    EXPECT_EQ(model->getChannelType(-1), AudioChannelControlListModel::InvalidChannel);
}

} // namespace
