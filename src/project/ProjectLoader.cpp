#include "project/ProjectLoader.h"

#include "clip/ClipFactory.h"
#include "clip/ClipLabel.h"
#include "clip/OfflineClipSource.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/ProjectClip.h"
#include "core/Logger.h"
#include "core/OneLineText.h"
#include "core/PooledWork.h"
#include "core/XmlNesting.h"
#include "core/ZarnUuid.h"
#include "project/IndexXml.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectNames.h"
#include "project/RelinkItemFactory.h"
#include "timeline/SequenceClip.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace ZarnProject {

namespace {

// One element at the level read: its name, and whether it holds attributes, child elements or text of
// its own ("#text" names text found at that level itself).
struct ElementShape
{
    QString name;
    bool attributes = false;
    bool children = false;
    bool text = false;
};

// The elements at `level` (0 the top) when the bytes read as XML to their end; nothing when they do not read.
std::optional<QList<ElementShape>> elementsAt(QByteArray const& bytes, int level)
{
    QXmlStreamReader reader(bytes);
    QList<ElementShape> elements;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (XmlNesting::readNext(reader)) {
        case QXmlStreamReader::StartElement:
            if (depth == level)
                elements << ElementShape{reader.name().toString(), !reader.attributes().isEmpty()};
            else if (depth == level + 1 && !elements.isEmpty())
                elements.last().children = true;
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isWhitespace())
                break;
            if (depth == level)
                elements << ElementShape{QStringLiteral("#text")};
            else if (depth == level + 1 && !elements.isEmpty())
                elements.last().text = true;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return elements;
}

bool isClip3dPath(QString const& clipPath)
{
    return clipPath.endsWith(QLatin1String(".clip3d"));
}

// What a clip writes: one "sidecar" element, which always carries its version or settings and never bare
// text, or, for a 3D clip only, its two eyes as the "file" elements of an XML bundle, each holding its
// sidecar. Empty bytes, plain text, other XML and an empty shell are none, as junk is: a clip handed them
// would take its defaults without a word.
bool namesASidecar(QList<ElementShape> const& elements, QString const& clipPath)
{
    if (elements.size() == 1 && elements.first().name == QLatin1String("sidecar"))
        return !elements.first().text && (elements.first().attributes || elements.first().children);
    if (elements.isEmpty() || !isClip3dPath(clipPath))
        return false;
    for (ElementShape const& element : elements)
        if (element.name != QLatin1String("file") || !(element.text || element.children))
            return false;
    return true;
}

// Whether the bytes read as a sidecar to their end: junk, a sidecar cut short, and a document of another
// kind do not. The 3D clips' sidecars hold several top-level elements, so what follows the prolog is read
// inside an element of its own.
bool readsAsSidecar(QByteArray const& bytes, QString const& clipPath)
{
    if (std::optional<QList<ElementShape>> const elements = elementsAt(bytes, 0))
        return namesASidecar(*elements, clipPath);
    QByteArray body = bytes;
    for (QByteArray const& opening : {QByteArrayLiteral("<?xml"), QByteArrayLiteral("<!DOCTYPE")}) {
        body = body.trimmed();
        if (!body.startsWith(opening))
            continue;
        int const end = body.indexOf('>');
        if (end < 0 || body.left(end).contains('['))
            return false;
        body.remove(0, end + 1);
    }
    std::optional<QList<ElementShape>> const elements =
        elementsAt(QByteArrayLiteral("<sidecars>") + body + QByteArrayLiteral("</sidecars>"), 1);
    return elements && namesASidecar(*elements, clipPath);
}

// Kinds whose clips write no sidecar leave an empty entry; for every other kind an empty one is damage.
bool writesASidecar(QString const& clipPath)
{
    for (char const* ending : {".still", ".binclip", ".folder", ".file", ".sequence"})
        if (clipPath.endsWith(QLatin1String(ending)))
            return false;
    return !TOVA::ProjectClip::isProjectClipPath(clipPath) &&
           !TOVA::ImportSourceClip::isImportSourceClipPath(clipPath);
}

// A slug's clip that lost its points plays from its first frame: for no more frames than its slug holds in
// the edit, so that it runs into no neighbour.
// How many entries of the index have each id.
QHash<QString, int> entriesById(IndexXml const& index)
{
    QHash<QString, int> counts;
    for (IndexXml::Entry const& entry : index.getAllEntries())
        ++counts[entry.element->getValue("id", QString())];
    return counts;
}

void keepEditLength(TOVA::Clip& clip, long length)
{
    long const in = clip.getIn();
    if (length > 0 && clip.getOut() - in + 1 > length)
        clip.setOut((unsigned long)(in + length - 1));
}

QString const Corrupted = QStringLiteral("Error loading index file: this project appears to be corrupted.");
QString const Canceled = QStringLiteral("Canceled by user");

// An id as a message shows it: on one line, and no longer than a reader takes in.
QString shownId(QString const& id)
{
    QString const line = oneLineText(id);
    return line.size() > 64 ? line.left(64) + QStringLiteral("...") : line;
}

// What a damaged track index still says of its kind: the saver writes its type as this very text, which no
// other value can hold (quotes in values are escaped).
bool namesAnAudioTrack(QByteArray const& bytes)
{
    return bytes.contains("track_type=\"1\"");
}

// The kind of part an index says it is, as the saver writes it on its "index" element: "bin",
// "sequence" or "sequence_track"; empty when it says none of them (older projects may say nothing).
QString indexKindOf(QByteArray const& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd() && XmlNesting::readNext(reader) != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement() || reader.name() != QLatin1String("index"))
        return QString();
    QString const kind = reader.attributes().value(QLatin1String("type")).toString();
    return kind == QLatin1String("bin") || kind == QLatin1String("sequence") ||
                   kind == QLatin1String("sequence_track")
               ? kind
               : QString();
}

// A part of that kind, as a message names it.
QString kindInWords(QString const& kind)
{
    return kind == QLatin1String("sequence_track") ? QStringLiteral("track") : kind;
}

QByteArray loaderLocal(QString const& text)
{
    return text.toLocal8Bit();
}

// A number an index holds: `fallback` when it is not there; none, and `faults` says so, when it is there and
// reads as no decimal number: taken as 0 it would move, mute or unlink what it belongs to without a word.
std::optional<long> numberIn(QString const& text, char const* name, QStringList& faults, long fallback = 0)
{
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    if (ok)
        return value;
    faults << QStringLiteral("its \"%1\" reads \"%2\"").arg(QLatin1String(name), shownId(text));
    return std::nullopt;
}

// A slug's frame, which the saver always writes: one that is not there places it no better than one that
// does not read.
std::optional<long> frameIn(ChildXml& entry, char const* name, QStringList& faults)
{
    QString const text = entry.getValue(name, QString());
    if (!text.isEmpty())
        return numberIn(text, name, faults);
    faults << QStringLiteral("its \"%1\" is missing").arg(QLatin1String(name));
    return std::nullopt;
}

// "a", "a and b", "a, b and c".
QString inWords(QStringList const& parts)
{
    if (parts.size() < 2)
        return parts.join(QString());
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

// What an entry's element says of itself that does not read: a name other than "child", or a place in a
// list of entries after the first, which a reader of the first list alone passes over.
QStringList shapeFaults(IndexXml::Entry const& entry)
{
    QStringList faults;
    QString const tag = entry.element->getName(QString());
    if (tag != QLatin1String("child"))
        faults << QStringLiteral("it is written as <%1> rather than <child>").arg(shownId(tag));
    if (entry.section > 1)
        faults << QStringLiteral("it stands in a list of entries after the first");
    return faults;
}

QString kindFault(QString const& type)
{
    return type.isEmpty() ? QStringLiteral("its kind is missing")
                          : QStringLiteral("its kind reads \"%1\"").arg(shownId(type));
}

// What an index cut short or broken holds before the damage: each element read whole, the ones still open
// closed. Empty when nothing reads.
QByteArray readablePart(QByteArray const& bytes)
{
    QXmlStreamReader reader(bytes);
    QByteArray kept;
    QXmlStreamWriter writer(&kept);
    int open = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        QXmlStreamReader::TokenType const token = XmlNesting::readNext(reader);
        if (reader.hasError())
            break;
        if (token == QXmlStreamReader::StartElement) {
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
            ++open;
        } else if (token == QXmlStreamReader::EndElement && open > 0) {
            writer.writeEndElement();
            --open;
        }
    }
    if (kept.isEmpty())
        return kept;
    writer.writeEndDocument();
    return kept;
}

