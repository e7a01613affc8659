/*
 * Turns the metadata of an open K7Q clip into entries of a ClipMetadataStore, then hands part of
 * that store on to a ClipZarnInfo. The fill runs in two stages: a table-driven pass copies items
 * by their reported type, and a second pass adds values that need formatting, frame counts,
 * timecodes or the file name. The second stage reads back what the first stored, so the store is
 * both output and working state. Seeding works from the store alone and never touches the clip, so
 * it has to follow the fill. The lens text functions hold no state and can be called on their own.
 */
#include "clip/kinds/K7QClipMetadata.h"

#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "decode/sdk/Clip.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace TOVA {

namespace {

// One row of the copy table: the store key to write and the SDK item name to read. The name is a
// bare pointer, so it has to outlive the row; the string literals in the table do.
struct CopiedItem
{
    ClipMetadata::Key key;
    char const* item;
};

// Items the store takes from the file unchanged.
const CopiedItem kCopiedK7QItems[] = {
    {ClipMetadata::CameraFirmwareVersion, "camera_firmware_version"},
    {ClipMetadata::CameraId, "camera_id"},
    {ClipMetadata::CameraModel, "camera_model"},
    {ClipMetadata::CameraModelId, "camera_model_id"},
    {ClipMetadata::CameraNetworkName, "camera_network_name"},
    {ClipMetadata::CameraPin, "camera_pin"},
    {ClipMetadata::CameraPosition, "camera_position"},
    {ClipMetadata::DroppedFrameCount, "dropped_frame_count"},
    {ClipMetadata::MediaSerialNumber, "media_serial_number"},
    {ClipMetadata::SensorName, "sensor_name"},
    {ClipMetadata::SensorId, "sensor_id"},
    {ClipMetadata::SensorOlpfInterchangeable, "sensor_olpf_interchangeable"},
    {ClipMetadata::SensorOlpfName, "sensor_olpf_name"},
    {ClipMetadata::UserScene, "user_scene"},
    {ClipMetadata::UserTake, "user_take"},
    {ClipMetadata::UserUnit, "user_unit"},
    {ClipMetadata::UserShot, "user_shot"},
    {ClipMetadata::UserProductionName, "user_production_name"},
    {ClipMetadata::UserLocation, "user_location"},
    {ClipMetadata::UserDirectorOfPhotography, "user_director_of_photography"},
    {ClipMetadata::UserDirector, "user_director"},
    {ClipMetadata::UserCopyright, "user_copyright"},
    {ClipMetadata::UserCameraOperator, "user_camera_operator"},
    {ClipMetadata::LensBrand, "lens_brand"},
    {ClipMetadata::LensMount, "lens_mount"},
    {ClipMetadata::LensName, "lens_name"},
    {ClipMetadata::LensOwner, "lens_owner"},
    {ClipMetadata::LensSerialNumber, "lens_serial_number"},
    {ClipMetadata::LensCookeIStatic, "lens_cooke_i_static"},
    {ClipMetadata::LensCookeIDynamic, "lens_cooke_i_dynamic"},
    {ClipMetadata::ClipAspectRatio, "clip_aspect_ratio"},
    {ClipMetadata::ClipAspectRatioNumerator, "clip_aspect_ratio_numerator"},
    {ClipMetadata::ClipAspectRatioDenominator, "clip_aspect_ratio_denominator"},
    {ClipMetadata::FrameGuideEnabled, "frame_guide_enabled"},
    {ClipMetadata::FrameGuideName, "frame_guide_name"},
    {ClipMetadata::FrameGuideTopleftX, "frame_guide_topleft_x"},
    {ClipMetadata::FrameGuideTopleftY, "frame_guide_topleft_y"},
    {ClipMetadata::FrameGuideWidth, "frame_guide_width"},
    {ClipMetadata::FrameGuideHeight, "frame_guide_height"},
    {ClipMetadata::UserTitleGuideEnabled, "user_title_guide_enabled"},
    {ClipMetadata::UserTitleGuideTopleftX, "user_title_guide_topleft_x"},
    {ClipMetadata::UserTitleGuideTopleftY, "user_title_guide_topleft_y"},
    {ClipMetadata::UserTitleGuideWidth, "user_title_guide_width"},
    {ClipMetadata::UserTitleGuideHeight, "user_title_guide_height"},
    {ClipMetadata::UserActionGuideEnabled, "user_action_guide_enabled"},
    {ClipMetadata::UserActionGuideTopleftX, "user_action_guide_topleft_x"},
    {ClipMetadata::UserActionGuideTopleftY, "user_action_guide_topleft_y"},
    {ClipMetadata::UserActionGuideWidth, "user_action_guide_width"},
    {ClipMetadata::UserActionGuideHeight, "user_action_guide_height"},
    {ClipMetadata::FlipHorizontal, "flip_horizontal"},
    {ClipMetadata::FlipVertical, "flip_vertical"},
    {ClipMetadata::GenlockSetting, "genlock_setting"},
    {ClipMetadata::JamsyncSetting, "jamsync_setting"},
    {ClipMetadata::LinkedCameraSetup, "linked_camera_setup"},
    {ClipMetadata::PixelAspectRatio, "pixel_aspect_ratio"},
    {ClipMetadata::StereoSetup, "stereo_setup"},
    {ClipMetadata::Ostrel, "ostrel"},
    {ClipMetadata::RecordFramerate, "record_framerate"},
    {ClipMetadata::HdrMode, "hdr_mode"},
    {ClipMetadata::HdrStopsOver, "hdr_stops_over"},
    {ClipMetadata::ClipId, "clip_id"},
    {ClipMetadata::ClipUuid, "clip_uuid"},
    {ClipMetadata::Framerate, "framerate"},
    {ClipMetadata::FramerateNumerator, "framerate_numerator"},
    {ClipMetadata::FramerateDenominator, "framerate_denominator"},
    {ClipMetadata::GmtDate, "gmt_date"},
    {ClipMetadata::GmtTime, "gmt_time"},
    {ClipMetadata::ImageWidth, "image_width"},
    {ClipMetadata::ImageHeight, "image_height"},
    {ClipMetadata::Iso, "iso"},
    {ClipMetadata::LocalDate, "local_date"},
    {ClipMetadata::LocalTime, "local_time"},
    {ClipMetadata::ReelId, "reel_id"},
    {ClipMetadata::ShutterDegrees, "shutter_degrees"},
    {ClipMetadata::ShutterFractions, "shutter_fractions"},
    {ClipMetadata::ShutterPhaseOffset, "shutter_phase_offset"},
    {ClipMetadata::UserTimecodePreference, "user_timecode_preference"},
    {ClipMetadata::ExposureCompensation, "exposure_compensation"},
    {ClipMetadata::ExposureTime, "exposure_time"},
    {ClipMetadata::Brightness, "brightness"},
    {ClipMetadata::Contrast, "contrast"},
    {ClipMetadata::DigitalGainRed, "digital_gain_red"},
    {ClipMetadata::DigitalGainGreen, "digital_gain_green"},
    {ClipMetadata::DigitalGainBlue, "digital_gain_blue"},
    {ClipMetadata::Saturation, "saturation"},
    {ClipMetadata::WhiteBalanceKelvin, "white_balance_kelvin"},
    {ClipMetadata::WhiteBalanceTint, "white_balance_tint"},
    {ClipMetadata::UserCurveBlackX, "user_curve_black_x"},
    {ClipMetadata::UserCurveBlackY, "user_curve_black_y"},
    {ClipMetadata::UserCurveLowX, "user_curve_low_x"},
    {ClipMetadata::UserCurveLowY, "user_curve_low_y"},
    {ClipMetadata::UserCurveMidX, "user_curve_mid_x"},
    {ClipMetadata::UserCurveMidY, "user_curve_mid_y"},
    {ClipMetadata::UserCurveHighX, "user_curve_high_x"},
    {ClipMetadata::UserCurveHighY, "user_curve_high_y"},
    {ClipMetadata::UserCurveWhiteX, "user_curve_white_x"},
    {ClipMetadata::UserCurveWhiteY, "user_curve_white_y"},
    {ClipMetadata::Samplerate, "samplerate"},
    {ClipMetadata::ChannelMask, "channel_mask"},
    {ClipMetadata::SampleSize, "sample_size"},
    {ClipMetadata::VantrelNdStops, "vantrel_nd_stops"},
    {ClipMetadata::VantrelShutterType, "vantrel_shutter_type"},
    {ClipMetadata::ResolutionFormatName, "resolution_format_name"},
    {ClipMetadata::RecordedFilename, "original_filename"},
    {ClipMetadata::ClipDefaultColorVersion, "clip_default_color_version"},
    {ClipMetadata::IsoCalibrationVersion, "iso_calibration_version"},
    {ClipMetadata::Lut3d, "3d_lut"},
    {ClipMetadata::ExposureAdjust, "exposure_adjust"},
    {ClipMetadata::MonitorSharpness, "monitor_sharpness"},
    {ClipMetadata::SensorSensitivityId, "sensor_sensitivity_id"},
    {ClipMetadata::SensorSensitivityName, "sensor_sensitivity_name"},
    {ClipMetadata::CdlFilename, "cdl_filename"},
};

// Assigns just the value member of the key's entry, so anything else the entry holds stays as it
// was. A later call for the same key replaces the earlier value.
void storeK7QValue(ClipMetadataStore& store, ClipMetadata::Key key, QVariant const& value)
{
    store.items[key].value = value;
}

// The item by its own type; a missing item or an unknown type leaves the key without a value.
void copyK7QItem(ClipMetadataStore& store, K7QSDK::Clip const& clip, ClipMetadata::Key key, char const* item)
{
    if (!clip.MetadataExists(item))
        return;
    // The reported type picks the SDK getter, and with it the type the QVariant will hold: 1 is
    // read as an integer, 3 as a float, 0 and 2 as text. A reader of the store can therefore find
    // a number under one key and a string under the next.
    switch (clip.MetadataItemType(item)) {
    case 1:
        // The cast settles the QVariant on a signed int, whatever integer type the SDK call
        // returns.
        storeK7QValue(store, key, int(clip.MetadataItemAsInt(item)));
        break;
    case 3:
        storeK7QValue(store, key, clip.MetadataItemAsFloat(item));
        break;
    case 0:
    case 2:
        // Going through c_str() ends the text at the first zero byte, should the SDK string
        // contain one.
        storeK7QValue(store, key, QString::fromUtf8(clip.MetadataItemAsString(item).c_str()));
        break;
    default:
        break;
    }
}

// Numbers come back as plain decimal text without leading zeros, so a stored int 2 reads "2". An
// entry without a value gives an empty string, which callers use as the sign that nothing was
// there.
QString storedK7QText(ClipMetadataStore const& store, ClipMetadata::Key key)
{
    return store.getItem(key).value.toString();
}

// The reel id the camera writes at the start of a file name ("A001_C002_0101AB_001.K7Q" gives
// "A001_C002_0101AB" and the letter 'C'); other names stand whole with the letter 'C'.
std::pair<QString, QChar> k7qReelFromFileName(QString const& fileName)
{
    // The length test comes first because position 16 is read, which needs at least 17 characters.
    // Only the separators at 4, 9 and 16 are checked, not the letters and digits between them.
    // Accepting a dot at 16 lets "A001_C002_0101AB.K7Q", a name without a segment number, give the
    // same reel id as its numbered form.
    if (fileName.size() >= 17 && fileName.at(4) == QLatin1Char('_') && fileName.at(9) == QLatin1Char('_') &&
        (fileName.at(16) == QLatin1Char('_') || fileName.at(16) == QLatin1Char('.'))) {
        QByteArray bytes;
        // Each character is narrowed to one byte, so the copy ends at the first one above 0xff and
        // the id can be shorter than 16 characters.
        for (QChar c : fileName.left(16)) {
            if (c.unicode() > 0xff)
                break;
            bytes.append(char(c.unicode()));
        }
        // ASCII passes through the UTF-8 decoding unchanged. The letter comes straight from
        // position 5 of the name, even when the copy above ended early.
        return {QString::fromUtf8(bytes), fileName.at(5)};
    }
    // The whole name includes its extension: "clip.K7Q" gives "clip.K7Q" as the reel id.
    return {fileName, QLatin1Char('C')};
}

} // namespace

