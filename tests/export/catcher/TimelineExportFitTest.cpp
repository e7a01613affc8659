// A timeline export of a clip of another aspect than the timeline's shows the clip whole, as the viewer
// shows it: a taller picture is fitted by its height with black at the sides, a wider one by its width with
// black above and below, read back from the DPX frames with ffmpeg.
#include "TimelineExportSupport.h"

#include "clip/ClipFactory.h"
#include "support/StillSequenceFixture.h"
#include "timeline/SharedTimelineContext.h"

using namespace catchertest;

namespace {

class TimelineExportFitTest : public TimelineExportTest
{
protected:
    // A two-frame TIFF sequence of the size, white with a black middle 16 pixels in from each edge, as
    // ffmpeg writes one: the sequence's clip.
    boost::shared_ptr<TOVA::Clip> framedSequence(QString const& name, int width, int height)
    {
        QString const where = folder(name);
        for (int frame : {1001, 1002})
            EXPECT_TRUE(pellix::test::writeFramedStillWithFfmpeg(
                QStringLiteral("%1/%2.%3.tif").arg(where, name).arg(frame).toStdString(), width, height));
        return ClipFactory::clip(QStringLiteral("%1/%2.1001.tif").arg(where, name), 0);
    }
};

// The 8-bit grey of a picture file, row by row, as ffmpeg decodes it; empty when it reads nothing.
QByteArray greyOf(QString const& file)
{
    return runTool(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                    QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("gray"), QStringLiteral("-")});
}

} // namespace

TEST_F(TimelineExportFitTest, AClipOfAnotherAspectIsExportedWholeInsideTheTimelinesFrame)
{
    pellix::test::startSharedTimelineContext();
    int const w = 320, h = 180;
    struct Case
    {
        char const* name;
        QSize size;
        // The picture's place in the frame: x, y, width, height.
        QRect picture;
    } const cases[] = {
        {"taller", {400, 300}, {40, 0, 240, 180}},
        {"wider", {400, 150}, {0, 30, 320, 120}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const timelineClip = framedSequence(QStringLiteral("plate%1").arg(c.name), w, h);
        auto const other =
            framedSequence(QStringLiteral("other%1").arg(c.name), c.size.width(), c.size.height());
        ASSERT_TRUE(timelineClip && timelineClip->is_loaded() && other && other->is_loaded());
        QString const out = folder(QStringLiteral("fit-%1").arg(c.name)) + QLatin1Char('/');
        auto const job = exportTimeline(placedTimeline({timelineClip, other}, {{0, 0, 1}, {2, 0, 1}}),
                                        ExportFormat::DPX, out, [w, h](ExportFormat& format) {
                                            format.width = w;
                                            format.height = h;
                                        });
        ASSERT_TRUE(job);
        ASSERT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        QStringList const frames = filesBelow(out, QStringLiteral("*.dpx"));
        ASSERT_EQ(frames.size(), 4);
        for (QString const& frame : frames.mid(2)) {
            SCOPED_TRACE(frame.toStdString());
            QByteArray const grey = greyOf(frame);
            ASSERT_EQ(grey.size(), w * h);
            auto const at = [&grey](int x, int y) { return int(std::uint8_t(grey[y * w + x])); };
            QRect const p = c.picture;
            // The picture's white edge all round: nothing of it is cut.
            for (auto const& [x, y] :
                 {std::pair{p.center().x(), p.top() + 2}, std::pair{p.center().x(), p.bottom() - 2},
                  std::pair{p.left() + 2, p.center().y()}, std::pair{p.right() - 2, p.center().y()}})
                EXPECT_GT(at(x, y), 180) << "the white edge at " << x << "," << y;
            EXPECT_LT(at(p.center().x(), p.center().y()), 40) << "the black middle";
            // Black beside it, where the frame is wider than the picture, or above and below it.
            if (p.left() > 0) {
                EXPECT_LT(at(p.left() / 2, h / 2), 40) << "the left border";
                EXPECT_LT(at(w - 1 - p.left() / 2, h / 2), 40) << "the right border";
            }
            if (p.top() > 0) {
                EXPECT_LT(at(w / 2, p.top() / 2), 40) << "the top border";
                EXPECT_LT(at(w / 2, h - 1 - p.top() / 2), 40) << "the bottom border";
            }
        }
    }
}