// A start time code kept of a clip away from its file: four counts, at any rate and separator a clip's time
// code is written with. One that does not read is no start: lists would count the clip's source from it.
QString timecodeIn(QString const& text, char const* name, QStringList& faults)
{
    static QRegularExpression const label(
        QStringLiteral("^([01]\\d|2[0-3])[:;.][0-5]\\d[:;.][0-5]\\d[:;.]\\d{2,3}$"));
    if (text.isEmpty() || label.match(text).hasMatch())
        return text;
    faults << QStringLiteral("its \"%1\" reads \"%2\"").arg(QLatin1String(name), shownId(text));
    return QString();
}

// What a saved slug or bin entry kept of its clip's source; an entry of an older project keeps none.
OfflineClipSource::Told clipSourceOf(ChildXml& entry, QStringList& faults)
{
    std::optional<long> const width = numberIn(entry.getValue("listwidth", QString()), "listwidth", faults);
    std::optional<long> const height =
        numberIn(entry.getValue("listheight", QString()), "listheight", faults);
    std::optional<long> const frames =
        numberIn(entry.getValue("mediaframes", QString()), "mediaframes", faults);
    std::optional<long> const channels =
        numberIn(entry.getValue("audiochannels", QString()), "audiochannels", faults);
    // No size (or 0 by 0, which an older save wrote of a clip it never opened) is no size told.
    QSize const size = width && height ? QSize(int(*width), int(*height)) : QSize();
    return {timecodeIn(entry.getValue("tcstart", QString()), "tcstart", faults),
            timecodeIn(entry.getValue("edgetcstart", QString()), "edgetcstart", faults),
            entry.getValue("listpath", QString()), size.isEmpty() ? QSize() : size,
            std::max(0L, frames.value_or(0)), (unsigned long)std::max(0L, channels.value_or(0))};
}

QString lastComponent(QString const& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

void applyLabelAndRating(TOVA::Clip& clip, IndexXml const& index, QStringList& faults, QStringList& done)
{
    if (boost::shared_ptr<ClipLabel> const label = clip.getLabel())
        label->setFromKeyString(index.getMetadata("label", QString()));
    std::optional<long> const rating = numberIn(index.getMetadata("rating", QString()), "rating", faults);
    if (!rating)
        done << QStringLiteral("It was left unrated.");
    clip.setRating(int(rating.value_or(0)));
}

// The diagnostic suffix of a missing index, shown while Ctrl and Alt are held.
QString pathLengthSuffix(QString const& path)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QString();
    Qt::KeyboardModifiers const held = QGuiApplication::queryKeyboardModifiers();
    if (!(held & Qt::AltModifier) || !(held & Qt::ControlModifier))
        return QString();
    return QStringLiteral("(Path Length:%1)").arg((path + "/index.xml").size());
}

} // namespace

ProjectLoader::ProjectLoader() = default;

ProjectLoader::~ProjectLoader() = default;

QString ProjectLoader::rootPathOfFirstEntry(QString const& firstName)
{
    int const slash = firstName.indexOf('/');
    return slash >= 2 ? firstName.left(slash) : firstName;
}

void ProjectLoader::loadDirectory(QString const& path)
{
    m_projectPath = path;
    load(ProjectBundleFactory::makeDirectoryBundle(), path);
}

void ProjectLoader::loadZip(QString const& path)
{
    ProjectBundlePtr const bundle = ProjectBundleFactory::makeZipBundle(path, true);
    QString const first = bundle->GetFirstFileName();
    Logger::Instance().log(11, "ProjectLoader::loadZip() - first filename=%s",
                           loaderLocal(first).constData());
    if (first.isEmpty()) {
        // No entry to read: the file itself says why, once, rather than each index in turn.
        m_settings.reset(new ProjectSettings);
        reportError(path, unreadableArchive(path));
        return;
    }
    m_projectPath = rootPathOfFirstEntry(first);
    load(bundle, m_projectPath);
}

QString ProjectLoader::unreadableArchive(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The project file %1 cannot be read: %2.").arg(path, file.errorString());
    if (file.size() == 0)
        return QStringLiteral("The project file %1 is empty.").arg(path);
    QByteArray const magic = file.peek(4);
    if (magic == QByteArrayLiteral("PK\x05\x06"))
        return QStringLiteral("The project file %1 is an empty archive: it holds no project.").arg(path);
    if (magic == QByteArrayLiteral("PK\x03\x04"))
        return QStringLiteral("The project file %1 is cut short: its list of contents is missing.").arg(path);
    return QStringLiteral("The project file %1 is not a project: it holds no project archive.").arg(path);
}

void ProjectLoader::load(ProjectBundlePtr const& bundle, QString const& path)
{
    Logger::Instance().log(11, "ProjectLoader::load(%s)", loaderLocal(path).constData());
    m_projectPath = path;
    m_bundle = bundle;
    m_settings.reset(new ProjectSettings);
    if (!m_bundle) {
        reportError(path, Corrupted);
        return;
    }
    m_bundle->PreLoad();
    countProject(path);
    m_root = loadBin(path, 0);
    if (!m_foundError)
        m_bundle->PostLoad();
}

void ProjectLoader::reportError(QString const& path, QString const& message)
{
    Logger::Instance().log(11, "Error loading project in directory %s: %s", loaderLocal(path).constData(),
                           loaderLocal(message).constData());
    Logger::Instance().log(1, "%s", loaderLocal(message).constData());
    m_errors << message;
    m_foundError = true;
}

void ProjectLoader::reportWarning(QString const& path, QString const& message)
{
    reportNotice(path, message);
    m_foundDamage = true;
}

void ProjectLoader::reportNotice(QString const& path, QString const& message)
{
    Logger::Instance().log(11, "Warning loading project in directory %s: %s", loaderLocal(path).constData(),
                           loaderLocal(message).constData());
    Logger::Instance().log(4, "%s", loaderLocal(message).constData());
    m_warnings << message;
    m_foundWarning = true;
}

bool ProjectLoader::canceled(QString const& path)
{
    if (!cancelQuery || !cancelQuery())
        return false;
    reportError(path, Canceled);
    return true;
}

bool ProjectLoader::plainChildId(QString const& id)
{
    // Ids name folders and files of the bundle: anything but one plain name could reach outside the node,
    // and one longer than a file name can be holds no entry.
    return isPlainName(id) && id.toUtf8().size() <= MaxIdBytes;
}

bool ProjectLoader::childId(QString const& path, QString const& id, QString const& node)
{
    if (plainChildId(id))
        return true;
    Logger::Instance().log(4, "Bad child id in %s", loaderLocal(path).constData());
    reportWarning(path, QStringLiteral("An entry of %1 was left out: its id \"%2\" cannot name a part of the "
                                       "project.")
                            .arg(node, shownId(id)));
    return false;
}

