/*
 * Checks the "AVIDDNX" exporter data, describes the media asset in XML and feeds the selected
 * timeline tracks to the media as 24-bit mono sound. The steps depend on each other through
 * members: readExporterData stores the codec, describeJob looks up its layout and stores the
 * media's edit rate, and exportAudio then cuts the sound by that rate. Sound is built one frame at
 * a time, repacked to three bytes a sample and pushed track by track; the tracks are ended only
 * after all of them have been filled.
 */
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"

#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/writers/TimelineTrackAudio.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QFile>

#include <atomic>
#include <cmath>

namespace aviddnx {

namespace {

// This flag belongs to the DNx exporter alone: enabling the other Avid exporter does not set it.
// It is atomic, so it can be read while another thread sets it.
std::atomic<bool> avidEnabled{false};

// The media's sound rate: the MXF writer takes 48 kHz sound only.
constexpr std::uint64_t kSoundRate = 48000;

// A property's text read as a number: 0 when it is empty or no number, with the message the format asks.
double numberProperty(ExportFormatExporterData const& data, QString const& key, bool isInteger)
{
    QString const text = data.getProperty(key).toString().trimmed();
    bool ok = false;
    // Whole numbers are parsed strictly: "1271" gives 1271, but "1271.0" fails the integer reading
    // and comes back as 0 with a log line. A double holds IDs of this size exactly, so the cast
    // back in readExporterData loses nothing.
    double const value = isInteger ? double(text.toULong(&ok)) : text.toDouble(&ok);
    if (text.isEmpty() || !ok) {
        Logger::Instance().log(3, "Error determining Avid DNxHR properties.");
        return 0;
    }
    return value;
}

} // namespace

ZarnImageExporterToAvidDNX::ZarnImageExporterToAvidDNX() : AvidMediaExporter(false) {}

ZarnImageExporterToAvidDNX::~ZarnImageExporterToAvidDNX() = default;

bool ZarnImageExporterToAvidDNX::EnableAvid()
{
    avidEnabled = true;
    return true;
}

QString ZarnImageExporterToAvidDNX::templatePath()
{
    return resourcePath(QStringLiteral("avidTemplate.xml"));
}

unsigned long ZarnImageExporterToAvidDNX::getCodecType(QString const& exporterData)
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    if (!data.setContent(exporterData))
        return 0;
    bool ok = false;
    unsigned long const codec = data.getProperty(QStringLiteral("Codec")).toString().trimmed().toULong(&ok);
    // Zero doubles as the failure value, so callers can test for it without a separate flag; it is
    // no codec that codecLayout knows.
    return ok ? codec : 0;
}

double ZarnImageExporterToAvidDNX::getFrameRate(QString const& exporterData)
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    if (!data.setContent(exporterData))
        return 0;
    bool ok = false;
    double const rate = data.getProperty(QStringLiteral("Framerate")).toString().trimmed().toDouble(&ok);
    // Negative rates are folded into the failure value as well: "-24" gives 0, just as "abc" does.
    return ok && rate > 0 ? rate : 0;
}

bool ZarnImageExporterToAvidDNX::codecLayout(unsigned long codec, unsigned width, unsigned height,
                                             CodecLayout& layout)
{
    // Only exactly 1920 by 1080 counts as HD and gets a different identifier: codec 1271 becomes
    // 1235 there but stays 1271 at 3840 by 2160. The encoder's layoutFor maps the same IDs by the
    // same test; change both together, or the description names another compression than the
    // frames carry.
    bool const hd = width == 1920 && height == 1080;
    switch (codec) {
    case 1270:
        layout = {hd ? 1256ul : 1270ul, "RGB", 10, 4};
        break;
    case 1271:
        layout = {hd ? 1235ul : 1271ul, "YUV", 10, 2};
        break;
    case 1272:
        layout = {hd ? 1238ul : 1272ul, "YUV", 8, 2};
        break;
    case 1273:
        layout = {hd ? 1237ul : 1273ul, "YUV", 8, 2};
        break;
    case 1274:
        layout = {hd ? 1253ul : 1274ul, "YUV", 8, 2};
        break;
    default:
        // The caller's layout is left untouched for an unknown codec, so it must not be used after
        // a false return.
        return false;
    }
    return true;
}

