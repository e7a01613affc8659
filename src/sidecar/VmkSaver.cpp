/*
 * Writes a clip's sidecar as an XML document, to a file or a byte array. Both routes end in the
 * device overload, which emits the elements in a fixed order through one stream writer. The file
 * route first collects the old file's unknown elements, builds the new document in memory, and
 * replaces the file only if the content differs and no other program's version stands in the way.
 * Error text, preserved elements and the list of LUT copies are shared state in Private, so the
 * steps depend on that order.
 */
#include "sidecar/VmkSaverPrivate.h"

#include "clip/AutoSaveVmkManager.h"
#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "sidecar/VmkBackup.h"
#include "sidecar/VmkConfig.h"
#include "sidecar/VmkXml.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <boost/make_shared.hpp>

#include <cstring>

VmkSaver::VmkSaver() : d(boost::make_shared<Private>()) {}

VmkSaver::~VmkSaver() = default;

QString VmkSaver::getErrorMessage() const
{
    return d->errorMessage;
}

bool VmkSaver::saveVmk(VmkClipPtr const& clip)
{
    if (!clip) {
        Logger::Instance().log(1, "Error saving VMK file: invalid clip");
        return false;
    }
    return d->saveVmk(clip->getVmkPath(), clip);
}

bool VmkSaver::saveVmk(QString const& path, VmkClipPtr const& clip)
{
    return d->saveVmk(path, clip);
}

bool VmkSaver::saveVmk(QByteArray& bytes, VmkClipPtr const& clip)
{
    return d->saveVmk(bytes, clip);
}

bool VmkSaver::saveVmkLookPreset(QByteArray& bytes, VmkClipPtr const& clip)
{
    // The flag stays set on this saver, so a later full save through the same object would still
    // run in preset mode.
    d->lookPresetMode = true;
    return d->saveVmk(bytes, clip);
}

namespace {

void logVmkSaveError(char const* format, QString const& first, QString const& second)
{
    Logger::Instance().log(1, format, first.toLocal8Bit().constData(), second.toLocal8Bit().constData());
}

QByteArray withoutRenewedIds(QByteArray const& document)
{
    return SidecarDiskStamps::withoutRenewedIds(document);
}

} // namespace

