/*
 * Shows an AudioWaveformView by itself and checks its layout, the delayed rendering on each
 * track's thread, the search for the clap, and the mouse and wheel handling. The clips come from
 * WAV files of one constant level with a single differing sample, so positions can be worked out
 * by hand. A test sets clip, source and frame, then runs the event loop until the renderer has
 * finished, and only then searches or zooms. Without that wait the search would have no finished
 * waveform to work on.
 */
#include "ui/audio/AudioWaveformView.h"
#include "audio/AudioTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "playback/AudioWaveformRenderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>

#include <atomic>

namespace {

// Qt allows one application object per process, so one that already exists is reused.
void ensureApp()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv for as long as it lives, so they must outlast
    // this call.
    static int argc = 1;
    static char name[] = "test_audio";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's thread storage is gone by the time statics are.
    new QApplication(argc, argv);
}

// Runs the event loop until `done` or ten seconds have passed.
template <typename Done> bool spin(Done done)
{
    // Events have to be processed while waiting, since timers and signals queued from the renderer
    // thread are delivered on this thread.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a timeout gives false while a condition met at the last
    // moment still counts.
    return done();
}

class AudioWaveformViewTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureApp(); }
    // A 24 fps audio clip of 100 frames whose samples are all `level`, with one clap of `clap` at `at`.
    boost::shared_ptr<TOVA::AudioClip> clip(int16_t level, int16_t clap, int at)
    {
        // 48000 samples a second at 24 fps make 2000 samples a frame.
        int const samples = 100 * 2000;
        QByteArray data;
        for (int i = 0; i < samples; ++i) {
            // WAV data is little-endian. As an unsigned value -100 is 0xFF9C, written as 9C and
            // then FF; the unsigned type keeps the shift below free of sign bits.
            uint16_t const v = uint16_t(i == at ? clap : level);
            data += char(v & 0xFF);
            data += char(v >> 8);
        }
        // The name is fixed, so a second clip in the same test would overwrite the file of the
        // first.
        std::string const path = dir.file("clap.wav");
        pellix::test::WavFileBuilder().fmt(1, 1, 48000, 16).data(data).write(path);
        return pellix::test::makeAudioClip(path, 100, 24, 1);
    }
    AudioWaveformSourcePtr externalSource(boost::shared_ptr<TOVA::AudioClip> const& c)
    {
        // The source needs the opened audio file, which is reached through the external audio
        // class and not through the base type.
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(c->getBaseAudio());
        return boost::make_shared<AudioWaveformExternalSource>(c, audio->getAudioClip(), 0);
    }
    static void press(AudioWaveformTrackItem* track, Qt::MouseButton button, double x)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setButton(button);
        event.setButtons(button);
        event.setPos(QPointF(x, 5));
        // An event built by hand has no positions filled in, so item and scene coordinates are
        // both set and made to agree.
        event.setScenePos(track->mapToScene(QPointF(x, 5)));
        // Sent straight to the track, so no hit test can give the press to an item lying above it.
        track->scene()->sendEvent(track, &event);
    }

    pellix::test::TempDir dir;
};

} // namespace

TEST_F(AudioWaveformViewTest, LayoutOfHeaderMarkerAndTracks)
{
    AudioWaveformView view;
    view.resize(500, 400);
    view.show();
    // Showing and resizing take effect through events, so the sizes below hold only after the
    // header has its full width.
    ASSERT_TRUE(spin([&] { return view.header()->boundingRect().width() == 500; }));
    EXPECT_EQ(view.header()->boundingRect(), QRectF(0, 0, 500, 20));
    EXPECT_EQ(view.waveform()->pos(), QPointF(0, 20));
    // The header takes 20 of the 400 pixels in height; the two tracks share the other 380, 190
    // each.
    EXPECT_EQ(view.waveform()->boundingRect(), QRectF(0, 0, 500, 380));
    QList<AudioWaveformTrackItem*> const tracks = view.waveform()->tracks();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0]->pos(), QPointF(0, 0));
    EXPECT_EQ(tracks[1]->pos(), QPointF(0, 190));
    EXPECT_EQ(tracks[1]->boundingRect().height(), 190);
    // The window shows 12 frames on each side of the current one, 25 in all. At 500 / 25 = 20
    // pixels a frame, the middle one starts at 12 * 20 = 240.
    EXPECT_EQ(view.waveform()->frameMarker()->rect(), QRectF(240, 0, 20, 380));
    EXPECT_EQ(view.header()->leftText()->text(), QStringLiteral("-12"));
    EXPECT_EQ(view.header()->rightText()->text(), QStringLiteral("+12"));
    EXPECT_EQ(view.scene()->backgroundBrush().color(), QColor(Qt::black));

    // The frame number sits over the marker and turns red on the clip's video slate frame.
    auto const c = clip(0, 0, 0);
    view.setClip(c);
    view.setFrame(40);
    QGraphicsSimpleTextItem* const number = view.header()->frameText();
    EXPECT_EQ(number->text(), QStringLiteral("40"));
    // The text is centred on the marker, whose middle is 240 + 20 / 2 = 250.
    EXPECT_NEAR(number->x() + number->boundingRect().width() / 2, 250.0, 0.01);
    EXPECT_EQ(number->brush().color(), QColor(100, 100, 100));
    c->getBaseAudio()->setVideoSlateFrame(40);
    // No call to the view comes between, so the header has to follow the change in the audio
    // object by itself.
    EXPECT_EQ(number->brush().color(), QColor(255, 0, 0));
    view.setFrame(41);
    EXPECT_EQ(number->brush().color(), QColor(100, 100, 100));
}