bool ProjectLoader::readSidecar(QString const& path, QString const& id, QString const& clip,
                                QString const& clipPath, QByteArray& bytes, int occurrence, int sharing,
                                QString const& lost)
{
    QString const sidecarPath = QStringLiteral("%1/%2.VMK").arg(path, id);
    // A copy added after the others is the later one (a tool updates an entry so): each entry reads one of
    // the last copies, and which was meant is the user's to see.
    if (int const held = m_bundle->FileCount(sidecarPath); held > sharing && sharing > 0) {
        if (occurrence == 0)
            reportWarning(
                path, QStringLiteral("The project holds the sidecar %1 %2 times for %3 entr%4 of that id: "
                                     "the clip %5 was loaded with the last%6.")
                          .arg(sidecarPath)
                          .arg(held)
                          .arg(sharing)
                          .arg(sharing == 1 ? QStringLiteral("y") : QStringLiteral("ies"), clip,
                               sharing == 1 ? QString() : QStringLiteral(" ones, in their order")));
        occurrence += held - sharing;
    }
    // An entry the archive reads back whole can still hold junk or half a sidecar, which the clip would
    // drop without a word for its defaults.
    qint64 size = -1;
    ProjectBundle::Read const got =
        m_bundle->GetBoundedFile(bytes, sidecarPath, occurrence, MaxSidecarBytes, size);
    bool const read = got == ProjectBundle::Read::Done;
    if (read && (bytes.isEmpty() ? !writesASidecar(clipPath) : readsAsSidecar(bytes, clipPath)))
        return true;
    bytes.clear();
    if (got == ProjectBundle::Read::TooLarge) {
        // Unpacking it whole would hold the memory of the whole project many times over.
        reportWarning(path,
                      QStringLiteral("The clip %1 was loaded without its sidecar: %2 unpacks to %3 MiB, "
                                     "more than the %4 MiB a sidecar may hold%5.")
                          .arg(clip, sidecarPath, QString::number(double(size) / (1 << 20), 'f', 1),
                               QString::number(MaxSidecarBytes >> 20), lost));
        return false;
    }
    // A damaged sidecar is left out rather than handed on: the next save would make the damage permanent.
    if (got != ProjectBundle::Read::Missing) {
        reportWarning(path, QStringLiteral("The clip %1 was loaded without its sidecar: %2 is damaged%3.")
                                .arg(clip, sidecarPath, lost));
        return false;
    }
    Logger::Instance().log(1, "Couldn't open VMK %s", loaderLocal(sidecarPath).constData());
    // The grade the project held is gone as surely as from a damaged entry, and the next save would write
    // the clip's defaults (or, for a bin entry, the sidecar beside its media) in its place.
    if (writesASidecar(clipPath))
        reportWarning(
            path,
            QStringLiteral("The clip %1 was loaded without its sidecar: %2 is missing from the project%3.")
                .arg(clip, sidecarPath, lost));
    return false;
}

void ProjectLoader::itemLoaded()
{
    Logger::Instance().log(11, "Project load progress: %d", m_progress);
    progressValue(m_progress);
    ++m_progress;
}

ProjectLoader::IndexRead ProjectLoader::readIndexFile(IndexXml& index, QString const& path, bool* index2,
                                                      QByteArray& bytes)
{
    if (m_bundle->GetFile(bytes, path + "/index2.xml")) {
        if (index2)
            *index2 = true;
    } else {
        QString suffix;
        if (index2) {
            Logger::Instance().log(
                4, "Warning, unable to find index2.xml in %s.  This is not a QLM2 project file.",
                loaderLocal(path).constData());
            suffix = pathLengthSuffix(path);
        }
        if (!m_bundle->GetFile(bytes, path + "/index.xml")) {
            Logger::Instance().log(4, "Error loading index from %s%s", loaderLocal(path).constData(),
                                   loaderLocal(suffix).constData());
            // One that is there and does not read (a checksum that fails) is damaged, not missing.
            bool const there =
                m_bundle->HasFile(path + "/index2.xml") || m_bundle->HasFile(path + "/index.xml");
            return there ? IndexRead::Damaged : IndexRead::Missing;
        }
        if (!suffix.isEmpty())
            Logger::Instance().log(11, "Loaded index from %s %s", loaderLocal(path).constData(),
                                   loaderLocal(suffix).constData());
    }
    if (!index.loadString(bytes)) {
        Logger::Instance().log(4, "Error parsing index from %s", loaderLocal(path).constData());
        return IndexRead::Damaged;
    }
    return IndexRead::Done;
}

bool ProjectLoader::readIndex(IndexXml& index, QString const& path, bool* index2, char const* message)
{
    QByteArray bytes;
    if (readIndexFile(index, path, index2, bytes) == IndexRead::Done)
        return true;
    reportError(path, QString::fromLatin1(message));
    return false;
}

QString ProjectLoader::nodeKind(QString const& path) const
{
    QByteArray bytes;
    if (!m_bundle->GetFile(bytes, path + "/index2.xml") && !m_bundle->GetFile(bytes, path + "/index.xml"))
        return QString();
    return indexKindOf(bytes);
}

bool ProjectLoader::indexPresent(QString const& path) const
{
    return m_bundle->DirectoryExists(path) &&
           (m_bundle->HasFile(path + "/index2.xml") || m_bundle->HasFile(path + "/index.xml"));
}

void ProjectLoader::countProject(QString const& path)
{
    countBin(path, 0);
    progressMaximum(m_knownItems);
    Logger::Instance().log(11, "Loading project: project has %d known items.", m_knownItems);
}

template <typename F> void ProjectLoader::countChildren(QString const& path, F visit)
{
    // The count only sizes the progress bar: an entry it cannot read is reported once, by the load.
    IndexXml index;
    QByteArray bytes;
    if (!m_bundle->GetFile(bytes, path + "/index2.xml") && !m_bundle->GetFile(bytes, path + "/index.xml"))
        return;
    if (!index.loadString(bytes) && !index.loadString(readablePart(bytes)))
        return;
    for (IndexXml::Entry const& entry : index.getAllEntries()) {
        if (canceled(path) || !visit(entry.element))
            return;
    }
}

QString ProjectLoader::binEntryKind(QString const& path, ChildXml& entry, QStringList& faults,
                                    QString& why) const
{
    QString const type = entry.getValue("type", QString());
    if (type == "bin" || type == "sequence" || type == "clip")
        return type;
    faults << kindFault(type);
    QString const id = entry.getValue("id", QString());
    if (plainChildId(id)) {
        QString const held = nodeKind(path + "/" + id);
        if (held == QLatin1String("bin") || held == QLatin1String("sequence")) {
            why = QStringLiteral("as its folder holds one");
            return held;
        }
    }
    if (!entry.getValue("path", QString()).isEmpty()) {
        why = QStringLiteral("as it names a clip's path");
        return QStringLiteral("clip");
    }
    return QString();
}

QString ProjectLoader::trackEntryKind(ChildXml& entry, int trackType, QStringList& faults, QString& why)
{
    QString const type = entry.getValue("type", QString());
    if (type == "clip" || type == "audioclip" || type == "slug")
        return type;
    faults << kindFault(type);
    if (!entry.getValue("path", QString()).isEmpty()) {
        why = QStringLiteral("as its path and its track give");
        return trackType == 1 ? QStringLiteral("audioclip") : QStringLiteral("clip");
    }
    if (!entry.getValue("start", QString()).isEmpty() && !entry.getValue("end", QString()).isEmpty()) {
        why = QStringLiteral("as it names frames and no clip");
        return QStringLiteral("slug");
    }
    return QString();
}

void ProjectLoader::countBin(QString const& path, int depth)
{
    if (depth > MaxProjectDepth) {
        reportError(path, Corrupted);
        return;
    }
    QSet<QString> listed;
    countChildren(path, [&](ChildXmlPtr const& child) {
        QStringList faults;
        QString why;
        QString const type = binEntryKind(path, *child, faults, why);
        QString const id = child->getValue("id", QString());
        if (type == "bin" || type == "sequence") {
            // The load names an id that cannot be followed; the count passes over it.
            if (!plainChildId(id))
                return true;
            listed.insert(id);
            if (type == "bin")
                countBin(path + "/" + id, depth + 1);
            else
                countSequence(path + "/" + id);
        } else if (type == "clip") {
            ++m_knownItems;
        }
        return true;
    });
    // The parts no entry lists, which the load takes back.
    for (QString const& folder : m_bundle->IndexedFolders(path)) {
        if (listed.contains(folder) || !plainChildId(folder))
            continue;
        QString const kind = nodeKind(path + "/" + folder);
        if (kind == QLatin1String("bin"))
            countBin(path + "/" + folder, depth + 1);
        else if (kind == QLatin1String("sequence"))
            countSequence(path + "/" + folder);
    }
}

