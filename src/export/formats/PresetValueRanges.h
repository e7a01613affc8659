#pragma once

#include <QString>

class ExportPreset;

// The values each numeric and named field of an export preset and its formats can hold, as the export
// dialogs offer them. A preset file edited by hand may hold others, which no export would honour as written.
namespace PresetValueRanges {

// The first field of the preset, or of one of its formats, that holds a value it cannot hold, in a user's
// words ("its FileCreationMode is 9999, which is none of 0 to 2"); empty when there is none.
QString fault(ExportPreset const& preset);

} // namespace PresetValueRanges
