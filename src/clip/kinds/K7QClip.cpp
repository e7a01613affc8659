#include "clip/kinds/K7QClip.h"

#include "clip/ClipIdManager.h"
#include "clip/ClipPath.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClipMetadata.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageHdrEffect.h"
#include "look/K7QClipLookSettings.h"
#include "platform/os/VOSFile.h"
#include "sidecar/ClipVmkAdapter.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <vector>

namespace TOVA {

// One open raw file and the clip objects that use it. Guarded by the registry mutex.
struct K7QClip::SDKClipRef
{
    QString path;
    std::unique_ptr<K7QSDK::Clip> clip;
    std::vector<K7QClip*> users;
};

namespace {

// Open records by path; records an eject closed are kept by identity until their last user goes, so a
// path opened again after an eject never frees or reuses the wrong record.
struct RawClipRegistry
{
    QMutex mutex;
    std::map<QString, K7QClip::SDKClipRef*> loaded;
    std::set<K7QClip::SDKClipRef*> unloaded;
};

RawClipRegistry& rawClipRegistry()
{
    static RawClipRegistry registry;
    return registry;
}

// Whether a path lies on the volume: the volume itself or below it, never a sibling that merely shares
// its first letters.
bool isOnVolume(QString const& path, QString volume)
{
    while (volume.size() > 1 && volume.endsWith(QLatin1Char('/')))
        volume.chop(1);
    if (volume.isEmpty())
        return false;
    if (volume == QLatin1String("/"))
        return path.startsWith(volume);
    return path == volume || path.startsWith(volume + QLatin1Char('/'));
}

QString loadStatusText(int status)
{
    static char const* const texts[] = {"No error",
                                        "Clip path not found",
                                        "Failed to open file",
                                        "Not an K7Q file",
                                        "Clip is empty",
                                        "Out of memory",
                                        "Unknown error",
                                        "No error -- not opened yet",
                                        "Library not loaded properly"};
    if (status < 0 || status >= int(std::size(texts)))
        return QString();
    return QString::fromLatin1(texts[status]);
}

} // namespace

K7QClip::K7QClip(QString const& path, bool const& addCameraMarkers, int colorVersion, char const*, int)
    : ClipBase(path), m_openPath(path), m_addK7qMarkers(addCameraMarkers), m_colorVersion(colorVersion)
{
    Logger::Instance().log(11, "K7QClip(%s, %d) %s", path.toLocal8Bit().constData(), colorVersion, "");
    RawClipRegistry& registry = rawClipRegistry();
    auto share = [&]() {
        auto found = registry.loaded.find(path);
        if (found == registry.loaded.end())
            return false;
        m_ref = found->second;
        m_ref->users.push_back(this);
        return true;
    };
    {
        QMutexLocker lock(&registry.mutex);
        share();
    }
    if (!m_ref) {
        // Opened outside the lock, so loaders of other paths do not wait on this one.
        std::unique_ptr<K7QSDK::Clip> handle(new K7QSDK::Clip);
        errno = 0;
        const int status = handle->LoadFrom(path.toUtf8().constData());
        const int error = errno;
        if (status == 0) {
            QMutexLocker lock(&registry.mutex);
            if (!share()) {
                m_ref = new SDKClipRef{path, std::move(handle), {this}};
                registry.loaded.emplace(path, m_ref);
            }
            // Another loader registered the path first: ours goes with `handle` below.
        } else {
            m_loadStatus = status;
            if (error != 0) {
                m_errorText = VOS::getErrnoMsg(error);
                Logger::Instance().log(4, "K7QSDK::LoadFrom(): %d : '%s'", status,
                                       m_errorText.toLocal8Bit().constData());
            }
            m_ownHandle = std::move(handle);
        }
    }
    m_sdkClip = m_ref ? m_ref->clip.get() : m_ownHandle.get();
    if (m_ref)
        m_loadStatus = 0;
    // The file's own colour version, then the looks made from the file, then the requested version.
    const int requested = colorVersion;
    m_origColorVersion = m_ref ? m_sdkClip->DefaultColorVersion() : requested;
    m_colorVersion = requested;
    m_activeLook = boost::static_pointer_cast<K7QClipLookSettings>(createLook(true));
    m_metaLook = createLook(true);
    m_origColorVersion = changeColorVersion(requested >= 1 && requested <= 3 ? requested : 0);
    m_looks = {m_activeLook};

    const long rawCount = raw_frame_count();
    m_outPoint = rawCount > 0 ? std::uint64_t(rawCount - 1) : 0;
    m_transientId = ClipIdManager::getNextClipId();
    m_loaded = false;
    if (m_loadStatus == 0) {
        m_loaded = true;
        fillK7QClipMetadata(*getMetadata(), *m_sdkClip, m_openPath);
        seedK7QZarnInfo(*getZarnInfo(), *getMetadata());
        m_hdrMode = getMetadata()->getItem(ClipMetadata::HdrMode).value.toInt();
        m_sourceSize = QSize(int(m_sdkClip->MetadataItemAsInt("image_width")),
                             int(m_sdkClip->MetadataItemAsInt("image_height")));
        m_frameRate.numerator = m_sdkClip->MetadataItemAsInt("framerate_numerator");
        m_frameRate.denominator = m_sdkClip->MetadataItemAsInt("framerate_denominator");
        // A file without a denominator gets a tiny rate instead of a division by zero.
        m_frameRate.fps = m_frameRate.denominator
                              ? double(m_frameRate.numerator) / double(m_frameRate.denominator)
                              : 0.0001;
        setFrameMode(K7QSDK::ModeDSRG);
        if (m_addK7qMarkers)
            addK7qMarkersToMarkerList();
    }
    m_addK7qMarkers = false;
    // The framing starts without a crop; its changes reach the clip's own signal.
    if (auto const framing = getFramingSettings())
        framing->setCropSetting(ClipFramingSettings::NoCrop);
    connectToFramingSettings();
}

K7QClip::~K7QClip()
{
    if (m_ref) {
        std::unique_ptr<SDKClipRef> last;
        {
            RawClipRegistry& registry = rawClipRegistry();
            QMutexLocker lock(&registry.mutex);
            auto& users = m_ref->users;
            users.erase(std::remove(users.begin(), users.end(), this), users.end());
            if (users.empty()) {
                auto found = registry.loaded.find(m_ref->path);
                if (found != registry.loaded.end() && found->second == m_ref)
                    registry.loaded.erase(found);
                registry.unloaded.erase(m_ref);
                last.reset(m_ref);
            }
        }
        // The handle closes outside the lock.
    }
    m_ref = nullptr;
    m_sdkClip = nullptr;
}

int K7QClip::registeredUseCount(QString const& path)
{
    RawClipRegistry& registry = rawClipRegistry();
    QMutexLocker lock(&registry.mutex);
    auto found = registry.loaded.find(path);
    return found == registry.loaded.end() ? 0 : int(found->second->users.size());
}

bool K7QClip::onClipAboutToClose()
{
    return aboutToClose();
}

void K7QClip::markClosed()
{
    m_loaded = false;
    m_loadStatus = 1;
    closed();
}

bool K7QClip::eject(QString const& volumePath)
{
    RawClipRegistry& registry = rawClipRegistry();
    QMutexLocker lock(&registry.mutex);
    // Every clip object is asked before any is marked closed, so a refusal leaves all of them open.
    std::vector<SDKClipRef*> closing;
    for (auto const& entry : registry.loaded) {
        SDKClipRef* ref = entry.second;
        if (!isOnVolume(entry.first, volumePath) || ref->clip->Status() != 0)
            continue;
        for (K7QClip* user : ref->users) {
            if (!user->onClipAboutToClose())
                return false;
        }
        closing.push_back(ref);
    }
    for (SDKClipRef* ref : closing) {
        for (K7QClip* user : ref->users)
            user->markClosed();
        ref->clip->Close();
        registry.loaded.erase(ref->path);
        registry.unloaded.insert(ref);
    }
    return true;
}

QString K7QClip::error_text() const
{
    QString text = loadStatusText(m_loadStatus);
    if (!m_errorText.isEmpty())
        text += QStringLiteral(" (%1)").arg(m_errorText);
    return text;
}

boost::shared_ptr<Clip> K7QClip::copy(bool withAutoSave, bool withId)
{
    boost::shared_ptr<K7QClip> clip(new K7QClip(path(), m_addK7qMarkers, getColorVersion()));
    clip->m_pixelType = m_pixelType;
    clip->m_decodeMode = m_decodeMode;
    clip->m_defaultFrameMode = m_defaultFrameMode;
    clip->m_frameSize = m_frameSize;
    {
        QReadLocker lock(&m_inOutLock);
        clip->m_inPoint = m_inPoint;
        clip->m_outPoint = m_outPoint;
    }
    clip->m_handleInSize = m_handleInSize;
    clip->m_handleOutSize = m_handleOutSize;
    clip->m_posterFrame = m_posterFrame;
    clip->m_numSubClipTracks = m_numSubClipTracks;
    clip->m_subClipTrackIndex = m_subClipTrackIndex;
    clip->m_subClipTrackOffset = m_subClipTrackOffset;
    clip->m_subClipTracksReversed = m_subClipTracksReversed;
    clip->m_customSize = m_customSize;
    clip->m_name = m_name;
    for (auto const& marker : m_markers)
        clip->m_markers.append(marker->copy());
    clip->m_pixelMasks = m_pixelMasks;
    clip->setLookPresetName(getLookPresetName());
    clip->set_frame_rate(m_frameRate);
    if (withAutoSave)
        clip->setAutoSaveEnabled(isAutoSaveEnabled());
    if (withId) {
        boost::shared_ptr<QString> id = internalGetId();
        if (id)
            clip->internalSetId(boost::shared_ptr<QString>(new QString(*id)));
    }
    return clip;
}

long K7QClip::raw_frame_count() const
{
    return m_sdkClip ? long(m_sdkClip->VideoFrameCount()) : 0;
}

long K7QClip::frame_count() const
{
    return long(std::uint64_t(raw_frame_count()) / m_numSubClipTracks);
}

void K7QClip::setNumSubClipTracks(unsigned long count)
{
    if (count == 0) {
        Logger::Instance().log(4, "K7QClip: refused a sub-clip track count of 0");
        return;
    }
    m_numSubClipTracks = count;
    boundsCheckInOutPoints();
}

long K7QClip::convertFrameNumber(unsigned long track, long frame) const
{
    const std::uint64_t count = m_numSubClipTracks;
    if (track >= count)
        return 0;
    const std::uint64_t effective = m_subClipTracksReversed ? count - 1 - track : track;
    const long raw = long(std::uint64_t(frame) * count + std::uint64_t(m_subClipTrackOffset) + effective);
    Logger::Instance().log(11, "K7QClip Requested Frame: %d -> %d Track: %d Final Track: %d", int(frame),
                           int(raw), int(track), int(effective));
    return raw;
}

K7QSDK::VideoDecodeMode K7QClip::toVideoDecodeMode(Mode mode)
{
    switch (mode) {
    case ModeFull:
        return K7QSDK::ModeDFRP;
    case ModeHalf:
        return K7QSDK::ModeDHRP;
    case ModeHalfAlt:
        return K7QSDK::ModeDHRG;
    case ModeQuarter:
        return K7QSDK::ModeDQRG;
    case ModeEighth:
        return K7QSDK::ModeDERG;
    case ModeCustom:
        return K7QSDK::ModeDRCR;
    default:
        return K7QSDK::ModeDSRG;
    }
}

QSize K7QClip::frame_size(Mode mode) const
{
    return frame_size(toVideoDecodeMode(mode), false);
}

QSize K7QClip::frame_size(K7QSDK::VideoDecodeMode mode, bool) const
{
    const QSize source = source_size();
    const int w = source.width();
    const int h = source.height();
    switch (mode) {
    case K7QSDK::ModeDHRP:
    case K7QSDK::ModeDHRG:
        return QSize(w / 2, h / 2);
    case K7QSDK::ModeDQRG:
        return QSize(w / 4, h / 4);
    case K7QSDK::ModeDERG:
        return QSize(w / 8, h / 8);
    case K7QSDK::ModeDSRG:
        return QSize(w / 16, h / 16);
    case K7QSDK::ModeDRCR:
        if (m_customSize.width() >= 0 && m_customSize.height() >= 0)
            return m_customSize;
        return source;
    default:
        return source;
    }
}

void K7QClip::setDefaultFrameMode(Mode mode)
{
    m_defaultFrameMode = mode;
    m_decodeMode = toVideoDecodeMode(mode);
    m_frameSize = frame_size(mode);
}

long K7QClip::getIn() const
{
    QReadLocker lock(&m_inOutLock);
    return long(m_inPoint);
}

long K7QClip::getOut() const
{
    QReadLocker lock(&m_inOutLock);
    return long(m_outPoint);
}

void K7QClip::setIn(unsigned long frame)
{
    QWriteLocker lock(&m_inOutLock);
    m_inPoint = std::min<std::uint64_t>(frame, lastFrame());
}

void K7QClip::setOut(unsigned long frame)
{
    QWriteLocker lock(&m_inOutLock);
    m_outPoint = std::min<std::uint64_t>(frame, lastFrame());
}

void K7QClip::setInAndOut(long in, long out)
{
    QWriteLocker lock(&m_inOutLock);
    const std::uint64_t last = lastFrame();
    m_inPoint = std::min<std::uint64_t>(std::uint64_t(in), last);
    m_outPoint = std::max(std::min<std::uint64_t>(std::uint64_t(out), last), m_inPoint);
    boundsCheckInOutPointsInternal();
}

void K7QClip::boundsCheckInOutPoints()
{
    QWriteLocker lock(&m_inOutLock);
    boundsCheckInOutPointsInternal();
}

void K7QClip::boundsCheckInOutPointsInternal()
{
    const std::uint64_t last = lastFrame();
    if (m_inPoint > last)
        m_inPoint = 0;
    if (m_outPoint > last)
        m_outPoint = last;
}

framerate_t K7QClip::frame_rate() const
{
    if (m_frameRateOverridden || !m_sdkClip)
        return m_frameRate;
    framerate_t rate = m_frameRate;
    rate.fps = double(m_sdkClip->VideoAudioFramerate());
    return rate;
}

framerate_t K7QClip::timecode_frame_rate() const
{
    if (!m_sdkClip || m_sdkClip->Status() != 0)
        return framerate_t();
    if (m_frameRateOverridden)
        return m_frameRate;
    framerate_t rate = m_frameRate;
    rate.fps = double(m_sdkClip->TimecodeFramerate());
    return rate;
}

void K7QClip::set_frame_rate(framerate_t rate)
{
    if ((rate.numerator == m_frameRate.numerator && rate.denominator == m_frameRate.denominator) ||
        rate.numerator == 0 || rate.denominator == 0)
        return;
    m_frameRate = rate;
    m_frameRate.fps = double(rate.numerator) / double(rate.denominator);
    const bool own = m_sdkClip && m_sdkClip->MetadataExists("framerate_numerator") &&
                     rate.numerator == m_sdkClip->MetadataItemAsInt("framerate_numerator") &&
                     rate.denominator == m_sdkClip->MetadataItemAsInt("framerate_denominator");
    m_frameRateOverridden = !own;
}

unsigned long K7QClip::audio_channel_count() const
{
    return m_frameRateOverridden || !m_sdkClip ? 0 : m_sdkClip->AudioChannelCount();
}

unsigned long K7QClip::audio_sample_rate() const
{
    if (m_frameRateOverridden || !m_sdkClip || !m_sdkClip->MetadataExists("samplerate"))
        return 0;
    return m_sdkClip->MetadataItemAsInt("samplerate");
}

unsigned long K7QClip::audio_sample_size() const
{
    if (m_frameRateOverridden || !m_sdkClip || !m_sdkClip->MetadataExists("sample_size"))
        return 0;
    return m_sdkClip->MetadataItemAsInt("sample_size");
}

unsigned long long K7QClip::audio_sample_count() const
{
    return m_frameRateOverridden || !m_sdkClip ? 0 : m_sdkClip->AudioSampleCount();
}

int K7QClip::getCameraSource() const
{
    if (!m_sdkClip || !m_sdkClip->MetadataExists("camera_model_id"))
        return 0;
    return int(m_sdkClip->MetadataItemAsInt("camera_model_id"));
}

QString K7QClip::GetLensFocusDistance(int millimetres)
{
    return k7qLensFocusDistanceText(millimetres);
}

std::size_t K7QClip::getK7qStillMarkerCount()
{
    return m_sdkClip ? m_sdkClip->MarkerCount() : 0;
}

void K7QClip::addK7qMarkersToMarkerList()
{
    const unsigned long count = m_sdkClip ? m_sdkClip->MarkerCount() : 0;
    for (unsigned long i = 0; i < count; ++i) {
        K7QSDK::Marker camera;
        if (!m_sdkClip->GetMarker(i, camera) || camera.type != 1)
            continue;
        // Numbered over all camera markers, so skipped ones leave gaps.
        boost::shared_ptr<K7QMarker> marker =
            MarkerFactory::makeMarker(0, 0, QString(), QString(), QString());
        marker->setName(QStringLiteral("Still Frame %1").arg(i + 1, 2, 10, QLatin1Char('0')));
        marker->setFrameNumber(long(camera.frame));
        marker->addType(MarkerK7qStill);
        addMarker(marker);
    }
}

QList<boost::shared_ptr<Clip>> K7QClip::getMarkedFramesAsClips()
{
    QList<boost::shared_ptr<Clip>> clips;
    for (auto const& marker : m_markers) {
        boost::shared_ptr<Clip> clip = copy(false, false);
        clip->setInAndOut(marker->getFrameNumber(), marker->getFrameNumber());
        clips << clip;
    }
    return clips;
}

void K7QClip::updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask)
{
    if (mask) {
        QMutexLocker lock(&m_maskMutex);
        for (auto const& held : m_pixelMasks) {
            if (held && held->x == mask->x && held->y == mask->y) {
                held->enabled = mask->enabled;
                break;
            }
        }
    }
    updatePixelMasks();
}

