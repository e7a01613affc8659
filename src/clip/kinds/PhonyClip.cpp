/*
 * Answers the questions asked of a clip with fixed literals, so metadata patterns can be previewed
 * with no media on disk. The names, id and rates come straight from the methods, while the
 * metadata, looks and framing are built on first request and then kept for the life of the
 * process. gen_fake_metadata() fills the store that getMetadata() hands out. Since every
 * placeholder returns the same objects, a change made through one is seen through all.
 */
#include "clip/kinds/PhonyClip.h"

#include "clip/ClipMetadataStore.h"
#include "decode/ClipFramingSettings.h"
#include "look/DummyClipLookSettings.h"

#include <QVariant>

#include <utility>

namespace {

// The sample frame rate, 29.97 as the exact fraction.
TOVA::framerate_t sampleRate()
{
    // The third field needs the floating literal 30000.0: it gives about 29.97003, while the
    // integer division 30000 / 1001 would give 29.
    return TOVA::framerate_t{30000, 1001, 30000.0 / 1001.0};
}

} // namespace

// The base gets an empty path because path() is overridden below. The frame size has to be a
// member, since frame_size() returns a reference to it.
PhonyClip::PhonyClip() : ClipBase(QString()), m_frameSize(19200, 1080) {}

QString PhonyClip::path() const
{
    // The same text stands under FilePath in the sample metadata, and its last part in base_name()
    // and RecordedFilename; change them together or a preview contradicts itself.
    return QStringLiteral("/tmp/some_clip_name.k7q");
}

QString PhonyClip::name() const
{
    return QStringLiteral("Some clip name");
}

QString PhonyClip::base_name() const
{
    return QStringLiteral("some_clip_name.k7q");
}

QString PhonyClip::getId()
{
    // The id is the same for every placeholder, so it cannot tell two of them apart.
    return QStringLiteral("clip_id");
}

TOVA::framerate_t PhonyClip::frame_rate() const
{
    // All three rate getters give the one fraction, so timecode and playback rates agree.
    return sampleRate();
}

TOVA::framerate_t PhonyClip::frame_rate_ex() const
{
    return sampleRate();
}

TOVA::framerate_t PhonyClip::timecode_frame_rate() const
{
    return sampleRate();
}

boost::shared_ptr<ClipMetadataStore> PhonyClip::getMetadata() const
{
    // The local static is built once, on the first call, even when several threads arrive
    // together. Its const covers the pointer only: the store itself can still be changed.
    static boost::shared_ptr<ClipMetadataStore> const store = gen_fake_metadata();
    return store;
}

boost::shared_ptr<ClipLookSettings> PhonyClip::getMetaLookSettings() const
{
    static boost::shared_ptr<ClipLookSettings> const look(new DummyClipLookSettings);
    return look;
}

boost::shared_ptr<ClipLookSettings> PhonyClip::getLookSettings() const
{
    // A second object, separate from the one in getMetaLookSettings(), so changing the active look
    // leaves the metadata look as it was.
    static boost::shared_ptr<ClipLookSettings> const look(new DummyClipLookSettings);
    return look;
}

boost::shared_ptr<ClipFramingSettings> PhonyClip::getFramingSettings() const
{
    static boost::shared_ptr<ClipFramingSettings> const framing(new ClipFramingSettings);
    return framing;
}

boost::shared_ptr<TOVA::Clip> PhonyClip::copy(bool, bool)
{
    // A caller that edits the result edits this clip. The object must already be owned by a
    // shared_ptr, or shared_from_this() has nothing to share.
    return shared_from_this();
}

