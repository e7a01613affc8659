// The waveform needs real OpenGL: the program starts a private Xvfb once and runs Qt's xcb platform on it;
// without Xvfb the cases skip.
#include "ScopesTestSupport.h"

#include "core/WidgetApplication.h"
#include "core/ZarnResources.h"
#include "look/OutputTransformSettings.h"
#include "support/ModalScript.h"
#include "support/ThreadAllocations.h"
#include "support/XvfbDisplay.h"
#include "ui/tools/scopes/StaticText.h"
#include "ui/tools/scopes/Waveform.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace scopestest;

namespace {

// 256 x 256 pixels of plot area between the margins (34 left, 10 right, 10 top and bottom).
constexpr int W = 300;
constexpr int H = 276;
constexpr int Columns = 64;

std::unique_ptr<pellix::test::XvfbDisplay>& display()
{
    static std::unique_ptr<pellix::test::XvfbDisplay> xvfb;
    return xvfb;
}

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display() = std::make_unique<pellix::test::XvfbDisplay>("1280x800x24");
        if (!display()->running())
            return;
        ::setenv("DISPLAY", display()->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        testapplication::shared<QApplication>("test_ui_tools_waveform");
        ZarnResourcesInit();
    }
    void TearDown() override
    {
        testapplication::holder().reset();
        display().reset();
    }
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Columns x 256 cells laid out as the analysis lays them out; counts set with set().
struct Cells
{
    explicit Cells(QObject* owner, int columns = Columns)
    {
        data.owner = owner;
        data.pointCount = std::uint64_t(columns) * 256;
        data.positions.resize(data.pointCount * 2);
        data.values.assign(data.pointCount * 3, 0.0f);
        data.gain = 1;
        for (int level = 0; level < 256; ++level)
            for (int column = 0; column < columns; ++column) {
                size_t const p = size_t(level) * columns + column;
                data.positions[2 * p] = float(column) * (1.0f / float(columns));
                data.positions[2 * p + 1] = float(level) / 256.0f;
            }
        this->columns = columns;
    }
    void set(int column, int level, float r, float g, float b)
    {
        size_t const p = size_t(level) * columns + column;
        data.values[3 * p] = r;
        data.values[3 * p + 1] = g;
        data.values[3 * p + 2] = b;
    }
    WaveformData data;
    int columns;
};

enum Tint
{
    Red,
    Green,
    Blue
};

// A pixel of the data drawn in one channel's colour (the graticule's orange mixes red and green).
bool tinted(QColor const& c, Tint tint)
{
    int const v[3] = {c.red(), c.green(), c.blue()};
    int const self = v[tint], other = std::max(v[(tint + 1) % 3], v[(tint + 2) % 3]);
    return self >= 6 && other * 3 <= self;
}

// The summed channel of the data's pixels in the 5 x 5 around the plot point (x, y in plot pixels from the
// bottom); graticule pixels are left out.
int around(QImage const& image, double x, double y, Tint tint)
{
    int sum = 0;
    int const px = int(34 + x), py = H - 1 - int(10 + y);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            QColor const c = image.pixelColor(std::clamp(px + dx, 0, W - 1), std::clamp(py + dy, 0, H - 1));
            if (tinted(c, tint))
                sum += tint == Red ? c.red() : tint == Green ? c.green() : c.blue();
        }
    return sum;
}

class WaveformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!display() || !display()->running())
            GTEST_SKIP() << "no X server for OpenGL (Xvfb missing)";
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(2, 1);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        waveform = std::make_unique<Waveform>(format);
        waveform->resize(W, H);
        waveform->show();
        ASSERT_TRUE(processUntil([&] { return waveform->isExposed() && waveform->isInitialized(); }));
    }

    QImage frame()
    {
        QImage* image = waveform->renderToImage();
        EXPECT_NE(image, nullptr);
        return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // The red channel alone at full intensity.
    void showRed(Cells& cells)
    {
        waveform->setDisplayMode(ModeR);
        waveform->updateIntensity(100);
        waveform->setWaveformBin(&cells.data);
    }

    QObject owner;
    std::unique_ptr<Waveform> waveform;
};

