/*
 * Loads a look or a framing from XML into a settings object the caller holds. The public methods
 * check the target, open the input and log failures, while the Private methods walk the XML with
 * the shared reader. A look goes through three passes: a check of the whole document, a trial read
 * into a copy, and then the read into the real look; a framing is read straight into its target.
 * Failures come back as false, with the text in errorMessage.
 */
#include "sidecar/VmkLoaderPrivate.h"

#include "core/Logger.h"
#include "sidecar/VmkLogError.h"
#include "decode/ClipFramingSettings.h"
#include "look/ClipLookSettings.h"
#include "sidecar/VmkXml.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

namespace {

QString const invalidLook = QStringLiteral("Invalid look");
QString const invalidFraming = QStringLiteral("Invalid framing");

using VmkLog::logError;

// The buffer belongs to the caller because it has to stay open as the reader's device after this
// returns. errorMessage is written only on failure.
bool openReadBuffer(QBuffer& buffer, QByteArray const& bytes, QString& errorMessage)
{
    buffer.setData(bytes);
    if (buffer.open(QIODevice::ReadOnly))
        return true;
    errorMessage = buffer.errorString();
    return false;
}

} // namespace

// Returns an empty string for a document that passes and a message otherwise. It checks that the
// XML is well formed to its end and that the root is sidecar; whether a usable look is inside is
// left to the trial read.
QString VmkLoader::lookPresetDocumentError(QByteArray const& bytes)
{
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("The file is empty");
    QXmlStreamReader reader(bytes);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        // The read comes first in the condition, so the parser advances on each pass. Once the
        // root is seen the loop continues only to bring out damage further down, such as a file
        // cut off halfway.
        if (VmkXml::readNext(reader) != QXmlStreamReader::StartElement || rootSeen)
            continue;
        rootSeen = true;
        if (reader.name() != QLatin1String("sidecar"))
            return QStringLiteral("The file is not a look preset (its root element is \"%1\")")
                .arg(reader.name().toString());
    }
    // Tested before rootSeen so that text that is not XML is reported with the parser's message
    // and place, not as a file without a preset.
    if (reader.hasError())
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(reader.errorString())
            .arg(reader.lineNumber())
            .arg(reader.columnNumber());
    if (!rootSeen)
        return QStringLiteral("The file holds no look preset");
    return QString();
}

bool VmkLoader::loadVmkLookPreset(QByteArray const& bytes, boost::shared_ptr<ClipLookSettings> const& look,
                                  QString const& sourcePath)
{
    if (!look) {
        d->errorMessage = invalidLook;
        logError("Error loading raw look preset: %s", d->errorMessage);
        return false;
    }
    // The reader writes each value into its look as it goes and meets an error only where it is: the
    // document is checked whole first, then read into a scratch copy, and only then into the look.
    QString const damage = lookPresetDocumentError(bytes);
    if (!damage.isEmpty()) {
        d->errorMessage = damage;
        logError("Error parsing raw look preset: %s", d->errorMessage);
        return false;
    }
    boost::shared_ptr<ClipLookSettings> const scratch = look->copy();
    // A separate loader keeps the reader state, mode and warnings of the trial out of this one.
    VmkLoader trial;
    if (!scratch || !trial.readLookPreset(bytes, scratch, sourcePath)) {
        // The caller asks this loader for the message, so it is copied over from the trial, which
        // has already logged its own failure.
        d->errorMessage = scratch ? trial.getErrorMessage() : invalidLook;
        return false;
    }
    return readLookPreset(bytes, look, sourcePath);
}

// Makes a single read that writes into look as it goes, so an error midway can leave the look
// partly changed. loadVmkLookPreset therefore calls it on the scratch copy before the real look.
bool VmkLoader::readLookPreset(QByteArray const& bytes, boost::shared_ptr<ClipLookSettings> const& look,
                               QString const& sourcePath)
{
    Logger::Instance().log(11, "Loading raw look preset");
    d->sourcePath = sourcePath.toUtf8();
    QBuffer buffer;
    if (!openReadBuffer(buffer, bytes, d->errorMessage)) {
        logError("Error loading raw look preset: %s", d->errorMessage);
        return false;
    }
    // Has to be set before the read: readLookModules tests it to keep the look's present effects
    // when the preset brings none.
    d->lookPresetMode = true;
    if (!d->loadVmkLookPreset(buffer, look)) {
        logError("Error parsing raw look preset: %s", d->errorMessage);
        return false;
    }
    d->printWarnings(QStringLiteral("Warnings when parsing raw look preset"));
    return true;
}

