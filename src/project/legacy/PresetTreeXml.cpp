/*
 * Converts a tree of preset folders and items to and from one section of a legacy project
 * document, taking the element names from a Layout. Reading finds the section, then its first
 * folder element, and fills a root folder from that element's children; writing walks the tree
 * back into elements. Both directions recurse with a depth counter against the same cap. Two of
 * the functions work on a subtree alone, without a section around it.
 */
#include "project/legacy/PresetTreeXml.h"

#include "core/Logger.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>

namespace {

using PresetTreeXml::Layout;

// Answers whether folders past the depth cap were dropped.
bool readFolder(Layout const& layout, QDomElement const& folderElement, PresetTreeData& folder, int depth)
{
    // The top folder is read at depth 1, so contents are read down to depth 64. A folder at depth
    // 65 still joins its parent, but stays empty.
    if (depth > PresetTreeXml::MaxFolderDepth)
        return true;
    bool dropped = false;
    for (QDomElement const& element : XmlHelpers::toElements(folderElement.childNodes())) {
        if (element.tagName() == layout.folder) {
            auto child = boost::shared_ptr<PresetTreeData>(new PresetTreeData(true));
            child->name = element.attribute(QStringLiteral("name"));
            child->expanded =
                element.attribute(QStringLiteral("expanded"), QStringLiteral("false")).toLower() ==
                QLatin1String("true");
            child->creationDate = element.attribute(QStringLiteral("creation_date"));
            // The call stands left of the "or" on purpose: the other way round, one cut branch
            // would leave every later sibling folder unread.
            dropped = readFolder(layout, element, *child, depth + 1) || dropped;
            folder.children.append(child);
        } else if (element.tagName() == layout.item) {
            auto child = boost::shared_ptr<PresetTreeData>(new PresetTreeData(false));
            child->name = element.attribute(QStringLiteral("name"));
            child->id = element.attribute(layout.idAttribute);
            child->creationDate = element.attribute(QStringLiteral("creation_date"));
            folder.children.append(child);
        }
    }
    return dropped;
}

void writeNode(Layout const& layout, QDomDocument& document, QDomElement& parent, PresetTreeData const* node,
               int depth)
{
    // The top node counts as 0 here but as 1 in readFolder, so depth 64 here is the depth 65 that
    // reading keeps as an empty folder. A tree from load is therefore written whole.
    if (!node || depth > PresetTreeXml::MaxFolderDepth)
        return;
    if (node->folder) {
        QDomElement element = document.createElement(layout.folder);
        element.setAttribute(QStringLiteral("name"), node->name);
        element.setAttribute(QStringLiteral("expanded"),
                             node->expanded ? QStringLiteral("true") : QStringLiteral("false"));
        element.setAttribute(QStringLiteral("creation_date"), node->creationDate);
        for (auto const& child : node->children)
            writeNode(layout, document, element, child.get(), depth + 1);
        parent.appendChild(element);
    } else {
        QDomElement element = document.createElement(layout.item);
        element.setAttribute(QStringLiteral("name"), node->name);
        element.setAttribute(layout.idAttribute, node->id);
        element.setAttribute(QStringLiteral("creation_date"), node->creationDate);
        parent.appendChild(element);
    }
}

} // namespace

namespace PresetTreeXml {

boost::shared_ptr<PresetTreeData> load(Layout const& layout, QDomDocument const& document)
{
    const QDomElement section = XmlHelpers::firstElementOf(document.documentElement(), layout.section);
    // An empty pointer means no section; a section without a folder element gives an empty root
    // folder instead.
    if (section.isNull())
        return boost::shared_ptr<PresetTreeData>();
    auto root = boost::shared_ptr<PresetTreeData>(new PresetTreeData(true));
    // Only the children of this element are read; its own name, expanded state and date are not
    // carried over to the root.
    const QDomElement rootFolder = XmlHelpers::firstElementOf(section, layout.folder);
    if (!rootFolder.isNull())
        loadChildren(layout, rootFolder, root);
    return root;
}

void loadChildren(Layout const& layout, QDomElement const& folderElement,
                  boost::shared_ptr<PresetTreeData>& folder)
{
    // New nodes are added after those the folder already has, and a cut tree is logged once per
    // call, however many branches were cut.
    if (folder && readFolder(layout, folderElement, *folder, 1))
        Logger::Instance().log(Logger::LevelWarning,
                               "Preset tree nested deeper than %d folders; the rest is skipped",
                               PresetTreeXml::MaxFolderDepth);
}

void save(Layout const& layout, QDomDocument& document, boost::shared_ptr<PresetTreeData> const& root)
{
    // A root without children leaves no section behind, so a later load answers with an empty
    // pointer.
    if (!root || root->children.isEmpty())
        return;
    QDomElement section = document.createElement(layout.section);
    writeNode(layout, document, section, root.get(), 0);
    document.documentElement().appendChild(section);
}

void saveNode(Layout const& layout, QDomDocument& document, QDomElement& parent,
              boost::shared_ptr<PresetTreeData> const& node)
{
    writeNode(layout, document, parent, node.get(), 0);
}

} // namespace PresetTreeXml
