#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

class ExportPreset;
class TranscodeGuiSettings;

namespace TOVA {
class Clip;
}

namespace TranscodeHelpers {

// Widens the clips about to be exported by their handles, never past either end of a clip; the handle
// sizes record the frames really added. With the preset's in and out points ignored, every clip spans
// its whole length instead. A negative handle count counts as none.
void adjustClipHandles(boost::shared_ptr<TranscodeGuiSettings> const& settings,
                       QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                       boost::shared_ptr<ExportPreset> preset);

} // namespace TranscodeHelpers