TEST_F(AudioWaveformViewTest, ABurstOfChangesRendersOnceAndTheSlatePointFindsTheClap)
{
    auto const c = clip(-100, 20000, 12 * 2000 + 777); // frame 12: the middle of a 25-frame window at 12
    AudioWaveformView view;
    view.resize(500, 220);
    view.show();
    AudioWaveformTrackItem* const track = view.waveform()->tracks()[0];
    std::atomic<int> starts{0};
    QObject::connect(
        track->renderer(), &QThread::started, track->renderer(), [&] { ++starts; }, Qt::DirectConnection);
    QList<std::pair<int, qint32>> offsets;
    QObject::connect(&view, &AudioWaveformView::scrubberOffsetChanged, [&](int index, qint32 offset) {
        offsets.append({index, offset});
    });
    view.setClip(c);
    view.setAudioSource(0, externalSource(c));
    view.setFrame(12);
    // Three changes have been made and the render is still waiting, which is what lets them share
    // one start.
    EXPECT_TRUE(track->renderPending());
    // All three conditions are needed: a count of 1 alone also holds while the thread is still
    // running, and a pending render would mean a second start.
    ASSERT_TRUE(
        spin([&] { return starts == 1 && track->renderer()->isFinished() && !track->renderPending(); }));
    // Tiles can arrive after the thread has ended, so the event loop runs on. The result is
    // ignored because the checks below report a shortfall with its numbers.
    spin([&] { return track->tileSet()->tiles().size() == 10; });
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(track->tileSet()->tiles().size(), 10u);
    EXPECT_FALSE(track->scrubber()->isVisible());

    // The window starts at frame 0, so the clap lies at sample 24777 of it.
    view.findSlatePoint(0);
    EXPECT_TRUE(track->scrubber()->isVisible());
    ASSERT_FALSE(offsets.isEmpty());
    EXPECT_EQ(offsets.last(), std::make_pair(0, qint32(24777)));
    int64_t const perBlock = 50000 / 500;
    // The window's 25 * 2000 = 50000 samples over 500 pixels give 100 samples a block, and 24777 /
    // 100 is cut to 247. The scrubber sits on a whole block while the signal carries the exact
    // sample.
    EXPECT_EQ(track->scrubber()->x(), double(24777 / perBlock));

    // A right press does not move the scrubber; a left press does.
    double const x = track->scrubber()->x();
    press(track, Qt::RightButton, 10);
    EXPECT_EQ(track->scrubber()->x(), x);
    press(track, Qt::LeftButton, 10);
    EXPECT_EQ(track->scrubber()->x(), 10.0);

    // The second track has no source: finding its slate point changes nothing.
    AudioWaveformTrackItem* const other = view.waveform()->tracks()[1];
    view.findSlatePoint(1);
    EXPECT_FALSE(other->scrubber()->isVisible());
    view.findSlatePoint(7); // no such track
}

TEST_F(AudioWaveformViewTest, SilentPeaksLeaveTheScrubberAndTheWheelZooms)
{
    // Every sample is below zero, so there is no peak for the search to take.
    auto const c = clip(-100, -3000, 50);
    AudioWaveformView view;
    view.resize(300, 120);
    view.show();
    AudioWaveformTrackItem* const track = view.waveform()->tracks()[0];
    view.setClip(c);
    view.setAudioSource(0, externalSource(c));
    view.setFrame(50);
    // The block count matches the width of 300 pixels, one block each, which shows that the render
    // was made for the current size.
    ASSERT_TRUE(spin([&] {
        return !track->renderPending() && track->renderer()->isFinished() &&
               track->renderer()->getWaveformBlockCount() == 300;
    }));
    track->moveScrubber(33);
    view.findSlatePoint(0);
    // A search that finds nothing must leave the scrubber where it was put, not send it to 0.
    EXPECT_EQ(track->scrubber()->x(), 33.0);

    QGraphicsSceneWheelEvent away(QEvent::GraphicsSceneWheel);
    away.setDelta(120);
    for (int i = 0; i < 12; ++i)
        track->scene()->sendEvent(track, &away);
    // Turning the wheel away lowers the factor. The comparison has a tolerance because tenths are
    // not exact in binary.
    EXPECT_NEAR(track->zoomFactor(), 0.1, 1e-9);
    // The track's own factor is used, so its rounding error is on both sides. At 0.1 the product
    // -214748364.8 is cut towards zero to -214748364.
    EXPECT_EQ(track->lowScale(), int32_t(-2147483648.0 * track->zoomFactor()));
    QGraphicsSceneWheelEvent towards(QEvent::GraphicsSceneWheel);
    towards.setDelta(-120);
    for (int i = 0; i < 12; ++i)
        track->scene()->sendEvent(track, &towards);
    EXPECT_NEAR(track->zoomFactor(), 0.9, 1e-9);
    // The upper end uses 2147483647, one less than the lower end's magnitude, because that is the
    // largest int32_t.
    EXPECT_EQ(track->highScale(), int32_t(track->zoomFactor() * 2147483647.0));
}