void K7QClip::addPixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask)
{
    {
        QMutexLocker lock(&m_maskMutex);
        m_pixelMasks.append(mask);
    }
    updatePixelMasks();
}

void K7QClip::removePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask)
{
    {
        QMutexLocker lock(&m_maskMutex);
        m_pixelMasks.removeAll(mask);
    }
    updatePixelMasks();
}

void K7QClip::removeAllPixelMasks()
{
    {
        QMutexLocker lock(&m_maskMutex);
        m_pixelMasks.clear();
    }
    updatePixelMasks();
}

std::vector<K7QSDK::PixelLocation> K7QClip::enabledMaskLocations() const
{
    std::vector<K7QSDK::PixelLocation> locations;
    QMutexLocker lock(&m_maskMutex);
    for (auto const& mask : m_pixelMasks) {
        if (!mask || !mask->enabled)
            continue;
        K7QSDK::PixelLocation location;
        location.type = std::uint32_t(mask->type);
        location.x = std::uint16_t(mask->x);
        location.y = std::uint16_t(mask->y);
        locations.push_back(location);
    }
    return locations;
}

bool K7QClip::applyPixelMasks(std::vector<K7QSDK::PixelLocation> const& locations) const
{
    if (!m_sdkClip)
        return false;
    // Several clip objects of one path share the handle, so each one hands over its own masks.
    int const status = locations.empty() ? m_sdkClip->QCPM1(false, 0, nullptr)
                                         : m_sdkClip->QCPM1(true, int(locations.size()), locations.data());
    if (status != 0) {
        Logger::Instance().log(3, "Unable to set pixel mask map.");
        return false;
    }
    return true;
}

