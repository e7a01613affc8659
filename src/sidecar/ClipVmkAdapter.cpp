/*
 * Lets the sidecar reader and writer work on a clip through the VmkClip interface, and registers
 * the functions by which the clip kinds reach sidecar and project code. A static load or save
 * wraps the clip in a short-lived adapter, runs a VmkLoader or VmkSaver on it and copies out the
 * success flag and error text. While that runs, the loader or saver sees only the adapter, whose
 * getters and setters translate between the clip's own objects and plain Vmk records. Parts that
 * only some clips have, such as raw data, audio, labels or stills, are found by cast or null
 * check, and a missing part gives a default or makes the call do nothing.
 */
#include "sidecar/ClipVmkAdapter.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/AutoSaveVmkItem.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipHooks.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipStillStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/TlqReader.h"
#include "core/Logger.h"
#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "look/K7QClipLookSettings.h"
#include "project/ProjectSettings.h"
#include "project/ProjectXmlBundle.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"
#include "sidecar/VmkXml.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The adapter lives only for one call, so a shared pointer that does not own it is enough.
template <typename Run>
bool runOnAdapter(TOVA::Clip& clip, Run run, ClipVmkAdapter::Use use = ClipVmkAdapter::Use::Reading)
{
    // The adapter ends with this function, and the empty deleter keeps the shared pointer from
    // deleting a stack object. A copy of the pointer kept after run returns would dangle, so run
    // must use it only during the call.
    ClipVmkAdapter adapter(clip, use);
    return run(VmkClipPtr(&adapter, [](VmkClip*) {}));
}

// What a load sets the sidecar holds already: the clip's autosave does not follow it.
boost::shared_ptr<AutoSaveVmkBlocker> quietWhileLoading(TOVA::Clip& clip)
{
    // The load functions hold the returned blocker in a local until they return. It is null when
    // there is no manager or when no shared pointer owns the clip; the load then goes ahead
    // without a blocker.
    AutoSaveVmkManager* const manager = AutoSaveVmkManager::Instance();
    boost::shared_ptr<TOVA::Clip> const self = clip.weak_from_this().lock();
    return manager && self ? manager->blockSavingForClip(self) : nullptr;
}

// Read with the sidecar's rules: no entity declarations, nesting counted.
QByteArray routeStillPortion(QIODevice* device, QString const& id)
{
    // Returns the content of the still with the given id, without the still element's own tags. A
    // null device or an id that is not found gives an empty array.
    QByteArray portion;
    if (!device)
        return portion;
    QXmlStreamReader reader(device);
    while (!reader.atEnd()) {
        VmkXml::readNext(reader);
        if (!reader.isStartElement() || reader.name() != QLatin1String("still"))
            continue;
        // Stills are one level deep: a still inside another still's document is not this clip's.
        if (reader.attributes().value(QLatin1String("id")) != id) {
            VmkXml::skipCurrentElement(reader);
            continue;
        }
        QXmlStreamWriter writer(&portion);
        // The count starts at 1 for the still's own start tag, already read. For a still holding
        // one element x it goes 1, 2 at the start of x, 1 at its end and 0 at the end of the
        // still, where the loop breaks before that last tag is written.
        int depth = 1;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = VmkXml::readNext(reader);
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement && --depth == 0)
                break;
            // Processing instructions and document type declarations are dropped from the copy. An
            // invalid token has nothing to write, and the reader's error makes atEnd() true, which
            // ends the loop.
            if (token == QXmlStreamReader::ProcessingInstruction || token == QXmlStreamReader::DTD ||
                token == QXmlStreamReader::Invalid)
                continue;
            writer.writeCurrentToken(reader);
        }
        // The first still with the id wins; a later one with the same id is not looked at.
        break;
    }
    return portion;
}

