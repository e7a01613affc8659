/*
 * Holds the behaviour common to clips: identity, names, sidecar paths, and the string keys built
 * from the id and the look, HDR and framing settings. A sidecar path is derived from the clip's
 * path and, when one is set, the master folder, which is static and guarded by a read-write lock.
 * The id is a string behind a shared pointer, made on first request and guarded by one mutex for
 * the whole process. Keys start with that id, so a new id changes the keys built after it.
 */
#include "clip/Clip.h"

#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/StillSequenceSidecar.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "look/ClipLookSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QWriteLocker>

#include <mutex>

namespace TOVA {

// Empty means that no master folder is set; getVmkPaths then gives only the path beside the clip.
QString Clip::sMasterVMKPath;
QReadWriteLock Clip::sMasterVMKPathLock;

namespace {

// One mutex serves all clips because internalSetId can make several share one string, which a lock
// per clip would not cover. It is not recursive: code that holds it must not call getId or another
// function that takes it.
std::mutex& idMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

bool DenyClipClose::operator()() const
{
    Logger::Instance().log(1, "%s is preventing the clip from closing.", m_owner.toLocal8Bit().constData());
    return false;
}

Clip::Clip() = default;

Clip::Clip(QString const& path, int) : m_path(path) {}

Clip::~Clip() = default;

Clip::UnreadSidecar Clip::unreadSidecar() const
{
    QReadLocker lock(&m_unreadSidecarLock);
    return m_unreadSidecar;
}

void Clip::noteUnreadSidecar(UnreadSidecar const& unread)
{
    QWriteLocker lock(&m_unreadSidecarLock);
    m_unreadSidecar = unread;
}

void Clip::p_init()
{
    // Only these two are reset; the path, the id and the noted unread sidecar stay.
    m_frameSize = QSize(0, 0);
    m_loaded = false;
}

QString Clip::defaultName() const
{
    // Cuts at the first dot, while base_name cuts at the last: "A001.take2.mov" gives "A001" here
    // and "A001.take2" there.
    const QString file = QFileInfo(path()).fileName();
    const int dot = file.indexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

QString Clip::base_name() const
{
    return QFileInfo(path()).completeBaseName();
}

QString Clip::description() const
{
    QString text;
    const int type = getClipType();
    if (type == 2 || type == 3 || type == 13) {
        if (boost::shared_ptr<ClipMetadataStore> store = getMetadata())
            text = store->getItem(ClipMetadata::ResolutionFormatName).value.toString();
    }
    if (getHdrMode() != NoHdr)
        text += QStringLiteral(" HDR");
    return text;
}

QString Clip::getId()
{
    // Test and creation happen under one lock, so two threads asking first get the same id.
    std::lock_guard<std::mutex> lock(idMutex());
    if (!m_id)
        m_id = boost::shared_ptr<QString>(new QString(ZarnUuid::generateUuid()));
    return *m_id;
}

void Clip::setId(QString const& id)
{
    // Writes into the existing string, so clips sharing it see the new id too; internalSetId swaps
    // the pointer and leaves the others alone.
    std::lock_guard<std::mutex> lock(idMutex());
    if (!m_id)
        m_id = boost::shared_ptr<QString>(new QString);
    *m_id = id;
}

boost::shared_ptr<QString> Clip::internalGetId() const
{
    std::lock_guard<std::mutex> lock(idMutex());
    return m_id;
}

void Clip::internalSetId(boost::shared_ptr<QString> const& id)
{
    std::lock_guard<std::mutex> lock(idMutex());
    m_id = id;
}

QString Clip::sharedIdText(boost::shared_ptr<QString> const& id)
{
    // A pointer from internalGetId outlives that call's lock, so its text is read and written
    // through this pair of functions; null reads as empty and ignores writes.
    std::lock_guard<std::mutex> lock(idMutex());
    return id ? *id : QString();
}

void Clip::setSharedIdText(boost::shared_ptr<QString> const& id, QString const& text)
{
    std::lock_guard<std::mutex> lock(idMutex());
    if (id)
        *id = text;
}

void Clip::setRating(int rating)
{
    getZarnInfo()->setValue(QStringLiteral("rating"), QString::number(rating), QStringLiteral("int"));
}

int Clip::getRating() const
{
    ClipZarnInfo const* info = getZarnInfo();
    // Text that is no number reads as 0, the same as a clip without info.
    return info ? info->getString(QStringLiteral("rating")).toInt() : 0;
}

QString Clip::MasterVMKPath()
{
    QReadLocker lock(&sMasterVMKPathLock);
    return sMasterVMKPath;
}

void Clip::SetMasterVMKPath(QString path)
{
    QWriteLocker lock(&sMasterVMKPathLock);
    sMasterVMKPath = std::move(path);
}

QString Clip::getVmkPathForClip(QString const& clipPath, QString const& masterFolder)
{
    QString baseName;
    const QFileInfo info(clipPath);
    if (clipPath.endsWith(QLatin1String("K7Q"), Qt::CaseInsensitive)) {
        baseName = extractK7QBaseFilename(info.fileName());
    } else if (StillSequenceClip::isStillSequencePath(clipPath)) {
        // Each sequence and still a sidecar of its own, in the master folder one of its folder's too.
        QString const own = StillSidecar::ownName(clipPath, !masterFolder.isEmpty());
        // The name is used whole, with no ".VMK" added; an empty one falls through to the general
        // naming below.
        if (!own.isEmpty()) {
            if (!masterFolder.isEmpty())
                return masterFolder + QLatin1Char('/') + own;
            return QDir(info.absolutePath()).absoluteFilePath(own);
        }
        // A name outside the sequence grammar keeps its complete base name rather than an empty one.
        baseName = info.completeBaseName();
    } else if (clipPath.endsWith(QLatin1String("WAV"), Qt::CaseInsensitive)) {
        baseName = info.completeBaseName();
    } else {
        // The extension stays: "A.mov" gives "A.mov.VMK", whereas "A.WAV" gives "A.VMK".
        baseName = info.fileName();
    }

    if (!masterFolder.isEmpty())
        return masterFolder + QLatin1Char('/') + baseName + QStringLiteral(".VMK");
    return QDir(info.absolutePath()).absoluteFilePath(baseName + QStringLiteral(".VMK"));
}

QString Clip::getVmkPath(QString masterFolder) const
{
    return getVmkPathForClip(path(), masterFolder);
}

QStringList Clip::getVmkPaths() const
{
    // The master path comes first; the one beside the clip is always last, so the list is never
    // empty.
    const QString master = MasterVMKPath();
    QStringList paths;
    if (!master.isEmpty())
        paths << getVmkPath(master);
    paths << getVmkPath(QString());
    return paths;
}

std::string Clip::getKey(unsigned long const&)
{
    return getId().toStdString();
}

std::string Clip::getKey(unsigned long const&, boost::shared_ptr<ClipLookSettings> const& look,
                         boost::shared_ptr<HdrBlendSettings> const& hdr,
                         boost::shared_ptr<ClipFramingSettings> const& framing)
{
    std::string key = getId().toStdString();
    // Null settings add nothing. Base64 keeps binary keys free of zero bytes, at which append
    // would stop.
    if (look)
        key.append("LK").append(look->getKey().toBase64().constData());
    if (hdr)
        key.append("H").append(hdr->getKey().toBase64().constData());
    if (framing)
        key += framing->getKey();
    return key;
}

std::string Clip::getLookKeyUpTo(unsigned long frame, ZarnImageEffect::AvailableEffects effect,
                                 boost::shared_ptr<ClipLookSettings> const& look)
{
    std::string key = getId().toStdString();
    // Unlike getKey, the frame counts here: id "ab" at frame 12 without a look gives "ab12".
    key.append(std::to_string(frame));
    if (look)
        key.append("LK").append(look->getKeyUpTo(effect).toBase64().constData());
    return key;
}

QString Clip::GetHdrModeString(HdrMode mode)
{
    switch (mode) {
    case NoHdr:
        return QStringLiteral("No HDR");
    case ManualPairing:
        return QStringLiteral("Manual Pairing");
    case DuospanHdr:
        return QStringLiteral("Duospan");
    }
    return QStringLiteral("Unknown");
}

Clip::NodePtr Clip::createCUDAEffectsGraph(Context*, NodePtr&, PlxFrameData const&,
                                           ZarnImageProcessing::PixelType const&, EffectList const&, bool)
{
    // The base builds no graph: it returns a null node and leaves its arguments untouched.
    return NodePtr();
}

} // namespace TOVA
