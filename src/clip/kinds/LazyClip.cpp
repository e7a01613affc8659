#include "clip/kinds/LazyClip.h"

#include "clip/AutoSaveVmkItem.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/ClipLabel.h"
#include "clip/ClipPath.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/ProjectClip.h"
#include "clip/kinds/StillClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/TranscodeBinClip.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TOVA {

namespace {

int const TraceLevel = 11 | Logger::FlushFlag;
int const StillClipType = 13;

// Every other file of the folder whose name matches `member`, sorted by name, as absolute paths; `self`
// (an absolute path) is left out.
QStringList siblingsOf(QString const& self, std::function<bool(QString const&)> const& member)
{
    QStringList siblings;
    QDir const folder = QFileInfo(self).absoluteDir();
    for (QFileInfo const& entry : folder.entryInfoList(QDir::Files, QDir::Name)) {
        QString const absolute = entry.absoluteFilePath();
        if (absolute != self && member(entry.fileName()))
            siblings << absolute;
    }
    return siblings;
}

// The segments of a raw clip: "<stem>_NNN.K7Q" in any case, with the stem taken literally.
QStringList rawSegmentsOf(QString const& self)
{
    static QRegularExpression const segment(QStringLiteral("^(.*)_\\d{3}\\.k7q$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch const own = segment.match(QFileInfo(self).fileName());
    if (!own.hasMatch())
        return {};
    QString const stem = own.captured(1);
    return siblingsOf(self, [&stem](QString const& name) {
        QRegularExpressionMatch const other = segment.match(name);
        return other.hasMatch() && other.captured(1) == stem;
    });
}

// The other frames of a still sequence: files whose name parses to the same name, kind of frame
// identifier and extension.
QStringList stillSequenceFramesOf(QString const& self)
{
    QString name;
    QString extension;
    zarn::FrameIdent ident;
    if (!StillSequenceClip::parseFilename(self, &name, &ident, &extension, nullptr))
        return {};
    std::vector<std::string> found;
    // One discovery at a time in the process, as when a sequence opens.
    std::lock_guard<std::mutex> lock(StillSequenceClip::m_mtxParser());
    if (!StillSequenceClip::findSequenceFiles(QFileInfo(self).path().toUtf8().toStdString(),
                                              name.toUtf8().toStdString(), ident,
                                              extension.toUtf8().toStdString(), found))
        return {};
    std::sort(found.begin(), found.end());
    QStringList frames;
    for (std::string const& file : found) {
        QString const path = QString::fromUtf8(file.c_str());
        if (path != self)
            frames << path;
    }
    return frames;
}

} // namespace

LazyClip::LazyClip(QString const& path, int colorVersion, char const*, int)
    : m_path(path), m_name(ClipPath::parseFileName(path)), m_colorVersion(colorVersion)
{
    Logger::Instance().log(TraceLevel, "LazyClip(Path:%s, %d) %s %s", path.toLocal8Bit().constData(),
                           colorVersion, m_name.toLocal8Bit().constData(), "");
}

LazyClip::LazyClip(boost::shared_ptr<Clip> const& clip, int colorVersion, char const*, int)
    : m_path(clip ? clip->path() : QString()), m_clip(clip),
      m_name(clip ? clip->name() : ClipPath::parseFileName(QString())),
      m_id(clip ? clip->internalGetId() : boost::shared_ptr<QString>()), m_colorVersion(colorVersion)
{
}

LazyClip::~LazyClip() = default;

QString LazyClip::getPath() const
{
    QReadLocker lock(&m_pathLock);
    return m_path;
}

void LazyClip::relink(QString const& path)
{
    {
        QWriteLocker lock(&m_pathLock);
        m_path = path;
    }
    boost::shared_ptr<Clip> dropped;
    {
        QWriteLocker lock(&m_clipLock);
        dropped.swap(m_clip);
    }
    // Another file: its tooltip is made again; the rating and label live in the state that stays.
    storeToolTip(QString());
    pathChanged();
}

QByteArray LazyClip::getVmkFile() const
{
    QReadLocker lock(&m_vmkLock);
    return m_vmkFile;
}

void LazyClip::setVmkFile(QByteArray const& bytes, bool keptElsewhere)
{
    QWriteLocker lock(&m_vmkLock);
    m_vmkFile = bytes;
    m_vmkKeptElsewhere = keptElsewhere && !bytes.isEmpty();
}

bool LazyClip::isVmkFileKeptElsewhere() const
{
    QReadLocker lock(&m_vmkLock);
    return m_vmkKeptElsewhere;
}

OfflineClipSource::Told LazyClip::heldSource() const
{
    QReadLocker lock(&m_vmkLock);
    return m_heldSource;
}

void LazyClip::setHeldSource(OfflineClipSource::Told const& told)
{
    QWriteLocker lock(&m_vmkLock);
    m_heldSource = told;
}

QString LazyClip::internalGetName() const
{
    QReadLocker lock(&m_nameLock);
    return m_name;
}

void LazyClip::internalSetName(QString const& name)
{
    QWriteLocker lock(&m_nameLock);
    m_name = name;
}

QString LazyClip::getName()
{
    if (boost::shared_ptr<Clip> const clip = heldClipNoWait())
        return clip->name();
    return internalGetName();
}

void LazyClip::setName(QString const& name)
{
    if (boost::shared_ptr<Clip> const clip = heldClipNoWait())
        clip->setName(name);
    internalSetName(name);
    nameChanged();
}

boost::shared_ptr<Clip> LazyClip::getClip()
{
    boost::shared_ptr<Clip> clip;
    {
        // Held over the whole load: a second caller waits for this load and then gets its clip.
        QWriteLocker clipLock(&m_clipLock);
        if (m_clip)
            return m_clip;
        int const version = m_colorVersion;
        {
            QReadLocker sidecarLock(&m_vmkLock);
            QString const path = getPath();
            if (!m_vmkFile.isEmpty()) {
                clip = ClipFactory::clipWithoutVmk(path, version);
                if (clip) {
                    // The held state is the clip's own, read back: not a change its sidecar should get.
                    AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance();
                    boost::shared_ptr<AutoSaveVmkBlocker> const quiet =
                        autoSave ? autoSave->blockSavingForClip(clip) : nullptr;
                    // A value of it that does not read: the clip does not carry the look the project holds,
                    // and a render of it says so.
                    if (!clip->loadVmk(m_vmkFile))
                        clip->noteUnreadSidecar({QStringLiteral("(the project's copy for %1)").arg(path),
                                                 clip->getVmkErrorMessage()});
                    if (autoSave && m_vmkKeptElsewhere)
                        autoSave->noteSidecarHeldElsewhere(clip, m_vmkFile, version);
                }
            } else {
                clip = ClipFactory::clip(path, version);
            }
            // A clip whose file is there ignores it.
            if (clip)
                OfflineClipSource::hold(*clip, m_heldSource);
        }
        if (!clip)
            return clip;

        if (clip->getClipType() == StillClipType) {
            internalSetName(clip->name());
            QWriteLocker pathLock(&m_pathLock);
            m_path = clip->path();
        }
        int const previous = clip->getColorVersion();
        if (version != 0)
            clip->setColorVersion(version);
        int const current = clip->getColorVersion();

        clip->setStandAloneClip(m_standAlone);
        clip->setName(internalGetName());
        {
            // The node's id object becomes the clip's; a node without one adopts the clip's own, so
            // the two never answer different ids.
            QWriteLocker idLock(&m_idLock);
            if (m_id)
                clip->internalSetId(m_id);
            else
                m_id = clip->internalGetId();
        }
        Logger::Instance().log(TraceLevel,
                               "LazyClip->getClip: Name:%s, ColorVersion %d, Previous ColorVersion %d%s",
                               clip->name().toLocal8Bit().constData(), current, previous,
                               current != previous ? " ***Changed***" : "");
        m_clip = clip;
    }
    storeFactsOf(*clip);
    loaded();
    return clip;
}

bool LazyClip::isClipLoaded() const
{
    return static_cast<bool>(heldClipNoWait());
}

boost::shared_ptr<Clip> LazyClip::heldClipNoWait() const
{
    if (!m_clipLock.tryLockForRead())
        return {};
    boost::shared_ptr<Clip> const clip = m_clip;
    m_clipLock.unlock();
    return clip;
}

void LazyClip::releaseClip()
{
    boost::shared_ptr<Clip> dropped;
    QWriteLocker lock(&m_clipLock);
    dropped.swap(m_clip);
    lock.unlock();
}

bool LazyClip::releaseClipKeepingState(std::function<bool(boost::shared_ptr<Clip> const&)> const& goes)
{
    boost::shared_ptr<Clip> dropped;
    // The held bytes are locked first and over the whole release (it may run on any thread): a reader that
    // finds no clip while it goes waits for the bytes holding its state instead of reading older ones.
    if (!m_vmkLock.tryLockForWrite())
        return false;
    auto const vmkUnlock = qScopeGuard([this] { m_vmkLock.unlock(); });
    if (!m_clipLock.tryLockForWrite())
        return false;
    // A state that finds no memory while it is written leaves both locks free, and the clip held.
    auto const clipUnlock = qScopeGuard([this] { m_clipLock.unlock(); });
    QByteArray state;
    // Edits live in the clip until a save: its state becomes the bytes the next load and a save use, as a
    // project save and load would keep it.
    if (m_clip && m_clip.use_count() == 1 && (!goes || goes(m_clip)) && m_clip->saveToVmk(state) &&
        !state.isEmpty()) {
        storeFactsOf(*m_clip);
        m_vmkFile = state;
        m_vmkKeptElsewhere = false;
        m_heldSource = OfflineClipSource::toldOf(*m_clip);
        internalSetName(m_clip->name());
        dropped.swap(m_clip);
    }
    return static_cast<bool>(dropped);
}

LazyClip::ShownFacts LazyClip::shownFacts()
{
    if (boost::shared_ptr<Clip> const clip = heldClipNoWait())
        storeFactsOf(*clip);
    QReadLocker lock(&m_factsLock);
    return m_shownFacts;
}

void LazyClip::storeToolTip(QString const& text)
{
    QWriteLocker lock(&m_factsLock);
    m_shownFacts.toolTip = text;
}

void LazyClip::storeFactsOf(Clip const& clip)
{
    boost::shared_ptr<ClipLabel> const label = clip.getLabel();
    int const rating = clip.getRating();
    int const type = label ? int(label->getType()) : -1;
    QWriteLocker lock(&m_factsLock);
    m_shownFacts.known = true;
    m_shownFacts.rating = rating;
    m_shownFacts.label = type;
}

bool LazyClip::testAndSetLoaded()
{
    int expected = 0;
    return m_loadRequested.compare_exchange_strong(expected, 1);
}

QString LazyClip::getId()
{
    if (isSequenceClip()) {
        if (boost::shared_ptr<Clip> const sequence = sequenceAsClip())
            return sequence->getId();
    }
    boost::shared_ptr<Clip> const clip = heldClipNoWait();
    // Checked and made under one hold, so two threads asking a node without an id get one id.
    QWriteLocker lock(&m_idLock);
    if (!m_id && clip) {
        // A clip loaded before the node had an id: the node takes the clip's, so both answer one id.
        QString const id = clip->getId();
        m_id = clip->internalGetId();
        return id;
    }
    QString id = Clip::sharedIdText(m_id);
    if (id.isEmpty()) {
        id = ZarnUuid::generateUuid();
        if (!m_id)
            m_id.reset(new QString);
        Clip::setSharedIdText(m_id, id);
    }
    return id;
}

void LazyClip::setId(QString const& id)
{
    if (isSequenceClip()) {
        if (boost::shared_ptr<Clip> const sequence = sequenceAsClip()) {
            sequence->setId(id);
            return;
        }
    }
    internalSetId(id);
}

QString LazyClip::internalGetId() const
{
    QReadLocker lock(&m_idLock);
    return Clip::sharedIdText(m_id);
}

void LazyClip::internalSetId(QString const& id)
{
    QWriteLocker lock(&m_idLock);
    if (!m_id)
        m_id.reset(new QString);
    Clip::setSharedIdText(m_id, id);
}

void LazyClip::setParent(boost::shared_ptr<LazyClip> const& parent)
{
    QWriteLocker lock(&m_parentLock);
    m_parent = parent;
}

boost::shared_ptr<LazyClip> LazyClip::getParent() const
{
    QReadLocker lock(&m_parentLock);
    return m_parent.lock();
}

bool LazyClip::isAncestorOf(boost::shared_ptr<LazyClip> const& node) const
{
    // A parent loop (which no bin model should make) ends the walk instead of looping.
    QSet<LazyClip const*> seen;
    for (boost::shared_ptr<LazyClip> step = node; step && !seen.contains(step.get());
         step = step->getParent()) {
        if (step.get() == this)
            return true;
        seen.insert(step.get());
    }
    return false;
}

boost::shared_ptr<LazyClip> LazyClip::copy(bool first, bool second)
{
    boost::shared_ptr<LazyClip> node;
    if (m_clipLock.tryLockForRead()) {
        if (m_clip) {
            boost::shared_ptr<Clip> const copied = m_clip->copy(first, second);
            node.reset(new LazyClip(copied, m_colorVersion));
            if (boost::shared_ptr<BinClip> const bin = boost::dynamic_pointer_cast<BinClip>(copied)) {
                for (boost::shared_ptr<LazyClip> const& entry : bin->getContents())
                    if (entry)
                        entry->setParent(node);
            }
        }
        m_clipLock.unlock();
    }
    if (!node)
        node.reset(new LazyClip(getPath(), m_colorVersion));
    node->setVmkFile(getVmkFile(), isVmkFileKeptElsewhere());
    node->setHeldSource(heldSource());
    node->setParent(getParent());
    node->internalSetName(internalGetName());
    return node;
}

void LazyClip::setStandAloneClip(bool const& standAlone)
{
    bool const previous = m_standAlone.exchange(standAlone);
    if (previous == standAlone)
        return;
    auto const kind = [](bool browser) { return browser ? "Browser" : "Project"; };
    Logger::Instance().log(
        TraceLevel, "LazyClip->setStandAloneClip: Name:%s, is currently a %s clip, is becoming a %s clip.",
        internalGetName().toLocal8Bit().constData(), kind(previous), kind(standAlone));
    // A clip loaded before its node knew where it stands (a bin's facts load it ahead of the first paint)
    // takes the flag now, or the viewer would call a project clip a browser's.
    if (boost::shared_ptr<Clip> const clip = heldClipNoWait())
        clip->setStandAloneClip(standAlone);
}

void LazyClip::appendCameraStillToGroup(boost::shared_ptr<LazyClip> const& still)
{
    m_cameraStills.append(still);
}

void LazyClip::appendCameraStillToGroup(QList<boost::shared_ptr<LazyClip>> const& stills)
{
    m_cameraStills.append(stills);
}

bool LazyClip::pathEndsWith(char const* suffix, Qt::CaseSensitivity sensitivity) const
{
    return getPath().endsWith(QLatin1String(suffix), sensitivity);
}

QString LazyClip::stillId() const
{
    return ClipPath::getStillPathStillId(getPath());
}

bool LazyClip::isK7qClip() const
{
    return pathEndsWith(".k7q", Qt::CaseInsensitive);
}

bool LazyClip::is3dClip() const
{
    return pathEndsWith(".clip3d", Qt::CaseInsensitive);
}

bool LazyClip::isBinClip() const
{
    return pathEndsWith(".binclip", Qt::CaseInsensitive) || isTranscodeBinClip();
}

bool LazyClip::isTranscodeBinClip() const
{
    return pathEndsWith(".transcodebinclip", Qt::CaseInsensitive);
}

bool LazyClip::isSequenceClip() const
{
    return pathEndsWith(".sequence", Qt::CaseInsensitive);
}

bool LazyClip::isFolderClip() const
{
    return pathEndsWith(".folder", Qt::CaseInsensitive);
}

bool LazyClip::isGenericFileClip() const
{
    return pathEndsWith(".file", Qt::CaseInsensitive);
}

bool LazyClip::isProjectClip() const
{
    return ProjectClip::isProjectClipPath(getPath());
}

bool LazyClip::isStillClip() const
{
    return pathEndsWith(".still", Qt::CaseSensitive);
}

bool LazyClip::isStillClip_Camera() const
{
    return isStillClip() && stillId() == QLatin1String("0");
}

bool LazyClip::isStillClip_Virtual() const
{
    return isStillClip() && stillId().isEmpty();
}

bool LazyClip::isStillClip_Vmk() const
{
    if (!isStillClip())
        return false;
    QString const id = stillId();
    return !id.isEmpty() && id != QLatin1String("0");
}

bool LazyClip::isWavClip() const
{
    return pathEndsWith(".wav", Qt::CaseInsensitive);
}

bool LazyClip::isMp3Clip() const
{
    return pathEndsWith(".mp3", Qt::CaseInsensitive);
}

bool LazyClip::isStillSequenceClip() const
{
    return StillSequenceClip::isStillSequencePath(getPath());
}

template <typename Kind> boost::shared_ptr<Kind> LazyClip::castIf(bool passes)
{
    if (!passes)
        return {};
    return boost::dynamic_pointer_cast<Kind>(getClip());
}

boost::shared_ptr<K7QClip> LazyClip::toK7qClip()
{
    return castIf<K7QClip>(isK7qClip());
}

boost::shared_ptr<Clip3d> LazyClip::to3dClip()
{
    return castIf<Clip3d>(is3dClip());
}

boost::shared_ptr<BinClip> LazyClip::toBinClip()
{
    return castIf<BinClip>(isBinClip());
}

boost::shared_ptr<TranscodeBinClip> LazyClip::toTranscodeBinClip()
{
    return castIf<TranscodeBinClip>(isTranscodeBinClip());
}

// Sequence clips are the timeline's: the factory's registered maker knows them.
boost::shared_ptr<SequenceClip> LazyClip::toSequenceClip()
{
    return isSequenceClip() ? ClipFactory::asSequenceClip(getClip()) : boost::shared_ptr<SequenceClip>();
}

boost::shared_ptr<Clip> LazyClip::sequenceAsClip()
{
    boost::shared_ptr<Clip> const clip = isSequenceClip() ? getClip() : boost::shared_ptr<Clip>();
    return ClipFactory::asSequenceClip(clip) ? clip : boost::shared_ptr<Clip>();
}

boost::shared_ptr<FolderClip> LazyClip::toFolderClip()
{
    return castIf<FolderClip>(isFolderClip());
}

boost::shared_ptr<GenericFileClip> LazyClip::toGenericFileClip()
{
    return castIf<GenericFileClip>(isGenericFileClip());
}

boost::shared_ptr<ProjectClip> LazyClip::toProjectClip()
{
    return castIf<ProjectClip>(isProjectClip());
}

boost::shared_ptr<StillClip> LazyClip::toStillClip()
{
    return castIf<StillClip>(isStillClip());
}

boost::shared_ptr<StillSequenceClip> LazyClip::toStillSequenceClipPtr()
{
    return castIf<StillSequenceClip>(isStillSequenceClip());
}

QStringList LazyClip::getPaths() const
{
    return getPaths(getPath());
}

QStringList LazyClip::getPaths(QString const& path)
{
    QStringList paths{path};
    QString const absolute = QFileInfo(path).absoluteFilePath();
    if (path.endsWith(QLatin1String(".k7q"), Qt::CaseInsensitive))
        paths << rawSegmentsOf(absolute);
    else if (StillSequenceClip::isStillSequencePath(path))
        paths << stillSequenceFramesOf(absolute);
    return paths;
}

} // namespace TOVA