bool routeReadBundle(QByteArray const& bytes, QStringList const& names, QMap<QString, QByteArray>& files)
{
    // False means only that the bundle itself could not be read. A name that GetFile does not
    // deliver is left out of files: asking for two names where one is found returns true with one
    // entry inserted, so callers must check for the names they need.
    ZarnProject::ProjectXmlBundle bundle;
    if (!bundle.loadFromString(bytes))
        return false;
    for (QString const& name : names) {
        QByteArray file;
        if (bundle.GetFile(file, name))
            files.insert(name, file);
    }
    return true;
}

bool routeWriteBundle(ClipHooks::NamedFiles const& files, QByteArray& bytes)
{
    // The output is assigned only after all files were added, so a refused file leaves the
    // caller's bytes as they were.
    ZarnProject::ProjectXmlBundle bundle;
    for (auto const& [name, file] : files) {
        if (!bundle.AddFile(file, name))
            return false;
    }
    bytes = bundle.toString();
    return true;
}

// The clip kinds stand below the sidecar and the project and reach them through these routes, set while
// statics start up.
// Every program that links the model pulls this file in by `pellixClipSidecarHooks`.
[[maybe_unused]] bool const clipSidecarHooksSet = [] {
    using Load = bool (*)(TOVA::Clip&, QString&);
    using LoadFile = bool (*)(TOVA::Clip&, QString const&, QString&);
    using LoadBytes = bool (*)(TOVA::Clip&, QByteArray const&, QString&);
    using SaveBytes = bool (*)(TOVA::Clip&, QByteArray&, QString&);
    // The casts pick one overload each of load and save. Saving to the clip's own sidecar or to a
    // path has the same signature as the matching load, so Load and LoadFile serve for both. The
    // entries are matched by position, and several share a type, so two swapped ones would still
    // compile and send a load to a save.
    ClipHooks::setSidecar({Load(&ClipVmkAdapter::load), LoadFile(&ClipVmkAdapter::load),
                                  LoadBytes(&ClipVmkAdapter::load), Load(&ClipVmkAdapter::save),
                                  LoadFile(&ClipVmkAdapter::save), SaveBytes(&ClipVmkAdapter::save),
                                  &routeStillPortion, &VmkXml::zarnInfo, &routeReadBundle, &routeWriteBundle,
                                  [](ZarnProject::ProjectSettings const& settings) {
                                      return settings.colorScienceVersion;
                                  }});
    return true;
}();

} // namespace

// The link-time anchor of this file (see the model library's link options).
extern "C" int const pellixClipSidecarHooks = 1;

// The two casts settle once what kind of clip this is. m_raw and m_sequence stay null for other
// kinds, and the methods below test them before use. They point into the clip passed in, so it
// must outlive the adapter.
ClipVmkAdapter::ClipVmkAdapter(TOVA::Clip& clip, Use use)
    : m_clip(clip), m_raw(dynamic_cast<TOVA::K7QClip*>(&clip)),
      m_sequence(dynamic_cast<TOVA::StillSequenceClip*>(&clip)), m_use(use)
{
}

bool ClipVmkAdapter::load(TOVA::Clip& clip, QString& error)
{
    // Declared before the loader runs and destroyed on return, so the blocker covers all the
    // changes the loader makes through the adapter's setters.
    boost::shared_ptr<AutoSaveVmkBlocker> const quiet = quietWhileLoading(clip);
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkLoader loader;
        bool const ok = loader.loadVmk(record);
        error = loader.getErrorMessage();
        // A render must not take the look the clip was shot with for the one its sidecar holds.
        clip.noteUnreadSidecar({loader.getUnreadSidecar(), loader.getUnreadSidecarReason()});
        // Nor may the user, nor a save write the look shown over the file unasked.
        if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance();
            autoSave && !loader.getUnreadSidecar().isEmpty())
            autoSave->noteSidecarNotRead(loader.getUnreadSidecar(), loader.getUnreadSidecarReason());
        // Done whether or not the load succeeded, whereas save() does it only on success.
        if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance())
            autoSave->noteClipHoldsSidecars(clip.weak_from_this().lock());
        return ok;
    });
}