void ProjectLoader::countSequence(QString const& path)
{
    QSet<QString> listed;
    countChildren(path, [&](ChildXmlPtr const& child) {
        QString const id = child->getValue("id", QString());
        if (plainChildId(id) && !listed.contains(id))
            countTrack(path + "/" + id);
        listed.insert(id);
        return true;
    });
    for (QString const& folder : m_bundle->IndexedFolders(path))
        if (!listed.contains(folder) && plainChildId(folder))
            countTrack(path + "/" + folder);
}

void ProjectLoader::countTrack(QString const& path)
{
    countChildren(path, [&](ChildXmlPtr const& child) {
        QStringList faults;
        QString why;
        if (!trackEntryKind(*child, 0, faults, why).isEmpty())
            ++m_knownItems;
        return true;
    });
}

LazyClipPtr ProjectLoader::loadBin(QString const& path, int depth, QString const& parentNode)
{
    Logger::Instance().log(11, "ProjectLoader::loadBin(%s)", loaderLocal(path).constData());
    IndexXml index;
    if (depth > MaxProjectDepth) {
        reportError(path, Corrupted);
        return LazyClipPtr();
    }
    QByteArray bytes;
    bool damagedIndex = false;
    if (IndexRead const read = readIndexFile(index, path, &m_index2, bytes); read != IndexRead::Done) {
        // Without the root there is no project; a bin below it costs itself only.
        if (depth == 0) {
            reportError(path, Corrupted);
            return LazyClipPtr();
        }
        if (read == IndexRead::Missing) {
            reportWarning(path, QStringLiteral("The bin %1 was left out: its index file is missing.")
                                    .arg(lastComponent(path)));
            return LazyClipPtr();
        }
        // A damaged index keeps what reads before the damage, and the parts in its folder come back; of
        // one that keeps nothing at all, not even its name, there is nothing to show.
        index.loadString(readablePart(bytes));
        damagedIndex = true;
        if (index.getValue("name", QString()).isEmpty() && index.getAllEntries().isEmpty() &&
            m_bundle->IndexedFolders(path).isEmpty()) {
            reportWarning(path, QStringLiteral("The bin %1 was left out: its index file is damaged.")
                                    .arg(lastComponent(path)));
            return LazyClipPtr();
        }
    }
    QString binName = index.getValue("name", QString());
    if (damagedIndex && binName.isEmpty())
        binName = lastComponent(path);
    boost::shared_ptr<TOVA::BinClip> const bin = ProjectClipAccess::makeBin(binName);
    if (!m_bundle->DirectoryExists(path)) {
        Logger::Instance().log(1, "ProjectLoader::loadBin() - directory %s doesn't exist",
                               loaderLocal(path).constData());
        reportError(path, QStringLiteral("Path '%1' doesn't exist").arg(path));
        return LazyClipPtr();
    }
    QString const binNode = QStringLiteral("the bin \"%1\"").arg(bin->name());
    if (damagedIndex) {
        int const kept = int(index.getAllEntries().size());
        reportWarning(
            path,
            QStringLiteral("The index file of %1 (its folder %2%3) is damaged: %4, and the bins and "
                           "sequences in its folder come back; what else it listed is lost.")
                .arg(binNode, shownId(lastComponent(path)),
                     parentNode.isEmpty() ? QString() : QStringLiteral(" in %1").arg(parentNode),
                     kept == 0 ? QStringLiteral("none of its entries reads before the damage")
                     : kept == 1
                         ? QStringLiteral("the 1 entry that reads before the damage was kept")
                         : QStringLiteral("the %1 entries that read before the damage were kept").arg(kept)));
    }
    QStringList binFaults;
    QStringList binDone;
    TOVA::BinClip::BinViewSettings& view = bin->viewSettings();
    view.tableColumns = index.getMetadataList("visible_table_columns", QStringList());
    view.restrictedTableColumns = index.getMetadataList("visible_table_columns_restricted", QStringList());
    view.viewType = index.getMetadata("view_type", QString());
    view.expanded = index.getMetadata("expanded", QString()) == QLatin1String("true");
    applyLabelAndRating(*bin, index, binFaults, binDone);

    if (ChildXmlPtr const group = index.getMetadataChild("project_settings")) {
        bool colorVersionFound = false;
        for (ChildXmlPtr e = group->getFirstChild(); e; e = e->getNextChild()) {
            QString const name = e->getName(QString());
            if (name == "timeline_view") {
                m_settings->timelineView.activeSequenceId = e->getValue("active_sequence_id", QString());
                m_settings->timelineView.openSequenceIds =
                    e->getValue("open_sequence_ids", QString()).split(',', Qt::SkipEmptyParts);
            } else if (name == "color_science_version") {
                // One that does not read is there all the same: the name of the index file says whether it
                // is above 2, as the saver chose it.
                colorVersionFound = true;
                std::optional<long> const version =
                    numberIn(e->getValue("color_science_id", QString()), "color_science_id", binFaults);
                m_settings->colorScienceVersion = int(version.value_or(m_index2 ? 3 : 2));
                if (!version)
                    binDone << QStringLiteral("Its colour science version was read as %1, as the name of its "
                                              "index file gives.")
                                   .arg(m_settings->colorScienceVersion);
            } else {
                m_settings->unsupportedSettings << name;
            }
        }
        if (!validateSettings(m_settings, m_projectPath, colorVersionFound, m_index2))
            return LazyClipPtr();
        for (ChildXmlPtr const& key : index.getKeyChildren())
            m_settings->keyStore.addKey(key->getValue("key_name", QString()).toUtf8().toStdString(),
                                        {key->getValue("public_key", QString()).toUtf8().toStdString(),
                                         key->getValue("private_key", QString()).toUtf8().toStdString()});
        bin->setProjectSettings(m_settings);
    }
    QString const version = index.getMetadata("timeline_version", QString());
    // This program writes version 2; one that does not read is taken as that.
    std::optional<long> const timelineRead =
        version.isEmpty() ? std::optional<long>(1) : numberIn(version, "timeline_version", binFaults);
    if (!timelineRead)
        binDone << QStringLiteral("Its timeline version was read as 2, the one this program writes.");
    int const timelineVersion = int(timelineRead.value_or(2));
    if (!binFaults.isEmpty())
        reportWarning(path, QStringLiteral("The index of %1 does not read whole: %2. %3")
                                .arg(binNode, inWords(binFaults), binDone.join(' ')));

    int const colorVersion = m_settings->colorScienceVersion;
    bin->setId(lastComponent(path));
    LazyClipPtr const lazy = ProjectClipAccess::wrap(bin, colorVersion);

    QHash<QString, int> idsSeen;
    QHash<QString, int> const sharingId = entriesById(index);
    // The folders the bin's entries lead to; a second entry of one of them is a repeat.
    QSet<QString> folders;
    int number = 0;
    for (IndexXml::Entry const& listedEntry : index.getAllEntries()) {
        if (canceled(path) || m_foundError)
            return LazyClipPtr();
        ++number;
        ChildXmlPtr const& child = listedEntry.element;
        QString const id = child->getValue("id", QString());
        QString const place = QStringLiteral("Entry %1 of %2").arg(number).arg(binNode);
        QStringList faults = shapeFaults(listedEntry);
        QString why;
        QString const type = binEntryKind(path, *child, faults, why);
        if (type.isEmpty()) {
            Logger::Instance().log(4, "ProjectLoader::loadBin() - Unknown child type %s",
                                   loaderLocal(child->getValue("type", QString())).constData());
            reportWarning(path, QStringLiteral("%1 does not read: %2, and neither a folder of its id nor a "
                                               "path says what it is. It was left out.")
                                    .arg(place, inWords(faults)));
            continue;
        }
        LazyClipPtr entry;
        if (!childId(path, id, binNode))
            continue;
        if (type == "bin" || type == "sequence") {
            if (!indexPresent(path + "/" + id)) {
                // One entry gone from the bundle leaves the rest of the project whole.
                reportWarning(
                    path, QStringLiteral("The %1 %2 was left out: its index file is missing.").arg(type, id));
                folders.insert(id);
                continue;
            }
            // An entry that names the folder of a part of another kind would read it as its own kind,
            // and the next save would write two parts under that folder's name.
            QString const held = nodeKind(path + "/" + id);
            if (!held.isEmpty() && held != type) {
                reportWarning(path,
                              QStringLiteral("An entry of %1 lists %2 as a %3, but its folder holds a %4: "
                                             "the entry was left out.")
                                  .arg(binNode, shownId(id), type, kindInWords(held)));
                continue;
            }
            if (folders.contains(id)) {
                reportWarning(path,
                              QStringLiteral("The %1 %2 is listed twice in %3: the second entry was left "
                                             "out.")
                                  .arg(type, shownId(id), binNode));
                continue;
            }
            folders.insert(id);
            if (!faults.isEmpty())
                reportWarning(path, QStringLiteral("%1 (the %2 in its folder %3) does not read whole: %4. It "
                                                   "was read as a %2%5.")
                                        .arg(place, type, shownId(id), inWords(faults),
                                             why.isEmpty() ? QString() : QStringLiteral(", ") + why));
        }
        if (type == "bin") {
            entry = loadBin(path + "/" + id, depth + 1, binNode);
            ++m_binCount;
        } else if (type == "sequence") {
            entry = loadSequence(path + "/" + id);
            ++m_sequenceCount;
        } else {
            QString const clipPath = child->getValue("path", QString());
            Logger::Instance().log(11, "ProjectLoader::loadBin() - loaded clip %s",
                                   loaderLocal(clipPath).constData());
            QString const name = child->getValue("name", QString());
            QString const shown = name.isEmpty() ? clipPath : name;
            OfflineClipSource::Told const told = clipSourceOf(*child, faults);
            if (!faults.isEmpty())
                reportWarning(path,
                              QStringLiteral("%1 (the clip %2) does not read whole: %3. It was read as a "
                                             "clip%4.")
                                  .arg(place, shown, inWords(faults),
                                       why.isEmpty() ? QString() : QStringLiteral(", ") + why));
            // Two items of one id (a 3D clip saved with its left eye's) each wrote a sidecar of that name,
            // in their order: each reads its own, and the later takes an id of its own. A later one without
            // a sidecar of its own has none: the first one's is another clip's look.
            int const occurrence = idsSeen[id]++;
            int const held = m_bundle->FileCount(QStringLiteral("%1/%2.VMK").arg(path, id));
            bool const own = occurrence == 0 || occurrence < held;
            QByteArray sidecar;
            // A bin entry left without its sidecar opens with the one beside its media: each warning says so.
            if (own)
                readSidecar(path, id, shown, clipPath, sidecar, occurrence, sharingId.value(id),
                            QStringLiteral("; it takes the sidecar beside its media, if any"));
            entry = ProjectClipAccess::makeEntry(clipPath, name, colorVersion, sidecar);
            // Given to the clip when it is opened, as a slug's clip is given it.
            entry->setHeldSource(told);
            if (occurrence == 0) {
                entry->setId(id);
            } else {
                QString const renewed = ZarnUuid::generateUuid();
                entry->setId(renewed);
                if (own)
                    reportNotice(path, QStringLiteral("The clip %1 had the id %2 of another item in its bin; "
                                                      "it has an id of its own now (%3).")
                                           .arg(shown, id, renewed));
                else
                    reportWarning(path,
                                  QStringLiteral("%1 (the clip %2) has the id %3 of another item of its bin, "
                                                 "and the project holds no sidecar of its own under it: it "
                                                 "was loaded without one, with an id of its own now (%4); "
                                                 "it takes the sidecar beside its media, if any.")
                                      .arg(place, shown, shownId(id), renewed));
            }
            m_relinkItems << RelinkItemFactory::makeLazyClipRelinkItems(entry, false);
            m_relinkItems << RelinkItemFactory::makeAttachedSoundRelinkItems(entry);
            itemLoaded();
        }
        if (entry) {
            entry->setParent(lazy);
            bin->appendClip(entry);
            clipsAdded();
        }
    }
    // Folders of bins and sequences that no entry leads to (an entry that names another's folder leaves
    // its own so) are the project's still: each comes back at the bin's end.
    for (QString const& folder : m_bundle->IndexedFolders(path)) {
        if (folders.contains(folder) || !plainChildId(folder))
            continue;
        if (canceled(path) || m_foundError)
            return LazyClipPtr();
        folders.insert(folder);
        QString const kind = nodeKind(path + "/" + folder);
        LazyClipPtr entry;
        if (kind == QLatin1String("bin")) {
            entry = loadBin(path + "/" + folder, depth + 1);
            ++m_binCount;
        } else if (kind == QLatin1String("sequence")) {
            entry = loadSequence(path + "/" + folder);
            ++m_sequenceCount;
        } else {
            reportWarning(path,
                          QStringLiteral("The folder %1 of %2 holds a part that no entry lists and whose "
                                         "index does not say what it is: it was left out.")
                              .arg(shownId(folder), binNode));
            continue;
        }
        if (!entry)
            continue;
        reportWarning(
            path,
            QStringLiteral("The %1 \"%2\" (its folder %3) was listed by no entry of %4: it was added at the "
                           "bin's end.")
                .arg(kind, entry->getName(), shownId(folder), binNode));
        entry->setParent(lazy);
        bin->appendClip(entry);
        clipsAdded();
    }
    // An error in the last entry ends the loop without the check at its head.
    if (m_foundError)
        return LazyClipPtr();
    if (ProjectSettingsPtr const settings = bin->getProjectSettings()) {
        settings->sequenceCounter = m_sequenceCount;
        settings->binCounter = m_binCount;
        settings->timelineVersion = timelineVersion;
    }
    Logger::Instance().log(11, "ProjectLoader::loadBin(%s) - post", loaderLocal(path).constData());
    return lazy;
}

