#pragma once

#include <QList>
#include <QMetaType>

#include <boost/shared_ptr.hpp>

class ClipFramingSettings;
namespace TOVA {
class Clip;
} // namespace TOVA

// The names the framing tools' signals and slots are written with; connections by name match on them.
using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
using ClipptrList = QList<Clipptr_t>;
using ClipFramingSettingsPtr = boost::shared_ptr<ClipFramingSettings>;

namespace FramingTypes {
// Registers both spellings of the framing and clip pointers, so that a signal written with one connects to
// a slot written with the other.
void registerMetaTypes();
} // namespace FramingTypes