void K7QClip::updatePixelMasks()
{
    std::vector<K7QSDK::PixelLocation> const locations = enabledMaskLocations();
    if (!m_sdkClip)
        return;
    if (locations.empty())
        m_pixelMaskKey.clear();
    if (!applyPixelMasks(locations))
        return;
    const QByteArray bytes(reinterpret_cast<char const*>(locations.data()),
                           int(locations.size() * sizeof(K7QSDK::PixelLocation)));
    m_pixelMaskKey = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
}

bool K7QClip::getWhiteBalance(WhiteBalance& balance, unsigned long frame, float x, float y)
{
    Logger::Instance().log(8, "Requesting Whitebalance From frame: %d at ( %f, %f )", int(frame), double(x),
                           double(y));
    K7QSDK::ImageProcessingSettings settings;
    if (m_sdkClip)
        m_sdkClip->GetDefaultImageProcessingSettings(settings);
    // The picked frame is logical; a paired clip's raw frame depends on the selected sub-clip track.
    long const rawFrame = convertFrameNumber((unsigned long)m_subClipTrackIndex, long(frame));
    if (!m_sdkClip || m_sdkClip->GetWhitebalance(settings, (unsigned long)rawFrame, x, y) != 0) {
        balance.temperature = 0.0f;
        balance.tint = 0.0f;
        return false;
    }
    balance.temperature = settings.Kelvin;
    balance.tint = settings.Tint;
    Logger::Instance().log(8, "Requesting Whitebalance Result: Kelvin: %f Tint: %f Status: %d",
                           double(balance.temperature), double(balance.tint), 0);
    return true;
}

