#include "ScopesTestSupport.h"

#include "core/WidgetApplication.h"
#include "core/ZarnResources.h"
#include "ui/tools/scopes/Histogram.h"
#include "ui/tools/scopes/HistogramWidget.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace scopestest;

namespace {

constexpr int W = 264; // 256 pixels of graph between the 4-pixel margins
constexpr int H = 120;

QColor const kColors[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// Red bins 40..79 at half height, green 100..139 at full height, blue 200..219 at a quarter; the clipping
// heights are half a pixel each.
std::unique_ptr<HistogramData> fixture(QObject* owner)
{
    auto data = std::make_unique<HistogramData>();
    data->owner = owner;
    data->scale = 1.0f / 100;
    data->lowClip = 0.5f / (H * H);
    data->highClip = 0.5f / (H * H);
    for (int bin = 0; bin < 256; ++bin) {
        data->points[0][bin] = {float(bin), bin >= 40 && bin < 80 ? 50.0f : 0.0f};
        data->points[1][bin] = {float(bin), bin >= 100 && bin < 140 ? 100.0f : 0.0f};
        data->points[2][bin] = {float(bin), bin >= 200 && bin < 220 ? 25.0f : 0.0f};
    }
    return data;
}

// The picture the view should show, drawn straight in view pixels from the fixture's numbers.
QImage reference(HistogramData const& data, unsigned mode, QColor const* marker)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    bool const parade = mode & 8;
    double const graph = parade ? (W - 8) / 3.0 : W - 8;
    for (int c = 0; c < 3; ++c) {
        if (!parade && !(mode & (1u << c)))
            continue;
        double const x0 = parade ? 4 + c * graph : 4;
        QPainterPath path(QPointF(x0, H));
        for (int bin = 0; bin < 256; ++bin)
            path.lineTo(x0 + bin * graph / 256, H - data.points[c][bin].y * data.scale * H);
        path.lineTo(x0 + 255 * graph / 256, H);
        QColor fill = kColors[c];
        fill.setAlpha(160);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(path);
        if (marker) {
            int const v = c == 0 ? marker->red() : c == 1 ? marker->green() : marker->blue();
            painter.setPen(QPen(kColors[c], 0.5));
            painter.drawLine(QPointF(x0 + v * graph / 255, 0), QPointF(x0 + v * graph / 255, H));
        }
    }
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(0, H - 0.5, 4, 0.5), QColor(127, 127, 127));
    painter.fillRect(QRectF(W - 4, H - 2, 4, 2), Qt::white);
    return image;
}

// Pixels that differ by more than a little, outside the anti-aliased outlines (which the view strokes with a
// 0.2 pen and the reference does not).
int differingPixels(QImage const& a, QImage const& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QColor const p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            int const d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            count += d > 60;
        }
    return count;
}

// The application exists before the fixture's widgets are made.
class WithApplication : public ::testing::Test
{
protected:
    WithApplication()
    {
        testapplication::shared<QApplication>("test_ui_tools_scopes");
        ZarnResourcesInit();
    }
};

class HistogramTest : public WithApplication
{
protected:
    HistogramTest() { view.resize(W, H); }
    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

    QObject owner;
    Histogram view;
};

TEST_F(HistogramTest, PaintsTheModesWithMarkersAndClippingBars)
{
    auto const data = fixture(&owner);
    QColor const picked(60, 120, 210);
    struct Case
    {
        unsigned mode;
        bool marker;
    } const cases[] = {{ModeOverlay, false}, {ModeOverlay, true}, {ModeR, true},
                       {ModeG, false},       {ModeParade, true},  {ModeParade | ModeR, false}};
    for (Case const& test : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << test.mode << " marker " << test.marker);
        view.setHistogramBins(data.get());
        view.setHistogramMode(HistogramMode(test.mode));
        if (test.marker)
            view.setCurrentPoint(picked);
        QImage const shown = grab();
        ASSERT_EQ(shown.size(), QSize(W, H));
        QImage const expected = reference(*data, test.mode, test.marker ? &picked : nullptr);
        EXPECT_LT(differingPixels(shown, expected), 40);
        // The bars: the highlight one, half a pixel, is raised to 2; the shadow one stays half a pixel.
        EXPECT_EQ(shown.pixelColor(W - 2, H - 1), QColor(Qt::white));
        EXPECT_EQ(shown.pixelColor(W - 2, H - 2), QColor(Qt::white));
        EXPECT_EQ(shown.pixelColor(W - 2, H - 3), QColor(Qt::black));
        EXPECT_NEAR(shown.pixelColor(1, H - 1).red(), 64, 3);
        EXPECT_EQ(shown.pixelColor(1, H - 2), QColor(Qt::black));
    }
}

