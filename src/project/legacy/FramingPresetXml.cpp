/*
 * Ties the shared preset tree reader and writer to the element names of framing presets. The four
 * functions pass the same layout to PresetTreeXml, so what is saved is looked up under the same
 * names on loading.
 */
#include "project/legacy/FramingPresetXml.h"

#include "project/legacy/PresetTreeXml.h"

namespace {

// The names are filled in by position and have the same type, so swapping two of them would still
// compile.
const PresetTreeXml::Layout kFramingPresetLayout{QLatin1String("FramingPresetsTree"),
                                                 QLatin1String("FramingPresetFolder"),
                                                 QLatin1String("FramingPresetItem"), QLatin1String("id")};

} // namespace

namespace FramingPresetXml {

boost::shared_ptr<PresetTreeData> load(QDomDocument const& document)
{
    return PresetTreeXml::load(kFramingPresetLayout, document);
}

void load(QDomDocument const&, QDomElement const& folderElement, boost::shared_ptr<PresetTreeData>& folder)
{
    PresetTreeXml::loadChildren(kFramingPresetLayout, folderElement, folder);
}

void save(QDomDocument& document, boost::shared_ptr<PresetTreeData> root)
{
    PresetTreeXml::save(kFramingPresetLayout, document, root);
}

void save(QDomDocument& document, QDomElement& parent, boost::shared_ptr<PresetTreeData> node)
{
    PresetTreeXml::saveNode(kFramingPresetLayout, document, parent, node);
}

} // namespace FramingPresetXml
