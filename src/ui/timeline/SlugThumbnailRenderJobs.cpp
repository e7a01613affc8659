/*
 * Turns one frame of a clip into a thumbnail tile in steps that the caller drives: start()
 * requests the frame, isFinished() is polled, and finish() emits the tile and lets go of the clip.
 * The decoding base class does the request and the failure handling, while its two subclasses
 * differ in how they shape the picture. ClipSlugThumbnailRenderJob picks one of them by clip type
 * and passes calls and the signal through. Failures don't stop the sequence: they end in a stock
 * picture in place of the frame.
 */
#include "ui/timeline/SlugThumbnailRenderJobs.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <boost/make_shared.hpp>

namespace {

constexpr int StereoClipType = 3;

} // namespace

DecodingSlugThumbnailJob::DecodingSlugThumbnailJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame,
                                                   double offset, double height, int index, int generation,
                                                   QObject* parent)
    : QObject(parent), m_clip(clip), m_frame(frame), m_offset(offset), m_height(height), m_index(index),
      m_generation(generation), m_connections(std::make_unique<BoostConnectionList>())
{
}

DecodingSlugThumbnailJob::~DecodingSlugThumbnailJob() = default;

void DecodingSlugThumbnailJob::start()
{
    // Without a loaded clip no image is requested, so isFinished() is true at once and finish()
    // still emits a tile, with the bad clip picture.
    if (!m_clip || !m_clip->is_loaded()) {
        m_badClip = true;
        return;
    }
    // Clearing first keeps a repeated start() from stacking a second aboutToClose handler; the
    // handler then stays connected until finish().
    m_connections->removeAll();
    m_connections->add(
        m_clip->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("TimelineThumbnail"))));
    std::vector<TOVA::frame_type> outputs(1);
    outputs.front().pixelType = ZarnImage::BGR8;
    if (export3dMode() == 0) {
        outputs.front().width = -1;
        outputs.front().height = -1;
    } else {
        // The stereo request already asks for the tile's two-to-one size: a height of 50 gives 100
        // by 50.
        outputs.front().width = int(2 * m_height);
        outputs.front().height = int(m_height);
    }
    TOVA::frame_spec const request(TOVA::ModeSixteenth, outputs, TOVA::RequestThumbnail, {}, 0, false, false,
                                   false, false, false, false, Effect::ResizeFilter::Type(6),
                                   Export3dMode(export3dMode()), false, false, false, {});
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence =
        boost::make_shared<TIMELINE::TimeLine_Core>(m_clip, true);
    // The clamp must come before the cast, since a frame of -1 would otherwise wrap to a huge
    // unsigned number.
    TOVA::FrameList const frames =
        TIMELINE::frame_t(request, sequence, (unsigned long)std::max(m_frame, 0L)).getFrameList();
    // An empty list leaves m_image null, which counts as finished and yields the bad decode
    // picture.
    if (!frames.isEmpty())
        m_image = frames.first().image;
}

bool DecodingSlugThumbnailJob::isFinished() const
{
    return !m_image || !m_image->isDecoding();
}

// Can be true only while an image is held, so not before start() or after finish().
bool DecodingSlugThumbnailJob::wasAborted() const
{
    return m_image && m_image->isAbortRequested();
}

void DecodingSlugThumbnailJob::finish()
{
    // The tile is made before the resets because createQImage() reads both m_image and m_clip.
    emit thumbnailCreated(
        SlugThumbnailTilePtr(new SlugThumbnailTile(createQImage(), m_offset, m_index, m_generation)));
    m_image.reset();
    m_clip.reset();
    m_connections->removeAll();
}