boost::shared_ptr<K7QClipLookSettings> K7QClip::getK7QLookSettings() const
{
    QReadLocker lock(&m_lookLock);
    return m_activeLook;
}

QList<boost::shared_ptr<ClipLookSettings>> K7QClip::getLooks() const
{
    QReadLocker lock(&m_lookLock);
    return m_looks;
}

void K7QClip::setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks)
{
    QWriteLocker lock(&m_lookLock);
    m_looks = looks;
}

void K7QClip::setLookSettings(boost::shared_ptr<ClipLookSettings> const& look)
{
    auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(look);
    if (!raw) {
        Logger::Instance().log(4, "Null look settings passed into K7QClip::setLookSettings()");
        return;
    }
    QWriteLocker lock(&m_lookLock);
    const int position = m_looks.indexOf(m_activeLook);
    m_activeLook = raw;
    if (position >= 0)
        m_looks[position] = raw;
    else
        Logger::Instance().log(4,
                               "Internal error: Look setting was somehow set without being part of the look "
                               "list.");
}

void K7QClip::setActiveLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(look);
    if (!raw) {
        Logger::Instance().log(4, "Null look settings passed into K7QClip::setActiveLook()");
        return;
    }
    const int version = raw->getColorVersion();
    {
        QWriteLocker lock(&m_lookLock);
        const int old = m_colorVersion;
        m_activeLook = raw;
        // The write lock is held: the active look is passed on, not read again.
        if (old != version)
            changeColorVersionOf(raw, version);
    }
    currentLookChanged();
}