// One entry of a sequence's tracks, as its index file and its folder tell it.
struct ProjectLoader::TrackEntry
{
    QString id;
    // Its place among the sequence's entries, from 1; 0 for a track folder that no entry lists.
    int number = 0;
    QString why; // why it opens empty; empty when its index reads
    std::unique_ptr<IndexXml> index = std::make_unique<IndexXml>();
    int type = -1; // 0 pictures, 1 sound, -1 not known yet
    // What its index says of its kind when that does not read ("its kind reads ..."), while the kind is
    // still to be given by its place.
    QString unsaidKind;
    // The warning its kind asks for, once known.
    QString kindNote;
};

QString ProjectLoader::kindName(int type)
{
    return type == 1 ? QStringLiteral("sound") : QStringLiteral("picture");
}

QString ProjectLoader::trackName(TrackEntry const& entry, QString const& sequenceNode)
{
    return entry.number > 0
               ? QStringLiteral("Track %1 of %2").arg(entry.number).arg(sequenceNode)
               : QStringLiteral("The track in the folder %1 of %2").arg(shownId(entry.id), sequenceNode);
}

void ProjectLoader::readTrackEntry(QString const& sequencePath, QString const& sequenceNode,
                                   TrackEntry& entry)
{
    QByteArray bytes;
    IndexRead const read = readIndexFile(*entry.index, sequencePath + "/" + entry.id, nullptr, bytes);
    if (read != IndexRead::Done) {
        entry.why = QStringLiteral("its index file %1/index.xml is %2")
                        .arg(shownId(entry.id), read == IndexRead::Missing ? QStringLiteral("missing")
                                                                           : QStringLiteral("damaged"));
        if (read == IndexRead::Damaged && namesAnAudioTrack(bytes))
            entry.type = 1;
        return;
    }
    // The kind the track says it is, and the kinds its clips' entries say they are: a track that says none,
    // or says one its clips all contradict, takes theirs, so that no clip is passed over for its kind.
    int pictures = 0;
    int sounds = 0;
    for (IndexXml::Entry const& listed : entry.index->getAllEntries()) {
        QString const type = listed.element->getValue("type", QString());
        pictures += type == QLatin1String("clip");
        sounds += type == QLatin1String("audioclip");
    }
    QString const stated = entry.index->getMetadata("track_type", QString());
    int const kind = stated == QLatin1String("0") ? 0 : stated == QLatin1String("1") ? 1 : -1;
    QString const name = trackName(entry, sequenceNode);
    if (kind >= 0) {
        entry.type = kind;
        if ((kind == 1 ? sounds : pictures) == 0 && (kind == 1 ? pictures : sounds) > 0) {
            entry.type = 1 - kind;
            entry.kindNote =
                QStringLiteral("%1 is marked as a %2 track but holds %3 clips only: it was opened "
                               "as a %3 track.")
                    .arg(name, kindName(kind), kindName(entry.type));
        }
        return;
    }
    QString const said = stated.isEmpty() ? QStringLiteral("its kind is missing")
                                          : QStringLiteral("its kind reads \"%1\"").arg(shownId(stated));
    if (pictures == 0 && sounds == 0) {
        entry.unsaidKind = said;
        return;
    }
    entry.type = sounds > pictures ? 1 : 0;
    entry.kindNote =
        QStringLiteral("%1 does not say whether it holds pictures or sound (%2): it was opened as "
                       "a %3 track, as its clips are.")
            .arg(name, said, kindName(entry.type));
}

