/*
 * Turns a look into the bytes of a camera look file and puts them on disk. exportToFile opens an
 * atomic file and passes it to exportEncryptedToDevice, which lets exportToDevice build the plain
 * XML in memory, scrambles it with the pad and writes it in one go. Nothing here judges whether
 * the look suits the camera; checkLookForCamera does that beforehand, using checkFloatRange.
 * Errors travel as exceptions through all these layers, so the commit is reached only when each
 * earlier step has succeeded.
 */
#include "ui/tools/look/CameraLookXmlExporter.h"

#include "core/AtomicSaveFile.h"
#include "effects/ZarnXML.h"
#include "look/ClipLookSettings.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Our own pad, made once at compile time from a fixed seed.
constexpr OTPKeyTable makePad()
{
    OTPKeyTable pad{};
    std::uint32_t state = 0x7A3C91E5u;
    for (std::uint8_t& byte : pad) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 11);
    }
    return pad;
}

// Being constexpr, the table exists before any code runs, so its use does not depend on the order
// in which static objects are set up.
constexpr OTPKeyTable Pad = makePad();

constexpr int CustomGammaCurve = 6;

QString writeError()
{
    return QStringLiteral("Error writing to camera look file.");
}

QString writeErrorSubject()
{
    return QStringLiteral("Error Exporting to Camera: Write Error");
}

} // namespace

OTPKeyTable const& OTPKey()
{
    return Pad;
}

// Works in place with exclusive or, so a second call restores the input. The pad repeats: byte
// 1023 takes the last pad entry and byte 1024 starts again at entry 0. The position is counted
// from the start of the array, so the array has to hold the whole document and not a later piece
// of it.
void CameraLookXmlExporter::scramble(QByteArray& bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(std::uint8_t(bytes[i]) ^ Pad[std::size_t(i) % Pad.size()]);
}

void CameraLookXmlExporter::checkFileError(AtomicSaveFile const& file)
{
    if (file.error() != QFileDevice::NoError)
        throw XmlProjectFileIoError(file.error(), file.errorString(), file.fileName());
}

// Both limits are allowed values: a saturation of 2 passes in the range 0 to 2, and 2.01 throws.
// NaN fails both comparisons and therefore throws as well.
void CameraLookXmlExporter::checkFloatRange(double value, double minimum, double maximum, QString const& name)
{
    if (value >= minimum && value <= maximum)
        return;
    throw InvalidLookError(QStringLiteral("%1 is outside the range of %2 to %3 allowed by the camera.\n"
                                          "Move it to a valid range to export look to camera.")
                               .arg(name, QString::number(minimum), QString::number(maximum)));
}

void CameraLookXmlExporter::exportToFile(QString const& path, boost::shared_ptr<ClipLookSettings> const& look)
{
    // Written beside the target and renamed over it only when whole: a camera must never be handed half a
    // look.
    AtomicSaveFile file(path);
    // The result of open() is not looked at here; a failed open shows in the file's error state,
    // which the next line turns into an exception carrying the system's message and the file name.
    file.open();
    checkFileError(file);
    // An exception from here leaves the function before commit(), so the target is not replaced.
    exportEncryptedToDevice(file, look);
    if (!file.commit())
        throw SimpleError(writeError(), writeErrorSubject());
}

void CameraLookXmlExporter::exportEncryptedToDevice(QIODevice& device,
                                                    boost::shared_ptr<ClipLookSettings> const& look)
{
    // The document is collected in memory first because the pad is applied by byte position over
    // the finished text, and because a failure while building it then leaves the device untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    exportToDevice(buffer, look);
    buffer.close();
    scramble(bytes);
    // A short write counts as a failure just like the -1 of an outright error, since either leaves
    // the document incomplete.
    if (device.write(bytes) != bytes.size())
        throw SimpleError(writeError(), writeErrorSubject());
}

