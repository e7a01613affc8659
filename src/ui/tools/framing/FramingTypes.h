#pragma once

#include <QList>
#include <QMetaType>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ClipFramingSettings;
namespace TOVA {
class Clip;
} // namespace TOVA

// The names the framing tools' signals and slots are written with; connections by name match on them.
using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
using ClipptrList = QList<Clipptr_t>;
using ClipFramingSettingsPtr = boost::shared_ptr<ClipFramingSettings>;
// A frame number in the tools' signals and slots.
using nframe_t = std::int64_t;

namespace FramingTypes {
// Registers the framing and clip pointers under both spellings, for queued calls.
void registerMetaTypes();
} // namespace FramingTypes