LazyClipPtr ProjectLoader::loadSequence(QString const& path)
{
    Logger::Instance().log(11, "ProjectLoader::loadSequence(%s)", loaderLocal(path).constData());
    if (!m_bundle->DirectoryExists(path)) {
        Logger::Instance().log(1, "ProjectLoader::loadSequence() - directory %s doesn't exist",
                               loaderLocal(path).constData());
        reportError(path, QStringLiteral("Path '%1' doesn't exist").arg(path));
        return LazyClipPtr();
    }
    IndexXml index;
    QByteArray bytes;
    if (IndexRead const read = readIndexFile(index, path, nullptr, bytes); read != IndexRead::Done) {
        reportWarning(path,
                      QStringLiteral("The sequence %1 was left out: its index file is %2.")
                          .arg(lastComponent(path), read == IndexRead::Missing ? QStringLiteral("missing")
                                                                               : QStringLiteral("damaged")));
        return LazyClipPtr();
    }
    SequenceRecord record;
    record.id = lastComponent(path);
    record.name = index.getValue("name", QString());
    QString const sequenceNode = QStringLiteral("the sequence \"%1\" (%2)").arg(record.name, record.id);
    QStringList sequenceFaults;
    QStringList sequenceDone;
    std::optional<long> const layout =
        numberIn(index.getMetadata("audio_layout", QString()), "audio_layout", sequenceFaults);
    if (!layout)
        sequenceDone << QStringLiteral("Its sound layout was left at the first.");
    record.audioLayout = int(layout.value_or(0));
    if (QString const rateText = index.getMetadata("frame_rate", QString()); !rateText.isEmpty()) {
        if (std::optional<TOVA::framerate_t> const rate = frameRateOf(rateText)) {
            record.frameRate = *rate;
        } else {
            sequenceFaults << QStringLiteral("its \"frame_rate\" reads \"%1\"").arg(shownId(rateText));
            sequenceDone << QStringLiteral("It runs at the rate of its first clip.");
        }
    }
    std::optional<long> const recordStart =
        numberIn(index.getMetadata("record_start", QString()), "record_start", sequenceFaults);
    if (recordStart && *recordStart >= 0)
        record.recordStart = *recordStart;
    else if (recordStart)
        sequenceFaults << QStringLiteral("its \"record_start\" reads \"%1\"").arg(*recordStart);
    if (!recordStart || *recordStart < 0)
        sequenceDone << QStringLiteral("Its record time code counts from 00:00:00:00.");
    std::optional<long> const recordDropFrame =
        numberIn(index.getMetadata("record_drop_frame", QString()), "record_drop_frame", sequenceFaults);
    if (recordDropFrame && (*recordDropFrame == 0 || *recordDropFrame == 1))
        record.recordDropFrame = *recordDropFrame == 1;
    else if (recordDropFrame)
        sequenceFaults << QStringLiteral("its \"record_drop_frame\" reads \"%1\"").arg(*recordDropFrame);
    if (!recordDropFrame || (*recordDropFrame != 0 && *recordDropFrame != 1))
        sequenceDone << QStringLiteral("Its record time codes count without dropping labels.");

    // Every track's index first: a damaged one is left empty, of the kind the others show it was. An entry
    // that names a folder named before is a repeat; a track folder no entry names is the sequence's still.
    std::vector<TrackEntry> entries;
    QHash<QString, int> listed;
    int number = 0;
    for (IndexXml::Entry const& listedEntry : index.getAllEntries()) {
        ChildXmlPtr const& child = listedEntry.element;
        QString const id = child->getValue("id", QString());
        ++number;
        if (QStringList const faults = shapeFaults(listedEntry); !faults.isEmpty())
            reportWarning(path,
                          QStringLiteral("Track %1 of %2 does not read whole: %3. It was read as a track.")
                              .arg(number)
                              .arg(sequenceNode, inWords(faults)));
        if (plainChildId(id) && listed.contains(id)) {
            reportWarning(path,
                          QStringLiteral("Track %1 of %2 names the folder %3 of track %4 again: it was left "
                                         "out.")
                              .arg(number)
                              .arg(sequenceNode, shownId(id))
                              .arg(listed.value(id)));
            continue;
        }
        TrackEntry& entry = entries.emplace_back();
        entry.number = number;
        if (!plainChildId(id)) {
            Logger::Instance().log(4, "Bad child id in %s", loaderLocal(path).constData());
            entry.why = QStringLiteral("its id \"%1\" cannot name a part of the project").arg(shownId(id));
            continue;
        }
        listed.insert(id, number);
        entry.id = id;
        readTrackEntry(path, sequenceNode, entry);
    }
    for (QString const& folder : m_bundle->IndexedFolders(path)) {
        if (listed.contains(folder) || !plainChildId(folder))
            continue;
        TrackEntry entry;
        entry.id = folder;
        readTrackEntry(path, sequenceNode, entry);
        if (!entry.why.isEmpty()) {
            reportWarning(path,
                          QStringLiteral("The folder %1 of %2 holds a track that no entry lists, and %3: "
                                         "it was left out.")
                              .arg(shownId(folder), sequenceNode, entry.why));
            continue;
        }
        entries.push_back(std::move(entry));
    }
    auto const known = [&entries](int type, std::size_t from, std::size_t to) {
        return std::any_of(entries.begin() + long(from), entries.begin() + long(to),
                           [type](TrackEntry const& e) { return e.why.isEmpty() && e.type == type; });
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TrackEntry& entry = entries[i];
        if (entry.type >= 0)
            continue;
        // Pictures come first, and a sequence keeps a sound track; between the two, a picture track.
        bool const sound =
            known(1, 0, i) || (!known(0, i + 1, entries.size()) && !known(1, 0, entries.size()));
        entry.type = sound ? 1 : 0;
        if (!entry.unsaidKind.isEmpty())
            entry.kindNote =
                QStringLiteral("%1 does not say whether it holds pictures or sound (%2) and holds no "
                               "clips: it was opened as a %3 track, as its place among the "
                               "tracks gives.")
                    .arg(trackName(entry, sequenceNode), entry.unsaidKind, kindName(entry.type));
    }
    for (TrackEntry const& entry : entries) {
        if (!entry.why.isEmpty())
            reportWarning(path, QStringLiteral("Track %1 of %2 was left empty: %3.")
                                    .arg(entry.number)
                                    .arg(sequenceNode, entry.why));
        if (entry.number == 0)
            reportWarning(path,
                          QStringLiteral("A %1 track of %2 that no entry lists (its folder %3) was added "
                                         "to it.")
                              .arg(kindName(entry.type), sequenceNode, shownId(entry.id)));
        if (!entry.kindNote.isEmpty())
            reportWarning(path, entry.kindNote);
    }

    // Pictures first: the sequence's rate, which its sound opens at, is its own, else its first picture
    // clip's.
    std::vector<TrackRecord> tracks(entries.size());
    std::vector<TrackRecord> asides(entries.size());
    TrackRecord unplaced[2];
    TOVA::framerate_t rate = record.frameRate;
    for (int const pass : {0, 1}) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            TrackEntry const& entry = entries[i];
            if (entry.type != pass)
                continue;
            if (canceled(path) || m_foundError)
                return LazyClipPtr();
            TrackRecord& track = tracks[i];
            track.id = entry.id;
            track.type = entry.type;
            if (!entry.why.isEmpty())
                continue;
            QString const trackPath = path + "/" + entry.id;
            if (!loadTrack(trackPath, *entry.index, track, asides[i], unplaced, rate, sequenceNode,
                           trackName(entry, sequenceNode)))
                return LazyClipPtr();
            // A switch that is neither "true" nor "false" is named, and taken as off. Hidden is written
            // since hidden tracks are kept; a project without it shows every track.
            auto const flag = [&](char const* name, bool& value, char const* done) {
                QString const text = entry.index->getMetadata(name, QString());
                value = text == QLatin1String("true");
                if (!value && !text.isEmpty() && text != QLatin1String("false"))
                    reportWarning(trackPath,
                                  QStringLiteral("%1 does not read whole: its \"%2\" reads \"%3\". %4")
                                      .arg(trackName(entry, sequenceNode), QLatin1String(name), shownId(text),
                                           QLatin1String(done)));
            };
            flag("track_locked", track.locked, "It was left unlocked.");
            flag("track_hidden", track.hidden, "It is shown.");
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        record.tracks << tracks[i];
        TrackRecord& aside = asides[i];
        if (aside.slugs.isEmpty())
            continue;
        // Clips of the other kind than their track keep their places on a track of their kind.
        aside.id = ZarnUuid::generateUuid();
        aside.type = 1 - tracks[i].type;
        aside.locked = tracks[i].locked;
        aside.hidden = tracks[i].hidden;
        int const count = int(aside.slugs.size());
        reportWarning(path,
                      QStringLiteral("%1 is a %2 track but held %3 %4 clip%5: %6 put on a %4 track of its "
                                     "own.")
                          .arg(trackName(entries[i], sequenceNode), kindName(tracks[i].type))
                          .arg(count)
                          .arg(kindName(aside.type), count == 1 ? QString() : QStringLiteral("s"),
                               count == 1 ? QStringLiteral("it was") : QStringLiteral("they were")));
        record.tracks << aside;
    }
    for (int kind : {0, 1}) {
        TrackRecord& track = unplaced[kind];
        if (track.slugs.isEmpty())
            continue;
        track.id = ZarnUuid::generateUuid();
        track.type = kind;
        record.tracks << track;
    }
    boost::shared_ptr<TOVA::SequenceClip> const sequence =
        ProjectTimelineAccess::build(record, m_relinkItems);
    applyLabelAndRating(*sequence, index, sequenceFaults, sequenceDone);
    if (!sequenceFaults.isEmpty())
        reportWarning(path, QStringLiteral("The index of %1 does not read whole: %2. %3")
                                .arg(sequenceNode, inWords(sequenceFaults), sequenceDone.join(' ')));
    return ProjectClipAccess::wrap(sequence, m_settings->colorScienceVersion);
}

