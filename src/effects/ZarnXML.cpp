/*
 * Reads and prints session XML over tinyxml2 and converts numbers and switches held in it.
 * Printing is a visitor walk: printDocument resets the printer and hands it to the document, which
 * calls VisitEnter, the visits of the children and VisitExit in document order while m_buffer
 * grows. m_depth and m_simpleText carry the layout from one call to the next, so the calls must
 * come in that nesting.
 */
#include "effects/ZarnXML.h"

#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ZarnXML {

bool Document::parse(QByteArray const& text)
{
    if (text.isEmpty())
        return false;
    return Parse(text.constData(), static_cast<std::size_t>(text.size())) == tinyxml2::XML_SUCCESS;
}

std::string encode(char const* text)
{
    std::string out;
    if (!text)
        return out;
    for (std::size_t i = 0; text[i]; ++i) {
        // Taken as unsigned so that UTF-8 bytes from 128 up pass through: as a negative char, 0xC3
        // would be below 32 and be escaped.
        unsigned char const c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (c < 32) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "&#x%02X;", static_cast<unsigned>(c));
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string formatGeneral(double value, int precision)
{
    char text[64];
    // to_chars writes no terminator, so the length comes from result.ptr. At precision 6, 1234567
    // becomes 1.23457e+06 and 0.5 stays 0.5.
    auto const result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return std::string(text, result.ptr);
}

void setAttribute(TiXmlElement* element, QString const& name, QString const& value)
{
    // The UTF-8 temporaries live until the call ends, which is enough because tinyxml2 copies both
    // texts.
    element->SetAttribute(name.toUtf8().constData(), value.toUtf8().constData());
}

char const* attribute(TiXmlElement const* element, QString const& name)
{
    // The pointer is into the document's own storage: it goes stale when the attribute is changed
    // or the document is cleared.
    return element->Attribute(name.toUtf8().constData());
}

void TiXmlPrinter::indent()
{
    for (int i = 0; i < m_depth; ++i)
        m_buffer += m_indent;
}

bool TiXmlPrinter::VisitEnter(tinyxml2::XMLElement const& element, tinyxml2::XMLAttribute const* attribute)
{
    indent();
    m_buffer += '<';
    m_buffer += element.Name();
    for (; attribute; attribute = attribute->Next()) {
        m_buffer += ' ';
        // A value holding a double quote is delimited by single quotes, as the earlier printer did.
        char const delimiter = std::strchr(attribute->Value(), '"') ? '\'' : '"';
        m_buffer += encode(attribute->Name());
        m_buffer += '=';
        m_buffer += delimiter;
        m_buffer += encode(attribute->Value());
        m_buffer += delimiter;
    }
    tinyxml2::XMLNode const* first = element.FirstChild();
    if (!first) {
        m_buffer += " />";
        lineBreak();
    } else {
        m_buffer += '>';
        // Only a lone plain text child stays on its element's line; text with siblings, or CDATA,
        // gets lines of its own.
        tinyxml2::XMLText const* text = first->ToText();
        if (text && first == element.LastChild() && !text->CData())
            m_simpleText = true;
        else
            lineBreak();
    }
    // Raised for an empty element too, because tinyxml2 calls VisitExit for it as well.
    ++m_depth;
    return true;
}

bool TiXmlPrinter::VisitExit(tinyxml2::XMLElement const& element)
{
    // Lowered before the early return, or each empty element would push what follows one indent
    // deeper.
    --m_depth;
    if (!element.FirstChild())
        return true;
    // One flag is enough: it is set only when the sole child is text, so no other element opens
    // before this one closes.
    if (m_simpleText)
        m_simpleText = false;
    else
        indent();
    m_buffer += "</";
    m_buffer += element.Name();
    m_buffer += '>';
    lineBreak();
    return true;
}

bool TiXmlPrinter::Visit(tinyxml2::XMLText const& text)
{
    if (text.CData()) {
        indent();
        m_buffer += "<![CDATA[";
        m_buffer += text.Value();
        m_buffer += "]]>";
        lineBreak();
    } else if (m_simpleText) {
        m_buffer += encode(text.Value());
    } else {
        indent();
        m_buffer += encode(text.Value());
        lineBreak();
    }
    return true;
}

bool TiXmlPrinter::Visit(tinyxml2::XMLComment const& comment)
{
    indent();
    m_buffer += "<!--";
    m_buffer += comment.Value();
    m_buffer += "-->";
    lineBreak();
    return true;
}

bool TiXmlPrinter::Visit(tinyxml2::XMLDeclaration const& declaration)
{
    indent();
    m_buffer += "<?";
    m_buffer += declaration.Value();
    m_buffer += "?>";
    lineBreak();
    return true;
}

bool TiXmlPrinter::Visit(tinyxml2::XMLUnknown const& unknown)
{
    indent();
    m_buffer += "<!";
    m_buffer += unknown.Value();
    m_buffer += '>';
    lineBreak();
    return true;
}

QByteArray TiXmlPrinter::print(TiXmlDocument const& document)
{
    return TiXmlPrinter().printDocument(document);
}

QByteArray TiXmlPrinter::printDocument(TiXmlDocument const& document)
{
    m_buffer.clear();
    m_depth = 0;
    m_simpleText = false;
    document.Accept(this);
    return QByteArray(m_buffer.data(), static_cast<int>(m_buffer.size()));
}

bool parseFlag(QString const& text, bool& value)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        value = true;
    else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        value = false;
    else
        return false;
    return true;
}

QString readCdlNumbers(QString const& text, QString const& name, int count, float* values)
{
    // Fewer or more numbers than the element holds would leave a default in place, or drop a value, unsaid.
    QVector<QStringRef> const words = text.splitRef(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Collected apart from values so that a bad third word cannot leave the first two already
    // stored.
    std::vector<float> read;
    for (QStringRef const& word : words) {
        bool ok = false;
        float const number = word.toFloat(&ok);
        // toFloat accepts inf and nan as numbers, hence the second test. Passing both texts to one
        // arg call fills them in a single pass, so a %2 within the word stays as it is.
        if (!ok || !std::isfinite(number))
            return QStringLiteral("the value \"%1\" of %2 is not a finite number").arg(word.toString(), name);
        read.push_back(number);
    }
    // Two numbers where three are wanted end here, with values still untouched.
    if (int(read.size()) != count)
        return QStringLiteral("the value \"%1\" of %2 is not %3")
            .arg(text, name, count == 1 ? QStringLiteral("one number") : QStringLiteral("three numbers"));
    std::copy(read.begin(), read.end(), values);
    return {};
}

} // namespace ZarnXML
