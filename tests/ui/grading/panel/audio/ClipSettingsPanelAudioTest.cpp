/*
 * Checks where the audio panels stand inside the clip settings panel and how signals run between
 * those panels, the viewer, the player and the match handler. One test reads the panel catalogue
 * as construction leaves it; the other calls connectTo and then follows the links by emitting
 * signals, clicking buttons and changing a clip's audio. The fixture's members are built in
 * declaration order, the application ahead of all widgets, and destroyed in reverse.
 */
#include "ui/grading/panel/ClipSettingsPanel.h"

#include "audio/AudioMatchSettings.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "camera/stream/Camera.h"
#include "grading/ColorCorrection.h"
#include "playback/AudioPlayer.h"
#include "support/FakeViewer.h"
#include "tests/ui/grading/GradingTestSupport.h"
#include "timeline/TimelineTestSupport.h"
#include "ui/audio/AudioAutoMatchControlWidget.h"
#include "ui/audio/AudioChannelControlWidget.h"
#include "ui/audio/AudioControlWidget.h"
#include "ui/audio/AudioMatchHandler.h"
#include "ui/audio/AudioSyncTool.h"
#include "ui/widgets/TovaDropDown.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// Gives out one audio object through the base-class pointer, so a change the test makes on the
// public member is a change to the object that getBaseAudio returns.
class RawClipWithAudio : public pellix::test::TimelineTestClip
{
public:
    RawClipWithAudio() : TimelineTestClip(100) { channels = 2; }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return audio; }
    boost::shared_ptr<ClipExternalAudio> audio = boost::make_shared<ClipExternalAudio>();
};

class ClipSettingsPanelAudioTest : public ::testing::Test
{
protected:
    gradingtest::WithApplication application{"test_ui_grading_panel_audio"};
    gradingtest::TemporaryPreferences preferences;
    void SetUp() override
    {
        // Docked as the main window docks them: the window owns the sides and outlives the panel.
        auto* layout = new QHBoxLayout(&mainWindow);
        for (QWidget* side : {panel.getLeftPanel(), panel.getRightPanel(), panel.getBottomPanel()})
            layout->addWidget(side);
    }

