/*
 * Renders a clip's thumbnail in steps that its caller drives: begin() holds the loaded clip and
 * asks a one-clip timeline for the poster frame, the image then decodes on its own, and finish()
 * turns the outcome into a QImage, emits it and lets everything go. The decoding kinds share this
 * path and differ in createQImage(), which picks the log text and the decoration; stills also
 * replace begin(). The audio kind decodes nothing and answers a ready picture. finish() has to
 * come last, because it drops the lazy clip that begin() and the failure log read.
 */
#include "ui/browser/model/ClipRenderJobs.h"

#include "clip/ClipPath.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/ColorSpace.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <boost/make_shared.hpp>

namespace {

// The decoder's own 1/16 picture with the clip's look and framing, as 8-bit BGR for the view.
TOVA::frame_spec thumbnailRequest()
{
    std::vector<TOVA::frame_type> outputs(1);
    outputs.front().gpuResident = false;
    outputs.front().pixelType = ZarnImage::BGR8;
    outputs.front().width = -1;
    outputs.front().height = -1;
    // Still sequences convert from their own space to this one; raw clips ignore it.
    outputs.front().colorSpace = pixel::displayColorSpace();
    return TOVA::frame_spec(TOVA::ModeSixteenth, outputs, TOVA::RequestThumbnail, {}, 0, false, false, false,
                            false, false, false, Effect::ResizeFilter::Type(6), Export3dMode(0), false, false,
                            false, {});
}

QString nameOf(boost::shared_ptr<TOVA::LazyClip> const& lazyClip)
{
    // A null lazy clip gives an empty name, so the failure log can be written without a check of
    // its own.
    return lazyClip ? lazyClip->getName() : QString();
}

} // namespace

DecodingRenderJob::DecodingRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent)
    : QObject(parent), m_lazyClip(std::move(lazyClip)), m_connections(std::make_unique<BoostConnectionList>())
{
}

DecodingRenderJob::~DecodingRenderJob() = default;

boost::shared_ptr<TOVA::Clip> DecodingRenderJob::holdClip()
{
    // A null lazy clip, a null clip and a clip that is not loaded all end the same way: the flag
    // is set and the caller gets null.
    boost::shared_ptr<TOVA::Clip> const clip =
        m_lazyClip ? m_lazyClip->getClip() : boost::shared_ptr<TOVA::Clip>();
    if (!clip || !clip->is_loaded()) {
        m_notLoaded = true;
        return {};
    }
    m_notLoaded = false;
    // A job can begin again after an aborted decode, so the connection of the earlier run goes
    // first and the vetoes do not pile up.
    m_connections->removeAll();
    m_connections->add(clip->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("BrowserThumbnail"))));
    return clip;
}

ThumbnailFrameDecode startThumbnailFrameDecode(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long frame)
{
    ThumbnailFrameDecode decode;
    // The in and out points are set on a copy, so the clip passed in keeps its own.
    boost::shared_ptr<TOVA::Clip> const copy = clip ? clip->copy(false, true) : nullptr;
    if (!copy)
        return decode;
    // Clamped before the cast: a first frame of -1 becomes 0, where a plain cast to unsigned long
    // would give a huge frame number.
    copy->setIn((unsigned long)std::max<long>(copy->getFirstFrame(), 0));
    copy->setOut((unsigned long)std::max<long>(copy->getLastFrame(), 0));
    decode.timeline = boost::make_shared<TIMELINE::TimeLine_Core>(copy, true);
    TOVA::FrameList const frames =
        TIMELINE::frame_t(thumbnailRequest(), decode.timeline, frame).getFrameList();
    // An empty list leaves the image null, which isFinished() counts as finished and picture()
    // answers with the bad-decode picture.
    if (!frames.isEmpty())
        decode.image = frames.first().image;
    return decode;
}

void DecodingRenderJob::getFrame(boost::shared_ptr<TOVA::Clip> const& clip)
{
    // The clip must not be null here, since its poster frame is read before
    // startThumbnailFrameDecode() makes its own null check; both callers see to that.
    ThumbnailFrameDecode const decode =
        startThumbnailFrameDecode(clip, (unsigned long)std::max<long>(clip->getPosterFrame(), 0));
    m_timeline = decode.timeline;
    m_image = decode.image;
}

void DecodingRenderJob::prepare()
{
    begin();
    // Set even when begin() found no loaded clip, so the start() that follows does not try to open
    // it a second time.
    m_begunInPreparation = true;
}

void DecodingRenderJob::start()
{
    // Runs after an aborted decode begin again on the queue's thread.
    if (m_begunInPreparation) {
        // Only one start() is skipped: after prepare(), the first start() finds the decode begun
        // and the second one, following an abort, calls begin() again.
        m_begunInPreparation = false;
        return;
    }
    begin();
}

void DecodingRenderJob::begin()
{
    if (boost::shared_ptr<TOVA::Clip> const clip = holdClip())
        getFrame(clip);
}