bool ClipVmkAdapter::load(TOVA::Clip& clip, QString const& path, QString& error)
{
    boost::shared_ptr<AutoSaveVmkBlocker> const quiet = quietWhileLoading(clip);
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkLoader loader;
        bool const ok = loader.loadVmk(path, record);
        error = loader.getErrorMessage();
        // Once a file was read by explicit path, an earlier note about an unread sidecar no longer
        // applies. After a failed load the earlier note stands, because the clip still has not
        // taken over a sidecar's look.
        if (ok)
            clip.noteUnreadSidecar({});
        return ok;
    });
}

bool ClipVmkAdapter::load(TOVA::Clip& clip, QByteArray const& bytes, QString& error)
{
    boost::shared_ptr<AutoSaveVmkBlocker> const quiet = quietWhileLoading(clip);
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkLoader loader;
        bool const ok = loader.loadVmk(bytes, record);
        error = loader.getErrorMessage();
        // Same rule as for a path: success clears the note, failure leaves it.
        if (ok)
            clip.noteUnreadSidecar({});
        return ok;
    });
}

bool ClipVmkAdapter::save(TOVA::Clip& clip, QString& error)
{
    // Use::Writing, passed at the end of this call, is what lets getLooks() and getLookSettings()
    // offer a look the clip has not taken on yet. With the default, Use::Reading, they answer from
    // the clip alone.
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkSaver saver;
        bool const ok = saver.saveVmk(record);
        error = saver.getErrorMessage();
        // The sidecar now holds the clip's look.
        if (ok)
            clip.noteUnreadSidecar({});
        if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance(); autoSave && ok)
            autoSave->noteClipHoldsSidecars(clip.weak_from_this().lock());
        return ok;
    }, Use::Writing);
}

bool ClipVmkAdapter::save(TOVA::Clip& clip, QString const& path, QString& error)
{
    // Unlike the save without a path, this one and the one into bytes leave the unread-sidecar
    // note and the autosave manager alone. Writing a copy does not settle the state of the clip's
    // own sidecar.
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkSaver saver;
        bool const ok = saver.saveVmk(path, record);
        error = saver.getErrorMessage();
        return ok;
    }, Use::Writing);
}

bool ClipVmkAdapter::save(TOVA::Clip& clip, QByteArray& bytes, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkSaver saver;
        bool const ok = saver.saveVmk(bytes, record);
        error = saver.getErrorMessage();
        return ok;
    }, Use::Writing);
}

int ClipVmkAdapter::getClipType() const
{
    return m_clip.getClipType();
}
bool ClipVmkAdapter::isRawClip() const
{
    return m_raw != nullptr;
}
QString ClipVmkAdapter::path() const
{
    return m_clip.path();
}
QStringList ClipVmkAdapter::getVmkPaths() const
{
    return m_clip.getVmkPaths();
}
QString ClipVmkAdapter::getVmkPath() const
{
    // The first of the clip's sidecar paths. value(0) gives an empty string for an empty list,
    // where indexing would be out of range.
    return m_clip.getVmkPaths().value(0);
}
void ClipVmkAdapter::notifyChanged()
{
    m_clip.vmkLoadFinished();
}
long ClipVmkAdapter::getIn() const
{
    return m_clip.getIn();
}
long ClipVmkAdapter::getOut() const
{
    return m_clip.getOut();
}
void ClipVmkAdapter::setInAndOut(long in, long out)
{
    // A file shorter than when its edit was saved keeps the edit: the next save would cut it.
    m_clip.setSavedInAndOut(in, out);
}

bool ClipVmkAdapter::readTlqFile(QString const& path, K7QSDK::ImageProcessingSettings& settings,
                                 unsigned long& in, unsigned long& out)
{
    // Only raw clips had legacy look files.
    return isRawClip() && TlqReader::readTlqFile(QFile::encodeName(path).constData(), &settings, in, out);
}

