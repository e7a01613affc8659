#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace TOVA {
class Clip;
} // namespace TOVA

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

using nframe_t = std::int64_t;
typedef boost::shared_ptr<TOVA::Clip> Clipptr_t;
typedef QList<Clipptr_t> ClipptrList;
typedef boost::shared_ptr<TIMELINE::TimeLine_Core> SequencePtr;

// The ids of the edit tools, as the display settings store the current one.
namespace TimelineTool {
constexpr int Select = 0;
constexpr int Roll = 3;
constexpr int Ripple = 4;
constexpr int Zoom = 5;
} // namespace TimelineTool
