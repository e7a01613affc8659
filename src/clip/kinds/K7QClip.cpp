#include "clip/kinds/K7QClip.h"

#include "audio/ClipExternalAudio.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipHooks.h"
#include "clip/ClipIdManager.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/ClipStillStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClipMetadata.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ZarnUuid.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageHdrEffect.h"
#include "frames/Context.h"
#include "look/K7QClipLookConversions.h"
#include "look/K7QClipLookSettings.h"
#include "platform/os/VOSFile.h"
#include "time/TimeCode.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QRegularExpression>
#include <QWriteLocker>
#include <boost/make_shared.hpp>
#include <limits>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// What tells one file on disk from another put under its name: a clip copied over by another keeps the
// name and may keep the modification time, never the inode's change time.
struct FileIdentity
{
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(QString const& path)
    {
        FileIdentity identity;
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return identity;
        identity.known = true;
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
        identity.size = st.st_size;
        identity.modified = st.st_mtim;
        identity.changed = st.st_ctim;
        return identity;
    }
    // A file that cannot be looked at now (a volume gone) is not called another: its open handle serves.
    bool replacedBy(FileIdentity const& now) const
    {
        auto const same = [](timespec const& a, timespec const& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return known && now.known &&
               (device != now.device || inode != now.inode || size != now.size ||
                !same(modified, now.modified) || !same(changed, now.changed));
    }
};

} // namespace

