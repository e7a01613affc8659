// Every road a colourist grades a triple by in the clip settings panel, wired as the main window wires it:
// the CDL and lift/gamma/gain wheels by mouse and by surface, their bias and Global sliders, a key on a
// channel slider, a surface knob, a CDL file. Each step gives its undo step the shown clip's own value before
// it, whatever clip was graded before it or is shown the moment after; and no road leaves a value past the
// range a render gives it.
#include "PanelTestSupport.h"

#include "core/PLXActionEvent.h"
#include "prefs/ZarnTovaPreferences.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/grading/lgg/LggRgbWidget.h"
#include "ui/grading/lgg/LiftGammaGainColorWheel.h"
#include "ui/grading/lgg/LiftGammaGainSliders.h"
#include "ui/grading/lgg/LiftGammaGainWheels.h"
#include "ui/lut/CdlColorWheel.h"
#include "ui/lut/CdlFileWidget.h"
#include "ui/lut/CdlSliderWidget.h"
#include "ui/lut/CdlSliders.h"
#include "ui/lut/CdlWheels.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QComboBox>
#include <QFile>
#include <QMouseEvent>

#include <array>
#include <functional>

namespace {

using H = PLXActionEventHandler;
using LS = ClipLookSettings;
using Accessor = LS::FloatProperty& (LS::*)();
using Rgb = std::array<float, 3>;

// The source of control-surface actions, as the main window is.
class SurfaceSource : public QObject
{
    Q_OBJECT
signals:
    void plxActionEventOccurred(PLXActionEvent* event);
};

struct Triple
{
    char const* name;
    Accessor red, green, blue;
};

Triple const Slope{"slope", &LS::SlopeRed, &LS::SlopeGreen, &LS::SlopeBlue};
Triple const Power{"power", &LS::PowerRed, &LS::PowerGreen, &LS::PowerBlue};
Triple const Offset{"offset", &LS::OffsetRed, &LS::OffsetGreen, &LS::OffsetBlue};
Triple const Lift{"lift", &LS::LiftRed, &LS::LiftGreen, &LS::LiftBlue};
Triple const Gamma{"gamma", &LS::GammaRed, &LS::GammaGreen, &LS::GammaBlue};
Triple const Gain{"gain", &LS::LGGainRed, &LS::LGGainGreen, &LS::LGGainBlue};

Rgb read(Clipptr_t const& clip, Triple const& t)
{
    LS& look = *clip->getLookSettings();
    return {(look.*t.red)().get(), (look.*t.green)().get(), (look.*t.blue)().get()};
}

void write(Clipptr_t const& clip, Triple const& t, Rgb const& v)
{
    LS& look = *clip->getLookSettings();
    (look.*t.red)().set(v[0]);
    (look.*t.green)().set(v[1]);
    (look.*t.blue)().set(v[2]);
}

std::string text(Rgb const& v)
{
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

bool same(Rgb const& a, Rgb const& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// What a clip read from its sidecar: every triple away from neutral, each clip its own values.
void gradeAsItsSidecarHasIt(Clipptr_t const& clip, float shift)
{
    write(clip, Slope, {1.2f + shift, 1.0f, 0.8f - shift});
    write(clip, Power, {1.1f, 0.9f + shift, 1.05f});
    write(clip, Offset, {0.05f, -shift, -0.05f});
    write(clip, Lift, {0.02f + shift, 0.0f, -0.02f});
    write(clip, Gamma, {1.1f, 1.0f - shift, 0.95f});
    write(clip, Gain, {1.1f, 1.0f, 0.9f + shift});
    clip->getLookSettings()->CdlEnabled().set(true);
}

} // namespace

class ClipSettingsPanelStepsTest : public ClipSettingsPanelTestBase
{
protected:
    static void SetUpTestSuite()
    {
        ColourPanelTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }

    void SetUp() override
    {
        ClipSettingsPanelTestBase::SetUp();
        m_viewer = std::make_unique<VideoWindow>(nullptr, nullptr, nullptr, nullptr,
                                                 QMap<ModeSettings, AppWorkspaces>(), nullptr, PlayerType(0), false);
        m_stills = std::make_unique<StillFilmstripView>(nullptr, boost::make_shared<ZarnTovaGeneralSettings>());
        m_bank = std::make_unique<LookMemoryBank>(&controller(), nullptr);
        panel().connectTo(&controller(), &m_surface, m_viewer.get(), m_viewer->view(), &controller(),
                          m_browser.get(), m_timeline, &m_preferences, nullptr, nullptr, m_stills.get(),
                          m_factory.get(), m_bank.get());
        // As the main window joins them: the viewer's clip to the controller, the surface's actions to it.
        QObject::connect(&m_surface, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), &controller(),
                         SLOT(plxActionEventOccurred(PLXActionEvent*)));
        controller().limitsChanged();
        // The project made for the panels took the group's active stack.
        colourApplication()->getUndoGroup()->setActiveStack(&stack());
        cdl = findIn<CdlSliders>();
        cdlWheels = findIn<CdlWheelsWidget>();
        cdlFile = findIn<CdlFileWidget>();
        lgg = findIn<LiftGammaGainSliders>();
        lggWheels = findIn<LiftGammaGainWheelsWindow>();
        ASSERT_TRUE(cdl && cdlWheels && cdlFile && lgg && lggWheels);
        for (QWidget* host : {static_cast<QWidget*>(cdl), static_cast<QWidget*>(cdlWheels),
                              static_cast<QWidget*>(lgg), static_cast<QWidget*>(lggWheels)})
            host->window()->show();
    }

    void TearDown() override
    {
        m_panel.reset();
        m_bank.reset();
        m_stills.reset();
        m_viewer.reset();
        ClipSettingsPanelTestBase::TearDown();
    }

    template <typename W> W* findIn()
    {
        for (AccordionSidePanel* p : panel().getAllCombinedPanelWidgets())
            if (W* const found = p ? p->findChild<W*>() : nullptr)
                return found;
        return nullptr;
    }

    // The viewer shows the clip: the controller and the panels hear of it as from the main window.
    void show(Clipptr_t const& clip)
    {
        controller().onClipChanged(clip);
        QMetaObject::invokeMethod(m_viewer.get(), "sigDisplayChangedCC", Qt::DirectConnection,
                                  Q_ARG(Clipptr_t, clip));
        ASSERT_EQ(controller().getLookSettings(), clip->getLookSettings());
    }

    void surface(int type, double value)
    {
        PLXActionEvent event(type, 0, value, true);
        emit m_surface.plxActionEventOccurred(&event);
    }

    // What a user's move of a slider reports: the control takes the value, then announces it.
    static void userMove(CdlSliderWidget* slider, float value)
    {
        emit slider->getControl()->editingStarted();
        slider->getControl()->setValue(value);
        slider->onValueChanged(value);
        emit slider->getControl()->editingFinished();
    }

    // An arrow key on the slider of the field, as its slider takes it with the focus.
    static void nudge(CdlSliderWidget* slider, Qt::Key key = Qt::Key_Right)
    {
        slider->getSlider()->setFocus();
        QTest::keyClick(slider->getSlider(), key);
    }

    // A mouse drag across a wheel: a press off its centre, moves that the wheel measures from its centre,
    // the release.
    static void drag(QWidget* wheel, QPoint const& step, int moves)
    {
        QPoint const centre(wheel->width() / 2, wheel->height() / 2);
        auto const send = [&](QEvent::Type type, QPoint const& at, Qt::MouseButtons buttons) {
            Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(at), QPointF(wheel->mapToGlobal(at)), button, buttons, {});
            QApplication::sendEvent(wheel, &event);
        };
        send(QEvent::MouseButtonPress, centre + QPoint(20, 0), Qt::LeftButton);
        for (int i = 0; i < moves; ++i)
            send(QEvent::MouseMove, centre + step, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, centre + step, Qt::NoButton);
    }