bool VmkSaver::Private::saveVmk(QString const& path, VmkClipPtr const& saveClip)
{
    if (!saveClip) {
        errorMessage = QStringLiteral("Invalid clip");
        return false;
    }
    // Only WAV and MP3 audio clips keep a sidecar; the media path tells, as the sidecar's own path always
    // ends in ".VMK".
    QString const mediaPath = saveClip->path();
    // The test looks only at the end of the media path and ignores case: "take.mp3" goes on to be
    // saved, while an audio clip "take.aac" reports success with nothing written.
    if (saveClip->getClipType() == VmkClip::AudioClip &&
        !mediaPath.endsWith(QLatin1String("WAV"), Qt::CaseInsensitive) &&
        !mediaPath.endsWith(QLatin1String("MP3"), Qt::CaseInsensitive))
        return true;
    Logger::Instance().log(11, "Saving VMK file %s", path.toLocal8Bit().constData());
    // Both stores are filled from the old file below and written out again with the new document.
    // Without clearing them, a second save would carry over elements from the previous path.
    preservedUserInfo.clear();
    preservedTopLevelElements.clear();
    // A file this application cannot carry over keeps its backup after the rewrite.
    bool const keepBackup = QFileInfo::exists(path) && !loadToPreserveData(path);

    // A save that does not write the file leaves nothing of its own beside the clip.
    struct UnwrittenCopies
    {
        // A reference, so that copies added to the list while the document is being built are seen
        // by the destructor on every return path.
        QStringList& made;
        bool written = false;
        ~UnwrittenCopies()
        {
            if (!written)
                for (QString const& copy : made)
                    QFile::remove(copy);
            made.clear();
        }
    } copies{lutCopiesMade};
    // Names left from an earlier save are forgotten here, not deleted: those files are not this
    // save's to remove.
    lutCopiesMade.clear();
    QByteArray document;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        // Set only while the document for a file is being built, and cleared before the result is
        // checked, so a failure does not leave it behind.
        documentPath = path;
        bool const written = saveVmk(buffer, saveClip);
        documentPath.clear();
        if (!written) {
            logVmkSaveError("Error saving VMK file %s: %s", path, errorMessage);
            return false;
        }
    }
    // A sidecar that already holds this document, but for the identifiers every save renews, is left alone:
    // nothing stored in it changed.
    AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance();
    // A file whose content could not be carried over skips this comparison and goes on to the
    // later checks.
    if (!keepBackup) {
        QFile current(path);
        // Comparing sizes first avoids reading a file that must differ: 4096 bytes on disk against
        // a new document of 4100 is settled without opening it. This counts on renewed identifiers
        // keeping their length; a changed length merely leads to a rewrite.
        if (current.size() == document.size() && current.open(QIODevice::ReadOnly) &&
            withoutRenewedIds(current.readAll()) == withoutRenewedIds(document)) {
            if (autoSave)
                autoSave->noteSidecarWritten(path);
            // The file names the copy.
            copies.written = true;
            return true;
        }
    }
    // Another program's file that the clip took in holds what the clip holds, in that program's form.
    if (autoSave && autoSave->holdsAsTakenIn(path, withoutRenewedIds(document)))
        return true;
    // Another program's version of the file is not replaced by a save nobody asked for.
    if (autoSave && autoSave->keepsChangedSidecar(path)) {
        errorMessage = QStringLiteral("%1 was changed on disk by another program after it was read here; it "
                                      "was not overwritten")
                           .arg(path);
        return false;
    }
    // The backup has to be made before the commit, while the path still holds the old content.
    QString const backup = VmkBackup::createBackup(path);

    // The old file stays in place until the new one is complete.
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errorMessage = file.errorString();
        logVmkSaveError("Error saving VMK file %s: %s", path, errorMessage);
        return false;
    }
    // A short count is treated like an error, so a partly written document never reaches the
    // commit.
    if (file.write(document) != document.size()) {
        errorMessage = file.errorString();
        file.cancelWriting();
        logVmkSaveError("Error saving VMK file %s: %s", path, errorMessage);
        return false;
    }
    if (!file.commit()) {
        errorMessage = file.errorString();
        logVmkSaveError("Error saving VMK file %s: %s", path, errorMessage);
        return false;
    }
    // Set only after the commit, because until then no file on disk refers to the new copies and
    // the destructor should delete them.
    copies.written = true;
    if (autoSave)
        autoSave->noteSidecarWritten(path);
    // An old file with version "1.0", for example, made loadToPreserveData return false, so its
    // backup stays. After an ordinary 2.0 sidecar the backup is removed.
    if (keepBackup && !backup.isEmpty())
        Logger::Instance().log(4, "Kept the backup %s of a VMK file that was not a version 2.0 sidecar",
                               backup.toLocal8Bit().constData());
    else
        VmkBackup::removeBackup(backup);
    return true;
}

bool VmkSaver::Private::saveVmk(QByteArray& bytes, VmkClipPtr const& saveClip)
{
    Logger::Instance().log(11, "Saving raw VMK file");
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        errorMessage = buffer.errorString();
        logVmkSaveError("Error saving raw VMK file for clip %s: %s", saveClip ? saveClip->path() : QString(),
                        errorMessage);
        return false;
    }
    return saveVmk(buffer, saveClip);
}

bool VmkSaver::Private::saveVmk(QIODevice& device, VmkClipPtr const& saveClip)
{
    if (!saveClip) {
        errorMessage = QStringLiteral("Invalid clip");
        return false;
    }
    // Reset for each document, as writeRaw only ever sets it.
    deviceFailed = false;
    writer.setDevice(&device);
    writer.setAutoFormatting(true);
    clip = saveClip;
    writeStartDocument();
    writeSidecar();
    writer.writeEndDocument();
    if (writer.hasError() || deviceFailed) {
        errorMessage = device.errorString().isEmpty() ? QStringLiteral("Could not write the VMK document")
                                                      : device.errorString();
        return false;
    }
    return true;
}

