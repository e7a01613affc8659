#pragma once

#include <boost/shared_ptr.hpp>

class ExportPreset;

// Whether a preset can be exported here, before the export tool sends it.
namespace PresetValidation {

// 0 when it can; -1 the QuickTime service failed to start, -2 H.264 above 1080p. Nothing here refuses
// a preset, so the answer is always 0.
int supportedPreset(boost::shared_ptr<ExportPreset> preset);

} // namespace PresetValidation
