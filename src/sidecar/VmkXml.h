#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// Reading rules shared by every sidecar reader and by the saver's scan of the file it replaces.
namespace VmkXml {

// The next token; a document type that declares entities is an error, since the stream reader would
// expand them without limit.
QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader);
// Reads to the end of the current element, counting nested elements of any name.
void skipCurrentElement(QXmlStreamReader& reader);
// Copies the current element, its attributes and everything up to its matching end tag, as UTF-8 text;
// without the element, only what lies between its tags.
QByteArray readXmlUntilEndOfElement(QXmlStreamReader& reader, bool withElement = true);

// Whether a path read from a file leads to a regular file of at most maxSize bytes (never a FIFO or a
// device, which would block or never end).
bool isRegularFileUpTo(QString const& path, std::uintmax_t maxSize);

// The element of a sidecar document that holds the camera's own user information (stereo eye, stills), or
// null.
tinyxml2::XMLElement const* zarnInfo(tinyxml2::XMLDocument const& document);

// A finite number, or false (empty texts, "nan" and "inf" are malformed).
bool parseFloat(QString const& text, float& value);
// The first value in an effect module's XML (an attribute, or a word of an element's text) that reads as a
// number that is not finite, and the name of what holds it; false when there is none.
bool findNonFiniteValue(QByteArray const& content, QString& value, QString& name);
// The leading decimal integer of the text in the C locale, 0 when it does not start with one.
int toInt(std::string const& text);

} // namespace VmkXml