// Finds the look to write for a raw clip that does not hold its own look yet. The result is null
// when the adapter is used for reading, for other clip kinds and for clips with their own look;
// the callers then ask the clip. A look once found is kept in m_lookPutOff, so getLooks() and
// getLookSettings() hand out the same object during one save.
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::lookPutOff() const
{
    if (m_use != Use::Writing || !m_raw)
        return {};
    if (!m_lookPutOff && !m_raw->holdsOwnLook())
        m_lookPutOff = m_raw->lookToWrite();
    return m_lookPutOff;
}

QList<boost::shared_ptr<ClipLookSettings>> ClipVmkAdapter::getLooks() const
{
    // The put-off look stands for the whole list. getLookSettings() returns the same one, so the
    // active look is also in the list that is written.
    if (boost::shared_ptr<ClipLookSettings> const look = lookPutOff())
        return {look};
    return m_clip.getLooks();
}
void ClipVmkAdapter::setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks)
{
    m_clip.setLooks(looks);
}
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::getLookSettings() const
{
    if (boost::shared_ptr<ClipLookSettings> const look = lookPutOff())
        return look;
    return m_clip.getLookSettings();
}
void ClipVmkAdapter::setActiveLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    m_clip.setActiveLook(look);
}
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::getLookById(QString const& id) const
{
    return m_clip.getLookById(id);
}
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::addNewLook(bool activate)
{
    return m_clip.addNewLook(activate);
}
// Kinds without creative LUTs refuse it; the look then keeps the LUT it had.
void ClipVmkAdapter::loadCreativeLut(QString const& path)
{
    // The clip takes a narrow string, so the path goes over in the encoding Qt uses for file
    // names.
    m_clip.loadCreativeLut(QFile::encodeName(path).toStdString());
}

boost::shared_ptr<ClipFramingSettings> ClipVmkAdapter::getFramingSettings() const
{
    return m_clip.getFramingSettings();
}

QList<VmkPixelMask> ClipVmkAdapter::getPixelMasks() const
{
    // Null entries are passed over, so the result can be shorter than the clip's own list.
    QList<VmkPixelMask> masks;
    for (boost::shared_ptr<K7Q::PixelMask> const& mask : m_clip.getPixelMasks())
        if (mask)
            masks.append(VmkPixelMask{mask->enabled, mask->type, mask->x, mask->y});
    return masks;
}

void ClipVmkAdapter::addPixelMask(VmkPixelMask const& mask)
{
    m_clip.addPixelMask(K7Q::PixelMaskFactory::createPixelMask(mask.enabled, mask.type, mask.x, mask.y));
}

// An unloaded raw clip answers with the camera kept by holdMaskCamera(), if there is one;
// otherwise the values come from the open SDK clip. When neither source exists, the camera is
// returned as constructed, without known being set here.
VmkClip::MaskCamera ClipVmkAdapter::getMaskCamera() const
{
    MaskCamera camera;
    if (m_raw && !m_raw->is_loaded()) {
        // A file that did not open has no size to tell: the sidecar's camera stands.
        if (std::optional<TOVA::K7QClip::PixelMaskCamera> const held = m_raw->heldPixelMaskCamera())
            camera = {true,          held->width, held->height, held->sensorVersion, held->hasFirmware,
                      held->firmware};
        return camera;
    }
    K7QSDK::Clip const* const sdk = m_raw ? m_raw->getClip() : nullptr;
    if (!sdk)
        return camera;
    camera.known = true;
    camera.width = int(sdk->Width());
    camera.height = int(sdk->Height());
    camera.sensorVersion = int(sdk->MetadataItemAsInt("DEBUG_SVER"));
    camera.hasFirmware = sdk->MetadataExists("camera_firmware_revision");
    // hasFirmware tells a missing firmware entry from one whose value is 0, so the number is read
    // only when the entry exists.
    if (camera.hasFirmware)
        camera.firmware = int(sdk->MetadataItemAsInt("camera_firmware_revision"));
    return camera;
}

void ClipVmkAdapter::holdMaskCamera(MaskCamera const& camera)
{
    // Keeps the sidecar's camera on the raw clip, so that getMaskCamera() can give it back while
    // the file is not open and a save in that state does not lose it. An unknown camera is ignored
    // and does not overwrite one held earlier.
    if (m_raw && camera.known)
        m_raw->holdPixelMaskCamera(
            {camera.width, camera.height, camera.sensorVersion, camera.hasFirmware, camera.firmware});
}

