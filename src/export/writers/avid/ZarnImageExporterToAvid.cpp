/*
 * Turns the "AVID" exporter data into a go or no-go for the export, and the job's size, timecode,
 * frame rate and reel into an XML asset description made from a template. The static check and the
 * job's own check share one parser, so both accept the same codecs. In a job, readExporterData
 * judges the settings and describeJob builds the description. Whether the exporter is enabled is
 * one flag shared by all instances, not a property of each.
 */
#include "export/writers/avid/ZarnImageExporterToAvid.h"

#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"

#include <QFile>

#include <atomic>

namespace {

// The switch starts off, EnableAvid turns it on, and no code here turns it off again. Being
// atomic, it can be set on one thread and read on another without a lock.
std::atomic<bool> avidEnabled{false};

struct CodecData
{
    bool validCodec = false;
    double frameRate = 0;
};

CodecData readCodecData(QString const& text)
{
    CodecData result;
    ExportFormatExporterData data(QStringLiteral("AVID"));
    // Text that does not parse gives the defaults, no valid codec and a rate of 0, so callers need
    // no separate parse error.
    if (!data.setContent(text))
        return result;
    QString const codec = data.getProperty(QStringLiteral("Codec")).toString().trimmed();
    bool ok = false;
    int bitRate = data.getProperty(QStringLiteral("BitRate")).toString().trimmed().toInt(&ok);
    // A bit rate that is missing or no number becomes 0, which matches none of the rates accepted
    // below, so the codec is refused.
    if (!ok)
        bitRate = 0;
    int bitWidth = data.getProperty(QStringLiteral("BitWidth")).toString().trimmed().toInt(&ok);
    // The width defaults to 8: BitRate 220 without a BitWidth is accepted, while 220 with a
    // BitWidth of 12 is not.
    if (!ok)
        bitWidth = 8;
    QString const rate = data.getProperty(QStringLiteral("Framerate")).toString().trimmed();
    result.frameRate = rate.toDouble(&ok);
    // By now ok speaks for the frame rate alone. BitRate 145 with a named codec and the rate "abc"
    // still gives a valid codec, with a frame rate of 0 for the caller to refuse.
    if (codec.isEmpty() || rate.isEmpty() || !ok) {
        Logger::Instance().log(3, "Error determining Avid properties.");
        if (!ok)
            result.frameRate = 0;
    }
    bool const rateFits =
        bitRate == 36 || bitRate == 145 || (bitRate == 220 && (bitWidth == 8 || bitWidth == 10));
    result.validCodec = !codec.isEmpty() && rateFits;
    return result;
}

} // namespace

ZarnImageExporterToAvid::ZarnImageExporterToAvid() : AvidMediaExporter(true) {}

ZarnImageExporterToAvid::~ZarnImageExporterToAvid() = default;

bool ZarnImageExporterToAvid::EnableAvid()
{
    avidEnabled = true;
    return true;
}

bool ZarnImageExporterToAvid::isAvidEnabled()
{
    return avidEnabled;
}

bool ZarnImageExporterToAvid::isEnabled() const
{
    return avidEnabled;
}

QString ZarnImageExporterToAvid::templatePath()
{
    return resourcePath(QStringLiteral("avidUncompressedTemplate.xml"));
}

// The frame rate is left out of this answer, so readExporterData can still refuse data that passes
// here.
bool ZarnImageExporterToAvid::validCodecData(QString const& exporterData)
{
    return readCodecData(exporterData).validCodec;
}

bool ZarnImageExporterToAvid::readExporterData()
{
    CodecData const data = readCodecData(mExporterData);
    if (!data.validCodec) {
        Logger::Instance().log(4, "Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Codec");
        setLastError(InvalidSetting);
        setLastErrorReason(QStringLiteral("Invalid Setting: the Avid format names no codec"));
        return false;
    }
    if (data.frameRate == 0) {
        Logger::Instance().log(4,
                               "Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Framerate");
        setLastError(InvalidSetting);
        setLastErrorReason(QStringLiteral("Invalid Setting: the Avid format names no frame rate"));
        return false;
    }
    return true;
}

QByteArray ZarnImageExporterToAvid::generateMAD(QString const& path, QString const& timecode,
                                                EditRate const& rate, unsigned long width,
                                                unsigned long height, QString const& reel)
{
    // The reel name is escaped because it goes into XML, where an ampersand or angle bracket in it
    // would break the markup.
    return fillTemplate(path, {
                                  {"ENCODING", QStringLiteral("DNxUncompressed Standard Format")},
                                  {"COMPONENT_ORDER", QStringLiteral("ARGB 4444")},
                                  {"COMPONENT_TYPE", QStringLiteral("unsigned short 10:6")},
                                  {"TIME_CODE", timecode},
                                  {"FRAME_RATE_N", rate.numerator},
                                  {"FRAME_RATE_D", rate.denominator},
                                  {"IMAGE_HEIGHT", QString::number(height)},
                                  {"IMAGE_WIDTH", QString::number(width)},
                                  // No sound is described, so there is no audio bit rate to give.
                                  {"AUDIO_BIT_RATE", QString()},
                                  {"TAPE_NAME", reel.toHtmlEscaped()},
                                  {"SOUND_ATTRIBUTES", QString()},
                                  {"EXTENDED_ATTRIBUTES", QString()},
                              });
}

bool ZarnImageExporterToAvid::describeJob(unsigned width, unsigned height, QString const& timecode,
                                          EditRate const& rate, QString const& reel, QByteArray& description)
{
    description = generateMAD(templatePath(), timecode, rate, width, height, reel);
    return true;
}