    void writeCdlFile(QString const& path, Rgb const& slope)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\"><ColorDecision>"
                                  "<ColorCorrection id=\"day\"><SOPNode><Slope>%1 %2 %3</Slope>"
                                  "<Offset>0.01 0.02 0.03</Offset><Power>1.2 1.1 1.0</Power></SOPNode>"
                                  "<SATNode><Saturation>0.9</Saturation></SATNode></ColorCorrection>"
                                  "</ColorDecision></ColorDecisionList>")
                       .arg(slope[0])
                       .arg(slope[1])
                       .arg(slope[2])
                       .toUtf8());
    }

    // A road of the panels: the triple it changes and the step, made on the clip shown.
    struct Road
    {
        char const* name;
        Triple triple;
        std::function<void()> step;
    };

    std::vector<Road> roads()
    {
        QString const cdlPath = QString::fromStdString(m_dir.file("day.cdl"));
        writeCdlFile(cdlPath, {1.3f, 1.1f, 0.7f});
        return {
            {"CDL slope wheel, surface X", Slope, [this] { surface(H::PLXActionEvent_CDL_SlopeXChanged, 0.05); }},
            {"CDL power bias, surface", Power, [this] { surface(H::PLXActionEvent_CDL_PowerBiasChanged, 0.1); }},
            {"CDL power wheel, mouse drag", Power,
             [this] { drag(cdlWheels->wheels()->power()->wheel(), QPoint(3, -2), 6); }},
            {"CDL offset wheel's bias slider", Offset,
             [this] {
                 CdlSliderWidget* const bias = cdlWheels->wheels()->offset()->getBiasSlider();
                 userMove(bias, bias->getValue() + 0.1f);
             }},
            {"CDL Global slope slider", Slope,
             [this] { userMove(cdl->slope()->getBiasSlider(), cdl->slope()->getBiasSlider()->getValue() + 0.05f); }},
            {"CDL slope red, arrow key", Slope, [this] { nudge(cdl->slope()->red()); }},
            {"CDL file", Slope, [this, cdlPath] { cdlFile->loadCdlFile(cdlPath); }},
            {"gain bias, surface", Gain, [this] { surface(H::PLXActionEvent_LGG_GainBiasChanged, 0.1); }},
            {"lift wheel, surface Y", Lift, [this] { surface(H::PLXActionEvent_LGG_LiftYChanged, 0.05); }},
            {"gamma wheel, mouse drag", Gamma,
             [this] { drag(lggWheels->wheels()->gamma()->wheel(), QPoint(-2, 3), 6); }},
            {"gamma green, arrow key", Gamma, [this] { nudge(lgg->gamma()->green(), Qt::Key_Left); }},
            {"gain red knob, surface", Gain, [this] { surface(H::PLXActionEvent_LGG_GainRedChanged, 0.05); }},
        };
    }

    // The step a road makes is on the stack, each control's half second over.
    void settle(int steps)
    {
        QTRY_COMPARE_WITH_TIMEOUT(stack().count(), steps, 60000);
        QTest::qWait(600);
        EXPECT_EQ(stack().count(), steps) << "a second step came";
    }

    SurfaceSource m_surface;
    ZarnTovaPreferences m_preferences;
    std::unique_ptr<VideoWindow> m_viewer;
    std::unique_ptr<StillFilmstripView> m_stills;
    std::unique_ptr<LookMemoryBank> m_bank;
    CdlSliders* cdl = nullptr;
    CdlWheelsWidget* cdlWheels = nullptr;
    CdlFileWidget* cdlFile = nullptr;
    LiftGammaGainSliders* lgg = nullptr;
    LiftGammaGainWheelsWindow* lggWheels = nullptr;
};

