/*
 * Ties the shared preset tree reader and writer to the element names of look presets. Loading and
 * saving go through one layout, so a changed name takes effect in both directions and older
 * documents would no longer match it.
 */
#include "project/legacy/LookPresetXml.h"

#include "project/legacy/PresetTreeXml.h"

namespace {

// The four names are told apart by position alone, so their order must follow the fields of
// Layout.
const PresetTreeXml::Layout kLookPresetLayout{QLatin1String("LookPresets"), QLatin1String("PresetFolder"),
                                              QLatin1String("Preset"), QLatin1String("look_id")};

} // namespace

namespace LookPresetXml {

boost::shared_ptr<PresetTreeData> load(QDomDocument const& document)
{
    return PresetTreeXml::load(kLookPresetLayout, document);
}

void load(QDomDocument const&, QDomElement const& folderElement, boost::shared_ptr<PresetTreeData>& folder)
{
    PresetTreeXml::loadChildren(kLookPresetLayout, folderElement, folder);
}

void save(QDomDocument& document, boost::shared_ptr<PresetTreeData> root)
{
    PresetTreeXml::save(kLookPresetLayout, document, root);
}

void save(QDomDocument& document, QDomElement& parent, boost::shared_ptr<PresetTreeData> node)
{
    PresetTreeXml::saveNode(kLookPresetLayout, document, parent, node);
}

} // namespace LookPresetXml
