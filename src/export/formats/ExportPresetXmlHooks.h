#pragma once

// Hands the preset writer and reader to the project layer, which stores presets in project files but
// sits below this module.
namespace ExportPresetXmlHooks {

void install();

} // namespace ExportPresetXmlHooks
