// A generated raw clip at 100 % and 200 % in both scene windows, grabbed from the X server: every decoded
// row and column shows whole and unfiltered, whatever the parity of the window's size. The OpenGL window then
// plays the clip.
#include "GLTestSupport.h"

#include "viewer/render/VideoQuadTestSupport.h"

#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"
#include "viewer/render/gl/Scene.h"
#include "viewer/render/gl/SceneWidget.h"
#include "viewer/render/gl/VideoQuad.h"

#include "clip/kinds/K7QClip.h"
#include "frames/TovaZarnImage.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using gltest::GLTest;

namespace {

using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
using ImagePtr = boost::shared_ptr<TOVA::TovaZarnImage>;

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;
// Frames are numbered 0 to 23, so kFrames - 1 is both the slug's last frame and the number at
// which playback ends.
constexpr long kFrames = 24;
// mode and factor describe the same zoom and have to agree, since mode sets the window while
// factor sets what the grab is compared with.
struct View
{
    int width, height;
    SCENE::ZoomMode mode; // the zoom box's steps: 3 is 100 %, 6 is 200 %
    int factor;
};
// Even and odd margins in each direction at 100 %, and an odd window at 200 %.
constexpr View kViews[] = {{1144, 567, SCENE::ZoomMode(3), 1},
                           {1145, 568, SCENE::ZoomMode(3), 1},
                           {901, 601, SCENE::ZoomMode(3), 1},
                           {1144, 568, SCENE::ZoomMode(3), 1},
                           {1145, 601, SCENE::ZoomMode(6), 2}};

std::string nameOf(View const& view)
{
    return std::to_string(view.width) + "x" + std::to_string(view.height) + " at " +
           std::to_string(view.factor * 100) + " %";
}

class PixelExactViewTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // GTEST_SKIP() in the base only returns from the base's SetUp(), so the skip has to be
        // checked again here before anything is built.
        if (IsSkipped())
            return;
        pellix::test::SharedTimelineContextOptions options;
        options.maxMemory = 512ull << 20;
        options.maxGpuMemory = 512ull << 20;
        pellix::test::startSharedTimelineContext(options);
        QDir().mkpath(QString::fromStdString(dir.path()));
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = kPictureWidth;
        format.height = kPictureHeight;
        format.sliceRows = 40;
        clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, kFrames)));
        ASSERT_TRUE(clip->is_loaded());
        clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
        timeline->AppendNewTrack(TIMELINE::TrackVideo, true)
            ->Insert(boost::make_shared<TIMELINE::Slug>(clip, 0, 0, kFrames - 1));
    }

    // The largest difference of any colour code between the window and the decoded image magnified
    // `factor` times, with the picture's corner at the centred place rounded either way.
    static int largestDifference(QImage const& screen, TOVA::TovaZarnImage& image, int factor,
                                 std::string& where)
    {
        int const w = int(image.getImageWidth()), h = int(image.getImageHeight());
        auto const* bytes = reinterpret_cast<uint8_t const*>(image.getImageBuffer());
        int best = std::numeric_limits<int>::max();
        // At 1144 x 567 and factor 1, cx is (1144 - 640) / 2 = 252 and cy is (567 - 360) / 2 =
        // 103.5, so rows 103 and 104 are both tried as the top. A whole number gives the same
        // corner twice, which only repeats a comparison.
        double const cx = (screen.width() - factor * w) / 2.0, cy = (screen.height() - factor * h) / 2.0;
        for (int ox : {int(std::floor(cx)), int(std::ceil(cx))})
            for (int oy : {int(std::floor(cy)), int(std::ceil(cy))}) {
                int largest = 0;
                // A magnified picture larger than the window has a negative corner, so the walk is
                // clipped to the screen. At 1145 x 601 and factor 2, cx is (1145 - 1280) / 2 =
                // -67.5; with ox = -68, screen column 0 reads picture column 68 / 2 = 34.
                for (int sy = std::max(0, oy); sy < std::min(screen.height(), oy + factor * h); ++sy)
                    for (int sx = std::max(0, ox); sx < std::min(screen.width(), ox + factor * w); ++sx) {
                        QRgb const shown = screen.pixel(sx, sy);
                        // The division maps each block of factor x factor screen pixels onto one
                        // picture pixel. The clipped start keeps sx - ox and sy - oy from going
                        // negative, so truncation rounds down as needed.
                        int const x = (sx - ox) / factor, y = (sy - oy) / factor;
                        // Rows are read as tightly packed, w * 4 bytes apart.
                        uint8_t const* p = bytes + (size_t(y) * w + x) * 4; // B, G, R, A
                        largest = std::max({largest, std::abs(qRed(shown) - p[2]),
                                            std::abs(qGreen(shown) - p[1]), std::abs(qBlue(shown) - p[0])});
                    }
                // The maximum is taken per corner, so one placement has to fit all the compared
                // pixels. A picture shifted in only some of its rows fails at every corner.
                if (largest < best) {
                    best = largest;
                    where = "corner at " + std::to_string(ox) + ", " + std::to_string(oy);
                }
            }
        return best;
    }

    // Grabs the window until the picture shows (a few passes after the frame was taken), at most 2 codes
    // off the decoded image.
    static void expectOneToOne(QWindow& window, TOVA::TovaZarnImage& image, int factor)
    {
        std::string where;
        int difference = std::numeric_limits<int>::max();
        // The return value is not needed: after a time-out, difference and where still hold the
        // last grab's result, and the expectation below reports them.
        gltest::processUntil([&] {
            QImage const screen =
                window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            difference = largestDifference(screen, image, factor, where);
            return difference <= 2;
        });
        EXPECT_LE(difference, 2) << where;
    }

    // Members are destroyed in reverse order, so the timeline goes first, then the clip, and the
    // folder object they were built from last.
    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::K7QClip> clip;
    TimelinePtr timeline;
};

