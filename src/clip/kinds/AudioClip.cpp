#include "clip/kinds/AudioClip.h"

#include "audio/AudioRounding.h"
#include "audio/ClipExternalAudio.h"
#include "clip/ClipHooks.h"
#include "clip/ClipMetadataStore.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/BlackFrameSource.h"
#include "clip/kinds/ClipInternalAudio.h"
#include "core/BoostConnectionList.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/StaticImage_Component.h"
#include "time/TimeCode.h"

#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <limits>
#include <mutex>

namespace TOVA {

namespace {

// The display picture with the pixels a static source reads; `pixels` is null when the image cannot be
// shown as it is (none, empty, or not packed 8-bit BGR).
struct DisplayPicture
{
    boost::shared_ptr<TovaZarnImage> image;
    // Points into the buffer of `image`, so it may be read only while a copy of that pointer is
    // held.
    unsigned char const* pixels = nullptr;
    unsigned long width = 0;
    unsigned long height = 0;
};

// Replaced on the GUI thread while frame threads read it.
std::mutex& displayMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Starts with an empty image rather than a null one, and with null pixels, so frames are black
// until setDisplayImage gives a picture that can be shown.
DisplayPicture& displayPictureStore()
{
    static DisplayPicture picture{
        boost::shared_ptr<TovaZarnImage>(new TovaZarnImage(0, 0, ZarnImage::PixelType(0)))};
    return picture;
}

// Returns a copy taken under the lock. The copy shares the image, so its pixels stay readable
// after the lock is let go and setDisplayImage has put in another picture.
DisplayPicture displayPicture()
{
    std::lock_guard<std::mutex> lock(displayMutex());
    return displayPictureStore();
}

} // namespace

// The order matters: m_audio must exist before lastFrame() can count frames, and m_loaded must be
// settled before fillMetadata(), because the edge time codes take the offline path while it is
// false.
AudioClip::AudioClip(QString const& path, unsigned long numerator, unsigned long denominator,
                     QList<boost::shared_ptr<K7QMarker>>* markers)
    : ClipBase(path), m_frameSize(62, 62), m_pixelType(ZarnImage::BGR8),
      m_connections(new BoostConnectionList), m_metadata(new ClipMetadataStore),
      m_ownerConnections(new BoostConnectionList)
{
    m_loaded = false;
    if (isAudioPath(path))
        m_audio.reset(new ClipExternalAudio);
    else
        m_audio.reset(new ClipInternalAudio);

    m_frameRate.numerator = numerator;
    m_frameRate.denominator = denominator;
    // A zero denominator gives a tiny rate instead of a division by zero; 24000 over 1001 gives
    // about 23.976.
    m_frameRate.fps = denominator ? double(numerator) / double(denominator) : 0.0001;
    m_audio->setFrameRate(m_frameRate);
    m_audio->setExternalAudioFile(path, QString(), 0, 0, 0);

    bool const hasData = m_audio->audioDataExists();
    // The out point is the last frame played, not one past it: a sound of 250 frames gets 249.
    m_out = hasData ? lastFrame() : 0;
    m_loaded = m_audio->audio_num_samples() != 0;
    if (!m_loaded) {
        m_errorText = QStringLiteral("The audio file could not be opened.");
        // A file that is there but refused says why.
        auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(m_audio);
        // Only external audio can give a reason; for internal audio the cast yields null and the
        // general message stands.
        QString const why = external ? external->lastRefusal() : QString();
        if (!why.isEmpty())
            m_errorText = QStringLiteral("The audio file could not be opened: %1").arg(why);
    }
    if (hasData)
        fillMetadata();

    // The signals are connected only now, so nothing the audio raised while it was being set up
    // above reaches this clip's handlers.
    setAudio(m_audio);
    if (markers) {
        // Markers are copied, so the clip shares none with the caller's list; null entries are
        // skipped.
        for (boost::shared_ptr<K7QMarker> const& marker : *markers)
            if (marker)
                m_markers.append(marker->copy());
    }
}

AudioClip::~AudioClip() = default;

// Looks at the ending of the name alone, in any case and without asking for a dot; the file is not
// opened. The constructor picks the kind of audio object by this.
bool AudioClip::isAudioPath(QString const& path)
{
    return path.endsWith(QLatin1String("WAV"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("mp3"), Qt::CaseInsensitive);
}

// An image that cannot be shown, or null, is still stored and returned by displayImage(), but with
// null pixels, which getFrame and createDecodeGraph answer with black. The picture is made ready
// before the lock is taken, so frame threads wait only for the swap.
void AudioClip::setDisplayImage(boost::shared_ptr<TovaZarnImage> image)
{
    DisplayPicture picture{image};
    if (image && image->getImageWidth() > 0 && image->getImageHeight() > 0 &&
        image->getPixelType() == ZarnImage::BGR8) {
        picture.pixels = reinterpret_cast<unsigned char const*>(image->getImageBuffer());
        picture.width = (unsigned long)image->getImageWidth();
        picture.height = (unsigned long)image->getImageHeight();
    }
    std::lock_guard<std::mutex> lock(displayMutex());
    displayPictureStore() = picture;
}

boost::shared_ptr<TovaZarnImage> AudioClip::displayImage()
{
    return displayPicture().image;
}

// Describes the sound as it was opened, with frames numbered from zero: a count of 250 gives end
// time codes for frame 249. The values are not refreshed here when the audio is replaced later.
void AudioClip::fillMetadata()
{
    using namespace ClipMetadata;
    long const count = frame_count();
    long const last = count - 1;
    ClipMetadataStore& store = *m_metadata;
    auto const put = [&store](Key key, QVariant const& value) { store.items[key].value = value; };
    auto const edge = [this](long frame) {
        TimeCode code;
        getEdgeTimeCode(code, frame);
        return code.toString();
    };
    put(FramerateNumerator, QString::number(m_frameRate.numerator));
    put(FramerateDenominator, QString::number(m_frameRate.denominator));
    put(AbsoluteTimecodeStart, m_audio->getFrameAudioTimeCode(0));
    put(AbsoluteTimecodeEnd, m_audio->getFrameAudioTimeCode(last));
    put(EdgeTimecodeStart, edge(0));
    put(EdgeTimecodeEnd, edge(last));
    put(AudioChannelCount, int(m_audio->audio_channel_count()));
    put(VideoFrameCount, int(count));
    put(FilePath, path());
    put(DurationTimecode,
        TimeCode(QStringLiteral("00:00:00:00"), rate(), std::int32_t(count), false).toString());
}

void AudioClip::setAudio(boost::shared_ptr<ClipBaseAudio> const& audio)
{
    m_audio = audio;
    // Both connections share one list, so clearing it drops the link to the former audio and the
    // one to m_zarnInfo, and both have to be made again. Without the clearing, a second call would
    // run each handler twice. The audio must not be null.
    m_connections->removeAll();
    m_connections->add(m_audio->audioChanged.connect([this] { externalAudioChanged(); }));
    m_connections->add(m_zarnInfo.changed.connect([this] { zarnInfoChanged(); }));
}

bool AudioClip::isExternalAudio() const
{
    return m_audio->isExternalAudio();
}

// Builds a new clip from the path, which opens the file again, then lays this clip's state over
// it. The copy gets no edit owner; since getMarkers() answers with the owner's markers when there
// is one, those become the copy's own.
boost::shared_ptr<Clip> AudioClip::copy(bool autoSave, bool keepId)
{
    boost::shared_ptr<AudioClip> clip(new AudioClip(path(), m_frameRate.numerator, m_frameRate.denominator));
    clip->setPixelType(m_pixelType);
    clip->setCustomSize(m_frameSize);
    clip->m_zarnInfo.copyFrom(m_zarnInfo);
    clip->noteUnreadSidecar(unreadSidecar());
    // The pieces of a split keep the channel's name the user sees, as a raw clip's copy does.
    clip->m_name = m_name;
    {
        // The points are written straight to the fields, not through setIn and setOut, so they
        // arrive unclamped together with the m_savedLast that allows them. Only this clip needs
        // locking, as no other thread knows the new one yet.
        QReadLocker lock(&m_inOutLock);
        clip->m_in = m_in;
        clip->m_out = m_out;
        clip->m_savedLast = m_savedLast.load();
        clip->m_channelMask = m_channelMask;
    }
    // Offline, the copy keeps the start time code its points count from.
    if (!m_loaded && !clip->m_loaded)
        clip->m_metadata->items = m_metadata->items;
    for (boost::shared_ptr<K7QMarker> const& marker : getMarkers())
        clip->m_markers.append(marker->copy());
    clip->setAudio(m_audio->copy());
    if (autoSave)
        clip->setAutoSaveEnabled(isAutoSaveEnabled());
    if (keepId) {
        // With no id text to share, the copy is left with the id it already has.
        QString const id = sharedIdText(internalGetId());
        if (!id.isEmpty())
            clip->setId(id);
    }
    return clip;
}

// Does nothing for a clip that is not sound, for null, or for the clip itself. Markers are added
// to those already here, and go to the edit owner if one is set.
void AudioClip::copyMetadata(boost::shared_ptr<Clip> other)
{
    boost::shared_ptr<AudioClip> const source = boost::dynamic_pointer_cast<AudioClip>(other);
    if (!source || source.get() == this)
        return;
    m_pixelType = source->m_pixelType;
    m_frameSize = source->m_frameSize;
    m_frameRate = source->m_frameRate;
    m_zarnInfo.copyFrom(source->m_zarnInfo);
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    std::uint64_t savedLast = 0;
    {
        // The points pass through locals so that the two locks are never held together; two clips
        // copying from each other at once could otherwise each wait for the other's lock.
        QReadLocker lock(&source->m_inOutLock);
        in = source->m_in;
        out = source->m_out;
        savedLast = source->m_savedLast.load();
    }
    {
        QWriteLocker lock(&m_inOutLock);
        m_in = in;
        m_out = out;
        m_savedLast = savedLast;
    }
    for (boost::shared_ptr<K7QMarker> const& marker : source->getMarkers())
        addMarker(marker->copy());
    setAudio(source->m_audio->copy());
}

// The load and save overloads differ only in where the data lies; each hands the work to ClipHooks
// along with the same m_vmkErrorMessage.
bool AudioClip::loadVmk()
{
    return ClipHooks::load(*this, m_vmkErrorMessage);
}

bool AudioClip::loadVmk(QString const& path)
{
    return ClipHooks::load(*this, path, m_vmkErrorMessage);
}

bool AudioClip::loadVmk(QByteArray const& data)
{
    return ClipHooks::load(*this, data, m_vmkErrorMessage);
}

bool AudioClip::saveToVmk()
{
    return ClipHooks::save(*this, m_vmkErrorMessage);
}

bool AudioClip::saveToVmk(QString const& path)
{
    return ClipHooks::save(*this, path, m_vmkErrorMessage);
}

bool AudioClip::saveToVmk(QByteArray& data)
{
    return ClipHooks::save(*this, data, m_vmkErrorMessage);
}

// Links to the former owner are cut first, so it hears no more of this clip. Null then leaves the
// clip without an owner, and so does the clip itself, which as its own owner would make setIn and
// the marker calls recurse without end.
void AudioClip::setEditOwner(boost::shared_ptr<Clip> const& owner)
{
    m_ownerConnections->removeAll();
    m_editOwner.reset();
    if (!owner || owner.get() == this)
        return;
    m_editOwner = owner;
    boost::weak_ptr<Clip> const weak = owner;
    // The owner is held weakly, so the connection does not keep it alive, and a signal raised
    // after it is gone does nothing.
    m_ownerConnections->add(markersChanged.connect([weak] {
        if (boost::shared_ptr<Clip> const clip = weak.lock())
            clip->markersChanged();
    }));
    m_ownerConnections->add(boundsChanged.connect([weak] {
        if (boost::shared_ptr<Clip> const clip = weak.lock())
            clip->boundsChanged();
    }));
}

// Goes one step only, from a sound clip to its edit owner; other clips, and null, come back as
// they are. The bare pointer keeps nothing alive, so the caller must hold the clip some other way.
Clip const* AudioClip::markerOwner(boost::shared_ptr<Clip> const& clip)
{
    if (auto const audio = boost::dynamic_pointer_cast<AudioClip>(clip))
        if (boost::shared_ptr<Clip> const owner = audio->editOwner())
            return owner.get();
    return clip.get();
}

// With an edit owner the marker goes to the owner alone. The clip's own m_markers stays as it was
// and is what getMarkers() returns again once there is no owner.
void AudioClip::addMarker(boost::shared_ptr<K7QMarker> const& marker)
{
    if (boost::shared_ptr<Clip> const owner = editOwner())
        owner->addMarker(marker);
    else
        m_markers.append(marker);
}

void AudioClip::removeMarker(boost::shared_ptr<K7QMarker> const& marker)
{
    if (boost::shared_ptr<Clip> const owner = editOwner())
        owner->removeMarker(marker);
    else
        m_markers.removeOne(marker);
}

void AudioClip::removeAllMarkers()
{
    if (boost::shared_ptr<Clip> const owner = editOwner())
        owner->removeAllMarkers();
    else
        m_markers.clear();
}

QList<boost::shared_ptr<K7QMarker>> AudioClip::getMarkers() const
{
    if (boost::shared_ptr<Clip> const owner = editOwner())
        return owner->getMarkers();
    return m_markers;
}

QString AudioClip::name() const
{
    return m_name.isEmpty() ? base_name() : m_name;
}

QString AudioClip::base_name() const
{
    // Only the last suffix is dropped: "take.01.wav" gives "take.01".
    return QFileInfo(path()).completeBaseName();
}

QList<boost::shared_ptr<Clip>> AudioClip::getMarkedFramesAsClips()
{
    QList<boost::shared_ptr<Clip>> clips;
    for (boost::shared_ptr<K7QMarker> const& marker : getMarkers()) {
        // The copy has no edit owner, so setting its points to the marker's range leaves the
        // owner's edit alone.
        boost::shared_ptr<Clip> const clip = copy(false, true);
        clip->setIn((unsigned long)marker->getIn());
        clip->setOut((unsigned long)marker->getOut());
        clips << clip;
    }
    return clips;
}

unsigned long AudioClip::lastFrame() const
{
    // frame_count() gives 1 for an empty sound, so the subtraction yields 0 there and does not
    // wrap round.
    return (unsigned long)(frame_count() - 1);
}

// A clip whose file did not open knows no length: its edit points (read from a project or sidecar) are
// kept as they are, so that saving the project again does not cut the sound to one frame.
unsigned long AudioClip::editLimit() const
{
    // With a file of 100 frames the limit is 99; if a saved range ended at 149, m_savedLast raises
    // it to 149.
    return m_loaded ? std::max(lastFrame(), (unsigned long)m_savedLast.load())
                    : (unsigned long)std::numeric_limits<std::int64_t>::max();
}

long AudioClip::getIn() const
{
    QReadLocker lock(&m_inOutLock);
    return long(m_in);
}

long AudioClip::getOut() const
{
    QReadLocker lock(&m_inOutLock);
    return long(m_out);
}

void AudioClip::setIn(unsigned long frame)
{
    // The limit is worked out before the lock is taken, so the lock is not held while the audio is
    // asked for its length.
    unsigned long const last = editLimit();
    {
        QWriteLocker lock(&m_inOutLock);
        m_in = std::min(frame, last);
    }
    // The owner gets the frame as asked for, not as clamped to this sound's length. It is called
    // after the lock is released, so it can read this clip's points without blocking on it. setOut
    // and setInAndOut do the same.
    if (boost::shared_ptr<Clip> const owner = editOwner())
        owner->setIn(frame);
}

void AudioClip::setOut(unsigned long frame)
{
    unsigned long const last = editLimit();
    {
        QWriteLocker lock(&m_inOutLock);
        m_out = std::min(frame, last);
    }
    if (boost::shared_ptr<Clip> const owner = editOwner())
        owner->setOut(frame);
}

void AudioClip::setInAndOut(long in, long out)
{
    unsigned long const last = editLimit();
    {
        QWriteLocker lock(&m_inOutLock);
        m_in = std::min((unsigned long)in, last);
        // Out is never left before in: with a limit of 99, a range of 50 to 20 becomes 50 to 50,
        // and 120 to 150 becomes 99 to 99. setIn and setOut alone do not keep this order.
        m_out = std::max(std::min((unsigned long)out, last), (unsigned long)m_in);
        boundsCheckInOutPointsInternal();
    }
    if (boost::shared_ptr<Clip> const owner = editOwner())
        owner->setInAndOut(in, out);
}

void AudioClip::setSavedInAndOut(long in, long out)
{
    // A saved range is frames of a 32-bit edit; anything else is no range a save wrote.
    constexpr long last = std::numeric_limits<std::int32_t>::max();
    in = std::clamp(in, 0l, last);
    // Negative values must be gone by here, since setInAndOut casts to unsigned, where -1 would
    // turn into a huge number and land on the limit.
    out = std::clamp(out, in, last);
    // Must be set before setInAndOut, which reads it through editLimit(). For a file of 100
    // frames, a saved out of 149 is remembered and kept, which soundFileShortfall can then report;
    // a saved out of 80 stores 0, and the file's own end is the limit.
    m_savedLast = (unsigned long)out > lastFrame() ? std::uint64_t(out) : 0;
    setInAndOut(in, out);
}

void AudioClip::boundsCheckInOutPoints()
{
    QWriteLocker lock(&m_inOutLock);
    boundsCheckInOutPointsInternal();
}

// The caller must hold m_inOutLock for writing. An in point past the limit goes back to 0, while
// an out point past it goes to the limit: with a limit of 99, 120 and 150 become 0 and 99.
void AudioClip::boundsCheckInOutPointsInternal()
{
    unsigned long const last = editLimit();
    if (m_in > last)
        m_in = 0;
    if (m_out > last)
        m_out = last;
}

long AudioClip::frame_count() const
{
    unsigned long long const samples = m_audio->audio_num_samples();
    unsigned long const sampleRate = m_audio->audio_sample_rate();
    float const videoRate = m_audio->getVideoFrameRate();
    // A missing sample rate would divide by zero below, and a missing video rate gives no length;
    // both count as one frame.
    if (videoRate * float(sampleRate) == 0.0f)
        return 1;
    // 480000 samples at 48000 Hz are 10 seconds, so 250 frames at 25 fps. 480 samples give 0.25,
    // which rounds to 0 and is raised to 1.
    long const frames = AudioRounding::nearest(float(samples) / float(sampleRate) * videoRate);
    return frames == 0 ? 1 : frames;
}

unsigned long AudioClip::audio_channel_count() const
{
    return m_audio->audio_channel_count();
}

void AudioClip::set_audio_channel_mask(unsigned long mask)
{
    // Kept here as well as passed to the audio, because copy() and soundFileShortfall read it from
    // the clip.
    m_channelMask = mask;
    if (m_audio)
        m_audio->setPlaybackAudioChannelMask(mask);
}

unsigned long AudioClip::audio_sample_rate() const
{
    return m_audio->audio_sample_rate();
}

unsigned long AudioClip::audio_sample_size() const
{
    return m_audio->audio_bits_per_sample();
}

unsigned long long AudioClip::audio_sample_count() const
{
    return m_audio->audio_num_samples();
}

bool AudioClip::getPreferredTimeCode(TimeCode& timeCode, long frame) const
{
    if (m_audio->isBWF())
        getAbsoluteTimeCode(timeCode, frame);
    else
        getEdgeTimeCode(timeCode, frame);
    return true;
}

bool AudioClip::getAbsoluteTimeCode(TimeCode& timeCode, long frame) const
{
    // An unopened sound without a usable start label falls through to what the audio object itself
    // reports.
    if (!m_loaded && offlineTimeCode(timeCode, frame, true))
        return true;
    if (!m_audio->isBWF())
        return getEdgeTimeCode(timeCode, frame);
    timeCode.parse(rate(), m_audio->getFrameAudioTimeCode(frame), false);
    return true;
}

bool AudioClip::getEdgeTimeCode(TimeCode& timeCode, long frame) const
{
    if (!m_loaded && offlineTimeCode(timeCode, frame, false))
        return true;
    timeCode.parse(rate(), m_audio->getAudioTimeCode(), false);
    // Sets the frame number alone, without adding the start code's own, so edge time codes count
    // from zero at the first frame.
    timeCode.setFromFrameNum(rate(), std::int32_t(frame));
    return true;
}

// Sound whose file is not there counts on from the start time code it was given (an edit list's source
// label), of the kind asked for or else the other, so that the lists written of it keep their labels.
bool AudioClip::offlineTimeCode(TimeCode& timeCode, long frame, bool absolute) const
{
    using namespace ClipMetadata;
    Key const asked = absolute ? AbsoluteTimecodeStart : EdgeTimecodeStart;
    Key const other = absolute ? EdgeTimecodeStart : AbsoluteTimecodeStart;
    QString start = m_metadata->getItem(asked).value.toString();
    if (start.isEmpty())
        start = m_metadata->getItem(other).value.toString();
    // Parsed into a local, so the caller's time code is untouched when this returns false and the
    // caller goes on to another source.
    TimeCode code;
    if (start.isEmpty() || rate() <= 0.0f || !code.parse(rate(), start, false))
        return false;
    timeCode = code;
    // At 25 fps a start of 01:00:00:00 is frame 90000, so frame 10 gives 90010, or 01:00:00:10.
    // The sum is made unsigned because signed overflow would be undefined.
    timeCode.setFromFrameNum(rate(),
                             std::int32_t(std::uint32_t(code.getFrameNum(rate())) + std::uint32_t(frame)));
    return true;
}

Frame AudioClip::getFrame(CLIP::frame_t const& request)
{
    return getFrame(request, m_frameSize.width(), m_frameSize.height(), m_pixelType);
}

Frame AudioClip::getFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type)
{
    // Exports get black even when a display picture is set. The size and pixel type asked for
    // apply to black frames only; the display picture is returned at its own size.
    if (BlackFrameSource::isExportRequest(request.requestType))
        return makeBlackFrame(request, width, height, type, true);
    DisplayPicture const picture = displayPicture();
    if (!picture.pixels)
        return makeBlackFrame(request, width, height, type, false);
    Frame frame;
    frame.image = picture.image;
    return frame;
}

Frame AudioClip::getFittedFrame(CLIP::frame_t const& request)
{
    return getFrame(request);
}

FrameList AudioClip::getFrameList(CLIP::frame_t const& request)
{
    FrameList list;
    list.append(getFrame(request));
    return list;
}

Frame AudioClip::makeBlackFrame(CLIP::frame_t const& request, int width, int height,
                                ZarnImage::PixelType type, bool exportImage)
{
    return BlackFrameSource::makeBlackFrame(request, width, height, type, exportImage);
}

boost::shared_ptr<ZarnImageProcessing::GraphNode>
AudioClip::createDecodeGraph(Context* context, FrameContext const& request, std::string& key,
                             unsigned long& width, unsigned long& height)
{
    // One snapshot serves the whole call, so pixels, width, height and key belong to the same
    // picture even if it is replaced meanwhile.
    DisplayPicture const picture = displayPicture();
    if (!BlackFrameSource::isExportRequest(request.requestKind) && picture.pixels) {
        if (!context || !context->imageProcessingContext)
            return {};
        width = picture.width;
        height = picture.height;
        // The key is added to what the caller already gathered, and has to be complete before
        // setup() is given it.
        key += getKey(false, width, height);
        ZarnImageProcessing::Context* const processing = context->imageProcessingContext;
        auto source = boost::make_shared<ZarnImageProcessing::StaticImage_Component>(processing);
        source->setup(picture.pixels, width, height, key);
        // The allocator keeps the picture alive while the component may still read its pixels, even if
        // the display image is replaced meanwhile.
        ZarnImageProcessing::CpuMemoryPool* const pool = processing->memoryPool.get();
        boost::shared_ptr<TovaZarnImage> const keep = picture.image;
        source->allocator = [pool, keep](unsigned long size, unsigned long alignment) {
            return pool ? pool->getAuto(size, alignment) : boost::shared_ptr<void>();
        };
        auto node = boost::make_shared<ZarnImageProcessing::GraphNode>();
        node->addComponent(source);
        return node;
    }
    // A black export takes the display picture's size as its fallback if there is one, else the
    // clip's own frame size, 62 by 62 unless it was changed.
    unsigned long const fallbackWidth = picture.pixels ? picture.width : (unsigned long)m_frameSize.width();
    unsigned long const fallbackHeight =
        picture.pixels ? picture.height : (unsigned long)m_frameSize.height();
    BlackFrameSource::largestOutputSize(request, fallbackWidth, fallbackHeight, width, height);
    // Follows largestOutputSize because the key carries the size settled there.
    key += getKey(true, width, height);
    return BlackFrameSource::blackImageNode(context, request, key, width, height);
}

std::string AudioClip::getKey(bool black, unsigned long width, unsigned long height) const
{
    // The two prefixes keep a black image and a display picture of the same size from sharing a
    // key.
    return BlackFrameSource::sizeKey(black ? "BC" : "SI", width, height);
}

} // namespace TOVA