// Clip A's triple came from its sidecar; B is another clip with values of its own. A road's step on A, with
// B graded by the same road just before A is shown, or B shown the moment after the step, or once the step
// is made: one undo step on A, from A's own values, that undo and redo take back and give again, and B
// keeps what it holds.
TEST_F(ClipSettingsPanelStepsTest, EveryStepUndoesToTheShownClipsOwnValueBeforeItWhateverClipComesBeforeOrAfter)
{
    enum class Switch
    {
        Before,
        During,
        After
    };
    struct Timing
    {
        char const* name;
        Switch when;
    } const timings[] = {{"B graded just before", Switch::Before},
                         {"B shown at once after", Switch::During},
                         {"B shown once the step is made", Switch::After}};
    for (Road const& road : roads()) {
        for (Timing const& timing : timings) {
            SCOPED_TRACE(std::string(road.name) + ", " + timing.name);
            stack().clear();
            auto const a = rawClip({.colorVersion = 3});
            auto const b = rawClip({.colorVersion = 3});
            gradeAsItsSidecarHasIt(a, 0.0f);
            gradeAsItsSidecarHasIt(b, 0.03f);
            Rgb const bOwn = read(b, road.triple);
            Rgb bHolds = bOwn;
            int steps = 0;
            if (timing.when == Switch::Before) {
                ASSERT_NO_FATAL_FAILURE(show(b));
                road.step();
                ASSERT_NO_FATAL_FAILURE(settle(++steps));
                bHolds = read(b, road.triple);
                ASSERT_FALSE(same(bHolds, bOwn)) << "the road changed nothing on B";
            }
            ASSERT_NO_FATAL_FAILURE(show(a));
            Rgb const aOwn = read(a, road.triple);
            road.step();
            Rgb const stepped = read(a, road.triple);
            ASSERT_FALSE(same(stepped, aOwn)) << "the road changed nothing on A: " << text(stepped);
            ++steps;
            if (timing.when == Switch::During) {
                ASSERT_NO_FATAL_FAILURE(show(b));
                EXPECT_EQ(stack().count(), steps) << "the step was not made when B was shown";
            }
            ASSERT_NO_FATAL_FAILURE(settle(steps));
            if (timing.when == Switch::After) {
                ASSERT_NO_FATAL_FAILURE(show(b));
            }
            EXPECT_TRUE(same(read(a, road.triple), stepped)) << text(read(a, road.triple));
            EXPECT_TRUE(same(read(b, road.triple), bHolds)) << text(read(b, road.triple));

            stack().undo();
            EXPECT_TRUE(same(read(a, road.triple), aOwn))
                << "undone to " << text(read(a, road.triple)) << ", its own was " << text(aOwn);
            EXPECT_TRUE(same(read(b, road.triple), bHolds)) << text(read(b, road.triple));
            stack().redo();
            EXPECT_TRUE(same(read(a, road.triple), stepped)) << text(read(a, road.triple));
            EXPECT_TRUE(same(read(b, road.triple), bHolds)) << text(read(b, road.triple));
            if (timing.when == Switch::Before) {
                stack().undo();
                stack().undo();
                EXPECT_TRUE(same(read(b, road.triple), bOwn)) << text(read(b, road.triple));
                EXPECT_TRUE(same(read(a, road.triple), aOwn)) << text(read(a, road.triple));
            }
        }
    }
}

