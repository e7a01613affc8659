// The two column tables against the catalogue written out row by row: title, kind and source of each.
#include "BinsTestSupport.h"

#include "audio/Ixml.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "look/ClipLookSettings.h"
#include "ui/bins/model/BinTableColumns.h"

#include <QSet>

#include <cxxabi.h>

#include <functional>
#include <typeinfo>

namespace {

// Tells where a catalogue row's value comes from. kind decides which of the other fields counts;
// the rest keep their defaults and must not be read.
struct Source
{
    // Meta, User and Look rows are read back by expectSource. Fact and Ixml rows end in its
    // default branch, so for them the table tests check title, kind and enabled state.
    enum Kind
    {
        // Comes first and is also the initial value of kind, so a Source built from empty braces
        // is a fact.
        Fact,
        Meta,
        User,
        Look,
        Ixml
    } kind = Fact;
    // Counts for Meta alone. The default 0 does not mark an absent key, since the fill loops in
    // expectSource treat 0 as a normal key, so look at kind first.
    ClipMetadata::Key key = ClipMetadata::Key(0);
    // The key under which the clip's user info holds the value, which differs from the title:
    // Camera Notes is stored as cam_notes.
    QString userKey;
    // Passed to setValue along with the value, and also the choice in expectSource between reading
    // a text and reading a check state.
    QString userType;
    // Picks one property out of the settings it is given and returns a reference into them, so a
    // row is not tied to one clip. Empty for other kinds, and calling an empty std::function
    // throws.
    std::function<ClipLookProperty::Property&(ClipLookSettings&)> look;
    // Names a field of the iXML record without needing a record; null for other kinds.
    QString bwf::ixml::*member = nullptr;
};

// For columns with a class of their own that needs no key, such as Duration. Reel is listed this
// way too: its column pads the number, so the plain text comparison made for a MetadataColumn
// would not fit it.
Source fact()
{
    return {};
}
// Serves both MetadataColumn and MetadataEnumColumn rows; the row's kind, not the source, settles
// how the value is compared.
Source meta(ClipMetadata::Key key)
{
    Source s;
    s.kind = Source::Meta;
    s.key = key;
    return s;
}
// The type is string for each row but Circle, which is an int shown as a check box.
Source user(char const* key, char const* type)
{
    Source s;
    s.kind = Source::User;
    s.userKey = QLatin1String(key);
    s.userType = QLatin1String(type);
    return s;
}
// The lambdas in the table spell out their reference return type, because a lambda without one
// returns by value and expectSource would then not get the clip's own property.
Source look(std::function<ClipLookProperty::Property&(ClipLookSettings&)> getter)
{
    Source s;
    s.kind = Source::Look;
    s.look = std::move(getter);
    return s;
}
// Takes a pointer to member such as &bwf::ixml::scene, so a misspelt field fails to compile.
Source ixml(QString bwf::ixml::*member)
{
    Source s;
    s.kind = Source::Ixml;
    s.member = member;
    return s;
}

// One catalogue entry. Its position is part of the expectation: entry i of fullTable describes
// column i of the full table, so a new column needs its row at the same place and a higher count
// in the test.
struct Row
{
    // Compared with the column's name exactly, including case and punctuation, and used by fullRow
    // as the search key.
    char const* title;
    // The bare class name in the form kindOf returns. It does double duty: it is checked against
    // the column's class and also selects the comparison in expectSource.
    char const* kind;
    // Built by one of the helpers above, so kind and its matching field are set together.
    Source source;
};

// clang-format off
std::vector<Row> const fullTable = {
    {"Name", "NameColumn", fact()},
    {"Filename", "FilenameColumn", fact()},
    {"Path", "FilepathColumn", fact()},
    {"Camera", "MetadataColumn", meta(ClipMetadata::CameraId)},
    {"Clip", "MetadataColumn", meta(ClipMetadata::ClipId)},
    {"UUID", "MetadataColumn", meta(ClipMetadata::ClipUuid)},
    {"Reel", "ReelColumn", fact()},
    {"Date", "MetadataColumn", meta(ClipMetadata::LocalDate)},
    {"Abs TC", "MetadataColumn", meta(ClipMetadata::AbsoluteTimecodeStart)},
    {"End Abs TC", "MetadataColumn", meta(ClipMetadata::AbsoluteTimecodeEnd)},
    {"Duration", "DurationColumn", fact()},
    {"Frames", "MetadataColumn", meta(ClipMetadata::VideoFrameCount)},
    {"Resolution", "ResolutionColumn", fact()},
    {"Project Time Base", "MetadataColumn", meta(ClipMetadata::Framerate)},
    {"Record Frame Rate", "MetadataColumn", meta(ClipMetadata::RecordFramerate)},
    {"Clip Original Image Pipeline", "MetadataEnumColumn", meta(ClipMetadata::ClipDefaultColorVersion)},
    {"Clip Current Image Pipeline", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.ColorVersion(); })},
    {"Rating", "RatingColumn", fact()},
    {"OSTREL", "MetadataColumn", meta(ClipMetadata::Ostrel)},
    {"HDR Mode", "MetadataEnumColumn", meta(ClipMetadata::HdrMode)},
    {"HDR Stops Over", "MetadataColumn", meta(ClipMetadata::HdrStopsOver)},
    {"Shutter(deg)", "MetadataColumn", meta(ClipMetadata::ShutterDegrees)},
    {"Camera Model", "MetadataColumn", meta(ClipMetadata::CameraModel)},
    {"Camera Model ID", "MetadataColumn", meta(ClipMetadata::CameraModelId)},
    {"Camera Network Name", "MetadataColumn", meta(ClipMetadata::CameraNetworkName)},
    {"Camera PIN", "MetadataColumn", meta(ClipMetadata::CameraPin)},
    {"Camera Position", "MetadataColumn", meta(ClipMetadata::CameraPosition)},
    {"Dropped Frame Count", "MetadataColumn", meta(ClipMetadata::DroppedFrameCount)},
    {"Media Serial #", "MetadataColumn", meta(ClipMetadata::MediaSerialNumber)},
    {"Sensor Name", "MetadataColumn", meta(ClipMetadata::SensorName)},
    {"Sensor ID", "MetadataColumn", meta(ClipMetadata::SensorId)},
    {"Sensor OLPF Interchangeable", "MetadataEnumColumn", meta(ClipMetadata::SensorOlpfInterchangeable)},
    {"Sensor OLPF Name", "MetadataColumn", meta(ClipMetadata::SensorOlpfName)},
    {"Sensor Sensitivity Id", "MetadataColumn", meta(ClipMetadata::SensorSensitivityId)},
    {"Sensor Sensitivity Name", "MetadataColumn", meta(ClipMetadata::SensorSensitivityName)},
    {"Monitor Sharpness", "MetadataColumn", meta(ClipMetadata::MonitorSharpness)},
    {"Aperture", "UserInfoColumn", user("aperture", "string")},
    {"Focal Length", "UserInfoColumn", user("focal_length", "string")},
    {"Focus Distance", "UserInfoColumn", user("focus_distance", "string")},
    {"Lens", "UserInfoColumn", user("lens", "string")},
    {"Lens Mount", "MetadataColumn", meta(ClipMetadata::LensMount)},
    {"Lens Brand", "MetadataColumn", meta(ClipMetadata::LensBrand)},
    {"Lens Name", "MetadataColumn", meta(ClipMetadata::LensName)},
    {"Lens Owner", "MetadataColumn", meta(ClipMetadata::LensOwner)},
    {"Lens Serial Number", "MetadataColumn", meta(ClipMetadata::LensSerialNumber)},
    {"Lens Focus Distance", "MetadataColumn", meta(ClipMetadata::LensFocusDistance)},
    {"Lens Focus Distance Near", "MetadataColumn", meta(ClipMetadata::LensFocusDistanceNear)},
    {"Lens Focus Distance Far", "MetadataColumn", meta(ClipMetadata::LensFocusDistanceFar)},
    {"Lens Height", "UserInfoColumn", user("lens_height", "string")},
    {"Vantrel ND Stops", "MetadataColumn", meta(ClipMetadata::VantrelNdStops)},
    {"Vantrel Shutter Type", "MetadataEnumColumn", meta(ClipMetadata::VantrelShutterType)},
    {"Timestamp", "MetadataColumn", meta(ClipMetadata::LocalTime)},
    {"Edge TC", "MetadataColumn", meta(ClipMetadata::EdgeTimecodeStart)},
    {"End Edge TC", "MetadataColumn", meta(ClipMetadata::EdgeTimecodeEnd)},
    {"Media Duration", "MetadataColumn", meta(ClipMetadata::DurationTimecode)},
    {"Timecode Pref (0=edge, 1=abs)", "MetadataColumn", meta(ClipMetadata::UserTimecodePreference)},
    {"Clip In", "ClipInColumn", fact()},
    {"Clip Out", "ClipOutColumn", fact()},
    {"Poster Frame", "PosterFrameColumn", fact()},
    {"Notes", "UserInfoColumn", user("notes", "string")},
    {"Owner", "UserInfoColumn", user("owner", "string")},
    {"Project", "UserInfoColumn", user("project", "string")},
    {"Scene", "UserInfoColumn", user("scene", "string")},
    {"Shot", "UserInfoColumn", user("shot", "string")},
    {"Take", "UserInfoColumn", user("take", "string")},
    {"Circle", "CheckBoxIntColumn", user("circle", "int")},
    {"Copyright", "UserInfoColumn", user("copyright", "string")},
    {"Script Notes", "UserInfoColumn", user("script_notes", "string")},
    {"Camera Notes", "UserInfoColumn", user("cam_notes", "string")},
    {"Edit Notes", "UserInfoColumn", user("edit_notes", "string")},
    {"Post Notes", "UserInfoColumn", user("post_notes", "string")},
    {"Filter", "UserInfoColumn", user("filter", "string")},
    {"Scene Description", "UserInfoColumn", user("scene_description", "string")},
    {"Unit", "UserInfoColumn", user("unit", "string")},
    {"Production Name", "UserInfoColumn", user("production_name", "string")},
    {"Location", "UserInfoColumn", user("location", "string")},
    {"Director Of Photography", "UserInfoColumn", user("director_of_photography", "string")},
    {"Director", "UserInfoColumn", user("director", "string")},
    {"Camera Operator", "UserInfoColumn", user("camera_operator", "string")},
    {"Audio Timecode", "AudioTimeCodeColumn", fact()},
    {"Audio", "MatchedAudioColumn", fact()},
    {"Audio Slate", "AudioSlateColumn", fact()},
    {"Video Slate", "VideoSlateColumn", fact()},
    {"Audio Scene", "BwfIxmlColumn", ixml(&bwf::ixml::scene)},
    {"Audio Take", "BwfIxmlColumn", ixml(&bwf::ixml::take)},
    {"Audio Tape", "BwfIxmlColumn", ixml(&bwf::ixml::tape)},
    {"Audio Note", "BwfIxmlColumn", ixml(&bwf::ixml::note)},
    {"Frame Guide X", "MetadataColumn", meta(ClipMetadata::FrameGuideTopleftX)},
    {"Frame Guide Y", "MetadataColumn", meta(ClipMetadata::FrameGuideTopleftY)},
    {"Frame Guide Width", "MetadataColumn", meta(ClipMetadata::FrameGuideWidth)},
    {"Frame Guide Height", "MetadataColumn", meta(ClipMetadata::FrameGuideHeight)},
    {"Flip Horizontal", "MetadataColumn", meta(ClipMetadata::FlipHorizontal)},
    {"Flip Vertical", "MetadataColumn", meta(ClipMetadata::FlipVertical)},
    {"Aspect Ratio", "MetadataColumn", meta(ClipMetadata::ClipAspectRatio)},
    {"Aspect Ratio Numerator", "MetadataColumn", meta(ClipMetadata::ClipAspectRatioNumerator)},
    {"Aspect Ratio Denominator", "MetadataColumn", meta(ClipMetadata::ClipAspectRatioDenominator)},
    {"3d Offset", "Clip3dOffsetColumn", fact()},
    {"3d XOR", "Clip3dXORColumn", fact()},
    {"Frame Guide Name", "MetadataColumn", meta(ClipMetadata::FrameGuideName)},
    {"Genlock Setting", "MetadataEnumColumn", meta(ClipMetadata::GenlockSetting)},
    {"Jamsync Setting", "MetadataEnumColumn", meta(ClipMetadata::JamsyncSetting)},
    {"Linked Camera Setup", "MetadataEnumColumn", meta(ClipMetadata::LinkedCameraSetup)},
    {"Pixel Aspect Ratio", "MetadataColumn", meta(ClipMetadata::PixelAspectRatio)},
    {"Stereo Setup", "MetadataEnumColumn", meta(ClipMetadata::StereoSetup)},
    {"Firmware Version", "MetadataColumn", meta(ClipMetadata::CameraFirmwareVersion)},
    {"Firmware Revision", "MetadataColumn", meta(ClipMetadata::CameraFirmwareRevision)},
    {"Camera Audio Channels", "MetadataColumn", meta(ClipMetadata::AudioChannelCount)},
    {"File Segments", "MetadataColumn", meta(ClipMetadata::ClipFileCount)},
    {"Shutter(ms)", "MetadataColumn", meta(ClipMetadata::ShutterMs)},
    {"Shutter(1/sec)", "MetadataColumn", meta(ClipMetadata::ShutterOneOverSeconds)},
    {"Camera 3D Lut", "MetadataColumn", meta(ClipMetadata::Lut3d)},
    {"Clip 3D Lut", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.CreativeLutPath(); })},
    {"3D Lut Enabled", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.EnableCreativeLUT(); })},
    {"Look Name", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Name(); })},
    {"Kelvin", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Kelvin(); })},
    {"Tint", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Tint(); })},
    {"ISO", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.ISO(); })},
    {"ISO Calibration Version", "MetadataColumn", meta(ClipMetadata::IsoCalibrationVersion)},
    {"Exposure", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.ExposureCompensation(); })},
    {"Exposure Adjust", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.ExposureAdjust(); })},
    {"Quarn", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Quarn(); })},
    {"Output Tone Map", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.OutputToneMap(); })},
    {"Highlight Roll-Off", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.RollOff(); })},
    {"HLQ", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.HLQ(); })},
    {"B.E.B.", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.BEB(); })},
    {"Flashing Pixels Adjustment", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.FlashingPixelAdjustment(); })},
    {"Detail", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Detail(); })},
    {"OLPFCompensation", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.OLPFCompensation(); })},
    {"Denoise", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Denoise(); })},
    {"Red Gain", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GainRed(); })},
    {"Green Gain", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GainGreen(); })},
    {"Blue Gain", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GainBlue(); })},
    {"Saturation", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Saturation(); })},
    {"Contrast", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Contrast(); })},
    {"Brightness", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Brightness(); })},
    {"Shadow", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.Shadow(); })},
    {"Gamma Space", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GammaCurve(); })},
    {"Color Space", "EnumLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.ColorSpace(); })},
    {"LGG: Lift: Red", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LiftRed(); })},
    {"LGG: Lift: Green", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LiftGreen(); })},
    {"LGG: Lift: Blue", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LiftBlue(); })},
    {"LGG: Gamma: Red", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GammaRed(); })},
    {"LGG: Gamma: Green", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GammaGreen(); })},
    {"LGG: Gamma: Blue", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GammaBlue(); })},
    {"LGG: Gain: Red", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LGGainRed(); })},
    {"LGG: Gain: Green", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LGGainGreen(); })},
    {"LGG: Gain: Blue", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LGGainBlue(); })},
    {"CDL: Filename", "MetadataColumn", meta(ClipMetadata::CdlFilename)},
    {"CDL: Enabled", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.CdlEnabled(); })},
    {"CDL: Power: Red", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.PowerRed(); })},
    {"CDL: Power: Green", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.PowerGreen(); })},
    {"CDL: Power: Blue", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.PowerBlue(); })},
    {"CDL: Slope: Red", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.SlopeRed(); })},
    {"CDL: Slope: Green", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.SlopeGreen(); })},
    {"CDL: Slope: Blue", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.SlopeBlue(); })},
    {"CDL: Offset: Red", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.OffsetRed(); })},
    {"CDL: Offset: Green", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.OffsetGreen(); })},
    {"CDL: Offset: Blue", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.OffsetBlue(); })},
    {"CDL: Saturation", "LookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.SaturationCDL(); })},
    {"Curve: Luma", "CurveLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.LumaCurve(); })},
    {"Curve: Red", "CurveLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.RedCurve(); })},
    {"Curve: Green", "CurveLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.GreenCurve(); })},
    {"Curve: Blue", "CurveLookColumn", look([](ClipLookSettings& s) -> ClipLookProperty::Property& { return s.BlueCurve(); })},
    {"Label", "ClipLabelColumn", fact()},
    {"Reel ID Full", "MetadataColumn", meta(ClipMetadata::ReelIdFull)},
    {"Reel ID 8 Character", "MetadataColumn", meta(ClipMetadata::ReelId8Character)},
    {"Original Filename", "MetadataColumn", meta(ClipMetadata::RecordedFilename)},
};

// Titles alone, in the order of the restricted table; kind and source are looked up in fullTable
// by title, so each entry must be spelt as it is there. The order is not that of the full table:
// ISO follows Shadow here but stands before Exposure there.
char const* const restrictedTitles[] = {
    "Name",
    "Filename",
    "Path",
    "Camera",
    "Clip",
    "UUID",
    "Reel",
    "Date",
    "Resolution",
    "Rating",
    "OSTREL",
    "HDR Mode",
    "HDR Stops Over",
    "Shutter(deg)",
    "Camera Model",
    "Camera Model ID",
    "Camera Network Name",
    "Camera PIN",
    "Camera Position",
    "Dropped Frame Count",
    "Media Serial #",
    "Sensor Name",
    "Sensor ID",
    "Sensor OLPF Interchangeable",
    "Sensor OLPF Name",
    "Aperture",
    "Focal Length",
    "Focus Distance",
    "Lens",
    "Lens Mount",
    "Lens Height",
    "Timestamp",
    "Notes",
    "Owner",
    "Project",
    "Scene",
    "Shot",
    "Take",
    "Circle",
    "Copyright",
    "Script Notes",
    "Camera Notes",
    "Edit Notes",
    "Post Notes",
    "Filter",
    "Scene Description",
    "Unit",
    "Production Name",
    "Location",
    "Director Of Photography",
    "Director",
    "Camera Operator",
    "Frame Guide X",
    "Frame Guide Y",
    "Frame Guide Width",
    "Frame Guide Height",
    "Flip Horizontal",
    "Flip Vertical",
    "Aspect Ratio",
    "Aspect Ratio Numerator",
    "Aspect Ratio Denominator",
    "Frame Guide Name",
    "Genlock Setting",
    "Jamsync Setting",
    "Linked Camera Setup",
    "Pixel Aspect Ratio",
    "Firmware Version",
    "Firmware Revision",
    "Shutter(ms)",
    "Shutter(1/sec)",
    "Look Name",
    "Kelvin",
    "Tint",
    "Exposure",
    "Red Gain",
    "Green Gain",
    "Blue Gain",
    "Saturation",
    "Contrast",
    "Brightness",
    "HLQ",
    "Quarn",
    "Shadow",
    "ISO",
    "Gamma Space",
    "Color Space",
    "B.E.B.",
    "Curve: Luma",
    "Curve: Red",
    "Curve: Green",
    "Curve: Blue",
    "Detail",
    "OLPFCompensation",
    "Denoise",
    "Label",
    "Reel ID Full",
    "Reel ID 8 Character",
    "Original Filename",
};
// clang-format on

// The class name of a column object, without namespace or template arguments.
std::string kindOf(BrowserTableColumn const& column)
{
    int status = 0;
    // typeid on a reference to a polymorphic object gives the class of the object itself, not
    // BrowserTableColumn. The name it returns is mangled, hence the call. The result is allocated
    // with malloc, or null when demangling fails.
    char* text = abi::__cxa_demangle(typeid(column).name(), nullptr, nullptr, &status);
    // Copied before the buffer is freed. A failed call leaves an empty name, which matches no kind
    // in the table and so shows as a mismatch instead of a crash.
    std::string name = text ? text : "";
    std::free(text);
    // Template arguments go first, as they may contain colons that the next step would stop at:
    // outer::Kind<inner::Arg> becomes outer::Kind, then Kind. Without a bracket find gives npos
    // and the whole name is kept.
    name = name.substr(0, name.find('<'));
    // With no colon in the name rfind gives npos, and npos + 1 wraps to 0, so a name without a
    // namespace comes back whole.
    return name.substr(name.rfind(':') + 1);
}

// Searches row by row and returns a pointer into the constant table, valid for the whole run, or
// null for an unknown title, which the caller has to check. Titles are unique, so the first match
// is the only one.
Row const* fullRow(QString const& title)
{
    for (Row const& row : fullTable)
        if (title == QLatin1String(row.title))
            return &row;
    return nullptr;
}

} // namespace

// Holds the source check that both table tests share, so a column of the restricted table is held
// to the same source as its namesake in the full one.
class BinColumnTablesTest : public BinsTest
{
protected:
    // Checks that the column reads the row's source on a loaded clip whose every source holds its own value.
    void expectSource(BrowserTableColumn& column, Row const& row, TOVA::LazyClip& lazy, TOVA::Clip& clip)
    {
        // Adds the row's title to each failure below; the same few lines run for every row, so a
        // line number alone would not tell which column failed.
        SCOPED_TRACE(row.title);
        // Values are written here and read back through lazy, so lazy must wrap this same clip.
        auto const store = clip.getMetadata();
        switch (row.source.kind) {
        case Source::Meta:
            // An enum column shows a label whose wording the catalogue does not hold, so the check
            // is that the label changes when the row's own item does.
            if (std::string(row.kind) == "MetadataEnumColumn") {
                // Every key from 0 up to and including CdlFilename gets the same value, so
                // afterwards the row's item is the only one that differs. The range relies on
                // CdlFilename being the highest key in use; a key above it would not be filled.
                for (int key = 0; key <= ClipMetadata::CdlFilename; ++key)
                    store->items[ClipMetadata::Key(key)] = {QStringLiteral("k"), QStringLiteral("0")};
                // Read before the item changes, as the reference for the comparison.
                QVariant const zero = column.data(lazy, Qt::DisplayRole);
                // Only this item goes from 0 to 1. A column reading another key would still show
                // the label for 0 and fail the next check.
                store->items[row.source.key].value = QStringLiteral("1");
                EXPECT_NE(column.data(lazy, Qt::DisplayRole), zero);
            } else if (std::string(row.kind) == "MetadataColumn") {
                // Each item gets a text with its own key number, so the item with key 7 holds m7
                // and a column reading key 8 by mistake shows m8. The fill is repeated for each
                // row because an enum row handled earlier leaves the items at 0 or 1.
                for (int key = 0; key <= ClipMetadata::CdlFilename; ++key)
                    store->items[ClipMetadata::Key(key)] = {QStringLiteral("k"), QStringLiteral("m%1").arg(key)};
                EXPECT_EQ(column.data(lazy, Qt::DisplayRole).toString(),
                          QStringLiteral("m%1").arg(int(row.source.key)));
            }
            break;
        case Source::User:
            // Checks the catalogue row itself: a check box column must be listed with the type
            // int, and each other user column with string.
            EXPECT_EQ(row.source.userType, std::string(row.kind) == "CheckBoxIntColumn" ? "int" : "string");
            if (row.source.userType == QLatin1String("string")) {
                // The value carries its key, as in u-lens, so a column reading a neighbouring key
                // such as lens_height cannot match.
                clip.getZarnInfo()->setValue(row.source.userKey, QStringLiteral("u-") + row.source.userKey,
                                             row.source.userType);
                EXPECT_EQ(column.data(lazy, Qt::DisplayRole).toString(), QStringLiteral("u-") + row.source.userKey);
            } else {
                // Checked comes first, because an unset value reads as unchecked too: only the 1
                // proves that the column reads this key. The 0 then shows that the state follows
                // the stored value and does not stick.
                clip.getZarnInfo()->setValue(row.source.userKey, QStringLiteral("1"), row.source.userType);
                EXPECT_EQ(column.data(lazy, Qt::CheckStateRole).toInt(), int(Qt::Checked));
                clip.getZarnInfo()->setValue(row.source.userKey, QStringLiteral("0"), row.source.userType);
                EXPECT_EQ(column.data(lazy, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            }
            break;
        case Source::Look: {
            // A reference into the settings the clip holds now, the ones the column has to reach
            // through lazy.
            ClipLookProperty::Property& property = row.source.look(*clip.getLookSettings());
            QVariant const value = property.getAsVariant();
            // Three comparisons by kind: a curve is joined by commas, a plain look column must
            // return the property's value unchanged, and an enum column only has to show some
            // text, as the catalogue does not list its wording.
            if (std::string(row.kind) == "CurveLookColumn")
                EXPECT_EQ(column.data(lazy, Qt::DisplayRole).toString(), value.toStringList().join(','));
            else if (std::string(row.kind) == "LookColumn")
                EXPECT_EQ(column.data(lazy, Qt::DisplayRole), value);
            else
                EXPECT_FALSE(column.data(lazy, Qt::DisplayRole).toString().isEmpty());
            break;
        }
        // Facts and iXML fields have no value written here; their classes are tested one by one in
        // BinColumnKindsTest.
        default:
            break;
        }
    }
};

TEST_F(BinColumnTablesTest, FullTableMatchesTheCatalogueTitleKindAndSource)
{
    // The written catalogue and the table are counted separately, so a failure tells which of them
    // is off. Both counts are fatal because the loop below uses the table's index on fullTable.
    ASSERT_EQ(fullTable.size(), 167u);
    BinTableColumns const table(false);
    ASSERT_EQ(table.size(), 167);
    // Loaded once and used for all rows, so whatever expectSource writes for one row is still
    // there for the next.
    boost::shared_ptr<TOVA::Clip> const clip = rawClip();
    ASSERT_TRUE(clip);
    // Distinct float values, so a column reading the wrong property shows it.
    QList<ClipLookProperty::Property*> const properties = clip->getLookSettings()->getProperties();
    // Property i gets 0.25 + i / 64, so number 4 holds 0.3125. Steps of 1/64 are exact in binary
    // and survive a trip through float unchanged. Float is tested through userType() because
    // QVariant::Type has no entry for it; properties of other types keep their values.
    for (int i = 0; i < properties.size(); ++i)
        if (properties[i]->getAsVariant().type() == QVariant::Double ||
            properties[i]->getAsVariant().userType() == QMetaType::Float)
            properties[i]->setFromVariant(0.25 + i / 64.0);
    TOVA::LazyClip lazy(clip, 2);
    // Saved field sets and columnIndexByName find columns by title, so a title used twice would
    // make one of the two unreachable.
    QSet<QString> titles;
    for (int i = 0; i < table.size(); ++i) {
        // Paired by position, which is what makes the order of the columns part of the test.
        Row const& row = fullTable[std::size_t(i)];
        boost::shared_ptr<BrowserTableColumn> const column = table.get(i);
        // Fatal, since the column is dereferenced from here on.
        ASSERT_TRUE(column);
        // The message counts rows from 1, so index 0 is reported as row 1.
        EXPECT_EQ(column->name(), QLatin1String(row.title)) << "row " << i + 1;
        EXPECT_EQ(kindOf(*column), row.kind) << row.title;
        // A new table starts with each column switched on; hiding one is left to the dialogs.
        EXPECT_TRUE(column->isEnabled()) << row.title;
        EXPECT_FALSE(titles.contains(column->name())) << row.title;
        titles.insert(column->name());
        // Comes after the name and kind checks, as the kind written in the row decides how the
        // value is read.
        expectSource(*column, row, lazy, *clip);
    }
}

TEST_F(BinColumnTablesTest, RestrictedTableIsTheFullTablesRowsInItsOwnOrder)
{
    BinTableColumns const restricted(true);
    // Fatal like the next count: the loop runs to the table's size and uses the same index on
    // restrictedTitles.
    ASSERT_EQ(restricted.size(), 98);
    ASSERT_EQ(std::size(restrictedTitles), 98u);
    boost::shared_ptr<TOVA::Clip> const clip = rawClip();
    TOVA::LazyClip lazy(clip, 2);
    for (int i = 0; i < restricted.size(); ++i) {
        boost::shared_ptr<BrowserTableColumn> const column = restricted.get(i);
        EXPECT_EQ(column->name(), QLatin1String(restrictedTitles[i])) << "row " << i + 1;
        // Looked up by the column's own name rather than by position, because the two tables are
        // ordered differently. A title that the full table lacks gives null, and the assertion
        // stops before it is used.
        Row const* row = fullRow(column->name());
        ASSERT_TRUE(row) << restrictedTitles[i];
        // Class and source come from the full catalogue, so the same title cannot stand for
        // different data in the two tables.
        EXPECT_EQ(kindOf(*column), row->kind) << row->title;
        EXPECT_TRUE(column->isEnabled());
        expectSource(*column, *row, lazy, *clip);
    }
}

TEST_F(BinColumnTablesTest, ContainerLookupsAndEnabledStateBelongToOneTable)
{
    BinTableColumns const full(false);
    BinTableColumns const other(false);
    // An index outside the table, on either side, gives a null pointer, so callers can test the
    // result instead of the range.
    EXPECT_FALSE(full.get(-1));
    EXPECT_FALSE(full.get(full.size()));
    // Through getAll: the copy shares the table's columns, not other tables' ones.
    full.getAll().at(0)->setEnabled(false);
    EXPECT_FALSE(full.get(0)->isEnabled());
    // Each table creates its own column objects, so switching off Name in one leaves it on in
    // another of the same kind. Const does not prevent the change, as it covers the table and not
    // the columns its shared pointers lead to.
    EXPECT_TRUE(other.get(0)->isEnabled());
    BinTreeModel model(nullptr, true);
    model.getColumnsNonRestricted()->get(0)->setEnabled(false);
    // The model holds both tables. Column 0 is Name in each, yet the two are separate objects with
    // separate flags.
    EXPECT_TRUE(model.getColumnsRestricted()->get(0)->isEnabled());
    // A disabled column answers as before.
    boost::shared_ptr<TOVA::Clip> const clip = rawClip();
    TOVA::LazyClip lazy(clip, 2);
    // Index 12 is Resolution, the thirteenth row of the catalogue.
    boost::shared_ptr<BrowserTableColumn> const resolution = full.get(12);
    // Taken while the column is still enabled, to compare with the read after it is switched off:
    // the flag governs whether the column is displayed, not what it answers.
    QVariant const shown = resolution->data(lazy, Qt::DisplayRole);
    resolution->setEnabled(false);
    EXPECT_EQ(resolution->data(lazy, Qt::DisplayRole), shown);
    // With no translation installed the three translated titles read as written.
    int const lut = model.columnIndexByName(QStringLiteral("Clip 3D Lut"));
    // None of the three titles is in the restricted list, so finding them shows that the lookup
    // covers the full table. The index counts from 0, hence the test for 0 or more.
    EXPECT_GE(lut, 0);
    EXPECT_GE(model.columnIndexByName(QStringLiteral("3D Lut Enabled")), 0);
    EXPECT_GE(model.columnIndexByName(QStringLiteral("CDL: Enabled")), 0);
    // An unknown title gives -1, so check the result before using it as an index.
    EXPECT_EQ(model.columnIndexByName(QStringLiteral("No Such Column")), -1);
}
