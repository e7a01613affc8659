#pragma once

#include "project/PresetTreeData.h"

class QDomDocument;
class QDomElement;

// The "LookPresets" section of a legacy project or preset file: the look preset folder tree.
namespace LookPresetXml {

// The tree of the section; an empty pointer when the document has none.
boost::shared_ptr<PresetTreeData> load(QDomDocument const& document);
// Reads the folder element's direct children into the folder node, recursively.
void load(QDomDocument const& document, QDomElement const& folderElement,
          boost::shared_ptr<PresetTreeData>& folder);
// Appends the section; nothing for an empty pointer or a root without children.
void save(QDomDocument& document, boost::shared_ptr<PresetTreeData> root);
// Appends one node's element, with its subtree, to the parent.
void save(QDomDocument& document, QDomElement& parent, boost::shared_ptr<PresetTreeData> node);

} // namespace LookPresetXml
