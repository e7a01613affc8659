#pragma once

#include "project/legacy/LegacyXmlMaps.h"

class QDomDocument;

// The "Bins" and "BinTree" sections of a legacy project: the bins with their contents, and their nesting.
namespace BinXml {

typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

// The root of the rebuilt tree; empty when the first "BinNode" names no bin. Each bin is placed once: a
// node that would place a bin again (a cycle or a repeat) is skipped with a warning, as is its subtree, and
// nodes that name no bin are skipped. Without nesting, an "Untitled" root holds every bin and sequence.
LazyClipPtr load(QDomDocument const& document, LegacyXml::ClipMap const& clips,
                 LegacyXml::TimelineMap const& timelines);

// Appends both sections; nothing for an empty root.
void save(QDomDocument& document, LazyClipPtr const& root, LegacyXml::ClipIds const& clips,
          LegacyXml::TimelineIds const& timelines);

} // namespace BinXml