// Roads that would carry a value past what a render gives it (12 turns of 0.25 on a bias ring, a wheel
// pushed far off its centre at full bias, a CDL file's slope of 6, a key at a field's end): the look holds
// the value at the range's end, the panel shows what the look holds, and undo and redo go between the
// clip's own value and that end.
TEST_F(ClipSettingsPanelStepsTest, NoRoadLeavesAValuePastTheRangeARenderGivesIt)
{
    QString const brightCdl = QString::fromStdString(m_dir.file("bright.cdl"));
    writeCdlFile(brightCdl, {6.0f, 6.0f, 6.0f});
    auto const turns = [this](int type, double step) {
        for (int i = 0; i < 12; ++i)
            surface(type, step);
    };
    struct Case
    {
        char const* name;
        Triple triple;
        std::function<void()> step;
        std::function<CdlRgbWidget*()> section;
    } const cases[] = {
        {"gain bias ring, 12 turns", Gain, [&] { turns(H::PLXActionEvent_LGG_GainBiasChanged, 0.25); },
         [this] { return lgg->gain(); }},
        {"gain wheel far off at full bias", Gain,
         [&] {
             turns(H::PLXActionEvent_LGG_GainBiasChanged, 0.25);
             turns(H::PLXActionEvent_LGG_GainXChanged, 0.25);
         },
         [this] { return lgg->gain(); }},
        {"slope bias ring, 12 turns", Slope, [&] { turns(H::PLXActionEvent_CDL_SlopeBiasChanged, 0.25); },
         [this] { return cdl->slope(); }},
        {"slope wheel far off at full bias", Slope,
         [&] {
             turns(H::PLXActionEvent_CDL_SlopeBiasChanged, 0.25);
             turns(H::PLXActionEvent_CDL_SlopeYChanged, 0.25);
         },
         [this] { return cdl->slope(); }},
        {"CDL file of slope 6", Slope, [&] { cdlFile->loadCdlFile(brightCdl); }, [this] { return cdl->slope(); }},
        {"gain red knob, 12 turns", Gain, [&] { turns(H::PLXActionEvent_LGG_GainRedChanged, 0.25); },
         [this] { return lgg->gain(); }},
        {"gain red, End key", Gain, [this] { nudge(lgg->gain()->red(), Qt::Key_End); },
         [this] { return lgg->gain(); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stack().clear();
        auto const clip = rawClip({.colorVersion = 3});
        gradeAsItsSidecarHasIt(clip, 0.0f);
        ASSERT_NO_FATAL_FAILURE(show(clip));
        Rgb const own = read(clip, c.triple);
        c.step();
        QTRY_VERIFY_WITH_TIMEOUT(stack().count() > 0, 60000);
        QTest::qWait(600);
        Rgb const held = read(clip, c.triple);
        LS& look = *clip->getLookSettings();
        bool reachedEnd = false;
        for (Accessor accessor : {c.triple.red, c.triple.green, c.triple.blue}) {
            auto const [minimum, maximum] = look.renderedRange((look.*accessor)());
            float const value = (look.*accessor)().get();
            EXPECT_GE(value, minimum);
            EXPECT_LE(value, maximum);
            reachedEnd = reachedEnd || value == maximum;
        }
        EXPECT_TRUE(reachedEnd) << text(held);
        CdlRgbWidget* const section = c.section();
        Rgb const shown{section->red()->getValue(), section->green()->getValue(), section->blue()->getValue()};
        // The fields show three decimals.
        EXPECT_TRUE(same(shown, held, 5e-4f)) << "shown " << text(shown) << ", held " << text(held);
        while (stack().canUndo())
            stack().undo();
        EXPECT_TRUE(same(read(clip, c.triple), own)) << text(read(clip, c.triple));
        while (stack().canRedo())
            stack().redo();
        EXPECT_TRUE(same(read(clip, c.triple), held)) << text(read(clip, c.triple));
    }
}

// After the undo of a CDL file's load the "Color Decision" box names nothing, as the clip holds none of its
// corrections; redo names it again, and so does showing another clip that holds it.
TEST_F(ClipSettingsPanelStepsTest, TheColorDecisionBoxNamesACorrectionOnlyWhileTheShownClipHoldsIt)
{
    QString const path = QString::fromStdString(m_dir.file("day.cdl"));
    writeCdlFile(path, {1.3f, 1.1f, 0.7f});
    auto const a = rawClip({.colorVersion = 3});
    auto const b = rawClip({.colorVersion = 3});
    gradeAsItsSidecarHasIt(a, 0.0f);
    gradeAsItsSidecarHasIt(b, 0.03f);
    ASSERT_NO_FATAL_FAILURE(show(a));
    cdlFile->loadCdlFile(path);
    QComboBox* const box = cdlFile->idBox();
    EXPECT_EQ(box->currentText(), QStringLiteral("day"));
    EXPECT_TRUE(same(read(a, Slope), {1.3f, 1.1f, 0.7f}));
    stack().undo();
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(box->count(), 1) << "the file's corrections stay to be chosen";
    stack().redo();
    EXPECT_EQ(box->currentText(), QStringLiteral("day"));
    ASSERT_NO_FATAL_FAILURE(show(b));
    EXPECT_EQ(box->currentText(), QString());
    ASSERT_NO_FATAL_FAILURE(show(a));
    EXPECT_EQ(box->currentText(), QStringLiteral("day"));
    // Chosen again after an undo, it applies again.
    stack().undo();
    box->setCurrentIndex(0);
    EXPECT_TRUE(same(read(a, Slope), {1.3f, 1.1f, 0.7f})) << text(read(a, Slope));
    EXPECT_EQ(box->currentText(), QStringLiteral("day"));
}

#include "ClipSettingsPanelStepsTest.moc"
