#pragma once

#include "effects/ZarnXMLFwd.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <tinyxml2.h>
#include <utility>

// The XML layer of session data, over tinyxml2. Stored session texts keep the printed form of the
// earlier XML library (empty elements as "<x />", four-space indent, one line per element, a single text
// child on its element's line), so files written before and after compare equal.
namespace ZarnXML {

using TiXmlDocument = tinyxml2::XMLDocument;
using TiXmlNode = tinyxml2::XMLNode;

// A document that condenses white space in text (trimmed, inner runs as one space), as session readers
// expect of values split across lines.
class Document : public TiXmlDocument
{
public:
    Document() : TiXmlDocument(true, tinyxml2::COLLAPSE_WHITESPACE) {}

    // False for text that does not parse, an empty text included.
    bool parse(QByteArray const& text);
};

// Prints a document or an element in the form described above. With an empty indent and line break the
// same form comes out packed on one line (the compact index files of project bundles).
class TiXmlPrinter : public tinyxml2::XMLVisitor
{
public:
    explicit TiXmlPrinter(std::string indent = "    ", std::string lineBreak = "\n")
        : m_indent(std::move(indent)), m_lineBreak(std::move(lineBreak))
    {
    }

    bool VisitEnter(tinyxml2::XMLElement const& element, tinyxml2::XMLAttribute const* attribute) override;
    bool VisitExit(tinyxml2::XMLElement const& element) override;
    bool Visit(tinyxml2::XMLText const& text) override;
    bool Visit(tinyxml2::XMLComment const& comment) override;
    bool Visit(tinyxml2::XMLDeclaration const& declaration) override;
    bool Visit(tinyxml2::XMLUnknown const& unknown) override;

    std::string const& str() const { return m_buffer; }

    // The printed text of a whole document.
    static QByteArray print(TiXmlDocument const& document);
    // Prints the document into this printer, which starts empty again.
    QByteArray printDocument(TiXmlDocument const& document);

private:
    void indent();
    void lineBreak() { m_buffer += m_lineBreak; }

    std::string m_indent;
    std::string m_lineBreak;
    std::string m_buffer;
    int m_depth = 0;
    bool m_simpleText = false;
};

// Escapes &, <, >, quotes and control characters as the printed form does.
std::string encode(char const* text);

// A number as C's "%.*g" writes it, whatever the process locale: session files never carry a decimal comma.
std::string formatGeneral(double value, int precision = 6);

// Sets an attribute from texts given as QStrings (UTF-8 in the document).
void setAttribute(TiXmlElement* element, QString const& name, QString const& value);
// The attribute's value, or null when the element has none of that name.
char const* attribute(TiXmlElement const* element, QString const& name);

// A switch as our writers and other programs write one: "true" or "false" in any case, "1" or "0"; false,
// the value untouched, for any other text.
bool parseFlag(QString const& text, bool& value);

// A CDL element's text (Slope, Offset, Power: three numbers; Saturation: one) as exactly that many finite
// numbers split at white space, every sidecar and effect reader's rule. Empty when read into values (left
// untouched otherwise); else why not, as "the value \"…\" of NAME is not …".
QString readCdlNumbers(QString const& text, QString const& name, int count, float* values);

} // namespace ZarnXML
