#pragma once

#include <QDomElement>
#include <QList>

class QByteArray;
class QDomNodeList;

// The DOM look-ups of every legacy reader, and the checks that run before a document is parsed.
namespace XmlHelpers {

// The DOM parser recurses once per element and overflows the stack on deeply nested input; no legacy
// document comes near this depth.
constexpr int MaxNestingDepth = 256;

// The element nodes of the list, in list order; text, comments and instructions are dropped.
QList<QDomElement> toElements(QDomNodeList const& nodes);

// The first element of that tag anywhere below the element, in document order; null when there is none.
QDomElement firstElementOf(QDomElement const& element, QString const& tagName);

// Whether the text's elements nest no deeper than the cap, read as a stream without building a tree. Text
// that is not well-formed passes when its markup nests within the cap, so that the parser reports its own
// error for it.
bool nestsWithin(QByteArray const& xml, int maxDepth = MaxNestingDepth);

// Whether the document type declares an entity, which the DOM parser would expand without limit; no
// legacy document declares one. Read in the document's own encoding up to its first element; text the
// stream reader stops at before that is searched as bytes.
bool declaresEntities(QByteArray const& xml);

} // namespace XmlHelpers
