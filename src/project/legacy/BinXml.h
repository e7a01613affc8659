#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class QDomDocument;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The "Bins" and "BinTree" sections of a legacy project: the bins with their contents, and their nesting.
namespace BinXml {

typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

// The root of the rebuilt tree; empty when the first "BinNode" names no bin. Each bin is placed once: a
// node that would place a bin again (a cycle or a repeat) is skipped with a warning, as is its subtree, and
// nodes that name no bin are skipped. Without nesting, an "Untitled" root holds every bin and sequence.
LazyClipPtr load(QDomDocument const& document, QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips,
                 QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines);

// Appends both sections; nothing for an empty root.
void save(QDomDocument& document, LazyClipPtr const& root,
          QMap<boost::shared_ptr<TOVA::Clip>, QString> const& clips,
          QMap<boost::shared_ptr<TIMELINE::TimeLine_Core>, QString> const& timelines);

} // namespace BinXml
