#pragma once

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
class K7QClip;
} // namespace TOVA

namespace GradingColour {

// The raw clip a displayed clip stands for: itself, or the raw clip a still was taken from; else null.
boost::shared_ptr<TOVA::K7QClip> displayedRawClip(boost::shared_ptr<TOVA::Clip> const& clip);

} // namespace GradingColour
