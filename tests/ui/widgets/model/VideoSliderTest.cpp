/*
 * Drives a VideoSlider through its public calls and checks what comes out: painted pixels, tool
 * tips and signals. The fixture builds a fresh slider for each test, with 100 frames on 400
 * pixels, and its helpers turn frames into pixels so that expectations follow the widget's own
 * mapping. Bar tests compare one row of a grab with a string, while the marker and reference tests
 * repaint the picture with QPainter and count differing pixels. State is set first, then a grab
 * forces the paint, and only then are pixels or tips examined.
 */
#include "ModelWidgetsTestSupport.h"

#include "clip/K7QMarker.h"
#include "ui/widgets/model/VideoSlider.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

typedef QList<boost::shared_ptr<K7QMarker>> MarkerList;

// The defaults give a marker whose tip is its name alone. makeMarker takes the rating before the
// name, the reverse of the order here.
boost::shared_ptr<K7QMarker> marker(long frame, QString const& name, int rating = 0,
                                    QString const& comment = {}, bool thumbnailVisible = true)
{
    auto made = MarkerFactory::makeMarker(frame, rating, name, comment, QString());
    made->setThumbnailVisible(thumbnailVisible);
    return made;
}

class VideoSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(modelWidgetsApp(), nullptr);
        m_slider = std::make_unique<VideoSlider>(false, nullptr);
        m_slider->setRange(0, 99);
        m_slider->resize(400, 25);
    }

    // The slider position of a value, as the widget defines it.
    int pos(int value) const
    {
        // The span is the width less 5, so on 400 pixels the frames 0 to 99 map to 0 to 395; frame
        // 20 lands on 80 and frame 40 on 160.
        return QStyle::sliderPositionFromValue(m_slider->minimum(), m_slider->maximum(), value,
                                               m_slider->width() - 5, false);
    }

    // Row 10 of the painted slider: 'B' a buffered column, 'T' the bare track, '.' the rest.
    QString paintedRow() const
    {
        // Row 10 lies below the marker pictures, which cover rows 0 to 6, so markers cannot
        // disturb the bar check.
        QImage const image = m_slider->grab().toImage();
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so the comparison depends on the colour alone.
            QRgb const colour = image.pixel(x, 10) & 0xFFFFFFu;
            row += colour == (qRgb(79, 79, 79) & 0xFFFFFFu)   ? 'B'
                   : colour == (qRgb(14, 14, 14) & 0xFFFFFFu) ? 'T'
                                                              : '.';
        }
        return row;
    }

    // Takes bars as pixel columns with both ends included. A bar wins over the track and may pass
    // its edge: a forward bar ending at frame 99 reaches column 395 + 2 = 397, while the track
    // stops at 396. A pair whose left end exceeds its right paints nothing.
    QString expectedRow(std::vector<std::pair<int, int>> const& bars) const
    {
        QString row;
        for (int x = 0; x < m_slider->width(); ++x) {
            bool bar = false;
            for (auto const& [left, right] : bars)
                bar = bar || (left <= x && x <= right);
            row += bar ? 'B' : (x >= 3 && x <= m_slider->width() - 4) ? 'T' : '.';
        }
        return row;
    }

    // Reports `cached` frames buffered with the playhead at `anchor`, then moves the playhead.
    void buffer(int anchor, size_t cached, int value)
    {
        m_slider->setValue(anchor);
        m_slider->updateFramesBuffered(cached, 0.f);
        m_slider->setValue(value);
    }

    // The tool tip a hover at x brings up; the sentinel stays when none is shown.
    QString toolTipAt(int x)
    {
        QPoint const local(x, 5);
        QPoint const global = m_slider->mapToGlobal(local);
        // Puts a known text on screen first, so that a hover which shows nothing can be told from
        // one which shows a tip.
        QToolTip::showText(global, QStringLiteral("sentinel"), m_slider.get());
        QHelpEvent help(QEvent::ToolTip, local, global);
        EXPECT_TRUE(QApplication::sendEvent(m_slider.get(), &help));
        return QToolTip::text();
    }

    std::unique_ptr<VideoSlider> m_slider;
};