// Reads the preset from a file; the overload below does the same with bytes already in memory.
bool VmkLoader::loadVmkFramingPreset(QString const& path,
                                     boost::shared_ptr<ClipFramingSettings> const& framing)
{
    if (!framing) {
        d->errorMessage = invalidFraming;
        logError("Error loading framing preset %s: %s", path, d->errorMessage);
        return false;
    }
    Logger::Instance().log(11, "Loading framing preset %s", path.toLocal8Bit().constData());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d->errorMessage = file.errorString();
        logError("Error loading VMK file %s: %s", path, d->errorMessage);
        return false;
    }
    if (!d->loadVmkFramingPreset(file, framing)) {
        logError("Error parsing VMK file %s: %s", path, d->errorMessage);
        return false;
    }
    d->printWarnings(QStringLiteral("Warnings when parsing VMK file %1").arg(path));
    return true;
}

bool VmkLoader::loadVmkFramingPreset(QByteArray const& bytes,
                                     boost::shared_ptr<ClipFramingSettings> const& framing)
{
    if (!framing) {
        d->errorMessage = invalidFraming;
        logError("Error loading raw framing preset: %s", d->errorMessage);
        return false;
    }
    Logger::Instance().log(11, "Loading raw framing preset");
    QBuffer buffer;
    if (!openReadBuffer(buffer, bytes, d->errorMessage)) {
        logError("Error loading raw framing preset: %s", d->errorMessage);
        return false;
    }
    if (!d->loadVmkFramingPreset(buffer, framing)) {
        logError("Error parsing raw framing preset: %s", d->errorMessage);
        return false;
    }
    d->printWarnings(QStringLiteral("Warnings when parsing raw VMK"));
    return true;
}

// Finds out by probing which list holds the look, then reads it by the id of the primary. With the
// marker the primary comes from looks2, without it from looks. The result tells only whether the
// reader met an error.
bool VmkLoader::Private::loadVmkLookPreset(QIODevice& input, boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look) {
        errorMessage = invalidLook;
        return false;
    }
    device = &input;
    // Runs before the reader is attached. It puts the device back where it was, so the position
    // taken next is still the start of the document's data.
    setQLM1CDLIPS();
    qint64 const position = device->pos();
    reader.setDevice(device);

    // Each probe is given the same start position, because the sections are looked for
    // independently of one another and of the place the last probe stopped.
    bool const hasLooks2 = seekToNode(QStringLiteral(".sidecar.looks2."), position, true);
    bool const hasLooks2ColorVersion = seekToNode(
        QStringLiteral(".sidecar.looks2.looklist.look.lookmodules.module.colorversion."), position, true);
    bool const hasQlm2Marker =
        seekToNode(QStringLiteral(".sidecar.looks.QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE."), position, true);

    QString const primaryPath = hasQlm2Marker ? QStringLiteral(".sidecar.looks2.primary.")
                                              : QStringLiteral(".sidecar.looks.primary.");
    // Stays empty when there is no primary, and then matches a look without an id in
    // readLookPresetById.
    QString id;
    if (seekToNode(primaryPath, position, true))
        id = reader.attributes().value(QLatin1String("value")).toString();

    QString const looksPath = QStringLiteral(".sidecar.looks.");
    QString const looks2Path = QStringLiteral(".sidecar.looks2.");
    // With the marker, a looks2 list without a colorversion is preceded by looks read as version
    // 2, and looks2 is then read over it into the same object. If looks2 has a colorversion, looks
    // is left out and looks2 alone is read.
    if (hasQlm2Marker && !hasLooks2ColorVersion)
        readLookPresetById(look, id, false, looksPath, QStringLiteral("looks"),
                           ClipLookTypes::ColorVersionType(2), position, true);
    if (hasLooks2)
        readLookPresetById(look, id, true, looks2Path, QStringLiteral("looks2"),
                           ClipLookTypes::ColorVersionType(3), position, true);
    // Without the marker, looks is read last, so its values are written after those of a looks2
    // list. A file with looks only arrives here directly.
    if (!hasQlm2Marker)
        readLookPresetById(look, id, false, looksPath, QStringLiteral("looks"),
                           ClipLookTypes::ColorVersionType(3), position, true);

    if (reader.hasError()) {
        errorMessage = reader.errorString();
        return false;
    }
    return true;
}