ClipPtr ProjectLoader::openClip(QString const& path, QString const& kind, TOVA::framerate_t const& rate,
                                bool& wasCanceled)
{
    wasCanceled = false;
    unsigned long const numerator = rate.numerator;
    unsigned long const denominator = rate.denominator;
    auto const open = [=] {
        // A slug's look and range are the project's: its clip never writes the sidecar beside its media.
        return kind == QLatin1String("audioclip")
                   ? ClipFactory::audioclipWithoutVmk(path, numerator, denominator, ClipFactory::Autosave::Off)
                   : ClipFactory::clipWithoutVmk(path, 0, ClipFactory::Autosave::Off);
    };
    // An open that finds no memory is thrown again, as std::bad_alloc, by the result below.
    QFuture<ClipPtr> future = QtConcurrent::run(QThreadPool::globalInstance(), PooledWork::forFuture(open));
    if (!cancelQuery || !QCoreApplication::instance()) {
        future.waitForFinished();
    } else {
        // An event loop that wakes when the clip is there and, between, asks the cancel query.
        QFutureWatcher<ClipPtr> watcher;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&watcher, &QFutureWatcher<ClipPtr>::finished, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cancelQuery())
                loop.quit();
        });
        watcher.setFuture(future);
        poll.start(20);
        if (!future.isFinished())
            loop.exec();
        if (!future.isFinished()) {
            // The task finishes on the pool; its clip is dropped.
            wasCanceled = true;
            return ClipPtr();
        }
    }
    return future.result();
}

void ProjectLoader::noteSound(QString const& path, TOVA::Clip const& clip, QString const& sequenceNode)
{
    // Each channel of a file is a slug of its own, and a picture's sound is its slugs' too: said once.
    auto const say = [&](QString const& notice) {
        if (!notice.isEmpty() && !m_warnings.contains(notice))
            reportNotice(path, notice);
    };
    say(TOVA::syncedSoundNote(clip));
    auto const* const sound = dynamic_cast<TOVA::AudioClip const*>(&clip);
    QString const why = sound ? TOVA::soundFileShortfall(*sound) : QString();
    if (!why.isEmpty())
        say(QStringLiteral(
                "The sound file %1 does not hold all that %2 plays of it: %3. The edit is kept; what "
                "the file lacks plays silence.")
                .arg(clip.path(), sequenceNode, why));
}

