#include "core/XmlNesting.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QTextCodec>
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

// The encoding named by the declaration at the start of ASCII-compatible text, or empty.
QByteArray declaredEncoding(QByteArray const& xml)
{
    if (!xml.startsWith("<?xml"))
        return QByteArray();
    const int end = xml.indexOf("?>");
    const QByteArray declaration = xml.left(end < 0 ? 0 : end);
    int at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    at += 8;
    auto skipSpace = [&] {
        while (at < declaration.size() && (declaration.at(at) == ' ' || declaration.at(at) == '\t' ||
                                           declaration.at(at) == '\n' || declaration.at(at) == '\r'))
            ++at;
    };
    skipSpace();
    if (at >= declaration.size() || declaration.at(at) != '=')
        return QByteArray();
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
        return QByteArray();
    const char quote = declaration.at(at);
    const int close = declaration.indexOf(quote, at + 1);
    return close < 0 ? QByteArray() : declaration.mid(at + 1, close - at - 1);
}

QString decodedWith(int mib, QByteArray const& bytes)
{
    QTextCodec* const codec = QTextCodec::codecForMib(mib);
    return codec ? codec->toUnicode(bytes) : QString();
}

} // namespace

namespace XmlNesting {

QString decoded(QByteArray const& xml)
{
    constexpr int utf8 = 106;
    constexpr int utf16BigEndian = 1013;
    constexpr int utf16LittleEndian = 1014;
    if (xml.startsWith("\xEF\xBB\xBF"))
        return decodedWith(utf8, xml.mid(3));
    if (xml.startsWith("\xFF\xFE"))
        return decodedWith(utf16LittleEndian, xml.mid(2));
    if (xml.startsWith("\xFE\xFF"))
        return decodedWith(utf16BigEndian, xml.mid(2));
    if (xml.size() >= 2 && xml.at(0) == '<' && xml.at(1) == 0)
        return decodedWith(utf16LittleEndian, xml);
    if (xml.size() >= 2 && xml.at(0) == 0 && xml.at(1) == '<')
        return decodedWith(utf16BigEndian, xml);
    // Named as the toolkit's codecs match names (case and punctuation aside), so "UTF-7 " is UTF-7 here
    // as it is to the DOM parser; a name no codec has leaves UTF-8, as it does there.
    if (QByteArray const name = declaredEncoding(xml); !name.isEmpty()) {
        if (QTextCodec* const codec = QTextCodec::codecForName(name))
            return codec->toUnicode(xml);
    }
    return decodedWith(utf8, xml);
}

} // namespace XmlNesting

namespace {

// Whether the elements of the text nest no deeper than the cap. The stream reader reads the same
// characters the DOM parser will; where it stops early the rest is counted by markup alone.
bool textNestsWithin(QString const& text, int maxDepth)
{
    QXmlStreamReader reader(text);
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
    // attribute, an encoding name it refuses).
    return !reader.hasError() || markupNestsWithin(text.toUtf8(), maxDepth);
}

bool textDeclaresEntities(QString const& text)
{
    QXmlStreamReader reader(text);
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
    // Text the stream reader stops at is searched as characters, so no declaration hides behind an error.
    const int doctype = text.indexOf(QLatin1String("<!DOCTYPE"));
    return doctype >= 0 && text.indexOf(QLatin1String("<!ENTITY"), doctype) >= 0;
}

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

namespace XmlNesting {

bool nestsWithin(QByteArray const& xml, int maxDepth)
{
    return textNestsWithin(decoded(xml), maxDepth);
}

bool declaresEntities(QByteArray const& xml)
{
    return textDeclaresEntities(decoded(xml));
}

QString refusal(QString const& text, int maxDepth)
{
    // Entities first: the nesting scan must not be the one to expand them.
    if (textDeclaresEntities(text))
        return entitiesRefused();
    if (!textNestsWithin(text, maxDepth))
        return QStringLiteral("elements nest deeper than %1 levels").arg(maxDepth);
    return QString();
}

QString refusal(QByteArray const& xml, int maxDepth)
{
    return refusal(decoded(xml), maxDepth);
}

bool setContent(QDomDocument& document, QByteArray const& xml, bool namespaceProcessing, QString* message,
                int* line, int* column)
{
    // The parser is handed the very characters that were checked: left to decode the bytes itself, it
    // could read markup the checks never saw.
    return setContent(document, decoded(xml), namespaceProcessing, message, line, column);
}

bool setContent(QDomDocument& document, QString const& xml, bool namespaceProcessing, QString* message,
                int* line, int* column)
{
    if (QString const why = refusal(xml); !why.isEmpty())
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