TEST_F(WaveformTest, RampDrawsInThePlotAreaAndPanels)
{
    Cells cells(&owner);
    for (int c = 0; c < Columns; ++c)
        cells.set(c, c * 4, 256, 256, 256);
    waveform->updateIntensity(100);
    waveform->setWaveformBin(&cells.data);
    EXPECT_EQ(waveform->getUploadedPointCount(), std::uint64_t(Columns) * 256);

    struct Case
    {
        HistogramMode mode;
        double panel;  // width of one plot
        int panels[3]; // panel index of red, green, blue; -1 not drawn
    } const cases[] = {
        {ModeR, 256, {0, -1, -1}}, {ModeB, 256, {-1, -1, 0}}, {ModeParade, 256.0 / 3, {0, 1, 2}}};
    for (Case const& test : cases) {
        SCOPED_TRACE(unsigned(test.mode));
        waveform->setDisplayMode(test.mode);
        QImage const image = frame();
        ASSERT_EQ(image.size(), QSize(W, H));
        for (Tint tint : {Red, Green, Blue}) {
            int const panel = test.panels[tint];
            // Every lit pixel of the channel sits on its ramp, inside the plot area.
            int lit = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    if (!tinted(image.pixelColor(x, y), tint))
                        continue;
                    ++lit;
                    ASSERT_GE(panel, 0) << "channel " << tint << " drawn at " << x << "," << y;
                    double const px = x - 34 - panel * test.panel;
                    double const level = H - 1 - y - 10;
                    ASSERT_GE(px, -2) << x << "," << y;
                    ASSERT_LE(px, test.panel + 1) << x << "," << y;
                    // On the ramp: level = 4 x column = 4 x Columns x px / panel width.
                    EXPECT_NEAR(level, px * 256.0 / test.panel, 3 + 256.0 / test.panel * 1.5)
                        << x << "," << y;
                }
            if (panel < 0)
                continue;
            EXPECT_GT(lit, Columns / 2);
            for (int c = 0; c < Columns; c += 9)
                EXPECT_GT(around(image, panel * test.panel + c * test.panel / Columns, c * 4, tint), 40)
                    << "column " << c;
        }
    }
}

TEST_F(WaveformTest, IntensityScalesOpacityAndEmptyCellsDrawNothing)
{
    Cells cells(&owner);
    cells.set(32, 90, 48, 0, 0);
    waveform->setDisplayMode(ModeR);
    waveform->setWaveformBin(&cells.data);
    EXPECT_EQ(waveform->getIntensity(), 50);
    int const half = around(frame(), 32 * 4, 90, Red);
    waveform->updateIntensity(100);
    int const full = around(frame(), 32 * 4, 90, Red);
    EXPECT_GT(half, 10);
    EXPECT_NEAR(double(full) / half, 2.0, 0.2) << half << " " << full;

    // A huge gain lights no cell whose count is 0.
    Cells empty(&owner);
    empty.data.gain = 1e6f;
    waveform->setWaveformBin(&empty.data);
    QImage const image = frame();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_FALSE(tinted(image.pixelColor(x, y), Red)) << x << "," << y;
}

// No data any more (the viewer shows a clip without picture): the cells drawn before go.
TEST_F(WaveformTest, NoDataDrawsOnlyTheGraticule)
{
    Cells cells(&owner);
    cells.set(10, 190, 256, 256, 256);
    showRed(cells);
    EXPECT_GT(around(frame(), 10 * 4, 190, Red), 40);
    waveform->setWaveformBin(nullptr);
    EXPECT_LT(around(frame(), 10 * 4, 190, Red), 5);
    showRed(cells);
    EXPECT_GT(around(frame(), 10 * 4, 190, Red), 40);
}

TEST_F(WaveformTest, GreyedOutDrawsOnlyTheGraticule)
{
    Cells cells(&owner);
    cells.set(10, 190, 256, 256, 256);
    showRed(cells);
    EXPECT_GT(around(frame(), 10 * 4, 190, Red), 40);
    waveform->setGrayOut(true);
    QImage const image = frame();
    EXPECT_LT(around(image, 10 * 4, 190, Red), 5);
    // The graticule's bottom line, orange at 0.3, on the boundary of the bottom margin.
    QColor const line = image.pixelColor(100, H - 10);
    EXPECT_NEAR(line.red(), 76, 3);
    EXPECT_NEAR(line.green(), 38, 3);
}

TEST_F(WaveformTest, OverlayMarkerSitsAtTheBlueLevel)
{
    Cells cells(&owner);
    waveform->setWaveformBin(&cells.data);
    waveform->setDisplayMode(ModeOverlay);
    waveform->setCurrentPoint(QPointF(0.5, 0.5), QColor(51, 102, 204));
    QImage const image = frame();
    auto orange = [&](double x, double level) {
        QColor const c = image.pixelColor(int(34 + x), H - 1 - int(10 + level));
        return c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 40;
    };
    EXPECT_TRUE(orange(128, 204.0));
    EXPECT_FALSE(orange(128, 51.0));
    EXPECT_FALSE(orange(128, 102.0));
    // New data clear the marker.
    waveform->setWaveformBin(&cells.data);
    EXPECT_FALSE(orange(128, 204.0) && [&] {
        QImage const again = frame();
        QColor const c = again.pixelColor(34 + 128, H - 1 - 214);
        return c.red() > 200;
    }());
}