void CameraLookXmlExporter::writeParam(QXmlStreamWriter& writer, QString const& name, QString const& type,
                                       QString const& value)
{
    writer.writeEmptyElement(QStringLiteral("Param"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("type"), type);
    writer.writeAttribute(QStringLiteral("value"), value);
}

void CameraLookXmlExporter::writeFloatParam(QXmlStreamWriter& writer, QString const& name, double value)
{
    writeParam(writer, name, QStringLiteral("float"),
               QString::fromStdString(ZarnXML::formatGeneral(value, 6)));
}

// Drops the fraction toward zero and does not round: 5600.9 becomes 5600 and -3.7 becomes -3.
void CameraLookXmlExporter::writeIntParam(QXmlStreamWriter& writer, QString const& name, double value)
{
    writeParam(writer, name, QStringLiteral("integer"),
               QString::number(static_cast<long long>(std::trunc(value))));
}

void CameraLookXmlExporter::writeBoolParam(QXmlStreamWriter& writer, QString const& name, bool value)
{
    writeParam(writer, name, QStringLiteral("boolean"),
               value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Writes the plain, unscrambled XML. The null test comes before the writer is made, so a missing
// look produces no output at all.
void CameraLookXmlExporter::exportToDevice(QIODevice& device, boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        throw SimpleError(QStringLiteral("Invalid look file"), QStringLiteral("Error Exporting to Camera"));
    ClipLookSettings& l = *look;
    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("ZarnParameters"));
    writer.writeStartElement(QStringLiteral("Profile"));
    writer.writeTextElement(QStringLiteral("Type"), QStringLiteral("look"));
    writer.writeTextElement(QStringLiteral("Version"), QStringLiteral("1.0"));
    // Closes Profile, not the root: the parameters that follow are its siblings inside
    // ZarnParameters.
    writer.writeEndElement();

    writeFloatParam(writer, QStringLiteral("GUI.PAINT.SATURATION"), l.Saturation().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.EXPOSURE.COMPENSATION"),
                    l.ExposureCompensation().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.EXPOSURE.Quarn"), l.Quarn().get());
    writeIntParam(writer, QStringLiteral("GUI.PAINT.EXPOSURE.ISO"), double(l.ISO().get()));
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.SHADOWQuarn"), l.Shadow().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.GAIN.RED_VALUE"), l.GainRed().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.GAIN.GREEN_VALUE"), l.GainGreen().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.GAIN.BLUE_VALUE"), l.GainBlue().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.BRIGHTNESS"), l.Brightness().get());
    // True only for curve 6. A look that has passed checkLookForCamera has curve 7, so on that
    // route this is false; the tone points are written in either case.
    writeBoolParam(writer, QStringLiteral("GUI.PAINT.TONE.APPLY_CUSTOM"),
                   int(l.GammaCurve().get()) == CustomGammaCurve);
    static char const* const Points[] = {"BLACK", "LOW", "MED", "HIGH", "WHITE"};
    // The luma curve is a flat list of x and y pairs, so it must hold ten values: BLACK reads 0
    // and 1, MED reads 4 and 5, WHITE reads 8 and 9.
    for (int point = 0; point < 5; ++point) {
        QString const stem = QStringLiteral("GUI.PAINT.TONE.%1_").arg(QLatin1String(Points[point]));
        writeFloatParam(writer, stem + QLatin1Char('X'), l.LumaCurve().get(point * 2));
        writeFloatParam(writer, stem + QLatin1Char('Y'), l.LumaCurve().get(point * 2 + 1));
    }
    writeBoolParam(writer, QStringLiteral("GUI.PAINT.FILTER.MASTER_SHARPNESS_ENABLED"),
                   int(l.OLPFCompensation().get()) != 0);
    writeIntParam(writer, QStringLiteral("PAINT.TINT.CURRENT"), l.Tint().get());
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.CONTRAST"), l.Contrast().get());
    writeIntParam(writer, QStringLiteral("PAINT.WHITE_BALANCE.CURRENT"), l.Kelvin().get());
    // From here to the last parameter the values are constants that do not come from the look. The
    // view mode matches the one colour space that checkLookForCamera lets through.
    writeParam(writer, QStringLiteral("VIDEO.MONITOR.VIEW_MODE"), QStringLiteral("text"),
               QStringLiteral("ZARNcolor"));
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.EXPOSURE.COMPENSATION_FINE"), 0);
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.TONE.GAMMA"), 1);
    for (char const* point : {"WHITE", "HI", "LO", "MID", "BLACK"})
        writeIntParam(writer, QStringLiteral("PAINT.TONAL_RESPONSE.POINTS.%1").arg(QLatin1String(point)), 0);
    writeFloatParam(writer, QStringLiteral("GUI.PAINT.GAIN.MASTER_VALUE"), 1);

    writer.writeEndElement();
    writer.writeEndDocument();
}