QString ZarnImageExporterToAvidDNX::soundTrackDescription()
{
    // The words in capitals are placeholders that generateMAD replaces. The channel count is fixed
    // at 1 because each timeline track becomes its own mono sound track, which matches the single
    // channel exportAudioTimeline asks of the stream builder.
    return QStringLiteral("    <mpmad:SoundTrack>\n"
                          "        <mpmad:EditRate>\n"
                          "          <mpct:Numerator>FRAME_RATE_N</mpct:Numerator>\n"
                          "          <mpct:Denominator>FRAME_RATE_D</mpct:Denominator>\n"
                          "        </mpmad:EditRate>\n"
                          "        <mpmad:SampleRate>\n"
                          "          <mpct:Numerator>SAMPLE_RATE</mpct:Numerator>\n"
                          "          <mpct:Denominator>1</mpct:Denominator>\n"
                          "        </mpmad:SampleRate>\n"
                          "        <mpmad:SoundEssenceEncoding>Uncompressed</mpmad:SoundEssenceEncoding>\n"
                          "        <mpmad:SoundEssenceWrapping>Wave ST 382</mpmad:SoundEssenceWrapping>\n"
                          "        <mpmad:AudioSamplingRate>\n"
                          "          <mpct:Numerator>SAMPLE_RATE</mpct:Numerator>\n"
                          "          <mpct:Denominator>1</mpct:Denominator>\n"
                          "        </mpmad:AudioSamplingRate>\n"
                          "        <mpmad:ChannelCount>1</mpmad:ChannelCount>\n"
                          "        <mpmad:QuantizationBits>SAMPLE_SIZE</mpmad:QuantizationBits>\n"
                          "        <mpmad:AudioRefLevel>0</mpmad:AudioRefLevel>\n"
                          "      </mpmad:SoundTrack>\n"
                          "        ");
}

QByteArray ZarnImageExporterToAvidDNX::generateMAD(QString const& path, CodecLayout const& layout,
                                                   QString const& timecode, EditRate const& rate,
                                                   unsigned long width, unsigned long height,
                                                   QString const& reel, int soundTracks, unsigned sampleRate,
                                                   int sampleSize)
{
    QString sound;
    // With no sound tracks the text stays empty and the description has no sound section at all.
    if (soundTracks > 0) {
        QString one = soundTrackDescription();
        // Replacement covers each occurrence, and SAMPLE_RATE stands twice in the block, as sample
        // rate and as audio sampling rate, so both get the same number.
        one.replace(QLatin1String("SAMPLE_RATE"), QString::number(sampleRate));
        one.replace(QLatin1String("SAMPLE_SIZE"), QString::number(sampleSize));
        one.replace(QLatin1String("FRAME_RATE_N"), rate.numerator);
        one.replace(QLatin1String("FRAME_RATE_D"), rate.denominator);
        // Every track has the same rate and sample size, so one filled block is repeated: two
        // tracks give the same block twice.
        sound = one.repeated(soundTracks);
    }
    return fillTemplate(path, {
                                  {"ENCODING", QStringLiteral("VC-3 %1").arg(layout.identifier)},
                                  {"COLOR_MODEL", QString::fromLatin1(layout.colorModel)},
                                  {"COMPONENT_DEPTH", QString::number(layout.componentDepth)},
                                  {"HORZ_SUBSAMPLING", QString::number(layout.subsampling)},
                                  {"VERT_SUBSAMPLING", QString::number(layout.subsampling)},
                                  {"TIME_CODE", timecode},
                                  {"FRAME_RATE_N", rate.numerator},
                                  {"FRAME_RATE_D", rate.denominator},
                                  {"IMAGE_HEIGHT", QString::number(height)},
                                  {"IMAGE_WIDTH", QString::number(width)},
                                  {"TAPE_NAME", reel.toHtmlEscaped()},
                                  {"SOUND_ATTRIBUTES", sound},
                                  {"EXTENDED_ATTRIBUTES", QString()},
                              });
}

