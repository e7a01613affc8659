/*
 * Reads a clip's metadata sidecar, an XML document or a TLQ look file, into a VmkClip. The public
 * loads forward to Private, where the path overloads pick the file and the QIODevice overload does
 * the parsing that files, byte arrays and look presets share. That parse goes over the input
 * several times: for a second root, for nodes that decide which looks sections count, and then to
 * read. Faults are raised on the one shared reader and end up in errorMessage; unknown sections
 * inside the root only add a warning.
 */
#include "sidecar/VmkLoaderPrivate.h"

#include "clip/AutoSaveVmkManager.h"
#include "core/Logger.h"
#include "core/RegularFile.h"
#include "look/K7QClipLookConversions.h"
#include "sidecar/VmkXml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>

VmkLoader::VmkLoader() : d(boost::make_shared<Private>()) {}

VmkLoader::~VmkLoader() = default;

// After a load over several paths this is the text of the last one tried. If the first file is
// broken and the second absent, it says the second does not exist, while getUnreadSidecarReason()
// still gives the first file's fault.
QString VmkLoader::getErrorMessage() const
{
    return d->errorMessage;
}

QString VmkLoader::getUnreadSidecar() const
{
    return d->unreadSidecar;
}

QString VmkLoader::getUnreadSidecarReason() const
{
    return d->unreadSidecarReason;
}

QStringList VmkLoader::getWarnings() const
{
    return d->warnings;
}

// Counts passes over a document, not documents: one complete load adds at least five.
int VmkLoader::getParseCount() const
{
    return d->parseCount;
}

bool VmkLoader::loadVmk(VmkClipPtr const& clip)
{
    if (!clip) {
        d->errorMessage = QStringLiteral("Invalid clip");
        return false;
    }
    // The only public load that tries several files and calls notifyChanged; the others report
    // just through their return value.
    return d->loadVmk(clip->getVmkPaths(), clip);
}

bool VmkLoader::loadVmk(QString const& path, VmkClipPtr const& clip)
{
    return d->loadVmk(path, clip);
}

bool VmkLoader::loadVmk(QByteArray const& bytes, VmkClipPtr const& clip)
{
    return d->loadVmk(bytes, clip);
}

// Parses the bytes directly, so it neither logs a failure nor forgives one for a still clip, as
// the plain byte load does. The path is not opened here; it only becomes sourcePath.
bool VmkLoader::loadVmkLookPreset(QByteArray const& bytes, VmkClipPtr const& clip, QString const& sidecarPath)
{
    if (!clip) {
        d->errorMessage = QStringLiteral("Invalid clip");
        return false;
    }
    // Both are set before the parse starts, so that the section readers can see them.
    d->lookPresetMode = true;
    d->sourcePath = sidecarPath.toUtf8();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        d->errorMessage = buffer.errorString();
        return false;
    }
    return d->loadVmk(buffer, clip);
}

namespace {

// The format must hold exactly two %s, filled in this order. The converted texts live until the
// call to log returns.
void logVmkLoadError(char const* format, QString const& first, QString const& second)
{
    Logger::Instance().log(1, format, first.toLocal8Bit().constData(), second.toLocal8Bit().constData());
}

} // namespace

// Tries the paths in order and stops at the first that loads. A file that fails does not end the
// search, so a later one may still supply the records.
bool VmkLoader::Private::loadVmk(QStringList const& paths, VmkClipPtr const& clip)
{
    unreadSidecar.clear();
    unreadSidecarReason.clear();
    QSet<QString> tried;
    for (QString const& path : paths) {
        // Two names of one file are one file: read, and said, once.
        QString const file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (tried.contains(file))
            continue;
        tried.insert(file);
        if (loadVmk(path, clip)) {
            clip->notifyChanged();
            return true;
        }
        // One that is there and does not read leaves the clip without the look it was given; so does a link
        // in its place that leads nowhere.
        if (unreadSidecar.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
            unreadSidecar = path;
            unreadSidecarReason = errorMessage;
        }
    }
    return false;
}

