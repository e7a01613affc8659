/*
 * Fills an OpenEXR header from one exported frame, passing a small Writer over the header and the
 * clip's metadata store through one insert step for each group of attributes. Identification and
 * shutter values come from the store, the rest from the clip, its settings objects and the frame's
 * image. A missing store or info object still yields attributes, with empty or zero values, while
 * missing look, framing, lens or rig data leaves its group out. The attribute names are the
 * contract with whoever reads the files, so renaming one changes the output format.
 */
#include "export/writers/stills/OpenEXRHeaderMetadata.h"

#include "clip/Clip.h"
#include "clip/ClipAuxiliaryMetadata.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "decode/ClipFramingSettings.h"
#include "export/formats/Meta3ality.h"
#include "export/formats/tokens/VoltrunClipLookConversions.h"
#include "export/jobs/MediaFrame.h"
#include "frames/TovaZarnImage.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "look/ClipLookSettings.h"

#include <ImfFloatAttribute.h>
#include <ImfHeader.h>
#include <ImfIntAttribute.h>
#include <ImfStandardAttributes.h>
#include <ImfStringAttribute.h>
#include <ImfStringVectorAttribute.h>

#include <cstdio>
#include <string>

namespace {

using Key = ClipMetadata::Key;

// Pairs the header with the store, so the insert steps need no null checks of their own. It keeps
// a reference and a raw pointer and owns neither, so it must not outlive the call that built it.
class Writer
{
public:
    Writer(Imf::Header& header, ClipMetadataStore const* store) : mHeader(header), mStore(store) {}

    // Without a store this returns an invalid QVariant, which converts to an empty string or to 0.
    // That is why the callers can convert the result directly.
    QVariant item(int key) const { return mStore ? mStore->getItem(Key(key)).value : QVariant(); }
    void string(char const* name, QString const& value)
    {
        // The text is stored as UTF-8, so names outside Latin-1 survive.
        mHeader.insert(name, Imf::StringAttribute(value.toUtf8().toStdString()));
    }
    void itemString(char const* name, int key) { string(name, item(key).toString()); }
    void integer(char const* name, int value) { mHeader.insert(name, Imf::IntAttribute(value)); }
    void real(char const* name, float value) { mHeader.insert(name, Imf::FloatAttribute(value)); }