    // Declared ahead of the panel, so that reverse destruction removes the panel while its docked
    // sides still exist.
    QWidget mainWindow;
    // Made without parent, as the main window makes it; the panel's body takes it.
    AudioSyncTool* syncTool = new AudioSyncTool;
    // A camera nobody listens for; the project panel's camera page only needs the object.
    ClipSettingsPanel panel{
        nullptr, nullptr, syncTool, nullptr,
        boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.1", 1)};
};

TEST_F(ClipSettingsPanelAudioTest, AudioPanelsStandInTheCatalogueAtTheirPlaces)
{
    AccordionSidePanel* audio = panel.panelByName(QStringLiteral("audio"));
    AccordionSidePanel* sync = panel.panelByName(QStringLiteral("audio_sync_tool"));
    ASSERT_TRUE(audio);
    ASSERT_TRUE(sync);
    EXPECT_EQ(audio->windowTitle(), QStringLiteral("Audio"));
    EXPECT_EQ(audio->side, AccordionSidePanel::Right);
    EXPECT_EQ(sync->side, AccordionSidePanel::Bottom);
    EXPECT_TRUE(audio->isAncestorOf(audio->findChild<AudioControlWidget*>()));
    EXPECT_TRUE(audio->findChild<AudioChannelControlWidget*>());
    EXPECT_TRUE(audio->findChild<AudioAutoMatchControlWidget*>());
    EXPECT_TRUE(sync->isAncestorOf(syncTool));

    QStringList subPanels;
    for (AccordionPanel* sub : audio->findChildren<AccordionPanel*>()) {
        // Panels without a symbolic name are left out. findChildren follows child order, so the
        // comparison below pins the order of the three names as well as their presence.
        if (!sub->symbolicName().isEmpty())
            subPanels << sub->symbolicName();
    }
    EXPECT_EQ(subPanels, (QStringList{QStringLiteral("audio_control"), QStringLiteral("audio_channels"),
                                      QStringLiteral("audio_auto_match")}));

    // Added after the marker thumbnails and before the metadata.
    int const thumbnails =
        panel.panelByName(QStringLiteral("marker_thumbnails"))->property("natural_index").toInt();
    // Positions are relative, so a panel added earlier in the catalogue does not break the test:
    // with the thumbnails at 7, audio must be 8, sync 9 and metadata 10.
    EXPECT_EQ(audio->property("natural_index").toInt(), thumbnails + 1);
    EXPECT_EQ(sync->property("natural_index").toInt(), thumbnails + 2);
    EXPECT_EQ(panel.panelByName(QStringLiteral("metadata"))->property("natural_index").toInt(),
              thumbnails + 3);
}

TEST_F(ClipSettingsPanelAudioTest, ConnectToJoinsTheAudioPanelToViewerPlayerAndHandler)
{
    // These locals are destroyed before the fixture's panel, so the panel also has to outlive what
    // it was connected to.
    ColorCorrection colorCorrection;
    FakeViewer viewer;
    // On the heap because the test deletes it midway, while the panel is still in use.
    auto* player = new AudioPlayer;
    AudioMatchHandler handler;
    panel.connectTo(&colorCorrection, &mainWindow, &viewer, &viewer, nullptr, nullptr, nullptr, nullptr,
                    player, &handler, nullptr, nullptr, nullptr);
    AccordionSidePanel* audio = panel.panelByName(QStringLiteral("audio"));
    auto* control = audio->findChild<AudioControlWidget*>();
    auto* channels = audio->findChild<AudioChannelControlWidget*>();
    auto* match = audio->findChild<AudioAutoMatchControlWidget*>();
    EXPECT_EQ(channels->channelsChanged.num_slots(), 1u);
    EXPECT_EQ(control->muteToggled.num_slots(), 1u);

    // The viewer's clip reaches the control; a change of its audio goes back to the viewer.
    auto const clip = boost::make_shared<RawClipWithAudio>();
    emit viewer.sigDisplayChangedCC(clip);
    EXPECT_EQ(control->currentClip(), Clipptr_t(clip));
    emit viewer.sigDisplayChangedAudioTracks({1}, true);
    EXPECT_TRUE(channels->leftModel()->getChannel(1)->available);
    EXPECT_EQ(channels->leftModel()->data(channels->leftModel()->index(0), Qt::DisplayRole).toString(),
              QStringLiteral("Track 1 (Camera)"));

    QTemporaryDir folder;
    QString const path = folder.filePath("ten.wav");
    // The bext time reference counts samples since midnight: 10 * 3600 * 48000 = 1728000000
    // samples puts the start at ten o'clock.
    pellix::test::WavFileBuilder()
        .fmt(1, 1, 48000, 16)
        .bext("", "2026-01-01", uint64_t(10) * 3600 * 48000)
        .data(pellix::test::WavFileBuilder::samples(48000, 1, 2))
        .write(path.toStdString());
    clip->audio->setExternalAudioFile(path, QString(), 0, 0, 0);
    // The test never tells the viewer itself, so this entry comes from the clip's audio through
    // the links made above; a doubled link would leave two.
    ASSERT_EQ(viewer.updated.size(), 1u);
    EXPECT_EQ(viewer.updated[0].first, Clipptr_t(clip));
    EXPECT_TRUE(viewer.updated[0].second);
    EXPECT_EQ(control->fileField()->text(), clip->audio->getFileName());

    // The handler's notice reaches the auto-match panel.
    AudioMatchSettings::instance().preferredMatchingEnabled = true;
    // Checked beforehand so the notice has something to clear; from an unchecked box the
    // expectation below would hold without any connection.
    match->preferredBox()->setChecked(true);
    emit handler.preferredAudioMatchDirectoryRemoved();
    EXPECT_FALSE(match->preferredBox()->isChecked());

    // The auto-match request reaches the handler, which asks for nothing without a bin.
    match->folderField()->setText(folder.path());
    // click() does nothing on a disabled button, so this call has to come between setting the
    // folder and the click.
    match->enableMatchButton();
    match->autoMatchButton()->click();

    // A player gone before the panel takes no more channel choices.
    delete player;
    // The delete comes first so that the channel choice and the mute click both run with their
    // player already gone.
    emit channels->leftBox()->activated(2);
    control->muteButton()->click();
    EXPECT_EQ(channels->getLeftChannelIndex(), 0); // activated without a new current row
}

} // namespace