boost::shared_ptr<ClipLookSettings> K7QClip::addNewLook(bool carryOver)
{
    auto look = createLook(carryOver);
    QWriteLocker lock(&m_lookLock);
    m_looks.append(look);
    return look;
}

void K7QClip::addLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!boost::dynamic_pointer_cast<K7QClipLookSettings>(look)) {
        Logger::Instance().log(4, "Null look settings passed into K7QClip::addLook()");
        return;
    }
    QWriteLocker lock(&m_lookLock);
    m_looks.append(look);
}

void K7QClip::removeLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    QWriteLocker lock(&m_lookLock);
    m_looks.removeOne(look);
}

boost::shared_ptr<ClipLookSettings> K7QClip::createLook(bool carryOver)
{
    auto look = boost::make_shared<K7QClipLookSettings>(m_ref ? m_sdkClip : nullptr);
    auto const active = getK7QLookSettings();
    auto const known = [](int version) { return version >= 1 && version <= 3; };
    if (active && carryOver && known(m_origColorVersion) && known(m_colorVersion) &&
        m_origColorVersion != m_colorVersion) {
        look->copyIpsFrom(active->getIps());
        look->copyMetaIpsFrom(active->getMetaIps());
        look->setColorVersion(m_colorVersion);
    }
    addBuiltInEffects(look);
    return look;
}