// The record is copied out and in as raw memory, so its size is part of the stored format. If the
// struct grew, takeClipMatchData() would turn down the records already stored.
static_assert(sizeof(K7QSDK::ClipMatchData) == 16, "the sidecar stores the colour-match record's 16 bytes");

QByteArray ClipVmkAdapter::getClipMatchData() const
{
    boost::shared_ptr<K7QSDK::ClipMatchData> const data = m_raw ? m_raw->getClipMatchData() : nullptr;
    if (!data)
        return {};
    // This constructor copies the bytes, so the array stays valid after the shared record is gone.
    return QByteArray(reinterpret_cast<char const*>(data.get()), int(sizeof(K7QSDK::ClipMatchData)));
}

bool ClipVmkAdapter::takeClipMatchData(QByteArray const& record)
{
    // Refuses before anything is changed: the clip must be raw, its SDK clip must be there and the
    // record must have exactly 16 bytes. One of 15 or 17 bytes returns false and leaves the clip's
    // match data as it was.
    if (!m_raw || !m_raw->getClip() || record.size() != int(sizeof(K7QSDK::ClipMatchData)))
        return false;
    auto const data = boost::make_shared<K7QSDK::ClipMatchData>();
    // Copied rather than cast, because the array's buffer is not promised to be aligned for the
    // struct. Both setters below then share this one new record.
    std::memcpy(data.get(), record.constData(), sizeof(K7QSDK::ClipMatchData));
    m_raw->enableUseOfMatchData();
    m_raw->setMatchData(data);
    m_raw->setClipMatchData(data);
    return true;
}

int ClipVmkAdapter::getHdrMode() const
{
    return int(m_clip.getHdrMode());
}

VmkHdrPairing ClipVmkAdapter::getHdrPairing() const
{
    // Clips that are not raw get the record's default values, and setHdrPairing() ignores them in
    // the same way.
    VmkHdrPairing pairing;
    if (!m_raw)
        return pairing;
    pairing.subClipTrackCount = int(m_raw->getNumSubClipTracks());
    pairing.subClipTrackIndex = int(m_raw->getSubClipTrackIndex());
    pairing.inverseSubClipTracks = m_raw->getSubClipTracksReversed();
    pairing.subClipTrackIndexOffset = int(m_raw->getSubClipTrackOffset());
    return pairing;
}

void ClipVmkAdapter::setHdrPairing(VmkHdrPairing const& pairing)
{
    if (!m_raw)
        return;
    // A count of 0 or less leaves the clip's count alone. Without the test, -1 would turn into the
    // largest unsigned long. The index, the offset and the order are set in either case.
    if (pairing.subClipTrackCount > 0)
        m_raw->setNumSubClipTracks((unsigned long)pairing.subClipTrackCount);
    m_raw->setSubClipTrackIndex(pairing.subClipTrackIndex);
    m_raw->setSubClipTrackOffset(pairing.subClipTrackIndexOffset);
    m_raw->setSubClipTracksReversed(pairing.inverseSubClipTracks);
}

QStringList ClipVmkAdapter::getUserInfoKeys() const
{
    // A clip without an info object gives no keys, so a loop over them ends at once. getUserInfo()
    // then returns a default value and setUserInfo() drops what it is given.
    ClipZarnInfo const* info = m_clip.getZarnInfo();
    return info ? info->getKeys() : QStringList();
}

VmkUserInfoValue ClipVmkAdapter::getUserInfo(QString const& key) const
{
    ClipZarnInfo const* info = m_clip.getZarnInfo();
    return info ? VmkUserInfoValue{info->getString(key), info->getType(key)} : VmkUserInfoValue();
}

void ClipVmkAdapter::setUserInfo(QString const& key, QString const& value, QString const& type)
{
    if (ClipZarnInfo* info = m_clip.getZarnInfo())
        info->setValue(key, value, type);
}

