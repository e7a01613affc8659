#pragma once

#include <QXmlStreamReader>

class QByteArray;
class QDomDocument;
class QString;

// The checks that run before an outside XML document is handed to the DOM parser.
namespace XmlNesting {

// The DOM parser recurses once per element and overflows the stack on deeply nested input (near 30,000
// levels on this Qt); no document we read comes near this depth.
constexpr int MaxNestingDepth = 256;

// The characters of a document as it is parsed: by its byte-order mark (UTF-8, UTF-16), by a first
// character in UTF-16, else by the encoding its declaration names (matched as the toolkit's codecs match
// names), else as UTF-8. The checks read these and the DOM parse is handed them, so markup hidden in an
// encoding a byte scan cannot read (UTF-7) is seen by both or by neither.
QString decoded(QByteArray const& xml);

// Whether the document's elements nest no deeper than the cap, read as a stream without building a tree.
// Text that is not well-formed passes when its markup nests within the cap, so that the parser reports
// its own error for it.
bool nestsWithin(QByteArray const& xml, int maxDepth = MaxNestingDepth);

// Whether the document type declares entities. The DOM parser would expand them (a few lines can grow to
// gigabytes), so such a document is refused rather than read.
bool declaresEntities(QByteArray const& xml);

// Why an outside document may not reach a parser ("entity declarations are not read", "elements nest
// deeper than 256 levels"); empty when it may. The text form is checked as it stands.
QString refusal(QByteArray const& xml, int maxDepth = MaxNestingDepth);
QString refusal(QString const& text, int maxDepth = MaxNestingDepth);

// The DOM parse of every document read from outside: refused with refusal()'s reason (line and column 0)
// before the parser sees it, otherwise the parser's own answer on the characters that were checked.
bool setContent(QDomDocument& document, QByteArray const& xml, bool namespaceProcessing,
                QString* message = nullptr, int* line = nullptr, int* column = nullptr);
bool setContent(QDomDocument& document, QString const& xml, bool namespaceProcessing,
                QString* message = nullptr, int* line = nullptr, int* column = nullptr);

// The next token of a stream reader over an outside document. A document type that declares entities
// ends the read with refusal()'s error: the reader would expand each use (a few hundred kilobytes can grow
// to gigabytes of text).
QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader);

} // namespace XmlNesting