void K7QClip::addBuiltInEffects(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (look && look->getBuiltInEffectStack())
        look->getBuiltInEffectStack()->addEffect(boost::make_shared<ZarnImageHdrEffect>());
}

boost::shared_ptr<HdrBlendSettings> K7QClip::getHdrBlendSettings() const
{
    auto const look = getK7QLookSettings();
    if (!look || getHdrMode() == 0 || !look->getBuiltInEffectStack())
        return {};
    auto const effect = boost::dynamic_pointer_cast<ZarnImageHdrEffect>(
        look->getBuiltInEffectStack()->getEffectWithClassId(ZarnImageHdrEffect::ClassId));
    return effect ? effect->getData() : boost::shared_ptr<HdrBlendSettings>();
}

int K7QClip::changeColorVersion(int version)
{
    return changeColorVersionOf(getK7QLookSettings(), version);
}

int K7QClip::changeColorVersionOf(boost::shared_ptr<K7QClipLookSettings> const& look, int version)
{
    if (!look)
        return 3;
    int const previous = look->getColorVersion();
    m_colorVersion = previous;
    if (version != 0) {
        m_colorVersion = version;
        look->setColorVersion(version);
    }
    return previous;
}

void K7QClip::setFrameMode(K7QSDK::VideoDecodeMode mode)
{
    m_frameSize = frame_size(mode, false);
    m_decodeMode = mode;
}

