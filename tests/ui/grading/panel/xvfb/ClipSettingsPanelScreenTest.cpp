// A window holding the clip settings panel's three sides on a private Xvfb, as the main window lays
// them out: where the sides and their panels land in the motion and stills colour modes, and what a grab of
// the window shows there.
#include "../PanelTestSupport.h"

#include "support/XvfbDisplay.h"

#include <QHBoxLayout>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

std::unique_ptr<pellix::test::XvfbDisplay>& display()
{
    static std::unique_ptr<pellix::test::XvfbDisplay> xvfb;
    return xvfb;
}

class PanelXvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display() = std::make_unique<pellix::test::XvfbDisplay>("1600x1000x24");
        if (!display()->running())
            return;
        ::setenv("DISPLAY", display()->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override
    {
        testapplication::holder().reset();
        display().reset();
    }
};

::testing::Environment* const s_panelXvfb = ::testing::AddGlobalTestEnvironment(new PanelXvfbEnvironment);

QRect inWindow(QWidget* widget, QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// How many distinct colours a region of the grab holds: a drawn panel is never one flat colour.
int coloursIn(QImage const& image, QRect const& region)
{
    QSet<QRgb> colours;
    QRect const inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 3) {
        for (int x = inside.left(); x <= inside.right(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// The left side, the viewer's place above the bottom side, and the right side, in one row.
void layOutSides(QMainWindow* window, QWidget* left, QWidget* right, QWidget* bottom)
{
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(new QWidget, 1);
    middle->addWidget(bottom);
    row->addWidget(left);
    row->addLayout(middle, 1);
    row->addWidget(right);
    window->setCentralWidget(central);
}

} // namespace

class ClipSettingsPanelScreenTest : public ClipSettingsPanelTestBase
{
protected:
    void SetUp() override
    {
        if (!display()->running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        ClipSettingsPanelTestBase::SetUp();
        TovaSettings().setValue(QStringLiteral("analytics/analytics_consent_given"), false);
    }

    void TearDown() override
    {
        if (!display()->running())
            return;
        m_panel.reset();
        m_window.reset(); // takes the docked sides and their panels along
        ClipSettingsPanelTestBase::TearDown();
    }

    // Every shown panel of a side stands in that side's column, in list order, one below the other; the
    // panels below the pane's height are scrolled out of it.
    void expectSideLaidOut(AccordionSidePanel::PanelSide side, QWidget* container, bool someShown = true)
    {
        QRect const area = inWindow(container, m_window.get());
        int lastBottom = -1;
        int shown = 0;
        for (AccordionSidePanel* p : probe().side(side)) {
            SCOPED_TRACE(p->symbolicName().toStdString());
            EXPECT_EQ(p->isVisible(), p->isPanelVisible());
            if (!p->isVisible())
                continue;
            ++shown;
            QRect const at = inWindow(p, m_window.get());
            auto const where = [&] {
                return QStringLiteral("panel %1,%2 %3x%4 in side %5,%6 %7x%8")
                    .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                    .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                    .toStdString();
            };
            EXPECT_GE(at.left(), area.left()) << where();
            EXPECT_LE(at.right(), area.right()) << where();
            EXPECT_GE(at.top(), area.top()) << where();
            EXPECT_GE(at.top(), lastBottom) << where();
            lastBottom = at.bottom();
        }
        if (someShown) {
            EXPECT_GT(shown, 0) << "side " << int(side);
        }
    }

    std::unique_ptr<QMainWindow> m_window;
};

TEST_F(ClipSettingsPanelScreenTest, AWindowShowsTheThreeSidesWithTheirPanelsInMotionAndStillsColour)
{
    ClipSettingsPanel& csp = panel();
    m_window = std::make_unique<QMainWindow>();
    layOutSides(m_window.get(), csp.getLeftPanel(), csp.getRightPanel(), csp.getBottomPanel());
    m_window->resize(1500, 950);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

    for (ModeSettings mode : {ModeMotion, ModeStillsColor}) {
        SCOPED_TRACE(int(mode));
        csp.setModeSetting(mode);
        QTest::qWait(200);
        QWidget* const left = csp.getLeftPanel();
        QWidget* const right = csp.getRightPanel();
        QWidget* const bottom = csp.getBottomPanel();
        QRect const l = inWindow(left, m_window.get());
        QRect const r = inWindow(right, m_window.get());
        QRect const b = inWindow(bottom, m_window.get());
        EXPECT_LT(l.right(), b.left() + 1);
        EXPECT_GT(r.left(), b.right() - 1);
        EXPECT_GE(l.width(), 375);
        EXPECT_GE(r.width(), 375);
        EXPECT_GT(b.top(), m_window->height() / 3) << "the bottom side sits below the viewer's area";

        // The stills colour mode's factory left tab shows no panel.
        expectSideLaidOut(AccordionSidePanel::Left, left, mode == ModeMotion);
        expectSideLaidOut(AccordionSidePanel::Right, right);
        expectSideLaidOut(AccordionSidePanel::Bottom, bottom);

        // The project panel stands on the left in motion and at the bottom in the stills modes.
        AccordionSidePanel* const project = named("binbrowser");
        EXPECT_EQ(project->side, mode == ModeMotion ? AccordionSidePanel::Left : AccordionSidePanel::Bottom);
        EXPECT_TRUE(project->isVisible());
        EXPECT_EQ(named("filebrowser")->isVisible(), mode == ModeMotion);

        QImage const grab = m_window->grab().toImage();
        ASSERT_EQ(grab.size(), m_window->size() * m_window->devicePixelRatioF());
        EXPECT_GT(coloursIn(grab, r), 3) << "the right side is drawn";
        EXPECT_GT(coloursIn(grab, l), 3) << "the left side is drawn";
    }
}
