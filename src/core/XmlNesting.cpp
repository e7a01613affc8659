#include "core/XmlNesting.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QXmlStreamReader>

namespace {

bool startsAt(QByteArray const& text, int position, char const* prefix)
{
    const int length = int(qstrlen(prefix));
    return position + length <= text.size() &&
           qstrncmp(text.constData() + position, prefix, uint(length)) == 0;
}

// The end of a declaration ("<!DOCTYPE ...>") that starts at the position, or -1. An internal subset ends
// at its first "]" before ">": ending early only counts more text as markup, never less.
int declarationEnd(QByteArray const& text, int position)
{
    int at = position + 2;
    while (at < text.size() && text.at(at) != '>' && text.at(at) != '[')
        ++at;
    if (at >= text.size() || text.at(at) == '>')
        return at < text.size() ? at + 1 : -1;
    for (int bracket = text.indexOf(']', at); bracket >= 0; bracket = text.indexOf(']', bracket + 1)) {
        int next = bracket + 1;
        while (next < text.size() && (text.at(next) == ' ' || text.at(next) == '\t' ||
                                      text.at(next) == '\n' || text.at(next) == '\r'))
            ++next;
        if (next < text.size() && text.at(next) == '>')
            return next + 1;
    }
    return -1;
}

int skipPast(QByteArray const& text, int from, char const* terminator)
{
    const int at = text.indexOf(terminator, from);
    return at < 0 ? -1 : at + int(qstrlen(terminator));
}

// Counts element depth from the markup alone, without entities or checks: comments, sections,
// instructions and declarations are skipped, quoted values inside a tag are passed over, and a closing tag
// never takes the depth below zero.
bool markupNestsWithin(QByteArray const& text, int maxDepth)
{
    int depth = 0;
    int at = 0;
    while ((at = text.indexOf('<', at)) >= 0) {
        if (startsAt(text, at, "<!--")) {
            at = skipPast(text, at + 4, "-->");
        } else if (startsAt(text, at, "<![CDATA[")) {
            at = skipPast(text, at + 9, "]]>");
        } else if (startsAt(text, at, "<?")) {
            at = skipPast(text, at + 2, "?>");
        } else if (startsAt(text, at, "<!")) {
            at = declarationEnd(text, at);
        } else if (startsAt(text, at, "</")) {
            depth = qMax(0, depth - 1);
            at = skipPast(text, at + 2, ">");
        } else {
            int end = at + 1;
            char quote = 0;
            for (; end < text.size(); ++end) {
                const char c = text.at(end);
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (end >= text.size())
                break;
            if (text.at(end - 1) != '/' && ++depth > maxDepth)
                return false;
            at = end + 1;
        }
        if (at < 0)
            break;
    }
    return true;
}

// Markup in UTF-16 (by its byte-order mark or its first character) made UTF-8 for the markup count.
QByteArray asUtf8(QByteArray const& xml)
{
    if (xml.size() < 2)
        return xml;
    const uchar first = uchar(xml.at(0));
    const uchar second = uchar(xml.at(1));
    const bool littleEndian = (first == 0xFF && second == 0xFE) || (first == '<' && second == 0);
    const bool bigEndian = (first == 0xFE && second == 0xFF) || (first == 0 && second == '<');
    if (!littleEndian && !bigEndian)
        return xml;
    QString text;
    text.resize(xml.size() / 2);
    for (int i = 0; i < text.size(); ++i) {
        const uchar a = uchar(xml.at(2 * i));
        const uchar b = uchar(xml.at(2 * i + 1));
        text[i] = littleEndian ? QChar(ushort(a | (b << 8))) : QChar(ushort((a << 8) | b));
    }
    return text.toUtf8();
}

} // namespace

namespace XmlNesting {

bool nestsWithin(QByteArray const& xml, int maxDepth)
{
    QXmlStreamReader reader(xml);
    // Prefixes are not resolved here: an undeclared one must not end the scan early.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The DOM parser accepts some text the stream reader stops at (an undeclared entity, a repeated
    // attribute, an unknown encoding), so the rest is counted by markup alone.
    return !reader.hasError() || markupNestsWithin(asUtf8(xml), maxDepth);
}

bool declaresEntities(QByteArray const& xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    // The declaration stands before the root element; nothing past it is read, nor any entity expanded.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return !reader.entityDeclarations().isEmpty() ||
                   reader.text().contains(QLatin1String("<!ENTITY"));
        if (token == QXmlStreamReader::StartElement)
            return false;
    }
    // Text the stream reader stops at is searched as bytes, so no declaration hides behind an error.
    const QByteArray text = asUtf8(xml);
    const int doctype = text.indexOf("<!DOCTYPE");
    return doctype >= 0 && text.indexOf("<!ENTITY", doctype) >= 0;
}

namespace {

QString entitiesRefused()
{
    return QStringLiteral("entity declarations are not read");
}

bool refuse(QString const& why, QString* message, int* line, int* column)
{
    if (message)
        *message = why;
    if (line)
        *line = 0;
    if (column)
        *column = 0;
    return false;
}

} // namespace

QString refusal(QByteArray const& xml, int maxDepth)
{
    // Entities first: the nesting scan must not be the one to expand them.
    if (declaresEntities(xml))
        return entitiesRefused();
    if (!nestsWithin(xml, maxDepth))
        return QStringLiteral("elements nest deeper than %1 levels").arg(maxDepth);
    return QString();
}

bool setContent(QDomDocument& document, QByteArray const& xml, bool namespaceProcessing, QString* message,
                int* line, int* column)
{
    if (QString const why = refusal(xml); !why.isEmpty())
        return refuse(why, message, line, column);
    return document.setContent(xml, namespaceProcessing, message, line, column);
}

bool setContent(QDomDocument& document, QString const& xml, bool namespaceProcessing, QString* message,
                int* line, int* column)
{
    if (QString const why = refusal(xml.toUtf8()); !why.isEmpty())
        return refuse(why, message, line, column);
    return document.setContent(xml, namespaceProcessing, message, line, column);
}

QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader)
{
    QXmlStreamReader::TokenType const token = reader.readNext();
    if (token == QXmlStreamReader::DTD &&
        (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY"))))
        reader.raiseError(entitiesRefused());
    return reader.tokenType();
}

} // namespace XmlNesting