TEST_F(VideoSliderTest, CachedFramesBarGrowsForwardAndBackwardAndWraps)
{
    struct Case
    {
        char const* name;
        bool backwards;
        int anchor;
        size_t cached;
        int value;
        std::vector<std::pair<int, int>> bars; // in frames, before the position mapping
    };
    // Forward, the report fixes the far end: 10 + 30 = 40, so a playhead at 20 leaves 20 to 40.
    // Past the last frame it wraps: 90 + 30 = 120 becomes 20. Backward mirrors this: 50 - 20 = 30,
    // and 10 - 30 = -20 becomes 80. A playhead moved against the caching direction gets the count
    // from its new place, as 40 + 20 = 60.
    Case const cases[] = {
        {"forward", false, 10, 30, 20, {{20, 40}}},
        {"forward wraps to the start", false, 90, 30, 95, {{95, 99}, {0, 20}}},
        {"forward follows a playhead moved back", false, 50, 20, 40, {{40, 60}}},
        {"backward", true, 50, 20, 45, {{30, 45}}},
        {"backward wraps to the end", true, 10, 30, 10, {{0, 10}, {80, 99}}},
        {"backward follows a playhead moved on", true, 50, 20, 70, {{50, 70}}},
        {"all buffered follows the playhead", false, 0, 500, 50, {{50, 99}, {0, 50}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new slider per case keeps the buffered count and direction of one case out of the
        // next.
        m_slider = std::make_unique<VideoSlider>(false, nullptr);
        m_slider->setRange(0, 99);
        m_slider->resize(400, 25);
        m_slider->setCacheBackwards(c.backwards);
        buffer(c.anchor, c.cached, c.value);
        std::vector<std::pair<int, int>> pixels;
        for (auto const& [from, to] : c.bars)
            pixels.emplace_back(c.backwards ? pos(from) : pos(from) + 3, c.backwards ? pos(to) : pos(to) + 2);
        EXPECT_EQ(paintedRow(), expectedRow(pixels));
    }
}

TEST_F(VideoSliderTest, BarsStayAsTheyWereWhileCacheUpdatesAreOff)
{
    buffer(10, 30, 20);
    QString const first = paintedRow();
    EXPECT_EQ(first, expectedRow({{pos(20) + 3, pos(40) + 2}}));
    m_slider->enableCacheUpdate(false);
    m_slider->setValue(70);
    EXPECT_EQ(paintedRow(), first);
    m_slider->enableCacheUpdate(true);
    // The playhead has passed the buffered end, so the left column, 282, lies beyond the right
    // one, 162. No column matches and the expected row is bare track.
    EXPECT_EQ(paintedRow(), expectedRow({{pos(70) + 3, pos(40) + 2}}));
}

TEST_F(VideoSliderTest, BufferingReportFromAnotherThreadRepaintsThroughTheEventLoop)
{
    m_slider->setValue(10);
    // join() returns after the report is complete, so the grab on this thread sees the new count:
    // 10 + 30 = 40.
    std::thread([this] { m_slider->updateFramesBuffered(30, 30.f); }).join();
    EXPECT_EQ(paintedRow(), expectedRow({{pos(10) + 3, pos(40) + 2}}));
}

TEST_F(VideoSliderTest, MarkerToolTipsShowNameRatingAndComment)
{
    // The list is handed over as a bare pointer; the test keeps none and does not touch the list
    // afterwards.
    m_slider->setTimeMarkersHandler(new MarkerList{
        marker(20, "Take", 12), marker(60, "Focus", 0, "soft", false), marker(80, "Pick", 3, "hero shot")});
    m_slider->show();
    m_slider->grab();
    // Take is rated 12 but its tip stops at ten stars. A zero rating or an empty comment drops its
    // whole line.
    QString const stars10(10, QChar(0x2605));
    struct Case
    {
        int x;
        QString text;
    };
    // The cases bracket the hover area: offsets 4 to 13 from a marker's position answer, 3 and 14
    // do not. For frame 20 at position 80, x = 88 shows the tip while 83 and 94 leave the
    // sentinel. Focus shows that a marker with a hidden thumbnail still has a tip.
    Case const cases[] = {
        {pos(20) + 8, "Name: Take\nRating: " + stars10},
        {pos(60) + 4, "Name: Focus\nComment: soft"},
        {pos(80) + 13, QString("Name: Pick\nRating: ") + QString(3, QChar(0x2605)) + "\nComment: hero shot"},
        // At the key itself, or 11 pixels left of it, nothing is shown and the tip on screen stays.
        {pos(20) + 14, "sentinel"},
        {pos(20) + 3, "sentinel"},
        {pos(40), "sentinel"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(toolTipAt(c.x), c.text);
    }

    // An empty list, or none, leaves no tip after the next paint.
    m_slider->setTimeMarkersHandler(new MarkerList);
    m_slider->grab();
    EXPECT_EQ(toolTipAt(pos(20) + 8), "sentinel");
    // Filling the list again after an empty one shows that the tips come back.
    m_slider->setTimeMarkersHandler(new MarkerList{marker(20, "Back")});
    m_slider->grab();
    EXPECT_EQ(toolTipAt(pos(20) + 8), "Name: Back");
    m_slider->setTimeMarkersHandler(nullptr);
    m_slider->grab();
    EXPECT_EQ(toolTipAt(pos(20) + 8), "sentinel");
    QToolTip::hideText();
}

TEST_F(VideoSliderTest, MarkersOnOnePixelShowTheLaterOne)
{
    m_slider->setRange(0, 9999);
    m_slider->setTimeMarkersHandler(new MarkerList{marker(5000, "first"), marker(5001, "second")});
    // Guards the premise: about 25 frames share a pixel in this range, and if these two did not,
    // the test would say nothing about overlap.
    ASSERT_EQ(pos(5000), pos(5001));
    m_slider->show();
    m_slider->grab();
    EXPECT_EQ(toolTipAt(pos(5000) + 8), "Name: second");
    QToolTip::hideText();
}

// Thousands of markers on a few hundred pixels, some sharing a place with the other picture, out of order,
// as a ripple delete moves them and its undo brings them back: each list looks as every marker drawn in turn.
TEST_F(VideoSliderTest, CrowdedMarkersLookAsEachOneDrawnInTurnAcrossARippleAndItsUndo)
{
    m_slider->setRange(0, 9999);
    m_slider->resize(300, 25);
    auto const crowd = [](long gapStart, long gapLength) {
        std::vector<std::pair<long, bool>> made;
        for (long i = 0; i < 3000; ++i) {
            // 7919 shares no factor with 10000, so the 3000 frames are distinct but scattered: 0,
            // 7919, 5838, 3757 and so on.
            long const frame = (i * 7919) % 10000;
            if (frame >= gapStart && frame < gapStart + gapLength)
                continue;
            // Frames behind the gap close up: with a gap of 1500 from 4000, frame 5500 moves to
            // 4000 and frames 4000 to 5499 are dropped. A zero length drops and moves nothing.
            // Every third marker gets the hidden picture.
            made.emplace_back(frame >= gapStart + gapLength ? frame - gapLength : frame, i % 3 != 0);
        }
        return made;
    };
    struct Case
    {
        char const* name;
        std::vector<std::pair<long, bool>> markers;
    };
    Case const cases[] = {
        {"before", crowd(0, 0)},
        {"after a ripple delete", crowd(4000, 1500)},
        {"after its undo", crowd(0, 0)},
        {"one place, both pictures in turn", {{5000, true}, {5001, false}, {5002, true}}},
    };
    QPixmap const shown(":/images/videowin/marker", "PNG");
    QPixmap const hidden(":/images/videowin/marker_hidden", "PNG");
    // The slider is reused across the cases on purpose, so anything left over from the previous
    // list would show as differing pixels.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = new MarkerList;
        for (auto const& [frame, visible] : c.markers)
            list->append(marker(frame, "m", 0, QString(), visible));
        m_slider->setTimeMarkersHandler(list);
        QImage const grabbed = m_slider->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The old drawing, each marker in turn, and again with each marker drawn twice: where the two
        // differ a picture's soft edge took the stacking of markers on one place, and only a marker there
        // is asked for.
        auto const drawing = [&](int times) {
            QImage made(grabbed.size(), QImage::Format_RGB32);
            made.fill(grabbed.pixel(150, 24));
            QPainter painter(&made);
            painter.fillRect(3, 0, 300 - 6, 20, QColor(14, 14, 14));
            // List order is the stacking order: a later marker covers an earlier one at the same
            // place.
            for (auto const& [frame, visible] : c.markers)
                for (int i = 0; i < times; ++i)
                    painter.drawPixmap(QRect(pos(int(frame)) - 2, 0, 11, 7), visible ? shown : hidden);
            return made;
        };
        QImage const once = drawing(1);
        QImage const twice = drawing(2);
        int differing = 0;
        for (int y = 0; y < grabbed.height(); ++y)
            for (int x = 0; x < grabbed.width(); ++x) {
                QRgb const got = grabbed.pixel(x, y);
                bool const stacked = once.pixel(x, y) != twice.pixel(x, y);
                // A soft pixel counts as wrong if it shows the bare track, any other pixel if it
                // differs at all from the single drawing. For example, half-transparent white over
                // 14 gives about 134 once and 195 twice, so that pixel takes the looser check.
                differing += stacked ? got == qRgb(14, 14, 14) : got != once.pixel(x, y);
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(VideoSliderTest, WheelTurnLooksLikeAShortDrag)
{
    // Set before the signals are connected, so this change is not recorded in the list.
    m_slider->setValue(50);
    QStringList seen;
    QObject::connect(m_slider.get(), &QSlider::sliderPressed, [&] { seen << "pressed"; });
    QObject::connect(m_slider.get(), &QSlider::valueChanged,
                     [&](int v) { seen << QString("step %1").arg(v); });
    QObject::connect(m_slider.get(), &QSlider::sliderMoved,
                     [&](int v) { seen << QString("moved %1").arg(v); });
    QObject::connect(m_slider.get(), &QSlider::sliderReleased, [&] { seen << "released"; });
    QPoint const centre = m_slider->rect().center();
    QWheelEvent wheel(QPointF(centre), QPointF(m_slider->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_slider.get(), &wheel);
    // How far one notch of 120 moves the value depends on the scroll settings, so the result is
    // read back and needs only to differ from 50.
    int const moved = m_slider->value();
    ASSERT_NE(moved, 50);
    EXPECT_EQ(seen, (QStringList{"pressed", QString("step %1").arg(moved), QString("moved %1").arg(moved),
                                 "released"}));
}

// The whole picture against one the test paints from the layout rules: track, bar, markers and handle.
TEST_F(VideoSliderTest, PaintedSliderMatchesAReferencePicture)
{
    VideoSlider slider(true, nullptr);
    slider.setRange(0, 99);
    slider.resize(300, 25);
    slider.setValue(30);
    // Buffered from 30 to 30 + 25 = 55; moving the playhead to 40 then leaves a bar from 40 to 55.
    slider.updateFramesBuffered(25, 0.f);
    slider.setValue(40);
    slider.setTimeMarkersHandler(new MarkerList{marker(10, "a"), marker(70, "b", 0, QString(), false)});
    QImage const grabbed = slider.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), QSize(300, 25));

    auto const at = [&slider](int value) {
        return QStyle::sliderPositionFromValue(0, 99, value, slider.width() - 5, false);
    };
    QPixmap const handle = QPixmap(":/images/videowin/handle", "PNG");
    QPixmap const shown(":/images/videowin/marker", "PNG");
    QPixmap const hidden(":/images/videowin/marker_hidden", "PNG");
    // The rectangles below rely on these sizes: the shown marker is scaled to a quarter, 44 × 28
    // to 11 × 7, the hidden one is drawn as it is, and the handle has no target size.
    ASSERT_EQ(handle.size(), QSize(3, 20));
    ASSERT_EQ(shown.size(), QSize(44, 28));
    ASSERT_EQ(hidden.size(), QSize(11, 7));

    // Nothing is painted below the track, so the window's ground shows there.
    QImage expected(300, 25, QImage::Format_RGB32);
    expected.fill(grabbed.pixel(150, 24));
    QPainter painter(&expected);
    painter.fillRect(3, 0, 300 - 6, 20, QColor(14, 14, 14));
    // Both end columns belong to the bar, hence the + 1: at(40) is 119 and at(55) is 164, so it
    // covers columns 122 to 166, 45 pixels.
    painter.fillRect(at(40) + 3, 0, at(55) + 2 - (at(40) + 3) + 1, 20, QColor(79, 79, 79));
    painter.drawPixmap(QRect(at(10) - 2, 0, 11, 7), shown);
    painter.drawPixmap(QRect(at(70) - 2, 0, 11, 7), hidden);
    // Drawn last, over bar and markers. The handle is 3 pixels wide, so the - 1 centres it on the
    // bar's first column.
    painter.drawPixmap(at(40) + 3 - 1, 0, handle);
    painter.end();

    int differing = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 300; ++x)
            differing += grabbed.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    if (differing) {
        grabbed.save(QString::fromStdString(::testing::TempDir()) + "/video_slider_grabbed.png");
        expected.save(QString::fromStdString(::testing::TempDir()) + "/video_slider_expected.png");
    }
}

} // namespace
