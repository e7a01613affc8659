/*
 * Answers 0 for every preset, null included, without reading it.
 */
#include "export/formats/PresetValidation.h"

namespace PresetValidation {

int supportedPreset(boost::shared_ptr<ExportPreset>)
{
    return 0;
}

} // namespace PresetValidation