bool ZarnImageExporterToAvidDNX::isAvidEnabled()
{
    return avidEnabled;
}

bool ZarnImageExporterToAvidDNX::isEnabled() const
{
    return avidEnabled;
}

bool ZarnImageExporterToAvidDNX::readExporterData()
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    // Cleared first, so that data which does not parse ends in the codec error below instead of
    // keeping a codec read earlier.
    mCodec = 0;
    double rate = 0;
    if (data.setContent(mExporterData)) {
        mCodec = (unsigned long)numberProperty(data, QStringLiteral("Codec"), true);
        rate = numberProperty(data, QStringLiteral("Framerate"), false);
    }
    // Only a missing or unreadable codec is caught here. A number such as 1300 passes and is
    // refused later, when describeJob finds no layout for it.
    if (mCodec == 0) {
        Logger::Instance().log(4, "Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Codec");
        setLastError(InvalidSetting);
        setLastErrorReason(QStringLiteral("Invalid Setting: the Avid format names no codec"));
        return false;
    }
    if (rate == 0) {
        Logger::Instance().log(4,
                               "Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Framerate");
        setLastError(InvalidSetting);
        setLastErrorReason(QStringLiteral("Invalid Setting: the Avid format names no frame rate"));
        return false;
    }
    return true;
}

bool ZarnImageExporterToAvidDNX::describeJob(unsigned width, unsigned height, QString const& timecode,
                                             EditRate const& rate, QString const& reel,
                                             QByteArray& description)
{
    CodecLayout layout;
    if (!codecLayout(mCodec, width, height, layout)) {
        Logger::Instance().log(1, "Avid DNX Error: Unknown compression type.");
        return false;
    }
    unsigned const sampleRate = unsigned(kSoundRate);
    // Kept for exportAudioTimeline, which therefore has to run after the job is described to
    // follow the media's rate. Text that is no number converts to 0.
    mMediaRate = {rate.numerator.toUInt(), rate.denominator.toUInt()};
    // The 24 is the sample size told to the media; it has to match the three bytes per sample that
    // exportAudioTimeline packs.
    description = generateMAD(templatePath(), layout, timecode, rate, width, height, reel, mChannelCount,
                              sampleRate, 24);
    return true;
}

void ZarnImageExporterToAvidDNX::exportAudio()
{
    // The result is dropped on purpose of the signature: a failed write reaches the job through
    // keepFirstError, not through a return value.
    exportAudioTimeline();
}