bool ClipVmkAdapter::hasLabel() const
{
    return m_clip.getLabel() != nullptr;
}
QString ClipVmkAdapter::getLabelKeyString() const
{
    boost::shared_ptr<ClipLabel> const label = m_clip.getLabel();
    // An empty string can mean that there is no label or that the label's key is empty; hasLabel()
    // tells the two apart.
    return label ? label->getAsKeyString() : QString();
}
void ClipVmkAdapter::setLabelFromKeyString(QString const& key)
{
    if (boost::shared_ptr<ClipLabel> const label = m_clip.getLabel())
        label->setFromKeyString(key);
}

bool ClipVmkAdapter::hasBaseAudio() const
{
    return m_clip.getBaseAudio() != nullptr;
}
long ClipVmkAdapter::getVideoSlateFrame() const
{
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip.getBaseAudio();
    // 0 is both a valid slate frame and the answer for a clip without audio, so hasBaseAudio() has
    // to be asked where the difference matters.
    return audio ? audio->getVideoSlateFrame() : 0;
}
void ClipVmkAdapter::setVideoSlateFrame(long frame)
{
    if (boost::shared_ptr<ClipBaseAudio> const audio = m_clip.getBaseAudio())
        audio->setVideoSlateFrame(frame);
}

long ClipVmkAdapter::getPosterFrame() const
{
    return m_clip.getPosterFrame();
}
void ClipVmkAdapter::setPosterFrame(long frame)
{
    m_clip.setPosterFrame(frame);
}
unsigned long ClipVmkAdapter::frameCount() const
{
    long const count = m_clip.frame_count();
    // A negative count becomes 0. Cast directly, -1 would come out as a huge number of frames.
    return count > 0 ? static_cast<unsigned long>(count) : 0;
}
bool ClipVmkAdapter::getAddK7qMarkers() const
{
    return m_clip.getAddK7qMarkers();
}
void ClipVmkAdapter::setAddK7qMarkers(bool add)
{
    m_clip.setAddK7qMarkers(add);
}

void ClipVmkAdapter::getFrameRate(int& numerator, int& denominator) const
{
    // Gives the exact fraction instead of the rounded fps value: a rate of 24000/1001 comes out as
    // those two numbers, not as 23.976.
    TOVA::framerate_t const rate = m_clip.frame_rate_ex();
    numerator = int(rate.numerator);
    denominator = int(rate.denominator);
}

void ClipVmkAdapter::setFrameRate(int numerator, int denominator, double rate)
{
    // The reader hands only non-zero terms; a negative one is not a rate.
    if (numerator <= 0 || denominator <= 0)
        return;
    TOVA::framerate_t value;
    value.numerator = std::uint64_t(numerator);
    value.denominator = std::uint64_t(denominator);
    // The decimal rate is taken as given and not worked out from the terms, so the caller must
    // pass one that fits them, such as about 23.976 for 24000 and 1001.
    value.fps = rate;
    m_clip.set_frame_rate(value);
}

bool ClipVmkAdapter::hasCameraInfo() const
{
    // A raw clip whose file did not open has no camera metadata; filling its user fields from the
    // empty store would only add empty fields that the clip did not have.
    return m_raw && m_raw->is_loaded() && m_clip.getMetadata();
}