void VmkSaver::Private::writeStartDocument()
{
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    writer.writeDTD(QStringLiteral("<!DOCTYPE ZARNXIF>"));
}

void VmkSaver::Private::writeSidecar()
{
    writer.writeStartElement(QStringLiteral("sidecar"));
    writeSidecarAttributes();
    writeLooks();
    writeEdits();
    writeClipUserInfo();
    writeUserPixelMask();
    writeAudioClips();
    // Foreign elements come last: they keep their order among themselves but move behind the
    // elements written above.
    writeOldTopLevelElements();
    writer.writeEndElement();
}

void VmkSaver::Private::writeSidecarAttributes()
{
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("TLQ"));
    writer.writeAttribute(QStringLiteral("lastModifiedBy"), VmkConfig::getCreator());
}

void VmkSaver::Private::writeOldTopLevelElements()
{
    for (QByteArray const& element : preservedTopLevelElements)
        writeRaw(element);
}

void VmkSaver::Private::writeRaw(QByteArray const& bytes)
{
    // An empty text closes a pending start tag, so the bytes land inside the element.
    writer.writeCharacters(QString());
    // These bytes bypass the stream writer, which therefore cannot notice a short write. The flag
    // carries that failure to the check at the end of the save.
    QIODevice* const device = writer.device();
    if (device->write(bytes) != bytes.size())
        deviceFailed = true;
}

bool VmkSaver::Private::loadToPreserveData(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    bool sidecar = false;
    while (!reader.atEnd()) {
        if (VmkXml::readNext(reader) != QXmlStreamReader::StartElement)
            continue;
        // Only the root element is examined. Any other root leaves the result false, which makes
        // the caller keep the backup.
        if (reader.name() == QLatin1String("sidecar"))
            sidecar = loadToPreserveSidecar(reader);
        break;
    }
    // What a broken file held cannot be trusted to be whole.
    if (reader.hasError()) {
        preservedUserInfo.clear();
        preservedTopLevelElements.clear();
        return false;
    }
    return sidecar;
}

bool VmkSaver::Private::loadToPreserveSidecar(QXmlStreamReader& reader)
{
    // The version is compared as text, so "2" or a missing attribute counts as a different format
    // and nothing is preserved from it.
    if (reader.attributes().value(QLatin1String("version")) != QLatin1String("2.0")) {
        VmkXml::skipCurrentElement(reader);
        return false;
    }
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        // An end tag seen here is taken as the sidecar's own, which requires every branch below to
        // consume its child through the child's end tag.
        if (token == QXmlStreamReader::EndElement)
            return true;
        if (token != QXmlStreamReader::StartElement)
            continue;
        QStringRef const name = reader.name();
        // User info has its own store. The skipped names are elements a save writes itself, and
        // preserving them too would put them in the document twice. A new top-level element
        // written by writeSidecar needs its name added here.
        if (name == QLatin1String("clipuserinfo"))
            loadToPreserveClipUserInfo(reader);
        else if (name == QLatin1String("looks") || name == QLatin1String("looks2") ||
                 name == QLatin1String("edits") || name == QLatin1String("userpixelmask") ||
                 name == QLatin1String("audioclips"))
            VmkXml::skipCurrentElement(reader);
        else
            loadToPreserveUnknownTopLevelElement(reader);
    }
    // Reached when the input ends or breaks before the closing tag, so a truncated sidecar does
    // not count as carried over.
    return false;
}

void VmkSaver::Private::loadToPreserveUnknownTopLevelElement(QXmlStreamReader& reader)
{
    QByteArray const element = VmkXml::readXmlUntilEndOfElement(reader);
    // An element cut off by a parse error is dropped, since writing it back raw would damage the
    // new document.
    if (!reader.hasError())
        preservedTopLevelElements.append(element);
}
