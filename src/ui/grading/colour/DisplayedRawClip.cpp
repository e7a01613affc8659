/*
 * Finds the raw clip behind a displayed one by trying the clip itself, then the clip a still
 * holds; a null clip fails both casts and gives null.
 */
#include "ui/grading/colour/DisplayedRawClip.h"

#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillClip.h"

#include <boost/pointer_cast.hpp>

namespace GradingColour {

boost::shared_ptr<TOVA::K7QClip> displayedRawClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (auto raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip))
        return raw;
    if (auto still = boost::dynamic_pointer_cast<TOVA::StillClip>(clip))
        return boost::dynamic_pointer_cast<TOVA::K7QClip>(still->getClip());
    return {};
}

} // namespace GradingColour