bool DecodingRenderJob::isFinished() const
{
    // No image counts as finished, so a clip that did not load still reaches finish() and its
    // stock picture instead of being waited for.
    return !m_image || !m_image->isDecoding();
}

bool DecodingRenderJob::wasAborted() const
{
    return m_image && m_image->isAbortRequested();
}

void DecodingRenderJob::waitForDecode()
{
    if (m_image)
        m_image->waitForAsync(-1);
}

void DecodingRenderJob::finish()
{
    // The picture is made before the resets, because createQImage() reads the image and, for the
    // log, the name of the lazy clip.
    emit thumbnailCreated(createQImage());
    m_image.reset();
    m_timeline.reset();
    m_lazyClip.reset();
    m_connections->removeAll();
}

QImage DecodingRenderJob::picture(char const* failure, QImage (*decorate)(QImage const&)) const
{
    // Tested before the image: a clip that did not load has no image either on a first run, and
    // would otherwise show as a bad decode.
    if (m_notLoaded)
        return StockThumbnailFactory::createBadClipImage();
    QImage const decoded = decodedOrBadDecode(failure);
    // A picture that carries a text under "error" is answered undecorated, so a failure picture
    // marked that way is not dressed up as a frame.
    if (!decorate || !decoded.text(QStringLiteral("error")).isEmpty())
        return decoded;
    return decorate(decoded);
}

QImage DecodingRenderJob::decodedOrBadDecode(char const* failure) const
{
    if (!m_image)
        return StockThumbnailFactory::createBadDecodeImage();
    // Nothing waits here, so a decode still running counts as failed, and so does one with an
    // abort requested even if it decoded well.
    if (m_image->isDecoding() || !m_image->isDecodeOk() || m_image->isAbortRequested()) {
        // `failure` is the format string and must hold two %s, the clip's name first and the
        // decode's error text second.
        Logger::Instance().log(4, failure, nameOf(m_lazyClip).toLocal8Bit().constData(),
                               m_image->getErrorText().toLocal8Bit().constData());
        return StockThumbnailFactory::createBadDecodeImage();
    }
    return m_image->toQImage();
}

K7QClipRenderJob::K7QClipRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent)
    : DecodingRenderJob(std::move(lazyClip), parent)
{
}

QImage K7QClipRenderJob::createQImage() const
{
    // toQImage already answers a picture of its own.
    return picture("Thumbnail decode of %s failed: %s", nullptr);
}

Clip3dRenderJob::Clip3dRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent)
    : DecodingRenderJob(std::move(lazyClip), parent)
{
}

QImage Clip3dRenderJob::createQImage() const
{
    return picture("3d Thumbnail decode of %s failed. Image: '%s'", &TOVA::Clip3d::createThumbnail);
}

StillRenderJob::StillRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent)
    : DecodingRenderJob(std::move(lazyClip), parent)
{
}

void StillRenderJob::begin()
{
    boost::shared_ptr<TOVA::Clip> const clip = holdClip();
    if (!clip)
        return;
    QString const path = m_lazyClip->getPath();
    // Without the ending no decode starts, the image stays null and finish() answers the
    // bad-decode picture.
    if (!path.endsWith(QLatin1String(".still"), Qt::CaseInsensitive))
        return;
    // toULong() gives 0 for text that is not a number, so a path with no readable frame falls back
    // to frame 0.
    long const startFrame = long(TOVA::ClipPath::getStillPathStartFrame(path).toULong());
    long const endFrame = long(TOVA::ClipPath::getStillPathEndFrame(path).toULong());
    auto const still =
        boost::make_shared<TOVA::StillClip>(clip->copy(false, true), startFrame, endFrame,
                                            TOVA::ClipPath::getStillPathStillId(path), QByteArray());
    // getFrame() decodes the poster frame, so the still's poster is set to the frame the still
    // starts at.
    still->setPosterFrame(startFrame);
    getFrame(still);
}

QImage StillRenderJob::createQImage() const
{
    return picture("Thumbnail decode of %s failed: %s", &TOVA::StillClip::createThumbnail);
}

AudioClipRenderJob::AudioClipRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent)
    : QObject(parent), m_lazyClip(std::move(lazyClip)), m_picture(StockThumbnailFactory::createWavImage())
{
}

void AudioClipRenderJob::start()
{
    // The clip is opened only to learn whether it loads, and this job holds no veto on its
    // closing. The flag starts out false, so without this step the stock audio picture would also
    // stand for a clip that cannot be loaded.
    boost::shared_ptr<TOVA::Clip> const clip =
        m_lazyClip ? m_lazyClip->getClip() : boost::shared_ptr<TOVA::Clip>();
    m_notLoaded = !clip || !clip->is_loaded();
}

void AudioClipRenderJob::finish()
{
    emit thumbnailCreated(createQImage());
    m_lazyClip.reset();
}

QImage AudioClipRenderJob::createQImage() const
{
    return m_notLoaded ? StockThumbnailFactory::createBadClipImage() : m_picture;
}