VmkCameraInfo ClipVmkAdapter::getCameraInfo() const
{
    VmkCameraInfo info;
    boost::shared_ptr<ClipMetadataStore> const store = m_clip.getMetadata();
    if (!store)
        return info;
    // Pairs the names used in info.items with the metadata keys they are read from. Another item
    // needs only another pair here, but a changed name changes what the users of the map have to
    // look up.
    static std::pair<char const*, ClipMetadata::Key> const items[] = {
        {"take", ClipMetadata::UserTake},
        {"scene", ClipMetadata::UserScene},
        {"shot", ClipMetadata::UserShot},
        {"unit", ClipMetadata::UserUnit},
        {"production_name", ClipMetadata::UserProductionName},
        {"location", ClipMetadata::UserLocation},
        {"director_of_photography", ClipMetadata::UserDirectorOfPhotography},
        {"director", ClipMetadata::UserDirector},
        {"copyright", ClipMetadata::UserCopyright},
        {"camera_operator", ClipMetadata::UserCameraOperator},
        {"aperture", ClipMetadata::LensAperture},
        {"focal_length", ClipMetadata::LensFocalLength},
        {"focus_distance", ClipMetadata::LensFocusDistance},
    };
    // All thirteen names are inserted, also when the store has no text for them. An empty map
    // therefore means that there was no store, not that the fields were blank.
    for (auto const& item : items)
        info.items.insert(QLatin1String(item.first), store->getItem(item.second).value.toString());
    info.clipId = store->getItem(ClipMetadata::ClipId).value.toString();
    return info;
}

QList<boost::shared_ptr<K7QMarker>> ClipVmkAdapter::getMarkers() const
{
    return m_clip.getMarkers();
}
void ClipVmkAdapter::addMarker(boost::shared_ptr<K7QMarker> const& marker)
{
    m_clip.addMarker(marker);
}
void ClipVmkAdapter::removeAllMarkers()
{
    m_clip.removeAllMarkers();
}

bool ClipVmkAdapter::hasStillStore() const
{
    return m_clip.getStillStore() != nullptr;
}

QList<VmkStill> ClipVmkAdapter::getStills() const
{
    // A still is written by its own saveToVmk(), and the resulting document travels as bytes
    // inside the parent's record. Null stills and stills that fail to save are skipped, so the
    // list can be shorter than the store, and a failure shows only in the log.
    QList<VmkStill> stills;
    boost::shared_ptr<TOVA::ClipStillStore> const store = m_clip.getStillStore();
    if (!store)
        return stills;
    for (boost::shared_ptr<TOVA::Clip> const& still : store->getStills()) {
        if (!still)
            continue;
        VmkStill record{still->getId(), QByteArray()};
        // A still whose own document cannot be written is left out rather than embedded half-written.
        if (!still->saveToVmk(record.sidecar)) {
            Logger::Instance().log(1, "Error saving the sidecar of still %s of clip %s",
                                   record.id.toLocal8Bit().constData(),
                                   m_clip.path().toLocal8Bit().constData());
            continue;
        }
        stills.append(record);
    }
    return stills;
}

void ClipVmkAdapter::createStillFromVmk(QString const& id, QString const& name, long start, long end,
                                        QByteArray const& sidecar)
{
    boost::shared_ptr<TOVA::ClipStillStore> const store = m_clip.getStillStore();
    // A still is made over a copy of its parent, so only a clip held by a shared pointer can have one.
    boost::shared_ptr<TOVA::Clip> const parent = m_clip.weak_from_this().lock();
    if (!store || !parent) {
        Logger::Instance().log(4, "Still %s of clip %s left out: the clip keeps no stills",
                               id.toLocal8Bit().constData(), m_clip.path().toLocal8Bit().constData());
        return;
    }
    boost::shared_ptr<TOVA::LazyClip> const lazy = store->createStillFromVmk(parent, id, start, end, sidecar);
    lazy->setName(name);
    // The id is set on the clip itself because getStills() reads it from there. The still is then
    // saved again under the id it was loaded with. getClip() may give null, and in that case only
    // the name is set.
    if (boost::shared_ptr<TOVA::Clip> const still = lazy->getClip())
        still->setId(id);
}

