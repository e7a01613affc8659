/*
 * Offers the two ways the readers search a DOM tree: filtering a node list down to its elements,
 * and finding the first descendant with a given tag.
 */
#include "project/legacy/XmlHelpers.h"

#include <QDomNodeList>

namespace XmlHelpers {

QList<QDomElement> toElements(QDomNodeList const& nodes)
{
    QList<QDomElement> elements;
    const int count = nodes.count();
    elements.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDomNode node = nodes.item(i);
        if (node.isElement())
            elements.append(node.toElement());
    }
    return elements;
}

QDomElement firstElementOf(QDomElement const& element, QString const& tagName)
{
    // Null in gives null out, which lets callers chain look-ups and test only the last result.
    if (element.isNull())
        return QDomElement();
    // Walked by hand rather than through elementsByTagName, which collects every match first.
    QDomNode node = element.firstChild();
    while (!node.isNull() && node != element) {
        if (node.isElement() && node.toElement().tagName() == tagName)
            return node.toElement();
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling. Stopping at the starting element
        // keeps the search from running on into whatever follows it.
        while (!node.isNull() && node != element && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == element)
            break;
        node = node.nextSibling();
    }
    return QDomElement();
}

} // namespace XmlHelpers