TEST_F(HistogramTest, OverlayFillsAtTheDataHeights)
{
    auto const data = fixture(&owner);
    view.setHistogramBins(data.get());
    QImage const shown = grab();
    // Red bin 60 at half height: filled below, black above; green bin 120 filled to the top.
    EXPECT_EQ(shown.pixelColor(4 + 60, H - 10), QColor(160, 0, 0));
    EXPECT_EQ(shown.pixelColor(4 + 60, H / 2 - 5), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(4 + 120, 3), QColor(0, 160, 0));
    EXPECT_EQ(shown.pixelColor(4 + 210, H - H / 4 + 5), QColor(0, 0, 160));
    EXPECT_EQ(shown.pixelColor(4 + 210, H - H / 4 - 5), QColor(Qt::black));
}

TEST_F(HistogramTest, DrawsNothingWithoutDataGreyedOutOrWithZeroScale)
{
    auto const data = fixture(&owner);
    QImage black(W, H, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    EXPECT_EQ(grab(), black);
    view.setHistogramBins(data.get());
    view.setGrayOut(true);
    EXPECT_EQ(grab(), black);
    view.setGrayOut(false);
    EXPECT_NE(grab(), black);
    data->scale = 0; // nothing counted
    data->lowClip = data->highClip = 1;
    EXPECT_EQ(grab(), black);
}

// The histogram of the clip settings panel outlives the scopes at shutdown: once the data's analyzer is
// gone it paints nothing instead of reading freed memory.
TEST_F(HistogramTest, DropsTheDataWithItsOwner)
{
    auto owner2 = std::make_unique<QObject>();
    auto const data = fixture(owner2.get());
    view.setHistogramBins(data.get());
    EXPECT_EQ(view.getData(), data.get());
    owner2.reset();
    EXPECT_EQ(view.getData(), nullptr);
    QImage black(W, H, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    EXPECT_EQ(grab(), black);
}

TEST_F(HistogramTest, NewBinsRemoveTheMarkers)
{
    auto const data = fixture(&owner);
    view.setHistogramBins(data.get());
    view.setCurrentPoint(QColor(10, 20, 30));
    EXPECT_TRUE(view.getHasCurrentPoint());
    view.setHistogramBins(data.get());
    EXPECT_FALSE(view.getHasCurrentPoint());
}

struct MenuSeen
{
    bool shown = false;
    bool enabled = false;
    QStringList texts;
    QString checked;
};

// Right-clicks the view and looks at the menu it opens, then picks `choose` (or closes it).
MenuSeen rightClick(QWidget& view, QString const& choose = QString())
{
    MenuSeen seen;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen.shown = true;
        seen.enabled = menu->isEnabled();
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            seen.texts << action->text();
            if (action->isChecked())
                seen.checked = action->text();
            if (action->text() == choose)
                picked = action;
        }
        if (picked)
            picked->trigger();
        menu->close();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), view.mapToGlobal(QPoint(10, 10)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    return seen;
}

TEST_F(HistogramTest, ModeMenu)
{
    view.show();
    MenuSeen seen = rightClick(view, QStringLiteral("Red"));
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(seen.texts, (QStringList{"Overlay", "RGB", "Red", "Green", "Blue"}));
    EXPECT_EQ(seen.checked, QStringLiteral("Overlay"));
    EXPECT_EQ(view.getMode(), ModeR);

    // The viewer shows one channel: the menu opens disabled.
    view.setViewMode(true, ModeG);
    seen = rightClick(view);
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.enabled);
    EXPECT_EQ(seen.checked, QStringLiteral("Green"));
}

} // namespace

TEST_F(HistogramTest, TheColourReadoutIsEmptyUntilAPointIsReadAndThenShowsThreeSeparateValues)
{
    HistogramWidget widget;
    widget.resize(300, 200);
    widget.show();
    QCoreApplication::processEvents();
    QLabel* const labels[] = {widget.getLabelR(), widget.getLabelG(), widget.getLabelB()};
    for (QLabel* label : labels)
        EXPECT_EQ(label->text(), QString());

    widget.setLabelColors(QColor(255, 128, 0));
    QCoreApplication::processEvents();
    QStringList texts;
    for (QLabel* label : labels)
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{"255", "128", "0"}));
    // Each value stands apart from the next, so "255", "128" and "0" never read as "2551280".
    for (int i = 0; i + 1 < 3; ++i)
        EXPECT_GE(labels[i + 1]->geometry().left() - labels[i]->geometry().right(), 4) << i;
}