bool VmkLoader::Private::loadVmk(QString const& path, VmkClipPtr const& clip)
{
    // Filled again only after a successful parse, so a failed load leaves it empty.
    sourcePath.clear();
    if (!clip) {
        errorMessage = QStringLiteral("Invalid clip");
        logVmkLoadError("Error loading VMK file %s: %s", path, errorMessage);
        return false;
    }
    QFileInfo const info(path);
    // A link in the sidecar's place is the sidecar: one that leads nowhere does not read, it is not absent.
    if (info.isSymLink() && !info.exists()) {
        errorMessage = RegularFile::refusal(path);
        if (errorMessage.isEmpty())
            errorMessage = QStringLiteral("%1 is a symbolic link to %2, which does not exist")
                               .arg(path, info.symLinkTarget());
        logVmkLoadError("Error loading VMK file %s: %s", path, errorMessage);
        return false;
    }
    // An absent VMK falls back to the older file beside it: "A001.VMK" leads to "A001.TLQ". The
    // suffix is compared without case, but the name opened always ends in capitals.
    if (!info.exists() || info.suffix().toLower() == QLatin1String("tlq")) {
        QString const name = info.fileName().section(QLatin1Char('.'), 0, 0);
        return loadTlq(info.dir().filePath(name + QStringLiteral(".TLQ")), clip);
    }
    Logger::Instance().log(11, "Loading VMK file %s", path.toLocal8Bit().constData());
    // A FIFO would hold the open until something writes to it, a device would never end.
    if (QString const why = RegularFile::refusal(path); !why.isEmpty()) {
        errorMessage = why;
        logVmkLoadError("Error loading VMK file %s: %s", path, errorMessage);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorMessage = file.errorString();
        logVmkLoadError("Error loading VMK file %s: %s", path, errorMessage);
        return false;
    }
    // Seen before it is read: a change made while it is read shows as one.
    if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance())
        autoSave->noteSidecarRead(path);
    if (!loadVmk(file, clip)) {
        logVmkLoadError("Error parsing VMK file %s: %s", path, errorMessage);
        return false;
    }
    sourcePath = path.toUtf8();
    printWarnings(QStringLiteral("Warnings when parsing VMK file %1").arg(path));
    return true;
}

bool VmkLoader::Private::loadTlq(QString const& path, VmkClipPtr const& clip)
{
    if (!clip) {
        errorMessage = QStringLiteral("Invalid clip");
        return false;
    }
    if (!QFileInfo::exists(path)) {
        // With neither a VMK nor a TLQ file this is the message the caller gets. It is not logged,
        // since a clip without a sidecar is a normal case.
        errorMessage = QStringLiteral("VMK does not exist");
        return false;
    }
    if (QString const why = RegularFile::refusal(path); !why.isEmpty()) {
        errorMessage = why;
        return false;
    }
    // Starts from the clip's present range, so a reader that leaves in and out alone does not
    // change it.
    unsigned long in = static_cast<unsigned long>(clip->getIn());
    unsigned long out = static_cast<unsigned long>(clip->getOut());
    K7QSDK::ImageProcessingSettings settings;
    if (!clip->readTlqFile(path, settings, in, out))
        return false;
    // Reached only after a successful read, so a failed one changes neither the active look nor
    // the range. A TLQ file fills the active look and adds none to the list.
    K7QClipLookConversions::setClipLookSettings(clip->getLookSettings(), settings);
    clip->setInAndOut(long(in), long(out));
    return true;
}

bool VmkLoader::Private::loadVmk(QByteArray const& bytes, VmkClipPtr const& clip)
{
    if (!clip) {
        errorMessage = QStringLiteral("Invalid clip");
        Logger::Instance().log(1, "Error loading raw VMK file: %s", errorMessage.toLocal8Bit().constData());
        return false;
    }
    Logger::Instance().log(11, "Loading raw VMK file for clip %s", clip->path().toLocal8Bit().constData());
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        errorMessage = buffer.errorString();
        logVmkLoadError("Error loading raw VMK file for clip %s: %s", clip->path(), errorMessage);
        return false;
    }
    // For a still clip a parse failure is tolerated: the call goes on to print the warnings and
    // returns true. For any other clip type it is logged and returned as false.
    if (!loadVmk(buffer, clip) && clip->getClipType() != VmkClip::StillClip) {
        logVmkLoadError("Error parsing raw VMK file for clip %s: %s", clip->path(), errorMessage);
        return false;
    }
    printWarnings(QStringLiteral("Warnings when parsing raw VMK"));
    return true;
}