TEST_F(WaveformTest, MonitorGammaSwitchesLabelsAtTheNextPaint)
{
    EXPECT_FALSE(waveform->getNitsLabels());
    QImage const percent = frame();
    EXPECT_EQ(waveform->getLabelTexts(), (QStringList{"0%", "20%", "40%", "60%", "80%", "100%"}));
    OutputTransformSettings settings;
    settings.setGamma(1004);
    waveform->onMonitorTransformSettingsChanged(&settings);
    EXPECT_TRUE(waveform->getNitsLabels());
    // No repaint of its own: the labels built last are still the percentages.
    EXPECT_EQ(waveform->getLabelTexts(), (QStringList{"0%", "20%", "40%", "60%", "80%", "100%"}));
    QImage const nits = frame();
    EXPECT_EQ(waveform->getLabelTexts(), (QStringList{"0", "1", "10", "100", "1K", "10K"}));
    // The label column (left of the plot) shows other pixels; the plot is the same.
    EXPECT_NE(percent.copy(0, 0, 34, H), nits.copy(0, 0, 34, H));
    EXPECT_EQ(percent.copy(40, 0, W - 40, H), nits.copy(40, 0, W - 40, H));
}

// Every level label is drawn whole inside its cell at the scope's left edge, whatever face stands in for the
// scope's own: none loses its first figures ("100%" as "00%").
TEST_F(WaveformTest, LevelLabelsLieWhollyInsideTheScope)
{
    auto inkInColumn = [](QImage const& image, int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        return false;
    };
    for (bool nits : {false, true}) {
        if (nits) {
            OutputTransformSettings settings;
            settings.setGamma(1004);
            waveform->onMonitorTransformSettingsChanged(&settings);
        }
        frame();
        ASSERT_TRUE(waveform->getLabels());
        for (QString const& text : waveform->getLabelTexts()) {
            SCOPED_TRACE(text.toStdString());
            QImage const image = waveform->getLabels()->image(text);
            ASSERT_FALSE(image.isNull());
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = inkInColumn(image, x);
            EXPECT_TRUE(ink);
            EXPECT_FALSE(inkInColumn(image, 0)) << "cut at the left edge";
        }
    }
}

// With the same column count only the counts are uploaded: positions changed in the data meanwhile are not
// seen until the column count changes.
TEST_F(WaveformTest, SameColumnCountUpdatesOnlyTheValues)
{
    Cells cells(&owner);
    cells.set(8, 40, 256, 0, 0);
    showRed(cells);
    EXPECT_GT(around(frame(), 8 * 4, 40, Red), 40);

    for (size_t p = 0; p < cells.data.pointCount; ++p)
        cells.data.positions[2 * p] = 0.75f; // every cell moved to x = 0.75
    cells.set(8, 40, 0, 0, 0);
    cells.set(16, 120, 256, 0, 0);
    waveform->setWaveformBin(&cells.data);
    QImage const image = frame();
    EXPECT_LT(around(image, 8 * 4, 40, Red), 5);
    EXPECT_GT(around(image, 16 * 4, 120, Red), 40); // the new count at the old position
    EXPECT_LT(around(image, 192, 120, Red), 5);

    Cells wider(&owner, 128);
    wider.set(100, 60, 256, 0, 0);
    waveform->setWaveformBin(&wider.data);
    EXPECT_EQ(waveform->getUploadedPointCount(), 128u * 256);
    EXPECT_GT(around(frame(), 200, 60, Red), 40);
}

// Counts handed over faster than they are drawn, their column count changing between them: what is drawn
// in the end is the last one alone, at its own positions.
TEST_F(WaveformTest, TheLastCountsHandedOverAreTheOnesDrawn)
{
    waveform->setDisplayMode(ModeR);
    waveform->updateIntensity(100);
    std::vector<std::unique_ptr<Cells>> sets;
    for (int i = 0; i < 8; ++i) {
        sets.push_back(std::make_unique<Cells>(&owner, i % 2 ? 2 * Columns : Columns));
        sets.back()->set(i * 4, 20 + i * 25, 256, 0, 0);
    }
    for (auto const& cells : sets)
        waveform->setWaveformBin(&cells->data);
    EXPECT_EQ(waveform->getUploadedPointCount(), std::uint64_t(2 * Columns) * 256);
    QImage const image = frame();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        double const x = 256.0 * (i * 4) / (i % 2 ? 2 * Columns : Columns);
        int const ink = around(image, x, 20 + i * 25, Red);
        if (i == 7)
            EXPECT_GT(ink, 40);
        else
            EXPECT_LT(ink, 5);
    }
}

