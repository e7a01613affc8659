// Pairs the left-eye and right-eye raw clips of a stereo rig by name: the sixth character carries the eye
// ("L" or "D" left, "R" right) and the first 14 characters are shared by the two eyes of a take.
#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

class Make3dClipsFromFilenames
{
public:
    // One new 3D clip per pair, in ascending order of the left-eye names.
    static QList<boost::shared_ptr<TOVA::Clip>> get3dClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
};