// The parse behind all the XML loads. The input must be open and seekable, because it is rewound
// for each pass, and must stay alive for the whole call, as only its address is kept.
bool VmkLoader::Private::loadVmk(QIODevice& input, VmkClipPtr const& loadClip)
{
    if (!loadClip) {
        errorMessage = QStringLiteral("Invalid clip");
        return false;
    }
    device = &input;
    clip = loadClip;
    setQLM1CDLIPS();

    // Passes start from here rather than from 0, so a document may begin in the middle of a
    // device.
    qint64 const position = device->pos();
    if (QString const why = secondRootFault(position); !why.isEmpty()) {
        errorMessage = why;
        return false;
    }
    // These answers are needed before reading, since a looks section may stand ahead of the looks2
    // that overrides it. Each search rewinds first, so none depends on where the one before it
    // stopped.
    bool const hasLooks2 = seekToNode(QStringLiteral(".sidecar.looks2."), position, true);
    bool const hasLooks2ColorVersion = seekToNode(
        QStringLiteral(".sidecar.looks2.looklist.look.lookmodules.module.colorversion."), position, true);
    bool const hasQlm2Marker =
        seekToNode(QStringLiteral(".sidecar.looks.QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE."), position, true);
    // The searches leave the device anywhere. setDevice also clears an error one of them met, so
    // the reading finds and reports it itself.
    device->seek(position);
    reader.setDevice(device);
    // The fifth pass: one was the check for a second root and three were the searches.
    ++parseCount;

    while (!reader.atEnd()) {
        if (VmkXml::readNext(reader) != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("sidecar"))
            readSidecar(hasLooks2, !hasQlm2Marker, hasLooks2ColorVersion);
        else
            raiseUnexpectedElementError(QStringLiteral("root"));
        // Only the first element matters; the declaration and comments before it are passed over
        // by the loop.
        break;
    }

    // Catches errors from the XML itself as well as those the section readers raised with
    // raiseError.
    if (reader.hasError()) {
        errorMessage = reader.errorString();
        return false;
    }
    return true;
}