boost::shared_ptr<ClipMetadataStore> gen_fake_metadata()
{
    using namespace ClipMetadata;
    // Several values depend on each other. 42 frames counted at 30 to the second last 00:00:01:12,
    // and the end timecodes name the last frame, 00:00:01:11. A 180 degree shutter at 29.97 is
    // open for half a frame, 0.5 / 29.97 s = 16.68 ms, shown as 1/60. 3840 / 2160 is 16 / 9, shown
    // as 1.78.
    std::pair<Key, QVariant> const samples[] = {
        {CameraFirmwareVersion, "7.4.1"},
        {CameraFirmwareRevision, "7.4.1.42"},
        {CameraId, "K7Q-0001"},
        {CameraModel, "K7Q ONE"},
        {CameraModelId, 1},
        {CameraNetworkName, "CAM A"},
        {CameraPin, "000-000-123"},
        {CameraPosition, "A"},
        {DroppedFrameCount, 0},
        {MediaSerialNumber, "MEDIA-0042"},
        {SensorName, "ZS-8K"},
        {SensorId, 3},
        {SensorOlpfInterchangeable, 0},
        {SensorOlpfName, "Standard"},
        {UserScene, "12"},
        {UserTake, "3"},
        {UserUnit, "Main"},
        {UserShot, "4"},
        {UserProductionName, "Sample Production"},
        {UserLocation, "Stage 1"},
        {UserDirectorOfPhotography, "Sample DoP"},
        {UserDirector, "Sample Director"},
        {UserCopyright, "(c) Sample"},
        {UserCameraOperator, "Sample Operator"},
        {LensAperture, "T2.8"},
        {LensFocalLength, "50mm"},
        {LensFocusDistance, "3.2m"},
        {LensFocusDistanceNear, "3.0m"},
        {LensFocusDistanceFar, "3.4m"},
        {LensBrand, "Sample Optics"},
        {LensMount, "PL"},
        {LensName, "Prime 50"},
        {LensOwner, "Rental"},
        {LensSerialNumber, "LNS-5050"},
        {ClipAspectRatio, "1.78"},
        {ClipAspectRatioNumerator, 16},
        {ClipAspectRatioDenominator, 9},
        {FlipHorizontal, 0},
        {FlipVertical, 0},
        {GenlockSetting, "Off"},
        {JamsyncSetting, "Off"},
        {LinkedCameraSetup, "Single"},
        {PixelAspectRatio, 1.0},
        {StereoSetup, "Off"},
        {RecordFramerate, 29.97},
        {HdrMode, "Off"},
        {HdrStopsOver, 0},
        {ClipFileCount, 1},
        {ClipId, "A001_C002"},
        {ClipUuid, "1b4e28ba-2fa1-11d2-883f-0016d3cca427"},
        {Framerate, 29.97},
        {FramerateNumerator, 30000},
        {FramerateDenominator, 1001},
        {GmtDate, "20261219"},
        {GmtTime, "093000"},
        {ImageWidth, 3840},
        {ImageHeight, 2160},
        {Iso, 800},
        {LocalDate, "20261219"},
        {LocalTime, "103000"},
        {ReelId, "A001"},
        {ShutterDegrees, 180.0},
        {ShutterFractions, "1/60"},
        {ShutterPhaseOffset, 0.0},
        {ShutterMs, 16.68},
        {ShutterOneOverSeconds, 60},
        {AbsoluteTimecodeStart, "01:00:00:00"},
        {EdgeTimecodeStart, "00:00:00:00"},
        {AbsoluteTimecodeEnd, "01:00:01:11"},
        {EdgeTimecodeEnd, "00:00:01:11"},
        {ExposureCompensation, 0.0},
        {ExposureTime, "1/60"},
        {Brightness, 0.0},
        {Contrast, 0.0},
        {DigitalGainRed, 1.0},
        {DigitalGainGreen, 1.0},
        {DigitalGainBlue, 1.0},
        {Saturation, 1.0},
        {WhiteBalanceKelvin, 5600},
        {WhiteBalanceTint, 0.0},
        {Samplerate, 48000},
        {ChannelMask, 3},
        {AudioChannelCount, 2},
        {SampleSize, 24},
        {VideoFrameCount, 42},
        {FilePath, "/tmp/some_clip_name.k7q"},
        {ReelIdFull, "A001_C002_0101AB"},
        {ReelId8Character, "A001C002"},
        {DurationTimecode, "00:00:01:12"},
        {ResolutionFormatName, "4K UHD"},
        {RecordedFilename, "some_clip_name.k7q"},
        {ClipDefaultColorVersion, 3},
        {IsoCalibrationVersion, "2"},
        {SensorSensitivityId, 1},
        {SensorSensitivityName, "Standard"},
    };
    // Each call makes a separate store, so a direct caller may change its own without touching the
    // one the placeholders share.
    boost::shared_ptr<ClipMetadataStore> store(new ClipMetadataStore);
    // Only the value of each item is set here. Were a key listed twice, the later row would win.
    for (auto const& sample : samples)
        store->items[sample.first].value = sample.second;
    return store;
}