void K7QClip::connectToFramingSettings()
{
    auto const framing = getFramingSettings();
    if (!framing) {
        Logger::Instance().log(4, "Unable to connect internal framing settings connections!");
        return;
    }
    m_framingConnection = framing->framingChanged.connect([this] { internalOnFramingChanged(); });
}

void K7QClip::setMatchData(boost::shared_ptr<K7QSDK::ClipMatchData> const& data)
{
    if (m_sdkClip && data)
        m_sdkClip->QCMC6(*data);
}

void K7QClip::enableUseOfMatchData()
{
    if (m_sdkClip)
        m_sdkClip->QCMC4();
}

void K7QClip::setClipMatchData(boost::shared_ptr<K7QSDK::ClipMatchData> const& data)
{
    QMutexLocker lock(&m_matchDataMutex);
    m_matchData = data;
}

boost::shared_ptr<K7QSDK::ClipMatchData> K7QClip::getClipMatchData() const
{
    QMutexLocker lock(&m_matchDataMutex);
    return m_matchData;
}

void K7QClip::clearClipMatchData()
{
    QMutexLocker lock(&m_matchDataMutex);
    m_matchData.reset();
    if (m_sdkClip)
        m_sdkClip->QCMC3();
}

QString K7QClip::base_name() const
{
    return extractK7QBaseFilename(QFileInfo(path()).fileName());
}

void K7QClip::setPosterFrame(long frame)
{
    m_posterFrame = frame;
}

bool K7QClip::loadVmk()
{
    QString error;
    return ClipVmkAdapter::load(*this, error);
}

bool K7QClip::loadVmk(QString const& path)
{
    QString error;
    return ClipVmkAdapter::load(*this, path, error);
}

bool K7QClip::loadVmk(QByteArray const& data)
{
    QString error;
    return ClipVmkAdapter::load(*this, data, error);
}

bool K7QClip::saveToVmk()
{
    QString error;
    return ClipVmkAdapter::save(*this, error);
}

bool K7QClip::saveToVmk(QString const& path)
{
    QString error;
    return ClipVmkAdapter::save(*this, path, error);
}

bool K7QClip::saveToVmk(QByteArray& data)
{
    QString error;
    return ClipVmkAdapter::save(*this, data, error);
}

} // namespace TOVA