bool ClipVmkAdapter::getExternalAudioFile(VmkAudioClip& audio) const
{
    // An attached file comes first. Without one, the record of an offline file is used, so a save
    // made while the audio is missing still writes its path and sync values. If neither exists,
    // the result is false and audio is left untouched.
    boost::shared_ptr<ClipExternalAudio> const external =
        boost::dynamic_pointer_cast<ClipExternalAudio>(m_clip.getBaseAudio());
    boost::shared_ptr<AudioClipData> const file = external ? external->getAudioClip() : nullptr;
    if (!file) {
        std::optional<ClipExternalAudio::OfflineFile> const offline =
            external ? external->offlineFile() : std::nullopt;
        if (!offline)
            return false;
        audio.id = offline->id;
        audio.file = offline->path;
        audio.offset = std::int32_t(offline->offset);
        audio.slatePosition = std::int32_t(offline->slatePosition);
        audio.tcFrequencyOverride = offline->frequency;
        return true;
    }
    audio.id = file->GetId();
    audio.file = file->GetFileName();
    audio.offset = std::int32_t(file->GetOffset());
    audio.slatePosition = std::int32_t(file->GetSlatePosition());
    // The frequency override belongs to the clip's audio object and not to the file, unlike the
    // four values above.
    audio.tcFrequencyOverride = external->getAudioTCFrequencyOverride();
    return true;
}

void ClipVmkAdapter::resetExternalAudio()
{
    if (boost::shared_ptr<ClipBaseAudio> const audio = m_clip.getBaseAudio())
        audio->initAudioData();
}

namespace {

ClipExternalAudio::OfflineFile offlineOf(VmkAudioClip const& audio)
{
    // Filled by position, with the path before the id and the slate position before the offset.
    // Neighbouring fields have like types, so a swapped pair could compile unnoticed.
    return {audio.file, audio.id, audio.slatePosition, audio.offset, audio.tcFrequencyOverride};
}

} // namespace

void ClipVmkAdapter::setExternalAudioFile(VmkAudioClip const& audio)
{
    boost::shared_ptr<ClipBaseAudio> const base = m_clip.getBaseAudio();
    // External audio either attaches the file or remembers it as offline, so the reference is kept
    // even if the file cannot be used now. Other audio kinds get the values through their base
    // class, and a clip without audio ignores the call.
    if (auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(base))
        external->attachOrKeepOffline(offlineOf(audio));
    else if (base)
        base->setExternalAudioFile(audio.file, audio.id, audio.slatePosition, audio.offset,
                                   audio.tcFrequencyOverride);
}

void ClipVmkAdapter::keepOfflineExternalAudio(VmkAudioClip const& audio)
{
    // Only external audio can remember an offline file; for other kinds the call does nothing.
    if (auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(m_clip.getBaseAudio()))
        external->keepOffline(offlineOf(audio));
}

void ClipVmkAdapter::setExternalAudioSync(VmkAudioClip const& audio)
{
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(m_clip.getBaseAudio());
    // Changes the sync of the audio already there. If resync() refuses, the whole record is kept
    // as an offline file, so that the new slate position, offset and frequency are not lost.
    if (external && !external->resync(audio.slatePosition, audio.offset, audio.tcFrequencyOverride))
        external->keepOffline(offlineOf(audio));
}

void ClipVmkAdapter::noteUnreadExternalAudio(VmkAudioClip const& audio, QString const& reason)
{
    // Only the path and the reason are passed on; the sync values in the record are not used here.
    if (auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(m_clip.getBaseAudio()))
        external->noteUnreadFile(audio.file, reason);
}

bool ClipVmkAdapter::isStillSequence() const
{
    return m_sequence != nullptr;
}

std::vector<TOVA::StillSequenceCmd> ClipVmkAdapter::getStillSequenceCmds() const
{
    // Returns the sequence's command history, the counterpart of applyStillSequenceCmd(), which
    // applies one command at a time. Commands should be replayed in the order given here, as a
    // later edit may build on an earlier one.
    return m_sequence ? m_sequence->commandHistory() : std::vector<TOVA::StillSequenceCmd>();
}

bool ClipVmkAdapter::applyStillSequenceCmd(TOVA::StillSequenceCmd const& cmd)
{
    if (!m_sequence)
        return false;
    // A command that throws and one the clip turns down both come back as false. Exceptions that
    // are not std::runtime_error pass through to the caller.
    try {
        return m_sequence->applyCmd(cmd);
    } catch (std::runtime_error const&) {
        // Replayed commands carry no image check, so this is only a safeguard; the clip logged why.
        return false;
    }
}
