/*
 * Saves a single look or framing as a preset document of its own, to a file or into a byte array.
 * The public methods choose the target and log failures, while the Private methods of the same
 * name build the document on any QIODevice. For files, savePresetFile wraps that step in a backup
 * and an atomic replacement. Both builders detach the clip, point the shared writer at the device,
 * open the sidecar element and leave closing it to finishDocument. Errors travel back as false,
 * with the text in errorMessage.
 */
#include "sidecar/VmkSaverPrivate.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"
#include "decode/ClipFramingSettings.h"
#include "look/ClipLookSettings.h"
#include "sidecar/VmkBackup.h"
#include "sidecar/VmkLogError.h"

#include <QBuffer>

namespace {

using VmkLog::logError;

} // namespace

bool VmkSaver::saveVmkLookPreset(QString const& path, boost::shared_ptr<ClipLookSettings> const& look)
{
    // A null look is refused before savePresetFile runs, so neither a backup nor a new file is
    // made. No message is set or logged.
    if (!look)
        return false;
    Logger::Instance().log(11, "Saving look preset to %s", path.toLocal8Bit().constData());
    // The lambda holds look by reference, which is sound because savePresetFile calls it before
    // returning.
    if (!d->savePresetFile(path,
                           [this, &look](QIODevice& device) { return d->saveVmkLookPreset(device, look); })) {
        logError("Error saving look preset %s: %s", path, d->errorMessage);
        return false;
    }
    return true;
}

bool VmkSaver::saveVmkLookPreset(QByteArray& bytes, boost::shared_ptr<ClipLookSettings> const& look)
{
    Logger::Instance().log(11, "Saving raw look preset");
    // The buffer writes straight into the caller's array, so after a failure the array may hold
    // part of a document; use it only when true is returned.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        d->errorMessage = buffer.errorString();
        logError("Error saving raw look preset, couldn't create the buffer: %s", d->errorMessage);
        return false;
    }
    // Must be set before the document is built: it adds the creative3dlutenabled property to the
    // looks2 section.
    d->lookPresetMode = true;
    if (!d->saveVmkLookPreset(buffer, look)) {
        logError("Error saving raw look preset, failed to save: %s", d->errorMessage);
        return false;
    }
    return true;
}

bool VmkSaver::saveVmkFramingPreset(QString const& path,
                                    boost::shared_ptr<ClipFramingSettings> const& framing)
{
    if (!framing)
        return false;
    Logger::Instance().log(11, "Saving framing preset to %s", path.toLocal8Bit().constData());
    if (!d->savePresetFile(
            path, [this, &framing](QIODevice& device) { return d->saveVmkFramingPreset(device, framing); })) {
        logError("Error saving framing preset %s: %s", path, d->errorMessage);
        return false;
    }
    return true;
}

bool VmkSaver::saveVmkFramingPreset(QByteArray& bytes, boost::shared_ptr<ClipFramingSettings> const& framing)
{
    Logger::Instance().log(11, "Saving raw framing preset");
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        d->errorMessage = buffer.errorString();
        logError("Error saving raw framing preset: %s", d->errorMessage);
        return false;
    }
    // A null framing is not checked here; the builder refuses it before writing anything and sets
    // the message logged below.
    if (!d->saveVmkFramingPreset(buffer, framing)) {
        logError("Error saving raw framing preset: %s", d->errorMessage);
        return false;
    }
    return true;
}

// The callback must write the whole document and return false on failure, with errorMessage
// already set, since that branch adds no text of its own. The order matters: the backup is made
// before the file is opened and removed only after the commit has succeeded.
bool VmkSaver::Private::savePresetFile(QString const& path, std::function<bool(QIODevice&)> const& write)
{
    QString const backup = VmkBackup::createBackup(path);
    // The old file stays whole until the new one is complete; the backup is kept when the write fails.
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errorMessage = file.errorString();
        return false;
    }
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        errorMessage = file.errorString();
        return false;
    }
    VmkBackup::removeBackup(backup);
    return true;
}

// Expects the sidecar element to be the only one still open and closes it. Errors are checked only
// after the last write, so a failure at any earlier point is caught here and the builders need no
// checks between elements.
bool VmkSaver::Private::finishDocument(QIODevice& device)
{
    writer.writeEndElement();
    writer.writeEndDocument();
    if (writer.hasError() || deviceFailed) {
        errorMessage = device.errorString().isEmpty() ? QStringLiteral("Could not write the preset document")
                                                      : device.errorString();
        return false;
    }
    return true;
}

bool VmkSaver::Private::saveVmkLookPreset(QIODevice& device, boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look) {
        errorMessage = QStringLiteral("Invalid look");
        return false;
    }
    // The id is made on the caller's look and stays there, so saving the same look again uses the
    // same id.
    if (look->Id().get().isEmpty())
        look->Id().set(ZarnUuid::generateUuid());
    QString const id = look->Id().get();
    QList<boost::shared_ptr<ClipLookSettings>> const looks{look};

    // Cleared so that a failure from an earlier save does not make finishDocument reject this one.
    deviceFailed = false;
    // A preset belongs to no clip. With clip null, the look writers skip HDR pairing and do not
    // copy the LUT beside a clip file.
    clip.reset();
    writer.setDevice(&device);
    writer.setAutoFormatting(true);
    writeStartDocument();
    writer.writeStartElement(QStringLiteral("sidecar"));
    writeSidecarAttributes();

    writer.writeStartElement(QStringLiteral("looks"));
    writer.writeEmptyElement(QStringLiteral("QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE"));
    writePrimary(id);
    // The same look goes into both sections under the same id, first with the narrower property
    // set and below with the wider one, whatever its color version.
    writeLookList(looks, false);
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("looks2"));
    // This is the look's own version number, whereas writeLooks derives 2 or 3 from the clip's
    // looks.
    writer.writeAttribute(QStringLiteral("colorversion"), QString::number(int(look->ColorVersion().get())));
    writePrimary(id);
    writeLookList(looks, true);
    writer.writeEndElement();
    return finishDocument(device);
}

bool VmkSaver::Private::saveVmkFramingPreset(QIODevice& device,
                                             boost::shared_ptr<ClipFramingSettings> const& framing)
{
    if (!framing) {
        errorMessage = QStringLiteral("Invalid framing");
        return false;
    }
    deviceFailed = false;
    clip.reset();
    writer.setDevice(&device);
    writer.setAutoFormatting(true);
    // One new id serves as both the primary reference and the edit's id, so the two must come from
    // the same member.
    editId = ZarnUuid::generateUuid();
    writeStartDocument();
    writer.writeStartElement(QStringLiteral("sidecar"));
    writeSidecarAttributes();
    writer.writeStartElement(QStringLiteral("edits"));
    writePrimary(editId);
    writer.writeStartElement(QStringLiteral("editlist"));
    writer.writeStartElement(QStringLiteral("edit"));
    writer.writeAttribute(QStringLiteral("id"), editId);
    writer.writeAttribute(QStringLiteral("name"), framing->getName());
    writeFraming(framing);
    // Closes edit, editlist and edits; the sidecar element stays open for finishDocument.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    return finishDocument(device);
}