// Returns true once the look with this id has been read, and false when the path, or the id within
// the list, is not found. Not finding it raises no error here; loadVmkLookPreset ignores the
// result and tests the reader instead.
bool VmkLoader::Private::readLookPresetById(boost::shared_ptr<ClipLookSettings> const& look,
                                            QString const& id, bool looks2Form, QString const& path,
                                            QString const& listName, ClipLookTypes::ColorVersionType version,
                                            qint64 position, bool reset)
{
    if (!seekToNode(path, position, reset))
        return false;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        // The end of the list bounds the search: without this a look with the same id in a
        // following list, such as looks2 after looks, would be taken.
        if (token == QXmlStreamReader::EndElement && reader.name() == listName)
            return false;
        if (token != QXmlStreamReader::StartElement || reader.name() != QLatin1String("look"))
            continue;
        if (reader.attributes().value(QLatin1String("id")) == id) {
            readLook(look, looks2Form, version);
            return true;
        }
    }
    return false;
}

// Tries each edits element under the root until one yields a framing.
bool VmkLoader::Private::loadVmkFramingPreset(QIODevice& input,
                                              boost::shared_ptr<ClipFramingSettings> const& framing)
{
    if (!framing) {
        errorMessage = invalidFraming;
        return false;
    }
    device = &input;
    reader.setDevice(device);
    ++parseCount;
    while (!reader.atEnd()) {
        if (VmkXml::readNext(reader) != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("sidecar")) {
            raiseUnexpectedElementError(QStringLiteral("root"));
            break;
        }
        while (!reader.atEnd()) {
            QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
            // Returns as soon as the framing is read, so the rest of the document is not parsed.
            if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("edits") &&
                findFramingPresetEdit(framing))
                return true;
        }
    }
    if (reader.hasError()) {
        errorMessage = reader.errorString();
        return false;
    }
    return true;
}

// The reader must stand just inside an edits element. This is a single forward pass, so primary
// counts only for the edits after it: with primary "b" followed by edits "a" and "b", "a" is
// passed over and the framing of "b" is read. At the end of edits it returns false, and the caller
// can go on to the next one.
bool VmkLoader::Private::findFramingPresetEdit(boost::shared_ptr<ClipFramingSettings> const& framing)
{
    QString wanted;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("edits"))
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("primary")) {
            wanted = reader.attributes().value(QLatin1String("value")).toString();
            continue;
        }
        if (reader.name() != QLatin1String("edit") ||
            reader.attributes().value(QLatin1String("id")) != wanted)
            continue;
        // Taken while the reader is still on the start element of the edit; readFraming has moved
        // far past it by the time setName needs the name.
        QString const name = reader.attributes().value(QLatin1String("name")).toString();
        // The framing may stand anywhere after the candidate; an end of a framing met first ends the try.
        while (!reader.atEnd()) {
            QXmlStreamReader::TokenType const inner = VmkXml::readNext(reader);
            if (inner == QXmlStreamReader::EndElement && reader.name() == QLatin1String("framing"))
                break;
            if (inner == QXmlStreamReader::StartElement && reader.name() == QLatin1String("framing")) {
                readFraming(framing);
                framing->setName(name);
                // A framing that broke off gives false. The reader's error also makes atEnd()
                // true, so the caller's loops stop and report it.
                return !reader.hasError();
            }
        }
    }
    return false;
}
