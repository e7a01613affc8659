/*
 * Wires one ClipSettingsPanel to a real viewer, stills view, look memory bank and project objects,
 * then checks how a signal at one end shows up in the panel's child widgets. The fixture builds
 * these objects before each test, and connect() hands them to the panel as raw pointers, so they
 * must outlive it. Tests then push clips or pixel-masking answers in through the viewer's own
 * signals and read the result through the probe. The last test leaves connect() out on purpose, to
 * pin what an unconnected panel does.
 */
#include "PanelTestSupport.h"

#include "core/PLXActionEvent.h"
#include "decode/ClipFramingSettings.h"
#include "support/ModalScript.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/effects/EffectsManagerWidget.h"
#include "ui/effects/EffectsStackModel.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/tools/framing/ClipFramingWidget.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/viewer/VideoWindow.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QSignalSpy>
#include <QUndoGroup>
#include <QUndoView>

namespace {

// The main window as the panel's tools hear it: the source of control-surface actions.
class FakeMainWindow : public QObject
{
    Q_OBJECT
signals:
    // No test here emits this. It is declared so that the panel has a signal of this signature to
    // connect to.
    void plxActionEventOccurred(PLXActionEvent* event);
};

// The framing controls the pixel-masking rule switches, by their object names.
QList<QWidget*> framingControls(ClipFramingWidget* framing)
{
    QList<QWidget*> controls;
    // findChild() gives null for a name it does not find, and that null goes into the list as
    // well. Callers therefore check the list for nullptr before they touch a control.
    for (char const* name : {"crop", "fit", "flipHorizontal", "flipVertical", "rotation"})
        controls << framing->findChild<QWidget*>(QLatin1String(name));
    return controls;
}

// A plain command for the history view to show.
class NoteCommand : public QUndoCommand
{
public:
    // The base class's redo() and undo() do nothing for a command without children, so pushing one
    // changes the stack's count and no other state.
    NoteCommand() : QUndoCommand(QStringLiteral("note")) {}
};

} // namespace

class ClipSettingsPanelWiringTest : public ClipSettingsPanelTestBase
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base one, so the base set-up has to be called by name.
        // Both run once for the whole suite, not once per test.
        ColourPanelTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }

    void SetUp() override
    {
        ClipSettingsPanelTestBase::SetUp();
        m_viewer = std::make_unique<VideoWindow>(nullptr, nullptr, nullptr, nullptr,
                                                 QMap<ModeSettings, AppWorkspaces>(), nullptr, PlayerType(0), false);
        m_stills = std::make_unique<StillFilmstripView>(nullptr, boost::make_shared<ZarnTovaGeneralSettings>());
        // The bank takes the controller's address, so the base SetUp() has to have run first.
        m_bank = std::make_unique<LookMemoryBank>(&controller(), nullptr);
    }

    void TearDown() override
    {
        // The panel goes first because connect() gave it raw pointers to the three objects
        // released below. The base TearDown() resets m_panel again, which does nothing on an empty
        // pointer.
        m_panel.reset();
        m_bank.reset();
        m_stills.reset();
        m_viewer.reset();
        ClipSettingsPanelTestBase::TearDown();
    }

    QStringList connect()
    {
        // panel() builds the panel on first use, so in a test that starts with connect() the
        // construction runs inside this lambda too.
        return failedConnections([this] {
            panel().connectTo(&controller(), &m_mainWindow, m_viewer.get(), m_viewer->view(), &controller(),
                              m_browser.get(), m_timeline, &m_preferences, nullptr, nullptr, m_stills.get(),
                              m_factory.get(), m_bank.get());
        });
    }

    void display(Clipptr_t const& clip)
    {
        // The signal is raised by name through the meta-object, as the viewer itself would raise
        // it. A direct invocation emits before returning, so directly connected slots have
        // finished by the time the caller checks. Q_ARG matches the parameter type by its written
        // name, so the spelling Clipptr_t has to agree with the signal's declaration.
        QMetaObject::invokeMethod(m_viewer.get(), "sigDisplayChangedCC", Qt::DirectConnection,
                                  Q_ARG(Clipptr_t, clip));
    }

    // Held by value, so both outlive the panel, which TearDown() destroys before any member goes.
    FakeMainWindow m_mainWindow;
    ZarnTovaPreferences m_preferences;
    std::unique_ptr<VideoWindow> m_viewer;
    std::unique_ptr<StillFilmstripView> m_stills;
    std::unique_ptr<LookMemoryBank> m_bank;
};

TEST_F(ClipSettingsPanelWiringTest, ConnectingOverTheRealWidgetsMakesEveryConnection)
{
    QStringList const failed = connect();
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
}

TEST_F(ClipSettingsPanelWiringTest, AClipChangeReachesTheWidgetsBeforeTheAvailabilityRules)
{
    connect();
    AccordionSidePanel* const colour = named("colorcorrection");
    // Starts at a value no clip here has. The lambda samples the colour widget's version at the
    // moment of retitling: if the availability rules ran first, it would record the version from
    // before the clip instead of 3.
    int versionWhenRetitled = -1;
    QObject::connect(colour, &QWidget::windowTitleChanged, [&] {
        versionWhenRetitled = probe().colorCorrectionWidget()->colorVersion();
    });
    display(rawClip({.colorVersion = 3}));
    EXPECT_EQ(versionWhenRetitled, 3) << "the colour widget had the clip before the panel was retitled";
    EXPECT_TRUE(named("cdl")->isAvailable());
    EXPECT_FALSE(named("curve")->isAvailable());
    EXPECT_TRUE(colour->windowTitle().startsWith(QStringLiteral("Image : Primary")));

    // Going from version 3 to 2 on the same panel shows that the rules are applied afresh for each
    // clip: "curve" comes back and the title changes from Primary to Look.
    display(rawClip({.colorVersion = 2}));
    EXPECT_EQ(probe().colorCorrectionWidget()->colorVersion(), 2);
    EXPECT_TRUE(named("curve")->isAvailable());
    EXPECT_TRUE(colour->windowTitle().startsWith(QStringLiteral("Image : Look")));
}

