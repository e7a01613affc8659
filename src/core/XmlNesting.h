#pragma once

class QByteArray;

// The checks that run before an outside XML document is handed to the DOM parser.
namespace XmlNesting {

// The DOM parser recurses once per element and overflows the stack on deeply nested input (near 30,000
// levels on this Qt); no document we read comes near this depth.
constexpr int MaxNestingDepth = 256;

// Whether the text's elements nest no deeper than the cap, read as a stream without building a tree. Text
// that is not well-formed passes when its markup nests within the cap, so that the parser reports its own
// error for it.
bool nestsWithin(QByteArray const& xml, int maxDepth = MaxNestingDepth);

// Whether the document type declares entities. The DOM parser would expand them (a few lines can grow to
// gigabytes), so such a document is refused rather than read.
bool declaresEntities(QByteArray const& xml);

} // namespace XmlNesting