// The format string must match errorPlaces: one %s for the clip name, then one or two for the
// error text. An image still decoding is treated as failed.
QImage DecodingSlugThumbnailJob::decodedOr(char const* failure, int errorPlaces) const
{
    if (m_badClip)
        return StockThumbnailFactory::createBadClipImage();
    if (!m_image)
        return StockThumbnailFactory::createBadDecodeImage();
    if (m_image->isDecoding() || !m_image->isDecodeOk()) {
        // Named byte arrays keep the constData() pointers valid through the log call.
        QByteArray const name = m_clip ? m_clip->base_name().toLocal8Bit() : QByteArray();
        QByteArray const error = m_image->getErrorText().toLocal8Bit();
        if (errorPlaces == 2)
            Logger::Instance().log(4, failure, name.constData(), error.constData(), error.constData());
        else
            Logger::Instance().log(4, failure, name.constData(), error.constData());
        return StockThumbnailFactory::createBadDecodeImage();
    }
    return m_image->toQImage();
}

K7QClipSlugThumbnailRenderJob::K7QClipSlugThumbnailRenderJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                                             long frame, double offset, double height,
                                                             int index, int generation, QObject* parent)
    : DecodingSlugThumbnailJob(clip, frame, offset, height, index, generation, parent)
{
}

QImage K7QClipSlugThumbnailRenderJob::createQImage() const
{
    // Stock pictures are scaled too, so a height of 45.5 gives 91 by 45 whatever the source's
    // shape.
    return decodedOr("Thumbnail decode of %s failed: %s", 1)
        .scaled(int(2 * m_height), int(m_height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Clip3dSlugThumbnailRenderJob::Clip3dSlugThumbnailRenderJob(boost::shared_ptr<TOVA::Clip> const& clip,
                                                           long frame, double offset, double height,
                                                           int index, int generation, QObject* parent)
    : DecodingSlugThumbnailJob(clip, frame, offset, height, index, generation, parent)
{
}

int Clip3dSlugThumbnailRenderJob::export3dMode() const
{
    // Side by side, so the one image holds both eyes.
    return m_clip && m_clip->getClipType() == StereoClipType ? 2 : 0;
}

QImage Clip3dSlugThumbnailRenderJob::createQImage() const
{
    // Only a real decode goes through createThumbnail(); a stock picture holds no pair of eyes and
    // is returned as it is.
    bool const decoded = !m_badClip && m_image && !m_image->isDecoding() && m_image->isDecodeOk();
    // The one side-by-side decode has one error text; it stands for both eyes.
    QImage const image = decodedOr("3d Thumbnail decode of %s failed. Left: '%s', Right: '%s'", 2);
    return decoded ? TOVA::Clip3d::createThumbnail(image) : image;
}

ClipSlugThumbnailRenderJob::ClipSlugThumbnailRenderJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame,
                                                       double offset, double height, int index,
                                                       int generation)
    : QObject(nullptr)
{
    // The choice is made once, here. A null clip takes the plain job, whose start() handles it.
    // Passing this as parent makes the wrapper own the inner job.
    if (clip && clip->getClipType() == StereoClipType)
        m_inner = new Clip3dSlugThumbnailRenderJob(clip, frame, offset, height, index, generation, this);
    else
        m_inner = new K7QClipSlugThumbnailRenderJob(clip, frame, offset, height, index, generation, this);
    // Signal to signal, so listeners connect to the wrapper alone.
    connect(m_inner, &DecodingSlugThumbnailJob::thumbnailCreated, this,
            &ClipSlugThumbnailRenderJob::thumbnailCreated);
}

void ClipSlugThumbnailRenderJob::start()
{
    if (m_inner != nullptr)
        m_inner->start();
}

bool ClipSlugThumbnailRenderJob::isFinished() const
{
    return m_inner == nullptr || m_inner->isFinished();
}

// The inner job emits the tile during this call, through the connection made in the constructor.
void ClipSlugThumbnailRenderJob::finish()
{
    if (m_inner != nullptr)
        m_inner->finish();
}

bool ClipSlugThumbnailRenderJob::wasAborted() const
{
    return m_inner != nullptr && m_inner->wasAborted();
}