QString k7qLensApertureText(int tenths)
{
    if (tenths == 0)
        return QString();
    // Has to be tested before the division below, or 65535 would come out as "F6553.5".
    if (tenths >= 65535)
        return QStringLiteral("Fully Closed");
    // Whole stops are written without a decimal: 40 gives "F4", while 28 goes on to the next line
    // and gives "F2.8".
    if (tenths % 10 == 0)
        return QStringLiteral("F%1").arg(tenths / 10);
    return QStringLiteral("F%1").arg(tenths / 10.0, 0, 'g');
}

QString k7qLensFocalLengthText(int millimetres)
{
    return millimetres == 0 ? QString() : QStringLiteral("%1mm").arg(millimetres);
}

QString k7qLensFocusDistanceText(int millimetres)
{
    if (millimetres == -1)
        return QStringLiteral("infinite");
    // Distances stay in millimetres however long they are: 1500 gives "1500mm". Zero gives a null
    // string.
    return millimetres == 0 ? QString() : QStringLiteral("%1mm").arg(millimetres);
}

// Values found in the clip overwrite the store, but an absent table item does not clear what its
// key already held. The path is stored as given and otherwise used only for its file name.
void fillK7QClipMetadata(ClipMetadataStore& store, K7QSDK::Clip const& clip, QString const& path)
{
    using namespace ClipMetadata;
    // This pass has to come first: the code further down reads ExposureTime, CameraId, ReelId and
    // ClipId back from the store.
    for (CopiedItem const& copied : kCopiedK7QItems)
        copyK7QItem(store, clip, copied.key, copied.item);
    // Kept out of the table, so it skips the type switch: it is read as an integer whatever its
    // reported type and stored in the getter's own return type.
    if (clip.MetadataExists("camera_firmware_revision"))
        storeK7QValue(store, CameraFirmwareRevision, clip.MetadataItemAsInt("camera_firmware_revision"));

    // The lens keys are written without an existence check and hold display text, not numbers. A
    // reading of zero stores an empty text.
    storeK7QValue(store, LensAperture, k7qLensApertureText(int(clip.MetadataItemAsInt("lens_aperture"))));
    storeK7QValue(store, LensFocalLength,
                  k7qLensFocalLengthText(int(clip.MetadataItemAsInt("lens_focal_length"))));
    // The conversion to int matters here: a 32-bit value with all bits set arrives as -1, which is
    // shown as "infinite".
    storeK7QValue(store, LensFocusDistance,
                  k7qLensFocusDistanceText(int(clip.MetadataItemAsInt("lens_focus_distance"))));
    storeK7QValue(store, LensFocusDistanceNear,
                  k7qLensFocusDistanceText(int(clip.MetadataItemAsInt("lens_focus_distance_near"))));
    storeK7QValue(store, LensFocusDistanceFar,
                  k7qLensFocusDistanceText(int(clip.MetadataItemAsInt("lens_focus_distance_far"))));

    const unsigned long frames = clip.VideoFrameCount();
    // Frames count from zero, so 240 frames end at 239. Without the test an empty clip would wrap
    // the unsigned subtraction round to a huge index; it asks for frame 0 instead.
    const unsigned long last = frames ? frames - 1 : 0;
    // A null timecode becomes an empty text. The bytes are copied into the QString, so the store
    // does not depend on the SDK's buffer.
    auto text = [](char const* value) { return QString::fromUtf8(value ? value : ""); };
    storeK7QValue(store, AbsoluteTimecodeStart, text(clip.AbsoluteTimecode(0)));
    storeK7QValue(store, EdgeTimecodeStart, text(clip.EdgeTimecode(0)));
    storeK7QValue(store, AbsoluteTimecodeEnd, text(clip.AbsoluteTimecode(last)));
    storeK7QValue(store, EdgeTimecodeEnd, text(clip.EdgeTimecode(last)));
    storeK7QValue(store, AudioChannelCount, qulonglong(clip.AudioChannelCount()));
    // QVariant has no constructor for unsigned long, so the cast names the type to store.
    storeK7QValue(store, VideoFrameCount, qulonglong(frames));
    storeK7QValue(store, FilePath, path);

    // Exposure time is in microseconds: the shutter in milliseconds and as the denominator of 1/x s.
    const float exposure = store.getItem(ExposureTime).value.toFloat();
    // Adding a half before floor rounds to the nearest whole: 20833 microseconds give 20.833 and
    // are stored as 21. Exposures under half a millisecond are stored as 0.
    storeK7QValue(store, ShutterMs, float(std::floor(exposure / 1000.0f + 0.5f)));
    // The same 20833 microseconds are 0.020833 s, whose inverse of about 48.001 is stored as 48,
    // for 1/48 s.
    storeK7QValue(store, ShutterOneOverSeconds, float(std::floor(1.0f / (exposure / 1000000.0f) + 0.5f)));
    storeK7QValue(store, ClipFileCount, qulonglong(clip.ClipFileCount()));

    const auto reel = k7qReelFromFileName(QFileInfo(path).fileName());
    storeK7QValue(store, ReelIdFull, reel.first);
    // The letter between reel and clip number is taken from the file name. Camera "A", reel "001",
    // letter 'C' and clip "002" join to "A001C002". The length is not enforced: an item without a
    // value adds nothing and the text gets shorter.
    storeK7QValue(store, ReelId8Character,
                  storedK7QText(store, CameraId) + storedK7QText(store, ReelId) + reel.second +
                      storedK7QText(store, ClipId));
}