TEST_F(WaveformTest, DataOfAHiddenWindowAreNotUploaded)
{
    Cells cells(&owner);
    cells.set(8, 40, 256, 0, 0);
    showRed(cells);
    waveform->hide();
    ASSERT_TRUE(processUntil([&] { return !waveform->isExposed(); }));
    Cells other(&owner, 32);
    other.set(4, 200, 256, 0, 0);
    waveform->setWaveformBin(&other.data);
    EXPECT_EQ(waveform->getUploadedPointCount(), std::uint64_t(Columns) * 256);
}

// Turns of the drawing thread that find no memory draw no picture and are said once together; the counts
// handed over meanwhile are the ones the next turn draws, whatever kind of turn failed.
TEST_F(WaveformTest, TurnsThatFindNoMemoryAreSaidOnceAndTheNextTurnDraws)
{
    if (!QOpenGLContext::supportsThreadedOpenGL())
        GTEST_SKIP() << "the window's thread draws without threaded OpenGL";
    struct Case
    {
        char const* name;
        bool newColumnCount; // the failing turn uploads the cells' positions, not only their counts
        bool painted;        // the failing turn is a paint, not a readback
    };
    for (Case const& c : {Case{"values readback", false, false}, Case{"positions readback", true, false},
                          Case{"positions paint", true, true}}) {
        SCOPED_TRACE(c.name);
        Cells first(&owner);
        first.set(8, 40, 256, 0, 0);
        showRed(first);
        ASSERT_FALSE(frame().isNull());
        Cells next(&owner, c.newColumnCount ? 2 * Columns : Columns);
        next.set(c.newColumnCount ? 16 : 8, 200, 256, 0, 0);
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
            {
                pellix::test::NoMemoryOnThread noMemory("Waveform", pellix::test::NoMemoryOnThread::Always);
                waveform->setWaveformBin(&next.data);
                if (c.painted)
                    waveform->requestUpdate();
                EXPECT_EQ(waveform->renderToImage(), nullptr);
                EXPECT_EQ(waveform->renderToImage(), nullptr);
            }
            ASSERT_TRUE(processUntil([&] { return script.done(); }));
            QCoreApplication::processEvents();
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(script.seen().front().text,
                      QStringLiteral("Not enough memory to draw the waveform.\nNothing was changed."));
        }
        QImage const image = frame();
        EXPECT_GT(around(image, 32, 200, Red), 40);
        EXPECT_LT(around(image, 32, 40, Red), 5);
    }
}

// The viewer shows one channel: the Mode submenu is disabled, Intensity stays usable.
TEST_F(WaveformTest, ContextMenuWhileLocked)
{
    waveform->setViewMode(true, ModeG);
    struct Seen
    {
        QStringList submenus;
        QList<bool> enabled;
        QStringList modes;
        QString checkedMode, checkedIntensity;
    } seen;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            seen.submenus << action->text();
            seen.enabled << action->menu()->isEnabled();
            for (QAction* entry : action->menu()->actions()) {
                if (seen.submenus.size() == 1)
                    seen.modes << entry->text();
                if (entry->isChecked())
                    (seen.submenus.size() == 1 ? seen.checkedMode : seen.checkedIntensity) = entry->text();
            }
        }
        // Choose 80 % intensity.
        for (QAction* entry : menu->actions().value(1)->menu()->actions())
            if (entry->text() == QLatin1String("80"))
                entry->trigger();
        menu->close();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), waveform->mapToGlobal(QPoint(20, 20)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QGuiApplication::sendEvent(waveform.get(), &press);
    EXPECT_EQ(seen.submenus, (QStringList{"Mode", "Intensity"}));
    EXPECT_EQ(seen.enabled, (QList<bool>{false, true}));
    EXPECT_EQ(seen.modes, (QStringList{"Overlay", "RGB", "Red", "Green", "Blue", "Luma"}));
    EXPECT_EQ(seen.checkedMode, QStringLiteral("Green"));
    EXPECT_EQ(seen.checkedIntensity, QStringLiteral("50"));
    EXPECT_EQ(waveform->getIntensity(), 80);
}

} // namespace