namespace TOVA {

// One open raw file and the clip objects that use it. Guarded by the registry mutex.
struct K7QClip::SDKClipRef
{
    QString path;
    // Shared with the decode requests under way, which read it after the last clip object went.
    std::shared_ptr<K7QSDK::Clip> clip;
    // The file the handle was opened on, as it was just before.
    FileIdentity file;
    // A set: a long edit list opens thousands of clip objects on one file, and each leaves on its own.
    std::unordered_set<K7QClip*> users;
    // The file's as-shot look by the colour version asked for: it only describes the file, so every clip
    // object of the file shares it instead of holding a look of its own. Released before the handle.
    std::map<int, boost::shared_ptr<ClipLookSettings>> asShotLooks{};
    // The look a clip object of the file starts with, by the colour version asked for; frames of clip
    // objects that have not made theirs are made from it.
    std::map<int, boost::shared_ptr<K7QClipLookSettings>> fileLooks{};
    // The colour version a new look of the file starts in, once the first clip object has made one.
    int lookColorVersion = 0;
    // An eject closes the handle outside the registry's lock and frees the record if its users went
    // meanwhile.
    bool closing = false;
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

// Never destroyed: a clip kept by a static made before the first clip is released at exit after the
// registry would have gone.
RawClipRegistry& rawClipRegistry()
{
    static RawClipRegistry* const registry = new RawClipRegistry;
    return *registry;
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

// A close that holds its caller this long is worth a line in the log.
constexpr qint64 SlowCloseMs = 100;
// Threads beside the caller's that close a volume's clips.
constexpr size_t MaxCloseHelpers = 31;

QString loadStatusText(int status)
{
    static char const* const texts[] = {"No error",
                                        "Clip path not found",
                                        "Failed to open file",
                                        "Not a K7Q file",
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
    : ClipBase(path), m_openPath(path), m_addK7qMarkers(addCameraMarkers),
      m_externalAudio(new ClipExternalAudio), m_colorVersion(colorVersion),
      m_connections(new BoostConnectionList)
{
    Logger::Instance().log(11, "K7QClip(%s, %d) %s", path.toLocal8Bit().constData(), colorVersion, "");
    RawClipRegistry& registry = rawClipRegistry();
    // Looked at outside the lock: a stat on a dead volume may block.
    FileIdentity const onDisk = FileIdentity::of(path);
    auto share = [&]() {
        auto found = registry.loaded.find(path);
        if (found == registry.loaded.end())
            return false;
        if (found->second->file.replacedBy(onDisk)) {
            // Another file under the name: it is opened anew, and the record of the old one stays with
            // the objects that read it until the last of them goes.
            registry.unloaded.insert(found->second);
            registry.loaded.erase(found);
            return false;
        }
        m_ref = found->second;
        m_ref->users.insert(this);
        return true;
    };
    {
        QMutexLocker lock(&registry.mutex);
        share();
    }
    bool openedHere = false;
    if (!m_ref) {
        // Opened outside the lock, so loaders of other paths do not wait on this one.
        std::unique_ptr<K7QSDK::Clip> handle(new K7QSDK::Clip);
        errno = 0;
        const int status = handle->LoadFrom(path.toUtf8().constData());
        const int error = errno;
        if (status == 0) {
            QMutexLocker lock(&registry.mutex);
            if (!share()) {
                m_ref = new SDKClipRef{path, std::move(handle), onDisk, {this}};
                registry.loaded.emplace(path, m_ref);
                openedHere = true;
            }
            // Another loader registered the path first: ours goes with `handle` below.
        } else {
            m_loadStatus = status;
            // The library refuses anything but a regular file before opening it; a FIFO or a device is
            // named for what it is, not as the folder its error number says.
            struct stat st;
            bool const special =
                ::stat(path.toUtf8().constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
            if (special) {
                m_errorText = QStringLiteral("Not a regular file");
                Logger::Instance().log(4, "K7QSDK::LoadFrom(): %d : '%s' is not a regular file", status,
                                       path.toLocal8Bit().constData());
            } else if (error != 0) {
                m_errorText = VOS::getErrnoMsg(error);
                Logger::Instance().log(4, "K7QSDK::LoadFrom(): %d : '%s'", status,
                                       m_errorText.toLocal8Bit().constData());
            } else if (std::vector<std::string> const notes = handle->OpenNotes(); !notes.empty()) {
                // The reader knows why it refused the file (an impossible geometry, a header it cannot
                // read): that is what the user reads, not only "Not a K7Q file".
                m_errorText = QString::fromStdString(notes.back());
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
    int const version = requested >= 1 && requested <= 3 ? requested : 0;
    int fileVersion = 0;
    if (m_ref) {
        QMutexLocker lock(&registry.mutex);
        fileVersion = m_ref->lookColorVersion;
    }
    if (fileVersion == 0) {
        m_activeLook = boost::static_pointer_cast<K7QClipLookSettings>(createLook(true));
        m_metaLook = asShotLook(requested);
        m_origColorVersion = changeColorVersion(version);
        m_looks = {m_activeLook};
        if (m_ref) {
            QMutexLocker lock(&registry.mutex);
            m_ref->lookColorVersion = m_origColorVersion;
        }
    } else {
        // What the first clip object of the file found, without a look of this one's own yet.
        m_lookDeferred = true;
        m_deferredColorVersion = version;
        m_metaLook = asShotLook(requested);
        m_origColorVersion = fileVersion;
        m_colorVersion = version != 0 ? version : fileVersion;
    }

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
        m_externalAudio->setFrameRate(m_frameRate);
        m_externalAudio->setTotalFrameCount(int(rawCount));
        TimeCode start;
        getAbsoluteTimeCode(start, 0);
        m_externalAudio->setStartAbsTimeCode(start);
        getMetadata()->items[ClipMetadata::DurationTimecode].value =
            TimeCode(QStringLiteral("00:00:00:00"), float(m_frameRate.fps), std::int32_t(rawCount), false)
                .toString();
        setFrameMode(K7QSDK::ModeDSRG);
        // A recording cut short (a segment gone, a file cut off) opens with what its files hold; every
        // view of the clip says so through the warning, the log once per opening of the files.
        if (openedHere &&
            (m_sdkClip->IsDamaged() || m_sdkClip->IsMetadataDamaged() || m_sdkClip->IsSoundDamaged()))
            Logger::Instance().log(
                4, "The clip %s is damaged: %s.", path.toLocal8Bit().constData(),
                getWarningText().mid(int(std::strlen("Damaged clip: "))).toLocal8Bit().constData());
        if (m_addK7qMarkers)
            addK7qMarkersToMarkerList();
        // After the filling, which so emits nothing.
        connectRelays();
    }
    m_addK7qMarkers = false;
    // The framing starts as the file's guide without a crop; editing it leaves the file's framing alone.
    if (!m_framing) {
        m_framing = getMetaFramingSettings()->copy();
        m_framing->setCropSetting(ClipFramingSettings::NoCrop);
        connectToFramingSettings();
    }
}

void K7QClip::connectRelays()
{
    m_connections->add(getZarnInfo()->changed.connect([this] { onZarnInfoChanged(); }));
    m_connections->add(m_externalAudio->audioChanged.connect([this] { onExternalAudioChanged(); }));
}

K7QClip::~K7QClip()
{
    if (m_ref) {
        std::unique_ptr<SDKClipRef> last;
        {
            RawClipRegistry& registry = rawClipRegistry();
            QMutexLocker lock(&registry.mutex);
            auto& users = m_ref->users;
            users.erase(this);
            if (users.empty() && !m_ref->closing) {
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

std::shared_ptr<K7QSDK::Clip> K7QClip::sharedClip() const
{
    // The record's handle is set once, when the record is made, and the record lives as long as this user.
    return m_ref ? m_ref->clip : m_ownHandle;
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
    // A look made later would read a closed file's settings.
    ensureLook();
    m_loaded = false;
    m_loadStatus = 1;
    closed();
}

bool K7QClip::eject(QString const& volumePath)
{
    RawClipRegistry& registry = rawClipRegistry();
    QMutexLocker lock(&registry.mutex);
    // Every clip object is asked before any is marked closed, so a refusal leaves all of them open. The
    // open files of the volume include those since replaced under their names, still read by older objects.
    std::vector<SDKClipRef*> closing;
    std::vector<SDKClipRef*> open;
    for (auto const& entry : registry.loaded)
        open.push_back(entry.second);
    for (SDKClipRef* ref : registry.unloaded)
        if (!ref->closing)
            open.push_back(ref);
    for (SDKClipRef* ref : open) {
        if (!isOnVolume(ref->path, volumePath) || ref->clip->Status() != 0)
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
        auto const found = registry.loaded.find(ref->path);
        if (found != registry.loaded.end() && found->second == ref)
            registry.loaded.erase(found);
        registry.unloaded.insert(ref);
        ref->closing = true;
    }
    // A close waits for the reads of the clip's files already under way, which a dead volume can hold to
    // the library's limit: the clips close side by side, so the volume's stuck reads cost that limit once,
    // and without the lock, so loaders and releases of other clips go on meanwhile.
    lock.unlock();
    std::atomic<size_t> next{0};
    auto closeSome = [&closing, &next] {
        for (size_t index = next++; index < closing.size(); index = next++) {
            SDKClipRef* const ref = closing[index];
            QElapsedTimer took;
            took.start();
            ref->clip->Close();
            if (took.elapsed() >= SlowCloseMs)
                Logger::Instance().log(
                    4, "K7QClip::eject - closing %s took %d ms: a read of its files was still under way",
                    ref->path.toLocal8Bit().constData(), int(took.elapsed()));
        }
    };
    // A close that finds no memory ends its closer; the others go on, every closer is joined and the clips
    // are given back before the asker meets it.
    std::atomic<bool> noMemory{false};
    auto closeWhatIsLeft = [&closeSome, &noMemory] {
        if (!PooledWork::ranWhole(closeSome))
            noMemory = true;
    };
    std::vector<std::thread> helpers;
    size_t const helperCount = std::min<size_t>(closing.empty() ? 0 : closing.size() - 1, MaxCloseHelpers);
    try {
        for (size_t i = 0; i < helperCount; ++i)
            helpers.emplace_back(closeWhatIsLeft);
    } catch (std::system_error const&) {
        // Without room for more threads the caller closes what the others leave.
    } catch (std::bad_alloc const&) {
    }
    closeWhatIsLeft();
    for (std::thread& helper : helpers)
        helper.join();
    std::vector<std::unique_ptr<SDKClipRef>> released;
    lock.relock();
    for (SDKClipRef* ref : closing) {
        ref->closing = false;
        if (ref->users.empty()) {
            registry.unloaded.erase(ref);
            released.emplace_back(ref);
        }
    }
    lock.unlock();
    if (noMemory)
        throw std::bad_alloc();
    return true;
}

bool K7QClip::isMetadataDamaged() const
{
    return m_loaded && m_sdkClip && m_sdkClip->IsMetadataDamaged();
}

QString K7QClip::getWarningText() const
{
    bool const metadata = isMetadataDamaged();
    bool const lost = m_loaded && m_sdkClip && m_sdkClip->IsDamaged();
    bool const sound = m_loaded && m_sdkClip && m_sdkClip->IsSoundDamaged();
    if (!metadata && !lost && !sound)
        return QString();
    // The library's notes say which segments or frames are gone, and how many frames the files left out
    // hold; a frame found damaged when decoded joins them, for every clip object on the same files.
    std::vector<std::string> const notes = m_sdkClip->OpenNotes();
    QMutexLocker lock(&m_warningMutex);
    if (!m_warningText.isEmpty() && notes.size() == m_warningNotes)
        return m_warningText;
    QStringList found;
    for (std::string const& note : notes)
        found << QString::fromStdString(note);
    QStringList what;
    if (metadata)
        what << QStringLiteral("its metadata cannot be read whole");
    if (lost)
        what << QStringLiteral("frames of the recording are lost, its files hold %1 frames")
                    .arg(raw_frame_count());
    if (sound)
        what << QStringLiteral("its sound cannot be read and is left out");
    m_warningText = QStringLiteral("Damaged clip: ") + what.join(QStringLiteral(" and "));
    if (!found.isEmpty())
        m_warningText += QStringLiteral(" (%1)").arg(found.join(QStringLiteral("; ")));
    m_warningNotes = notes.size();
    return m_warningText;
}

QString K7QClip::frameError() const
{
    return is_loaded() ? m_refusal.text() : error_text();
}

QString K7QClip::error_text() const
{
    // A file that is no clip: one sentence with the file, its folder and the reader's reason, which it
    // notes as "segment NAME: REASON; the clip is not opened".
    if (m_loadStatus == K7QSDK::LoadNotRawFile) {
        static QRegularExpression const note(QStringLiteral("^segment [^:]*: (.*); the clip is not opened$"));
        QRegularExpressionMatch const match = note.match(m_errorText);
        QString const reason = match.hasMatch()        ? match.captured(1)
                               : m_errorText.isEmpty() ? QStringLiteral("it holds no K7Q data")
                                                       : m_errorText;
        return QStringLiteral("%1 is not a K7Q clip: %2.").arg(QDir::toNativeSeparators(m_openPath), reason);
    }
    QString text = loadStatusText(m_loadStatus);
    if (!m_errorText.isEmpty())
        text += QStringLiteral(" (%1)").arg(m_errorText);
    return text;
}

boost::shared_ptr<Clip> K7QClip::copy(bool withAutoSave, bool withId)
{
    boost::shared_ptr<K7QClip> clip(new K7QClip(path(), m_addK7qMarkers, getColorVersion()));
    clip->copyFrameStateFrom(*this);
    clip->m_customSize = m_customSize;
    if (auto const look = getLookSettings())
        clip->setLookSettings(look->copy());
    clip->setFramingSettings(getFramingSettings());
    clip->m_externalAudio->setFrom(m_externalAudio);
    clip->getZarnInfo()->copyFrom(*getZarnInfo());
    clip->m_name = m_name;
    clip->m_lutPath = m_lutPath;
    clip->m_lutSize = m_lutSize;
    clip->setLookPresetName(getLookPresetName());
    clip->noteUnreadSidecar(unreadSidecar());
    clip->set_frame_rate(m_frameRate);
    // Read as const: a copy made on a thumbnail's thread must not detach the list that the window's marker
    // list shares.
    for (auto const& marker : std::as_const(m_markers))
        clip->m_markers.append(marker->copy());
    {
        QMutexLocker lock(&m_maskMutex);
        clip->m_pixelMasks = m_pixelMasks;
        clip->m_heldMaskCamera = m_heldMaskCamera;
    }
    if (auto const label = getLabel())
        clip->internalSetLabel(label->copy());
    if (auto const stills = heldStillStore())
        clip->setStillStore(stills->copy(withAutoSave, false));
    if (withAutoSave)
        clip->setAutoSaveEnabled(isAutoSaveEnabled());
    if (withId) {
        boost::shared_ptr<QString> id = internalGetId();
        if (id)
            clip->internalSetId(boost::shared_ptr<QString>(new QString(*id)));
    }
    return clip;
}

void K7QClip::copyFrameStateFrom(K7QClip const& other)
{
    m_pixelType = other.m_pixelType;
    m_decodeMode = other.m_decodeMode;
    m_defaultFrameMode = other.m_defaultFrameMode;
    m_frameSize = other.m_frameSize;
    {
        QReadLocker lock(&other.m_inOutLock);
        m_inPoint = other.m_inPoint;
        m_outPoint = other.m_outPoint;
    }
    m_savedLast = other.m_savedLast.load();
    m_handleInSize = other.m_handleInSize;
    m_handleOutSize = other.m_handleOutSize;
    m_posterFrame = other.m_posterFrame;
    m_numSubClipTracks = other.m_numSubClipTracks;
    m_subClipTrackIndex = other.m_subClipTrackIndex;
    m_subClipTrackOffset = other.m_subClipTrackOffset;
    m_subClipTracksReversed = other.m_subClipTracksReversed;
}

void K7QClip::copyMetadata(boost::shared_ptr<Clip> source)
{
    auto const other = boost::dynamic_pointer_cast<K7QClip>(source);
    if (!other || other.get() == this)
        return;
    copyFrameStateFrom(*other);
    if (auto const look = other->getLookSettings())
        setLookSettings(look->copy());
    if (auto const framing = other->getFramingSettings())
        setFramingSettings(framing->copy());
    // The relay follows the object the clip started with, so the copy's values go into it.
    if (auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(
            other->m_externalAudio ? other->m_externalAudio->copy() : boost::shared_ptr<ClipBaseAudio>()))
        m_externalAudio->setFrom(audio);
    getZarnInfo()->copyFrom(*other->getZarnInfo());
    for (auto const& marker : other->m_markers)
        m_markers.append(marker->copy());
    m_addK7qMarkers = other->m_addK7qMarkers;
    // A store not made yet is empty either way.
    if (auto const stills = other->heldStillStore())
        setStillStore(stills->copy(false, false));
}

boost::shared_ptr<ClipStillStore> K7QClip::getStillStore() const
{
    QMutexLocker lock(&m_stillStoreMutex);
    if (!m_stillStore)
        m_stillStore.reset(new ClipStillStore);
    return m_stillStore;
}

boost::shared_ptr<ClipStillStore> K7QClip::heldStillStore() const
{
    QMutexLocker lock(&m_stillStoreMutex);
    return m_stillStore;
}

void K7QClip::setStillStore(boost::shared_ptr<ClipStillStore> const& store)
{
    QMutexLocker lock(&m_stillStoreMutex);
    m_stillStore = store;
}

boost::shared_ptr<ClipBaseAudio> K7QClip::getBaseAudio() const
{
    return m_externalAudio;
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
    m_externalAudio->setTotalFrameCount(int(frame_count()));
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

// A clip whose file did not open knows no length: its edit points (read from a project or sidecar) are
// kept as they are, so that saving the project again does not cut the edit to one frame.
std::uint64_t K7QClip::editLimit() const
{
    return m_loaded ? std::max(lastFrame(), m_savedLast.load()) : std::numeric_limits<std::int64_t>::max();
}

void K7QClip::setSavedInAndOut(long in, long out)
{
    // A saved range is frames of a 32-bit edit; anything else is no range a save wrote.
    constexpr long last = std::numeric_limits<std::int32_t>::max();
    in = std::clamp(in, 0l, last);
    out = std::clamp(out, in, last);
    m_savedLast = m_loaded && std::uint64_t(out) > lastFrame() ? std::uint64_t(out) : 0;
    setInAndOut(in, out);
}

bool K7QClip::fileHoldsFrame(long frame) const
{
    return frame >= 0 && (!m_loaded || std::uint64_t(frame) <= lastFrame());
}

void K7QClip::setIn(unsigned long frame)
{
    QWriteLocker lock(&m_inOutLock);
    m_inPoint = std::min<std::uint64_t>(frame, editLimit());
}

void K7QClip::setOut(unsigned long frame)
{
    QWriteLocker lock(&m_inOutLock);
    m_outPoint = std::min<std::uint64_t>(frame, editLimit());
}

void K7QClip::setInAndOut(long in, long out)
{
    QWriteLocker lock(&m_inOutLock);
    const std::uint64_t last = editLimit();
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
    const std::uint64_t last = editLimit();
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
    // The file's own rate however it is written: a list's 24000/1000 is the camera's 24/1, and the clip
    // keeps its sound at it.
    bool own = false;
    if (m_sdkClip && m_sdkClip->MetadataExists("framerate_numerator")) {
        const std::uint64_t fileNumerator = m_sdkClip->MetadataItemAsInt("framerate_numerator");
        const std::uint64_t fileDenominator = m_sdkClip->MetadataItemAsInt("framerate_denominator");
        own = rate.numerator * fileDenominator == rate.denominator * fileNumerator;
    }
    m_frameRateOverridden = !own;
    m_externalAudio->setFrameRate(m_frameRate);
    auto& items = getMetadata()->items;
    items[ClipMetadata::Framerate].value = m_frameRate.fps;
    items[ClipMetadata::FramerateNumerator].value = quint64(m_frameRate.numerator);
    items[ClipMetadata::FramerateDenominator].value = quint64(m_frameRate.denominator);
}

bool K7QClip::getPreferredTimeCode(TimeCode& code, long frame) const
{
    const int preference = getMetadata()->getItem(ClipMetadata::UserTimecodePreference).value.toInt();
    return preference >= 1 ? getAbsoluteTimeCode(code, frame) : getEdgeTimeCode(code, frame);
}

bool K7QClip::getAbsoluteTimeCode(TimeCode& code, long frame) const
{
    return timeCode(code, frame, true);
}

bool K7QClip::getEdgeTimeCode(TimeCode& code, long frame) const
{
    return timeCode(code, frame, false);
}

bool K7QClip::timeCode(TimeCode& code, long frame, bool absolute) const
{
    if (!m_sdkClip)
        return false;
    if (!m_loaded && offlineTimeCode(code, frame, absolute))
        return true;
    auto const sdkText = [&](unsigned long raw) {
        char const* text = absolute ? m_sdkClip->AbsoluteTimecode(raw) : m_sdkClip->EdgeTimecode(raw);
        return text ? QString::fromUtf8(text) : QString();
    };
    // Counted on from the first time code; the library's own per-frame texts only serve as a check.
    const float rate = float(frame_rate().fps);
    code.parse(rate, sdkText(0), getCameraSource() == 1);
    const std::int32_t first = code.getFrameNum(rate);
    code.setFromFrameNum(rate, std::int32_t(std::uint32_t(first) + std::uint32_t(frame)));
    const QString calculated = code.toString();
    const QString library = sdkText((unsigned long)frame);
    if (calculated != library)
        Logger::Instance().log(11,
                               absolute ? "Abs TC Mismatch! Calculated: %s SDK: %s"
                                        : "Edge TC Mismatch! Calculated: %s SDK: %s",
                               calculated.toLocal8Bit().constData(), library.toLocal8Bit().constData());
    return true;
}

// A clip whose file is not there counts on from the start time code it was given (an edit list's source
// label), of the kind asked for or else the one it has, so that the lists written of it keep their labels.
bool K7QClip::offlineTimeCode(TimeCode& code, long frame, bool absolute) const
{
    auto const metadata = getMetadata();
    if (!metadata)
        return false;
    ClipMetadata::Key const asked =
        absolute ? ClipMetadata::AbsoluteTimecodeStart : ClipMetadata::EdgeTimecodeStart;
    ClipMetadata::Key const other =
        absolute ? ClipMetadata::EdgeTimecodeStart : ClipMetadata::AbsoluteTimecodeStart;
    QString start = metadata->getItem(asked).value.toString();
    if (start.isEmpty())
        start = metadata->getItem(other).value.toString();
    const float rate = float(frame_rate().fps);
    if (start.isEmpty() || rate <= 0.0f || !code.parse(rate, start, false))
        return false;
    code.setFromFrameNum(rate, std::int32_t(std::uint32_t(code.getFrameNum(rate)) + std::uint32_t(frame)));
    return true;
}

unsigned long K7QClip::audio_channel_mask() const
{
    if (m_frameRateOverridden)
        return 0;
    if (!m_audioChannelMaskRead.load(std::memory_order_acquire)) {
        m_audioChannelMask.store(m_sdkClip && m_sdkClip->MetadataExists("channel_mask")
                                     ? m_sdkClip->MetadataItemAsInt("channel_mask")
                                     : 0,
                                 std::memory_order_relaxed);
        m_audioChannelMaskRead.store(true, std::memory_order_release);
    }
    return (unsigned long)m_audioChannelMask.load(std::memory_order_relaxed);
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
    for (auto const& marker : std::as_const(m_markers)) {
        boost::shared_ptr<Clip> clip = copy(false, false);
        clip->setInAndOut(marker->getFrameNumber(), marker->getFrameNumber());
        clips << clip;
    }
    return clips;
}

void K7QClip::holdPixelMaskCamera(PixelMaskCamera const& camera)
{
    if (m_loaded)
        return;
    QMutexLocker lock(&m_maskMutex);
    m_heldMaskCamera = camera;
}

std::optional<K7QClip::PixelMaskCamera> K7QClip::heldPixelMaskCamera() const
{
    QMutexLocker lock(&m_maskMutex);
    return m_loaded ? std::nullopt : m_heldMaskCamera;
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

std::string hash(unsigned char const* data, unsigned long size)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), int(size)), QCryptographicHash::Md5);
    return std::string(digest.constData(), std::size_t(digest.size()));
}

std::string K7QClip::pixelMaskKey() const
{
    QMutexLocker lock(&m_maskMutex);
    return m_pixelMaskKey;
}

void K7QClip::updatePixelMasks()
{
    std::vector<K7QSDK::PixelLocation> const locations = enabledMaskLocations();
    if (!m_sdkClip)
        return;
    if (locations.empty()) {
        QMutexLocker lock(&m_maskMutex);
        m_pixelMaskKey.clear();
    }
    if (!applyPixelMasks(locations))
        return;
    std::string key = hash(reinterpret_cast<unsigned char const*>(locations.data()),
                           (unsigned long)(locations.size() * sizeof(K7QSDK::PixelLocation)));
    QMutexLocker lock(&m_maskMutex);
    m_pixelMaskKey = std::move(key);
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

void K7QClip::ensureLook() const
{
    if (!m_lookDeferred.load(std::memory_order_acquire))
        return;
    QWriteLocker lock(&m_lookLock);
    if (!m_lookDeferred.load(std::memory_order_relaxed))
        return;
    auto const look = newFileLook();
    if (!m_deferredLookId.isEmpty())
        look->Id().set(m_deferredLookId);
    m_activeLook = look;
    m_looks = {look};
    m_lookDeferred.store(false, std::memory_order_release);
}

boost::shared_ptr<K7QClipLookSettings> K7QClip::lookToWrite() const
{
    if (!m_lookDeferred.load(std::memory_order_acquire))
        return getK7QLookSettings();
    QWriteLocker lock(&m_lookLock);
    if (!m_lookDeferred.load(std::memory_order_relaxed))
        return m_activeLook;
    // A sidecar names its looks; the look made later answers to the name this one was written under.
    if (m_deferredLookId.isEmpty())
        m_deferredLookId = ZarnUuid::generateUuid();
    auto const look = newFileLook();
    look->Id().set(m_deferredLookId);
    return look;
}

boost::shared_ptr<K7QClipLookSettings> K7QClip::newFileLook() const
{
    auto look = boost::make_shared<K7QClipLookSettings>(m_sdkClip);
    addBuiltInEffects(look);
    if (m_deferredColorVersion != 0)
        look->setColorVersion(m_deferredColorVersion);
    return look;
}

boost::shared_ptr<K7QClipLookSettings> K7QClip::lookForFrames() const
{
    if (auto const own = activeLookIfMade())
        return own;
    if (!m_ref)
        return getK7QLookSettings();
    // Frames are made from a copy of the look, so the file's own serves as well as one of this clip's.
    RawClipRegistry& registry = rawClipRegistry();
    {
        QMutexLocker lock(&registry.mutex);
        auto const found = m_ref->fileLooks.find(m_deferredColorVersion);
        if (found != m_ref->fileLooks.end())
            return found->second;
    }
    auto const made = newFileLook();
    QMutexLocker lock(&registry.mutex);
    return m_ref->fileLooks.emplace(m_deferredColorVersion, made).first->second;
}

boost::shared_ptr<K7QClipLookSettings> K7QClip::activeLookIfMade() const
{
    QReadLocker lock(&m_lookLock);
    return m_activeLook;
}

boost::shared_ptr<K7QClipLookSettings> K7QClip::getK7QLookSettings() const
{
    ensureLook();
    QReadLocker lock(&m_lookLock);
    return m_activeLook;
}

QList<boost::shared_ptr<ClipLookSettings>> K7QClip::getLooks() const
{
    ensureLook();
    QReadLocker lock(&m_lookLock);
    return m_looks;
}

void K7QClip::setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks)
{
    ensureLook();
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
    ensureLook();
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
    ensureLook();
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
    ensureLook();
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
    ensureLook();
    QWriteLocker lock(&m_lookLock);
    m_looks.append(look);
}

void K7QClip::removeLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    ensureLook();
    QWriteLocker lock(&m_lookLock);
    m_looks.removeOne(look);
}

boost::shared_ptr<ClipLookSettings> K7QClip::asShotLook(int colorVersion)
{
    if (!m_ref)
        return createLook(true);
    // Asking for no version, one out of range or the file's own gives the same look.
    if (colorVersion < 1 || colorVersion > 3)
        colorVersion = m_origColorVersion;
    RawClipRegistry& registry = rawClipRegistry();
    {
        QMutexLocker lock(&registry.mutex);
        auto const found = m_ref->asShotLooks.find(colorVersion);
        if (found != m_ref->asShotLooks.end())
            return found->second;
    }
    // Made outside the lock; a clip of the same file that got there first keeps its look.
    boost::shared_ptr<ClipLookSettings> const made = createLook(true);
    QMutexLocker lock(&registry.mutex);
    return m_ref->asShotLooks.emplace(colorVersion, made).first->second;
}

boost::shared_ptr<ClipLookSettings> K7QClip::createLook(bool carryOver)
{
    auto look = boost::make_shared<K7QClipLookSettings>(m_ref ? m_sdkClip : nullptr);
    // A deferred active look would be the file's own, so only its colour version carries over.
    auto const active = activeLookIfMade();
    bool const pristine = !active && m_lookDeferred.load(std::memory_order_acquire);
    auto const known = [](int version) { return version >= 1 && version <= 3; };
    if ((active || pristine) && carryOver && known(m_origColorVersion) && known(m_colorVersion) &&
        m_origColorVersion != m_colorVersion) {
        if (active) {
            look->copyIpsFrom(active->getIps());
            look->copyMetaIpsFrom(active->getMetaIps());
        }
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
    // A clip without HDR has no blend to tell: its look, which may not be made yet, is not asked.
    if (getHdrMode() == 0)
        return {};
    return hdrBlendOf(getK7QLookSettings());
}

boost::shared_ptr<HdrBlendSettings>
K7QClip::hdrBlendOf(boost::shared_ptr<K7QClipLookSettings> const& look) const
{
    if (!look || getHdrMode() == 0 || !look->getBuiltInEffectStack())
        return {};
    auto const effect = boost::dynamic_pointer_cast<ZarnImageHdrEffect>(
        look->getBuiltInEffectStack()->getEffectWithClassId(ZarnImageHdrEffect::ClassId));
    return effect ? effect->getData() : boost::shared_ptr<HdrBlendSettings>();
}

void K7QClip::setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings)
{
    auto const own = getHdrBlendSettings();
    if (own && settings && own != settings)
        own->setFrom(settings);
}

boost::shared_ptr<ClipLookSettings> K7QClip::getLookById(QString id)
{
    for (auto const& look : getLooks()) {
        if (look && look->Id().get() == id)
            return look;
    }
    return {};
}

QString K7QClip::constructNewLookName()
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    long highest = 0;
    std::set<long> used;
    for (auto const& look : getLooks()) {
        QString name = look ? look->Name().get() : QString();
        if (name.isEmpty())
            name = QStringLiteral("Look 01");
        const QRegularExpressionMatch match = digits.match(name);
        // A run too long for a number counts as none.
        const long number = match.hasMatch() ? match.captured(0).toLong() : 0;
        highest = std::max(highest, number);
        if (number > 0)
            used.insert(number);
    }
    long next = 1;
    if (highest >= 1) {
        next = highest + 1;
        for (long n = 1; n <= highest; ++n) {
            if (!used.count(n)) {
                next = n;
                break;
            }
        }
    }
    return QStringLiteral("Look %1").arg(next, 2, 10, QLatin1Char('0'));
}

int K7QClip::getIpsColorVersion() const
{
    auto const look = getK7QLookSettings();
    K7QSDK::ImageProcessingSettings const* ips = look ? look->getIps() : nullptr;
    return ips ? int(ips->ColorVersion) : m_colorVersion;
}

std::string K7QClip::getCreativeLut() const
{
    auto const look = getK7QLookSettings();
    if (!look || !look->getIps())
        return {};
    void* const lut = look->CreativeLUT().get();
    char const* path = lut ? K7QSDK::Get3DLutPath(lut) : nullptr;
    return path ? std::string(path) : std::string();
}

bool K7QClip::loadCreativeLut(std::string const& path)
{
    auto const look = getK7QLookSettings();
    if (!look || !look->getIps())
        return false;
    if (getCreativeLut() != path) {
        void* old = look->CreativeLUT().get();
        K7QSDK::Unload3DLut(&old);
        // Through the property: graph builders copy the block under the look's lock.
        look->CreativeLUT().set(m_sdkClip ? m_sdkClip->Load3DLut(path.c_str()) : nullptr);
    }
    bool const loaded = look->CreativeLUT().get() != nullptr;
    m_unreadableCreativeLut = loaded || path.empty() ? QString() : QString::fromStdString(path);
    return loaded;
}

bool K7QClip::sidecarNamesCreativeLutCopy() const
{
    QString const applied = QString::fromStdString(getCreativeLut());
    if (applied.isEmpty())
        return false;
    QFile sidecar(getVmkPath(QString()));
    if (!sidecar.open(QIODevice::ReadOnly))
        return false;
    QByteArray const named =
        QByteArrayLiteral("lut_path=\"") + QFileInfo(applied).fileName().toUtf8() + QByteArrayLiteral("\"");
    return sidecar.readAll().contains(named);
}

bool K7QClip::rereadChangedCreativeLut()
{
    auto const look = getK7QLookSettings();
    if (!look || !look->rereadChangedCreativeLut())
        return false;
    // A sidecar naming a copy beside the clip made of the old table no longer names what the clip
    // applies, so the next save names the file where it is. One naming the file where it is (another
    // program's, or not yet saved here) already does, and is left as it stands. Only the clip the autosave
    // follows saves; a render's copy of it does not.
    if (!sidecarNamesCreativeLutCopy())
        return true;
    AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance();
    boost::shared_ptr<Clip> const self = weak_from_this().lock();
    if (autoSave && self && autoSave->isRegistered(self))
        autoSave->queueSave(self);
    return true;
}

int K7QClip::saveCreativeLut(ClipLookTypes::ColorSpaceType colorSpace, ClipLookTypes::GammaCurveType gamma,
                             ClipLookTypes::ToneMapType toneMap, ClipLookTypes::RollOffType rollOff,
                             int hdrPeakNits, int cubeSize, QString const& path)
{
    std::optional<K7QSDK::ImageColorSpace> const output =
        K7QClipLookConversions::outputColorSpace(colorSpace);
    const K7QSDK::ImageColorSpace space =
        output ? *output : K7QClipLookConversions::toImageColorSpace(colorSpace);
    return K7QSDK::SaveZWGLogM4PToOutputTransform3DLut(
        path.toLocal8Bit().constData(), cubeSize, space, K7QClipLookConversions::toImageGammaCurve(gamma),
        K7QClipLookConversions::toToneMap(toneMap), K7QClipLookConversions::toRollOff(rollOff),
        (unsigned int)hdrPeakNits);
}

bool K7QClip::canUseGpuForDecode(Context* context) const
{
    return context && context->decodeContext && context->decodeContext->isGpuDecodeCapable(m_sdkClip) &&
           areClipsSettingsGpuDecodeCapable();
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
    if (!m_framing) {
        Logger::Instance().log(4, "Unable to connect internal framing settings connections!");
        return;
    }
    m_connections->add(m_framing->framingChanged.connect([this] { internalOnFramingChanged(); }));
}

void K7QClip::setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing)
{
    if (m_framing && framing && framing != m_framing)
        m_framing->setFrom(framing);
}

bool K7QClip::metadataFlag(char const* item) const
{
    return m_sdkClip && m_sdkClip->MetadataExists(item) && m_sdkClip->MetadataItemAsInt(item) != 0;
}

boost::shared_ptr<ClipFramingSettings> K7QClip::metaFraming(boost::shared_ptr<ClipFramingSettings>& kept,
                                                            char const* prefix,
                                                            ClipFramingSettings::CropSetting crop,
                                                            bool anamorphicFit) const
{
    if (kept)
        return kept;
    kept.reset(new ClipFramingSettings);
    const std::string base(prefix);
    auto const item = [&](char const* suffix) { return base + suffix; };
    const bool enabled = metadataFlag(item("_enabled").c_str());
    auto const value = [&](char const* suffix, float fallback) {
        const std::string name = item(suffix);
        if (!enabled)
            return fallback;
        return m_sdkClip->MetadataExists(name.c_str()) ? m_sdkClip->MetadataItemAsFloat(name.c_str())
                                                       : fallback;
    };
    const float x = value("_topleft_x", 0.0f);
    const float y = value("_topleft_y", 0.0f);
    const float w = value("_width", 1.0f);
    const float h = value("_height", 1.0f);
    if (anamorphicFit && m_sdkClip && m_sdkClip->MetadataExists("anamorphic_mode")) {
        static const std::int32_t fits[] = {3, 10, 12, 13, 14, 15};
        const unsigned mode = m_sdkClip->MetadataItemAsInt("anamorphic_mode");
        if (mode >= 1 && mode <= 6)
            kept->setFitType(fits[mode - 1]);
    }
    const QSize source = source_size();
    // A clip whose file did not open has no size yet (-1): its crop covers nothing, which a sidecar
    // carries, rather than a negative size, which a sidecar reads back as 0.
    const float width = float(std::max(source.width(), 0));
    const float height = float(std::max(source.height(), 0));
    kept->setCropSetting(crop);
    kept->setCropSourceWidth(source.width());
    kept->setCropSourceHeight(source.height());
    kept->setCropEnabled(enabled);
    kept->setCropOriginX(int(x * width));
    kept->setCropOriginY(int(y * height));
    kept->setCropWidth(int(w * width));
    kept->setCropHeight(int(h * height));
    kept->setFlipHorizontally(metadataFlag("flip_horizontal"));
    kept->setFlipVertically(metadataFlag("flip_vertical"));
    kept->setRotation(0.0f);
    return kept;
}

boost::shared_ptr<ClipFramingSettings> K7QClip::getMetaFramingSettings() const
{
    return metaFraming(m_metaFraming, "frame_guide", ClipFramingSettings::FrameGuide, true);
}

boost::shared_ptr<ClipFramingSettings> K7QClip::getMetaUserActionFramingSettings() const
{
    return metaFraming(m_metaUserActionFraming, "user_action_guide", ClipFramingSettings::UserAction, false);
}

boost::shared_ptr<ClipFramingSettings> K7QClip::getMetaUserTitleFramingSettings() const
{
    return metaFraming(m_metaUserTitleFraming, "user_title_guide", ClipFramingSettings::UserTitle, false);
}

boost::shared_ptr<ClipFramingSettings> K7QClip::getMetaFrameGuideFramingSettings() const
{
    return metaFraming(m_metaFrameGuideFraming, "frame_guide", ClipFramingSettings::FrameGuide, false);
}

bool K7QClip::getMetaFramingSettingsEnabled() const
{
    return metadataFlag("frame_guide_enabled");
}

bool K7QClip::getMetaUserActionFramingSettingsEnabled() const
{
    return metadataFlag("user_action_guide_enabled");
}

bool K7QClip::getMetaUserTitleFramingSettingsEnabled() const
{
    return metadataFlag("user_title_guide_enabled");
}

bool K7QClip::getMetaFrameGuideFramingSettingsEnabled() const
{
    return metadataFlag("frame_guide_enabled");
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
    // The same frame again (a thumbnail being made, say) changes nothing a listener or the sidecar keeps.
    if (m_posterFrame == frame)
        return;
    m_posterFrame = frame;
    posterFrameChanged();
}

QString K7QClip::getVmkPath(QString folder) const
{
    char const* library = m_sdkClip ? m_sdkClip->GetVmkPath() : nullptr;
    const QString sdkPath = library ? QString::fromUtf8(library) : QString();
    const QString fileName = sdkPath.isEmpty() ? QString() : QFileInfo(sdkPath).fileName();
    if (!folder.isEmpty())
        return fileName.isEmpty() ? getVmkPathForClip(path(), folder) : folder + QLatin1Char('/') + fileName;
    if (!sdkPath.isEmpty() && QFileInfo(sdkPath).absoluteDir().exists())
        return sdkPath;
    const QString beside = getVmkPathForClip(path(), QString());
    return fileName.isEmpty() ? beside : QFileInfo(beside).absolutePath() + QLatin1Char('/') + fileName;
}

QStringList K7QClip::getVmkPaths() const
{
    char const* library = m_sdkClip ? m_sdkClip->GetVmkPath() : nullptr;
    const QString sdkPath = library ? QString::fromUtf8(library) : QString();
    const QString fileName = sdkPath.isEmpty() ? QString() : QFileInfo(sdkPath).fileName();
    QStringList paths;
    const QString master = MasterVMKPath();
    if (!master.isEmpty())
        paths << (fileName.isEmpty() ? getVmkPathForClip(path(), master)
                                     : master + QLatin1Char('/') + fileName);
    if (!sdkPath.isEmpty())
        paths << sdkPath;
    const QString beside = getVmkPathForClip(path(), QString());
    paths << (fileName.isEmpty() ? beside : QFileInfo(beside).absolutePath() + QLatin1Char('/') + fileName);
    return paths;
}

bool K7QClip::loadVmk()
{
    m_vmkErrorMessage.clear();
    return ClipHooks::load(*this, m_vmkErrorMessage);
}

bool K7QClip::loadVmk(QString const& path)
{
    m_vmkErrorMessage.clear();
    return ClipHooks::load(*this, path, m_vmkErrorMessage);
}

bool K7QClip::loadVmk(QByteArray const& data)
{
    m_vmkErrorMessage.clear();
    return ClipHooks::load(*this, data, m_vmkErrorMessage);
}

bool K7QClip::saveToVmk()
{
    m_vmkErrorMessage.clear();
    return ClipHooks::save(*this, m_vmkErrorMessage);
}

bool K7QClip::saveToVmk(QString const& path)
{
    m_vmkErrorMessage.clear();
    return ClipHooks::save(*this, path, m_vmkErrorMessage);
}

bool K7QClip::saveToVmk(QByteArray& data)
{
    m_vmkErrorMessage.clear();
    return ClipHooks::save(*this, data, m_vmkErrorMessage);
}

} // namespace TOVA