TEST_F(PixelExactViewTest, TheMetalWindowShowsTheDecodedFrameOneToOne)
{
    for (View const& view : kViews) {
        SCOPED_TRACE(nameOf(view));
        SCENE::SceneMetalWidget window(nullptr, PlayerTypeSilent, nullptr);
        window.resize(view.width, view.height);
        window.setClipMode(TOVA::ModeFull);
        window.setZoom(view.mode, float(view.factor));
        window.setTimeline(timeline, 3, false);
        window.show();
        window.enableCache();
        // Gives the decoded image only once the current frame is 3, the number passed to
        // setTimeline(). Anything before that counts as not shown yet and keeps the wait going.
        auto const shown = [&]() -> ImagePtr {
            auto const current = window.videoQuad()->currentFrame();
            return current && current->frame == 3 && !current->frames.isEmpty()
                       ? current->frames.first().image
                       : ImagePtr();
        };
        ASSERT_TRUE(gltest::processUntil([&] { return bool(shown()); }));
        // The shared pointer keeps this image alive through the comparison, whatever the window
        // does with its current frame meanwhile.
        ImagePtr const image = shown();
        ASSERT_EQ(image->getImageWidth(), kPictureWidth);
        ASSERT_EQ(image->getImageHeight(), kPictureHeight);
        expectOneToOne(window, *image, view.factor);
        window.disableCache();
    }
}

TEST_F(PixelExactViewTest, TheOpenGLWindowShowsTheDecodedFrameOneToOneAndPlaysTheClip)
{
    // Each view gets a fresh window, but the playback part runs for the first view only.
    bool played = false;
    for (View const& view : kViews) {
        SCOPED_TRACE(nameOf(view));
        SCENE::SceneWidget window;
        window.resize(view.width, view.height);
        window.initQtWidgetSettings(nullptr);
        window.show();
        // The quad is set up only after GL is initialised and more than one pass has run, so the
        // steps below meet a window that is already drawing.
        ASSERT_TRUE(
            gltest::processUntil([&] { return window.glInitialized() && window.scene()->passesRun() > 1; }));
        auto const& quad = window.videoQuad();
        quad->setClipMode(TOVA::ModeFull);
        window.setZoom(view.mode, float(view.factor));
        window.setTimeline(timeline, 3, false);
        window.enableCache();
        // The same test as for the Metal window, but on the quad's active textures: the front one
        // has to be frame 3 and still carry its decoded image.
        auto const shown = [&]() -> ImagePtr {
            auto const textures = quad->activeTextures();
            return !textures.empty() && textures.front()->frameNumber == 3 && textures.front()->frame.image
                       ? textures.front()->frame.image
                       : ImagePtr();
        };
        ASSERT_TRUE(gltest::processUntil([&] { return bool(shown()); }));
        ImagePtr const image = shown();
        ASSERT_EQ(image->getImageWidth(), kPictureWidth);
        expectOneToOne(window, *image, view.factor);

        if (!played) {
            // Played from the frame shown: later frames, in order, until the end stops it.
            played = true;
            // Holds the changes of the displayed number, polled once per turn of the event loop.
            // Repeats in a row are dropped, so a sorted list means strictly rising frames.
            std::vector<uint64_t> frames;
            window.play(false, false);
            gltest::processUntil([&] {
                uint64_t const f = quad->displayedFrame();
                if (frames.empty() || frames.back() != f)
                    frames.push_back(f);
                return f == uint64_t(kFrames - 1);
            });
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.back(), uint64_t(kFrames - 1));
            EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
            // Frames 3 to 23 are 21 numbers, and a poll can miss some that came and went between
            // two turns. The check therefore asks for (24 - 3) / 2 = 10 entries rather than all of
            // them.
            EXPECT_GE(frames.size(), size_t(kFrames - 3) / 2);
        }
        // Playback and caching end before the window is destroyed at the close of this iteration.
        window.stop();
        window.disableCache();
    }
}

} // namespace