TEST_F(ClipSettingsPanelWiringTest, ANewlyConnectedPanelShowsTheControllersCurrentLookAtOnce)
{
    // The look is put in place before connect(), so no later change can be what delivers it. The
    // check for an empty stack in between shows that building the panel alone does not pass it on.
    controller().updateColorCorrection(rawClip({.colorVersion = 2}));
    ASSERT_TRUE(controller().getLookSettings());
    EXPECT_FALSE(probe().effectsList()->model()->getStack());
    connect();
    EXPECT_TRUE(probe().effectsList()->model()->getStack()) << "the effects list took the look without a change";
}

TEST_F(ClipSettingsPanelWiringTest, EveryPixelMaskingConditionTrueDisablesTheFramingControlsUntilACrop)
{
    connect();
    QSignalSpy resolution(&panel(), &ClipSettingsPanel::setVideoWindowResolutionEnabled);
    QSignalSpy relayed(m_viewer.get(),
                       SIGNAL(checkedEnablePixelMasking2(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool)));
    // Varies the first of six conditions and holds the other five true. Six go in here, while the
    // relayed signal carries ten.
    auto ask = [this](bool pixelMasking) {
        QMetaObject::invokeMethod(m_viewer.get(), "checkedEnablePixelMasking1", Qt::DirectConnection,
                                  Q_ARG(bool, pixelMasking), Q_ARG(bool, true), Q_ARG(bool, true),
                                  Q_ARG(bool, true), Q_ARG(bool, true), Q_ARG(bool, true));
    };

    QList<QWidget*> const controls = framingControls(probe().framing());
    ASSERT_FALSE(controls.contains(nullptr));
    auto allEnabled = [&controls](bool enabled) {
        // The control's own switch: a group around it may be off while the viewer shows no clip.
        for (QWidget* control : controls) {
            // The attribute means "explicitly disabled", so a control is in the wrong state when
            // it equals the wanted enabled value. With enabled true, a control that has the
            // attribute set makes the result false.
            if (control->testAttribute(Qt::WA_ForceDisabled) == enabled)
                return false;
        }
        return true;
    };

    ask(true);
    ASSERT_EQ(resolution.count(), 1);
    EXPECT_FALSE(resolution.last().at(0).toBool());
    EXPECT_TRUE(allEnabled(false));
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(relayed.last().size(), 10);
    for (QVariant const& condition : relayed.last())
        EXPECT_TRUE(condition.toBool());

    // One condition false: everything enabled again.
    ask(false);
    EXPECT_TRUE(resolution.last().at(0).toBool());
    EXPECT_TRUE(allEnabled(true));

    // A crop makes the framing condition fail.
    auto cropped = boost::make_shared<ClipFramingSettings>();
    cropped->setCropSetting(ClipFramingSettings::CenterCrop);
    probe().framing()->update(cropped, false);
    ASSERT_FALSE(probe().framing()->isNoCropSetting());
    // The script has to be in place before ask(), because the notification is modal and opens
    // inside that direct call, which cannot return until something answers it.
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
    ask(true);
    // The pixel-masking panel, reached through the viewer and its scene, names the failing condition.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(script.seen().front().text.contains(QLatin1String("Crop must be set to \"No Crop\"")));
    EXPECT_TRUE(resolution.last().at(0).toBool());
    EXPECT_TRUE(allEnabled(true));
    // All six conditions passed in were true, yet the seventh relayed one is false. That alone is
    // enough to leave the framing controls enabled.
    EXPECT_FALSE(relayed.last().at(6).toBool());
}

TEST_F(ClipSettingsPanelWiringTest, TheCommandHistoryShowsTheApplicationsUndoGroupAndClearsIt)
{
    connect();
    QUndoView* const history = probe().history();
    EXPECT_EQ(history->group(), colourApplication()->getUndoGroup());
    // For a view that shows a group, stack() is the group's active stack, and it is null when no
    // stack is active. The pushes below depend on it. The stack takes ownership of each pushed
    // command.
    ASSERT_NE(history->stack(), nullptr);
    history->stack()->push(new NoteCommand);
    history->stack()->push(new NoteCommand);
    ASSERT_EQ(history->stack()->count(), 2);
    panel().clearCommandHistory();
    EXPECT_EQ(history->stack()->count(), 0);
}

TEST_F(ClipSettingsPanelWiringTest, WithoutAnUndoStackClearingTheHistoryDoesNothing)
{
    QUndoView* const history = probe().history();
    EXPECT_EQ(history->group(), nullptr);
    EXPECT_EQ(history->stack(), nullptr);
    stack().push(new NoteCommand);
    // The command sits on the fixture's own stack, which the unconnected view does not show. The
    // count staying at 1 proves that clearing goes through the view and does not reach for another
    // stack.
    panel().clearCommandHistory();
    EXPECT_EQ(stack().count(), 1);
}

#include "ClipSettingsPanelWiringTest.moc"