// Needs a store that fillK7QClipMetadata has filled, since the lens texts are made there. Fields
// without a value are still set, to an empty text.
void seedK7QZarnInfo(ClipZarnInfo& info, ClipMetadataStore const& store)
{
    using namespace ClipMetadata;
    const std::pair<char const*, Key> fields[] = {
        {"scene", UserScene},
        {"unit", UserUnit},
        {"shot", UserShot},
        {"production_name", UserProductionName},
        {"location", UserLocation},
        {"director_of_photography", UserDirectorOfPhotography},
        {"director", UserDirector},
        {"copyright", UserCopyright},
        {"camera_operator", UserCameraOperator},
        {"aperture", LensAperture},
        {"focal_length", LensFocalLength},
        {"focus_distance", LensFocusDistance},
    };
    // One type serves all the fields, the lens ones included, because the store holds those as
    // finished text such as "F2.8".
    const QString type = QStringLiteral("string");
    for (auto const& field : fields)
        info.setValue(QString::fromLatin1(field.first), storedK7QText(store, field.second), type);
    // The take is handled apart from the loop because it has a fallback: with no take entered, the
    // clip id stands in for it, for example "002".
    QString take = storedK7QText(store, UserTake);
    if (take.isEmpty())
        take = storedK7QText(store, ClipId);
    info.setValue(QStringLiteral("take"), take, type);
}

} // namespace TOVA