// Returns a message when more follows the first root, otherwise an empty text. For "<a/><b/>" the
// depth goes to 1 and back to 0, then the reader fails at b with root "a": that is the fault. For
// "<a><b></a>" it fails with the depth above 0, and the result is empty.
QString VmkLoader::Private::secondRootFault(qint64 position)
{
    // The reading below stops at the end of the first root and would take a document of two for the first.
    device->seek(position);
    reader.setDevice(device);
    ++parseCount;
    int depth = 0;
    QString root;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        if (token == QXmlStreamReader::StartElement) {
            // Keeps the first root's name for the message.
            if (depth == 0 && root.isEmpty())
                root = reader.name().toString();
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Any other fault is the reading's to name, where it meets it.
    if (!reader.hasError() || depth != 0 || root.isEmpty())
        return {};
    return QStringLiteral("the file holds more than one document: another element follows its <%1> root (%2)")
        .arg(root, reader.errorString());
}

// Follows a path of element names from the outside in and tells whether it exists. The first
// character is the separator and the path must also end in it: ".sidecar.looks2." gives the step
// "sidecar" and the rest ".looks2.", whereas ".sidecar" alone is refused.
bool VmkLoader::Private::seekToNode(QString const& path, qint64 position, bool reset)
{
    if (path.size() < 2)
        return false;
    QChar const separator = path.at(0);
    int const next = path.indexOf(separator, 1);
    if (next < 0)
        return false;
    QString const step = path.mid(1, next - 1);
    QString const rest = path.mid(next);
    // Only the outermost call rewinds; the recursive ones go on from the element just entered.
    if (reset) {
        ++parseCount;
        device->seek(position);
        reader.setDevice(device);
    }
    while (!reader.atEnd()) {
        if (VmkXml::readNext(reader) != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == step)
            return rest.size() < 2 || seekToNode(rest, position, false);
        // Skips the element with all its content, so a nested element of the same name at another
        // depth does not count.
        VmkXml::skipCurrentElement(reader);
    }
    return false;
}

void VmkLoader::Private::readSidecar(bool hasLooks2, bool noQlm2Marker, bool hasLooks2ColorVersion)
{
    QString const version = reader.attributes().value(QLatin1String("version")).toString();
    // Compared as text, so "2" is refused just like "3.0". The error raised here is what the
    // caller of the load sees.
    if (version != QLatin1String("2.0")) {
        reader.raiseError(QStringLiteral("The VMK version is %1 and this application only supports 2.0.")
                              .arg(version.isEmpty() ? QStringLiteral("unknown") : version));
        return;
    }
    VmkLookList looks;
    QString primaryLooks;
    QString primaryLooks2;
    // With the marker and no colour version in looks2, looks is read in place. Without the marker
    // it is passed over in the loop and read afterwards. With both the marker and a colour version
    // it is not read at all.
    bool const skipLooks = hasLooks2ColorVersion || noQlm2Marker;
    // Each section is the clip's whole record of its kind.
    QSet<QString> sections;
    // A second section of these names fails the load, for example with "The sidecar holds <edits>
    // twice". Other names are not counted here and get a warning further down.
    static QStringList const onceOnly = {QStringLiteral("looks"),        QStringLiteral("looks2"),
                                         QStringLiteral("clipuserinfo"), QStringLiteral("userpixelmask"),
                                         QStringLiteral("edits"),        QStringLiteral("audioclips")};
    while (readNextStartElementUntil(QStringLiteral("sidecar"))) {
        QStringRef const name = reader.name();
        if (onceOnly.contains(name.toString()) &&
            !heldOnce(sections, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The sidecar")))
            return;
        if (name == QLatin1String("looks")) {
            if (skipLooks)
                skipCurrentElement();
            else
                readLooks(looks, false, QStringLiteral("looks"), ClipLookTypes::ColorVersionType(2),
                          primaryLooks, false);
        } else if (name == QLatin1String("looks2")) {
            // The colour science the looks were written in: a word there is no version.
            QStringRef const colorVersion = reader.attributes().value(QLatin1String("colorversion"));
            bool versionOk = false;
            colorVersion.toInt(&versionOk, 10);
            // The number is only checked, not used here. A missing attribute is accepted, while
            // "three" or an empty value stops the load.
            if (reader.attributes().hasAttribute(QLatin1String("colorversion")) && !versionOk) {
                reader.raiseError(
                    QStringLiteral("The value \"%1\" of colorversion in looks2 is not a whole number")
                        .arg(colorVersion.toString()));
                return;
            }
            readLooks(looks, true, QStringLiteral("looks2"), ClipLookTypes::ColorVersionType(3),
                      primaryLooks2, false);
        } else if (name == QLatin1String("clipuserinfo")) {
            readClipUserInfo();
        } else if (name == QLatin1String("userpixelmask")) {
            readPixelMaskCamera();
            readPixelMask();
        } else if (name == QLatin1String("edits")) {
            readEdits();
        } else if (name == QLatin1String("audioclips")) {
            readAudioClips();
        } else {
            raiseUnexpectedElementWarning(QStringLiteral("sidecar"));
        }
    }
    // The loop also ends when a section reader raised an error, so the end of the loop alone does
    // not mean success.
    if (reader.hasError())
        return;
    // Reads the section skipped in the loop, so it always follows looks2 whatever their order in
    // the document.
    if (noQlm2Marker)
        readLooks(looks, false, QStringLiteral(".sidecar.looks."), ClipLookTypes::ColorVersionType(2),
                  primaryLooks, true);
    if (reader.hasError())
        return;
    // Looks are gathered first and handed over together, and only when no section failed.
    applyLookListToClip(looks, primaryLooks, primaryLooks2, hasLooks2, noQlm2Marker);
}

// Moves to the next child element, or returns false at the parent's end, the document's end or an
// error. It does not count depth: the caller has to consume each element completely, or its
// children would be taken for siblings.
bool VmkLoader::Private::readNextStartElementUntil(QString const& endName)
{
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement && reader.name() == endName)
            return false;
    }
    return false;
}

void VmkLoader::Private::skipCurrentElement()
{
    VmkXml::skipCurrentElement(reader);
}

// Ends the load, as the reader stops at a raised error. raiseUnexpectedElementWarning is the mild
// form, which notes the element and goes on behind it.
void VmkLoader::Private::raiseUnexpectedElementError(QString const& parent)
{
    reader.raiseError(
        QStringLiteral("Unexpected element %1 within the element %2").arg(reader.name().toString(), parent));
}

void VmkLoader::Private::raiseUnexpectedElementWarning(QString const& parent)
{
    // The name is taken before skipping, because the skip moves the reader off the element.
    raiseUnexpectedWarning(
        QStringLiteral("Unexpected element %1 within the element %2").arg(reader.name().toString(), parent));
    skipCurrentElement();
}

// True the first time an entry is seen. On a repeat it raises an error and returns false, and the
// caller must then return at once.
bool VmkLoader::Private::heldOnce(QSet<QString>& seen, QString const& entry, QString const& holder)
{
    if (!seen.contains(entry)) {
        seen.insert(entry);
        return true;
    }
    // Keeps an earlier error, which is nearer to the cause, from being overwritten.
    if (!reader.hasError())
        reader.raiseError(QStringLiteral("%1 holds %2 twice").arg(holder, entry));
    return false;
}

void VmkLoader::Private::raiseUnexpectedWarning(QString const& text)
{
    warnings.append(QStringLiteral("    ") + text);
}

void VmkLoader::Private::printWarnings(QString const& title) const
{
    // Logs each warning as a record of its own with the title repeated. The text goes through
    // "%s", so a percent sign in an element name is not taken for a format.
    for (QString const& warning : warnings)
        Logger::Instance().log(4, "%s", (title + QStringLiteral(":\n") + warning).toLocal8Bit().constData());
}
