/*
 * Reading helpers for VMK documents: zarnInfo searches a loaded tinyxml2 tree, while the rest work
 * on a stream reader, a path or plain text. Skipping, copying and the non-finite scan take their
 * tokens through readNext, so its refusal of entity declarations holds for all three.
 * skipCurrentElement and readXmlUntilEndOfElement leave an error in the reader, where the caller
 * has to look for it.
 */
#include "sidecar/VmkXml.h"

#include <QXmlStreamWriter>

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace VmkXml {

tinyxml2::XMLElement const* zarnInfo(tinyxml2::XMLDocument const& document)
{
    using tinyxml2::XMLElement;
    XMLElement const* root = document.RootElement();
    if (!root || std::string_view(root->Name()) != "sidecar")
        return nullptr;
    XMLElement const* info = root->FirstChildElement("clipuserinfo");
    XMLElement const* list = info ? info->FirstChildElement("userinfolist") : nullptr;
    // A missing level leaves the loop without a start and gives null. The tag name of an item is
    // not tested; the first one named ZARNINFO wins.
    for (XMLElement const* item = list ? list->FirstChildElement() : nullptr; item;
         item = item->NextSiblingElement()) {
        char const* name = item->Attribute("name");
        if (name && std::string_view(name) == "ZARNINFO")
            return item;
    }
    return nullptr;
}

QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader)
{
    QXmlStreamReader::TokenType const token = reader.readNext();
    if (token == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty())
        reader.raiseError(QStringLiteral("Entity declarations are not allowed in a VMK file."));
    // raiseError() makes the current token Invalid, so the type is asked of the reader again
    // instead of returning the earlier token.
    return reader.tokenType();
}

void skipCurrentElement(QXmlStreamReader& reader)
{
    // The element's own start tag is already read. With one child inside, the depth goes 1, 2, 1,
    // 0. An error also ends the loop, through atEnd().
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        QXmlStreamReader::TokenType const token = readNext(reader);
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

QByteArray readXmlUntilEndOfElement(QXmlStreamReader& reader, bool withElement)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(false);
    // The reader must stand on the start tag here, since this copies the current token with its
    // attributes.
    if (withElement)
        writer.writeCurrentToken(reader);
    int depth = 1;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = readNext(reader);
        if (reader.hasError())
            break;
        // The matching end tag leaves the loop before it is copied; it is added below only when
        // the element itself was wanted.
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement && --depth == 0)
            break;
        writer.writeCurrentToken(reader);
    }
    if (withElement)
        writer.writeEndElement();
    return bytes;
}

bool isRegularFileUpTo(QString const& path, std::uintmax_t maxSize)
{
    std::error_code error;
    std::filesystem::path const file(path.toStdString());
    // The overloads taking an error code report a missing or unreadable path without throwing.
    // Links are followed, so a link to a regular file passes.
    if (!std::filesystem::is_regular_file(file, error) || error)
        return false;
    std::uintmax_t const size = std::filesystem::file_size(file, error);
    return !error && size <= maxSize;
}

bool parseFloat(QString const& text, float& value)
{
    bool ok = false;
    float const parsed = text.toFloat(&ok);
    // toFloat() accepts "nan" and "inf" as numbers, so ok alone is not enough. On failure value
    // keeps its old content.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

namespace {

bool isNonFiniteNumber(QStringRef const& text)
{
    bool ok = false;
    float const parsed = text.toFloat(&ok);
    // Ordinary words fail to parse and give false, so only texts such as "nan" or "inf" give true.
    return ok && !std::isfinite(parsed);
}

} // namespace

bool findNonFiniteValue(QByteArray const& content, QString& value, QString& name)
{
    // The module's content is read without its own element: a root around it keeps siblings one document.
    QXmlStreamReader scan(QByteArray("<module>") + content + QByteArray("</module>"));
    QString element;
    while (!scan.atEnd()) {
        QXmlStreamReader::TokenType const token = readNext(scan);
        // Malformed content gives the same answer as content without such a value.
        if (scan.hasError())
            return false;
        if (token == QXmlStreamReader::StartElement) {
            element = scan.name().toString();
            for (QXmlStreamAttribute const& attribute : scan.attributes()) {
                if (isNonFiniteNumber(attribute.value())) {
                    value = attribute.value().toString();
                    name = attribute.name().toString();
                    return true;
                }
            }
        } else if (token == QXmlStreamReader::Characters && !scan.isWhitespace()) {
            // For the text "0.5 nan 1" in an element called offset, value becomes "nan" and name
            // "offset". The trimming removes line breaks that a split at spaces leaves on a word.
            for (QStringRef const& word : scan.text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (isNonFiniteNumber(word.trimmed())) {
                    value = word.trimmed().toString();
                    name = element;
                    return true;
                }
            }
        }
    }
    return false;
}

int toInt(std::string const& text)
{
    char const* begin = text.c_str();
    char* end = nullptr;
    // strtol() reports overflow through errno but does not clear it on success, so an old error
    // would otherwise be taken for a new one.
    errno = 0;
    long const value = std::strtol(begin, &end, 10);
    // Where long is wider than int, 3000000000 parses without ERANGE, and the INT_MAX test turns
    // it into 0. "12abc" gives 12.
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

} // namespace VmkXml