bool ZarnImageExporterToAvidDNX::exportAudioTimeline()
{
    // Nothing to write counts as success. The channel count test also protects the division by
    // mChannelCount in the log line further down.
    if (!mTimeline || mChannelCount == 0 || mTimeline->Total() == 0)
        return true;
    // Sound at another rate is resampled to the media's.
    std::uint64_t const sampleRate = kSoundRate;
    // Until describeJob has run, mMediaRate is 0/0 and so not valid, and the timeline's own rate
    // is used instead.
    TIMELINE::FrameRate const rate =
        mMediaRate.isValid() ? mMediaRate : audioFrameRate(mTimeline->getFrameRateEx());
    // An unusable rate leaves the sound out with a log line but records no error, so it does not
    // by itself fail the export.
    if (std::fabs(rate.toDouble()) <= 1e-12 || !rate.isValid()) {
        Logger::Instance().log(3,
                               "ExportAudioTimeline: Unable to export timeline - Invalid Timeline Framerate");
        return true;
    }
    auto const total = std::int64_t(mTimeline->Total());
    QList<TIMELINE::TrackPtr> const tracks = mTimeline->getTracks();
    // A negative track index is raised to 0, so the loop never asks the list for a track before
    // its start.
    int const audioIndex = std::max(0, mTimeline->audioTrackIdx());
    std::uint64_t read = 0, written = 0;
    std::vector<unsigned char> samples, packed;
    std::size_t trackNumber = 0;
    try {
        for (int t = audioIndex; t < tracks.size(); ++t) {
            // Bit 0 of the mask stands for the first audio track. Mask 5 selects the first and the
            // third; the remainder keeps the shift below 32 bits, so the 33rd track shares bit 0
            // with the first.
            if (!(std::uint32_t(mChannelMask) & (1u << ((t - audioIndex) % 32))))
                continue;
            // Counts selected tracks only, from 1, so the media's track numbers have no gaps: with
            // mask 5 the third audio track is written as number 2.
            ++trackNumber;
            AudioStreamBuilder builder;
            for (std::int64_t j = 0; j < total; ++j) {
                // Each frame holds the frame rule's samples, so the sound keeps to the picture.
                auto const count = std::uint64_t(TIMELINE::samplesInFrame(j, sampleRate, rate));
                // The buffer is zeroed for every frame, so a frame whose sources cannot be set up
                // or loaded is still written, as silence. Skipping it would pull all later sound
                // of the track forward. At 24 frames a second a frame is 48000 / 24 = 2000
                // samples, or 8000 bytes here; at 30000/1001 the average is 1601.6, so the count
                // cannot be the same for each frame.
                samples.assign(count * 4, 0);
                builder.startSetup(AudioStreamBuilder::Format24BEIn32, sampleRate, 1);
                addTimelineTrackSource(builder, *tracks[t], j, 1, sampleRate, rate);
                if (builder.finalizeSetup() && builder.LoadBufferFromSource())
                    builder.copyToCharBuffer(samples.data(), samples.size());
                read += count;
                // Four bytes, most significant first, become three, least significant first.
                packed.resize(count * 3);
                for (std::uint64_t i = 0; i < count; ++i) {
                    // The bytes 12 34 56 00 of one sample become 56 34 12; the fourth byte is
                    // padding and is dropped.
                    packed[3 * i] = samples[4 * i + 2];
                    packed[3 * i + 1] = samples[4 * i + 1];
                    packed[3 * i + 2] = samples[4 * i];
                }
                pushSample(trackNumber, packed.data(), packed.size());
                written += count;
            }
        }
    } catch (std::exception const& e) {
        // One failed push ends the whole sound export: later tracks are not tried and the endTrack
        // calls below are not reached.
        Logger::Instance().log(4, "Avid::exportAudio - WriteAmtTrackSample Exception! %s", e.what());
        keepFirstError(failureOf(e));
        return false;
    }
    // The expected figure takes the sample where the frame after the out point starts, so the out
    // point itself is included: in 0 and out 23 at 24 frames a second give 48000.
    Logger::Instance().log(
        4,
        "Avid Exporter::exportAudio - Samples Read: %d Samples Written: %d /NumAudioChan = %d "
        "Expected Samples: %d",
        int(read), int(written), int(written / std::uint64_t(mChannelCount)),
        int(TIMELINE::sampleOfFrame(mOutPoint + 1, sampleRate, rate) -
            TIMELINE::sampleOfFrame(mInPoint, sampleRate, rate)));
    try {
        // Runs over the numbers handed out above, so exactly the tracks that were selected are
        // ended, including 1 as the first number.
        for (std::size_t k = 1; k <= trackNumber; ++k)
            endTrack(k);
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::exportAudio - ClostAmtTrack Exception! %s", e.what());
        keepFirstError(failureOf(e));
        return false;
    }
    return true;
}

} // namespace aviddnx
