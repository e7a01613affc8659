#pragma once

#include "project/PresetTreeData.h"

#include <QDomElement>
#include <QLatin1String>

class QDomDocument;

// The layout both legacy preset sections share; only the element and id attribute names differ.
namespace PresetTreeXml {

// Preset folders nest a few levels in practice; deeper ones are dropped with a warning, so that a hostile
// file cannot exhaust the stack.
constexpr int MaxFolderDepth = 64;

struct Layout
{
    QLatin1String section;
    QLatin1String folder;
    QLatin1String item;
    QLatin1String idAttribute;
};

boost::shared_ptr<PresetTreeData> load(Layout const& layout, QDomDocument const& document);
void loadChildren(Layout const& layout, QDomElement const& folderElement,
                  boost::shared_ptr<PresetTreeData>& folder);
void save(Layout const& layout, QDomDocument& document, boost::shared_ptr<PresetTreeData> const& root);
void saveNode(Layout const& layout, QDomDocument& document, QDomElement& parent,
              boost::shared_ptr<PresetTreeData> const& node);

} // namespace PresetTreeXml
