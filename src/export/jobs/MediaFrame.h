#pragma once

#include "frames/Mode.h"
#include "look/OutputTransformSettings.h"
#include "time/TimeCode.h"

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <optional>

struct ExportOutputOptions;
class ClipMetadataStore;

namespace TOVA {
class Clip;
class TovaZarnImage;
} // namespace TOVA

// The per-export settings a job hands to its exporters and inside every frame.
struct SettingsGroup
{
    boost::shared_ptr<ExportOutputOptions> outputOptions;
    boost::shared_ptr<ClipMetadataStore> clipMetadata;
    std::map<QByteArray, QByteArray> extraSettings;
};

// One rendered frame as handed to the exporters. Its members do not change after construction, so copies
// can be read on several threads; the image is shared, not copied.
class MediaFrame
{
public:
    MediaFrame();
    MediaFrame(boost::shared_ptr<TOVA::Clip> clip, SettingsGroup const& settings,
               boost::shared_ptr<TOVA::TovaZarnImage> image, std::int64_t exportFrameIndex,
               std::int64_t clipFrame,
               OutputTransformSettings::OutputTransformSettings_t const& outputTransform,
               std::optional<TimeCode> const& recordTimeCode = std::nullopt,
               TOVA::framerate_t const& recordRate = TOVA::framerate_t());

    boost::shared_ptr<TOVA::Clip> clip;
    std::int64_t exportFrameIndex = 0;
    std::int64_t clipFrame = 0;
    SettingsGroup settings;
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    // The clip's time code at the clip frame; a timeline export's record time code when it carries one.
    QString timecode;
    // Set when the frame carries its timeline's record time code in place of its clip's.
    std::optional<TimeCode> recordTimeCode;
    // The rate that record time code counts at, the timeline's; all zero without one.
    TOVA::framerate_t recordRate{};
    OutputTransformSettings::OutputTransformSettings_t outputTransform{};
};

MediaFrame make_mediaframe(boost::shared_ptr<TOVA::Clip> clip, SettingsGroup const& settings,
                           boost::shared_ptr<TOVA::TovaZarnImage> image, std::int64_t exportFrameIndex,
                           std::int64_t clipFrame,
                           OutputTransformSettings::OutputTransformSettings_t const& outputTransform,
                           std::optional<TimeCode> const& recordTimeCode = std::nullopt,
                           TOVA::framerate_t const& recordRate = TOVA::framerate_t());