bool ProjectLoader::loadTrack(QString const& path, IndexXml const& index, TrackRecord& track,
                              TrackRecord& aside, TrackRecord (&unplaced)[2], TOVA::framerate_t& rate,
                              QString const& sequenceNode, QString const& trackNode)
{
    if (!m_bundle->DirectoryExists(path)) {
        Logger::Instance().log(4, "ProjectLoader::loadTrack() - directory %s doesn't exist",
                               loaderLocal(path).constData());
        reportError(path, QStringLiteral("Path '%1' doesn't exist").arg(path));
        return false;
    }
    track.id = lastComponent(path);
    Logger::Instance().log(11, "ProjectLoader::loadTrack(%s)", loaderLocal(path).constData());
    QString const inTrack = trackNode.left(1).toLower() + trackNode.mid(1);
    QHash<QString, int> idsSeen;
    QHash<QString, int> const sharingId = entriesById(index);
    int number = 0;
    for (IndexXml::Entry const& listedEntry : index.getAllEntries()) {
        if (canceled(path) || m_foundError)
            return false;
        ++number;
        ChildXmlPtr const& child = listedEntry.element;
        QString id = child->getValue("id", QString());
        QString const place = QStringLiteral("Entry %1 of %2").arg(number).arg(inTrack);
        QStringList faults = shapeFaults(listedEntry);
        QString why;
        QString const type = trackEntryKind(*child, track.type, faults, why);
        if (type.isEmpty()) {
            Logger::Instance().log(4, "ProjectLoader::loadTrack() - Unknown child type %s",
                                   loaderLocal(child->getValue("type", QString())).constData());
            reportWarning(path, QStringLiteral("%1 does not read: %2, and it names no clip and no frames. It "
                                               "was left out.")
                                    .arg(place, inWords(faults)));
            continue;
        }
        if (!childId(path, id, QStringLiteral("the track %1").arg(path)))
            continue;
        // What was done for what does not read, said after what does not.
        QStringList done;
        if (!why.isEmpty())
            done << QStringLiteral("It was read as a %1, %2.")
                        .arg(type == "slug"        ? QStringLiteral("gap")
                             : type == "audioclip" ? QStringLiteral("sound clip")
                                                   : QStringLiteral("picture clip"),
                             why);
        std::optional<long> start = frameIn(*child, "start", faults);
        std::optional<long> end = frameIn(*child, "end", faults);
        std::optional<long> const groupRead =
            numberIn(child->getValue("sluggroup", QString()), "sluggroup", faults);
        // Groups count from 1 (0 is none): a key below would be a group of its own no save wrote.
        if (groupRead && *groupRead < 0)
            faults << QStringLiteral("its \"sluggroup\" reads \"%1\"").arg(*groupRead);
        bool const grouped = groupRead && *groupRead >= 0;
        long const group = grouped ? *groupRead : 0;
        SlugRecord slug;
        slug.id = id;
        bool placed = true;
        if (type == "slug") {
            if (!start || !end) {
                reportWarning(path, QStringLiteral("%1, a gap, does not read whole: %2. It was left out: the "
                                                   "track is empty there.")
                                        .arg(place, inWords(faults)));
                continue;
            }
            if (!keptSlugRange(true, *start, *end)) {
                reportWarning(
                    path,
                    QStringLiteral("Skipped the gap %1: bad range %2 to %3").arg(id).arg(*start).arg(*end));
                continue;
            }
            Logger::Instance().log(11, "ProjectLoader::loadTrack() - Adding %d, %d", int(*start), int(*end));
            // The gap's last frame is end - 1: its length survives the round trip.
            slug.start = *start;
            slug.clipOut = *end - *start - 1;
            slug.end = *end;
        } else {
            QString const clipPath = child->getValue("path", QString());
            QString const name = child->getValue("name", QString());
            QString const clipName = name.isEmpty() ? clipPath : name;
            if (start && end && !keptSlugRange(false, *start, *end)) {
                reportWarning(path, QStringLiteral("Skipped the clip %1: bad range %2 to %3")
                                        .arg(name)
                                        .arg(*start)
                                        .arg(*end));
                continue;
            }
            bool wasCanceled = false;
            ClipPtr const clip = openClip(clipPath, type, rate, wasCanceled);
            if (wasCanceled) {
                reportError(path, Canceled);
                return false;
            }
            if (!clip) {
                reportWarning(
                    path,
                    QStringLiteral("Skipped the clip %1: no clip could be made for %2").arg(name, clipPath));
                continue;
            }
            clip->setName(name);
            bool const sound = clip->getClipType() == 4;
            if (sound) {
                std::optional<long> const mask =
                    numberIn(child->getValue("audiomask", QString()), "audiomask", faults);
                if (mask)
                    ProjectClipAccess::setAudioMask(*clip, (unsigned long)(std::uint32_t(*mask)));
                else {
                    // Muted it would be lost at the next save; every channel is what a clip cut anew plays.
                    ProjectClipAccess::setAudioMask(*clip, 0xFFFFFFFFul);
                    done << QStringLiteral("It plays every channel of its file.");
                }
            } else if (std::fabs(rate.fps) < 1e-12) {
                rate = clip->frame_rate_ex();
            }
            // Two slugs of one id (an older save's) each wrote a sidecar of that name, in their order; a
            // later one without a sidecar of its own has none: the first one's is another slug's range and
            // look.
            int const occurrence = idsSeen[id]++;
            int const held = m_bundle->FileCount(QStringLiteral("%1/%2.VMK").arg(path, id));
            bool const own = occurrence == 0 || occurrence < held;
            QString const shown =
                start && end ? QStringLiteral("%1 at frames %2 to %3 of %4")
                                   .arg(clipName)
                                   .arg(*start)
                                   .arg(*end - 1)
                                   .arg(inTrack)
                             : QStringLiteral("%1 (entry %2 of %3)").arg(clipName).arg(number).arg(inTrack);
            QString const lost = QStringLiteral("; its source range and look went with it: it plays from the "
                                                "clip's first frame, as shot");
            bool sidecarRead = false;
            if (own &&
                readSidecar(path, id, shown, clipPath, slug.sidecar, occurrence, sharingId.value(id), lost)) {
                // A value of it that does not read ends its reading there: what follows is not the slug's.
                sidecarRead = clip->loadVmk(slug.sidecar);
                if (!sidecarRead)
                    reportWarning(path, QStringLiteral("The clip %1 was loaded with only part of its sidecar "
                                                       "%2/%3.VMK: %4. What follows the damage went with it.")
                                            .arg(shown, path, id, clip->getVmkErrorMessage()));
            } else if (writesASidecar(clipPath) && start && end)
                keepEditLength(*clip, *end - *start);
            if (occurrence > 0) {
                id = ZarnUuid::generateUuid();
                slug.id = id;
                if (own)
                    reportNotice(
                        path, QStringLiteral("The clip %1 had the id of another slug of its track; it has an "
                                             "id of its own now (%2).")
                                  .arg(shown, id));
                else
                    reportWarning(path,
                                  QStringLiteral("The clip %1 has the id %2 of another slug of its track, "
                                                 "and the project holds no sidecar of its own under it: "
                                                 "it was loaded without one, with an id of its own now "
                                                 "(%3)%4.")
                                      .arg(shown, shownId(child->getValue("id", QString())), id, lost));
            }
            noteSound(path, *clip, sequenceNode);
            // The cut kept as it was made; what the file lacks now shows black until it holds it again.
            if (QString const why = TOVA::pictureFileShortfall(*clip); !why.isEmpty())
                reportNotice(path, QStringLiteral("The clip %1 is shorter than its cut: %2. The cut is kept; "
                                                  "the frames its file lacks show black, and a render of "
                                                  "them is refused, until the file holds them again.")
                                       .arg(shown, why));
            // Away from its file, the clip counts its source from the time codes it was saved with.
            OfflineClipSource::hold(*clip, clipSourceOf(*child, faults));
            // A picture whose file is not there has the rate its sidecar kept: the sound after it counts in
            // it.
            if (clip->getClipType() != 4 && std::fabs(rate.fps) < 1e-12)
                rate = clip->frame_rate_ex();
            // A place that does not read is given by what does: a clip slug is as long as its clip plays.
            long const length = clip->getOut() - clip->getIn() + 1;
            if (!start && end && *end - length >= 0) {
                start = *end - length;
                done << QStringLiteral("It was placed at frame %1, where its end and its length put it.")
                            .arg(*start);
            } else if (start && !end) {
                end = *start + length;
                done << QStringLiteral("It ends at frame %1, where its start and its length put it.")
                            .arg(*end);
            } else if (start && end && sidecarRead && clip->is_loaded() && *end != *start + length) {
                // The slug plays its clip's cut: an end the index gives elsewhere is not the cut's.
                faults << QStringLiteral("its \"end\" reads \"%1\", where its cut plays %2 frames")
                              .arg(*end)
                              .arg(length);
                end = *start + length;
                done << QStringLiteral("It ends at frame %1, where its start and its length put it.")
                            .arg(*end);
            }
            if (!start || !end || !keptSlugRange(false, *start, *end)) {
                // Kept whole, on a track of its kind where it covers nothing.
                TrackRecord& spare = unplaced[sound ? 1 : 0];
                start = spare.slugs.isEmpty() ? 0 : spare.slugs.last().end;
                end = *start + length;
                placed = false;
                done << QStringLiteral(
                            "Its place does not read: it was put on a %1 track of its own at frames "
                            "%2 to %3.")
                            .arg(kindName(sound ? 1 : 0))
                            .arg(*start)
                            .arg(*end - 1);
            }
            slug.start = *start;
            Logger::Instance().log(11, "ProjectLoader::loadTrack() - Adding %s, %d, %d",
                                   loaderLocal(name).constData(), int(*start), int(*end));
            slug.clip = clip;
            slug.end = *end;
        }
        if (!grouped)
            done << QStringLiteral("It is linked to no other slug.");
        slug.groupKey = group != 0 ? int(group) : m_nextGroupKey++;
        if (!faults.isEmpty()) {
            QString const what =
                slug.clip ? QStringLiteral("the clip %1")
                                .arg(slug.clip->name().isEmpty() ? slug.clip->path() : slug.clip->name())
                          : QStringLiteral("a gap");
            reportWarning(path, QStringLiteral("%1, %2, does not read whole: %3.%4")
                                    .arg(place, what, inWords(faults),
                                         done.isEmpty() ? QString() : QStringLiteral(" ") + done.join(' ')));
        }
        if (!placed) {
            unplaced[slug.clip->getClipType() == 4 ? 1 : 0].slugs << slug;
            itemLoaded();
            continue;
        }
        // A clip of the other kind than its track keeps its place on a track of its own kind.
        bool const ownKind = !slug.clip || (slug.clip->getClipType() == 4) == (track.type == 1);
        (ownKind ? track : aside).slugs << slug;
        itemLoaded();
    }
    return true;
}

} // namespace ZarnProject