    Imf::Header& header() { return mHeader; }

private:
    Imf::Header& mHeader;
    ClipMetadataStore const* mStore;
};

std::string number(float value)
{
    // Nine significant digits are enough to read the same float back, so 0.1f becomes 0.100000001.
    // The longest result, sign and exponent included, fits well within 32 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// Turns one parsed rig record into 14 strings. The position is the only link between a value and
// its meaning, so the order here must stay that of the label list in insertRig. A flag that is off
// gives an empty string for the three toggles instead of dropping the entry, which would shift
// those after it.
Imf::StringVector rigValues(TOVA::Aux::Meta3ality const& r)
{
    char const* const format[] = {"Decimal", "Fractions"};
    // An infinite distance is written as INF whatever number the record holds beside it. At the
    // end of the list, displayFormat is tested before it indexes the two-entry table: 0 gives
    // Decimal, 1 gives Fractions and any other value gives Metric.
    return {r.tapeDistanceInfinite ? "INF" : number(r.tapeDistance),
            number(r.focus),
            number(r.iris),
            number(r.zoom),
            number(r.interAxial),
            r.convergenceInfinite ? "INF" : number(r.convergenceDistance),
            number(r.batteryVoltage),
            r.toggle1 ? "B" : "",
            r.record ? "Record" : "Stop",
            r.toggle2 ? "T" : "",
            r.tapeType ? "panatape" : "cinetape",
            r.toggle3 ? "S" : "",
            r.distanceValid ? "True" : "False",
            r.displayFormat == 0 || r.displayFormat == 1 ? format[r.displayFormat] : "Metric"};
}

void insertIdentification(Writer& w)
{
    w.itemString("Source", ClipMetadata::FilePath);
    // Camera and reel are joined without a separator, so A and 001 give A001. Both are also
    // written on their own from the table below.
    w.string("CamReelID",
             w.item(ClipMetadata::CameraId).toString() + w.item(ClipMetadata::ReelId).toString());
    static std::pair<char const*, int> const strings[] = {
        {"Camera", ClipMetadata::CameraId},
        {"Camera Model", ClipMetadata::CameraModel},
        {"Camera Model ID", ClipMetadata::CameraModelId},
        {"Camera Network Name", ClipMetadata::CameraNetworkName},
        {"Camera PIN", ClipMetadata::CameraPin},
        {"Dropped Frame Count", ClipMetadata::DroppedFrameCount},
        {"Media Serial Number", ClipMetadata::MediaSerialNumber},
        {"Sensor Name", ClipMetadata::SensorName},
        {"Sensor ID", ClipMetadata::SensorId},
        {"Reel", ClipMetadata::ReelId},
        {"Clip", 67},
        {"UUID", 68},
        {"Date", ClipMetadata::LocalDate},
        {"TimeStamp", ClipMetadata::LocalTime}};
    for (auto const& [name, key] : strings)
        w.itemString(name, key);
    w.integer("FrameWidth", w.item(ClipMetadata::ImageWidth).toInt());
    w.integer("FrameHeight", w.item(ClipMetadata::ImageHeight).toInt());
    w.real("FPS", w.item(ClipMetadata::Framerate).toFloat());
    w.integer("Total Frames", w.item(ClipMetadata::VideoFrameCount).toInt());
    w.itemString("TOD TC Start", ClipMetadata::AbsoluteTimecodeStart);
    w.itemString("Edgecode Start", ClipMetadata::EdgeTimecodeStart);
    w.itemString("TOD TC End", ClipMetadata::AbsoluteTimecodeEnd);
    w.itemString("Edgecode End", ClipMetadata::EdgeTimecodeEnd);
}

void insertUserMetadata(Writer& w, ClipZarnInfo const* info)
{
    // Pairs of attribute name and the key looked up in the clip's info. With no info object each
    // attribute is still written, as an empty string.
    static std::pair<char const*, char const*> const keys[] = {
        {"Scene", "scene"},
        {"Take", "take"},
        {"Unit", "unit"},
        {"Production Name", "production_name"},
        {"Location", "location"},
        {"Director of Photography", "director_of_photography"},
        {"Director", "director"},
        {"Copyright", "copyright"},
        {"Camera Operator", "camera_operator"}};
    for (auto const& [name, key] : keys)
        w.string(name, info ? info->getString(QString::fromLatin1(key)) : QString());
}

void insertShutter(Writer& w)
{
    // The exposure time is taken as microseconds. At 20000 and 25 frames per second this gives 20
    // ms, 50 for 1/sec, and (1/50) / (1/25) * 360 = 180 degrees.
    float const exposure = w.item(ClipMetadata::ExposureTime).toFloat();
    float const rate = w.item(ClipMetadata::Framerate).toFloat();
    float const perSecond = 1.0f / (exposure / 1000000.0f);
    // The cast drops the fraction: 20833 microseconds is written as 20.
    w.integer("Shutter(ms)", int(exposure / 1000.0f));
    w.real("Shutter(1/sec)", perSecond);
    w.real("Shutter(deg)", (1.0f / perSecond) / (1.0f / rate) * 360.0f);
    w.itemString("Firmware", ClipMetadata::CameraFirmwareVersion);
    // Going through an int makes a missing revision read "0", where a missing firmware version
    // above is an empty string.
    w.string("Firmware Revision", QString::number(w.item(ClipMetadata::CameraFirmwareRevision).toInt()));
    w.integer("Audio Channels", w.item(ClipMetadata::AudioChannelCount).toInt());
}

void insertLook(Writer& w, ClipLookSettings& look)
{
    // The colour space and gamma curve are written as the integers the conversion helpers return,
    // not as the look's own enum values.
    w.integer("ColorSpace", VoltrunClipLookConversions::toVoltrunColorSpace(look.ColorSpace().get()));
    w.integer("GammaSpace", VoltrunClipLookConversions::toVoltrunGammaCurve(look.GammaCurve().get()));
    w.real("Kelvin", look.Kelvin().get());
    w.real("Tint", look.Tint().get());
    w.integer("ISO", int(look.ISO().get()));
    w.real("Exposure", look.ExposureCompensation().get());
    w.real("Saturation", look.Saturation().get());
    w.real("Contrast", look.Contrast().get());
    w.real("Brightness", look.Brightness().get());
    w.real("GainRed", look.GainRed().get());
    w.real("GainGreen", look.GainGreen().get());
    w.real("GainBlue", look.GainBlue().get());
    ClipLookProperty::CurveProperty const* curves[] = {&look.LumaCurve(), &look.RedCurve(),
                                                       &look.GreenCurve(), &look.BlueCurve()};
    char const* const curveNames[] = {"Luma", "Red", "Green", "Blue"};
    char const* const points[] = {"Black", "Toe", "Mid", "Knee", "White"};
    // Writes 40 attributes, named like "Luma Mid Y". Each curve holds its five points as x, y
    // pairs, so Mid (p = 2) with axis 1 reads index 2 * 2 + 1 = 5. The order of the point names
    // must therefore follow the curve's layout.
    for (int c = 0; c < 4; ++c)
        for (int p = 0; p < 5; ++p)
            for (int axis = 0; axis < 2; ++axis) {
                std::string const name =
                    std::string(curveNames[c]) + " " + points[p] + " " + (axis == 0 ? "X" : "Y");
                w.real(name.c_str(), curves[c]->get(2 * p + axis));
            }
}

// Zero means no value for the focal length, aperture and focus distance, and leaves the attribute
// out. The acceleration and rotation values are written even when they are zero, since zero is a
// valid reading there.
void insertLens(Writer& w, ZarnImageProcessing::HostMetadataParameter const& lens)
{
    if (lens.focalLength != 0)
        w.real("Focal Length", float(lens.focalLength));
    // The aperture is held in tenths, so 28 is written as 2.8. Values above 65519 are written as
    // 0.
    if (lens.lensAperture != 0)
        Imf::addAperture(w.header(), lens.lensAperture > 65519 ? 0.0f : float(lens.lensAperture) / 10.0f);
    // The distance is divided by 1000, so 2500 becomes 2.5; values above the limit are written as
    // 0. The limit needs the unsigned suffix's range, as it does not fit a signed 32-bit int.
    if (lens.focusDistance != 0)
        Imf::addFocus(w.header(),
                      lens.focusDistance > 4294967279u ? 0.0f : float(lens.focusDistance) / 1000.0f);
    w.real("Acceleration X", lens.accelerationX);
    w.real("Acceleration Y", lens.accelerationY);
    w.real("Acceleration Z", lens.accelerationZ);
    w.real("Rotation X", lens.rotationX);
    w.real("Rotation Y", lens.rotationY);
    w.real("Rotation Z", lens.rotationZ);
}

void insertRig(Writer& w, QList<QByteArray> const& blocks)
{
    // Inserting under a name that already holds an attribute of the same type replaces its value.
    // The labels therefore stay only when no block parses; otherwise the last block that parses
    // supplies the value.
    w.header().insert("3ality", Imf::StringVectorAttribute(Imf::StringVector{
                                    "Tape Distance", "Focus", "Iris", "Zoom", "Inter Axial",
                                    "Convergence Distance", "Battery Voltage", "Toggle1", "Record", "Toggle2",
                                    "TapeType", "Toggle3", "Distance Valid", "Display Format"}));
    for (QByteArray const& block : blocks) {
        TOVA::Aux::Meta3ality record;
        if (TOVA::Aux::parse3alityMetadata(&record, reinterpret_cast<unsigned char const*>(block.constData()),
                                           std::size_t(block.size())))
            w.header().insert("3ality", Imf::StringVectorAttribute(rigValues(record)));
    }
}

} // namespace

void insertCustomMetadata(Imf::Header& header, MediaFrame const& frame)
{
    Writer w(header, frame.settings.clipMetadata.get());
    insertIdentification(w);
    TOVA::Clip const* clip = frame.clip.get();
    insertUserMetadata(w, clip ? clip->getZarnInfo() : nullptr);
    insertShutter(w);
    // A frame without a clip still gets its identification, user and shutter attributes;
    // everything below reads from the clip.
    if (!clip)
        return;
    if (auto const look = clip->getLookSettings())
        insertLook(w, *look);
    if (auto const framing = clip->getFramingSettings()) {
        w.string("Flip Horizontal", framing->getFlipHorizontally() ? "True" : "False");
        w.string("Flip Vertical", framing->getFlipVertically() ? "True" : "False");
    }
    if (frame.image) {
        // The cast gives null for an absent parameter and for one of another type, and the lens
        // group is then skipped.
        auto const lens = boost::dynamic_pointer_cast<ZarnImageProcessing::HostMetadataParameter>(
            frame.image->getParam(TOVA::HostBufferType{1}));
        if (lens)
            insertLens(w, *lens);
    }
    // Auxiliary data is looked up by the frame's position in the clip, so the rig values can
    // differ from frame to frame.
    auto const auxiliary = clip->getAuxiliaryMetadata((unsigned long)frame.clipFrame);
    if (auxiliary) {
        QList<QByteArray> const blocks = auxiliary->getAuxiliaryMetadata();
        if (!blocks.isEmpty())
            insertRig(w, blocks);
    }
}
