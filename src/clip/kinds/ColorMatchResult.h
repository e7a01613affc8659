#pragma once

#include <boost/shared_ptr.hpp>

namespace K7QSDK {
struct ClipMatchData;
} // namespace K7QSDK

namespace TOVA {

// The match data of a stereo pair's eyes before and after a colour match; each entry is empty or an
// independent copy. The undo command that carries it applies the after records on redo, the before ones
// on undo.
struct ColorMatchResult
{
    boost::shared_ptr<K7QSDK::ClipMatchData> leftBefore;
    boost::shared_ptr<K7QSDK::ClipMatchData> rightBefore;
    boost::shared_ptr<K7QSDK::ClipMatchData> leftAfter;
    boost::shared_ptr<K7QSDK::ClipMatchData> rightAfter;
};

} // namespace TOVA
