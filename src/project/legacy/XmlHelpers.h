#pragma once

#include <QDomElement>
#include <QList>

class QDomNodeList;

// The DOM look-ups of every legacy reader.
namespace XmlHelpers {

// The element nodes of the list, in list order; text, comments and instructions are dropped.
QList<QDomElement> toElements(QDomNodeList const& nodes);

// The first element of that tag anywhere below the element, in document order; null when there is none.
QDomElement firstElementOf(QDomElement const& element, QString const& tagName);

} // namespace XmlHelpers
