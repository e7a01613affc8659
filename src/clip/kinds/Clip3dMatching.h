#pragma once

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
} // namespace TOVA

// Proposes the eye offset of a stereo pair from the start time codes of its two clips.
class Clip3dMatching
{
public:
    // Right start minus left start in frames (positive: the right clip started later); 0 when a clip is
    // missing or the difference passes half the shorter clip.
    static int getOffsetFromTimecodes(boost::shared_ptr<TOVA::Clip> const& left,
                                      boost::shared_ptr<TOVA::Clip> const& right);
};
