/*
 * Keeps named files inside one XML document in memory: AddFile appends elements, GetFile searches
 * them in document order, and loadFromString and toString move the whole document from and to
 * bytes. Nothing here touches the disk, so the caller must store the bytes itself.
 */
#include "project/ProjectXmlBundle.h"

#include <tinyxml2.h>

namespace ZarnProject {

ProjectXmlBundle::ProjectXmlBundle() : m_document(new tinyxml2::XMLDocument) {}

ProjectXmlBundle::~ProjectXmlBundle() = default;

bool ProjectXmlBundle::loadFromString(QByteArray const& bytes)
{
    // The length is passed along, so the parser does not rely on a closing zero. Empty input is a
    // parse error and gives false.
    return m_document->Parse(bytes.constData(), std::size_t(bytes.size())) == tinyxml2::XML_SUCCESS;
}

QByteArray ProjectXmlBundle::toString() const
{
    tinyxml2::XMLPrinter printer;
    m_document->Print(&printer);
    // The printer's size counts the closing zero.
    return QByteArray(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

bool ProjectXmlBundle::AddFile(QByteArray const& content, QString const& path)
{
    // One CDATA section cannot hold its own end marker or a zero byte: such content would come back cut.
    if (content.contains("]]>") || content.contains('\0'))
        return false;
    tinyxml2::XMLElement* const file = m_document->NewElement("file");
    file->SetAttribute("path", path.toUtf8().constData());
    tinyxml2::XMLText* const text = m_document->NewText(content.constData());
    // Without this flag the printer would write the content as escaped text.
    text->SetCData(true);
    file->InsertEndChild(text);
    m_document->InsertEndChild(file);
    return true;
}

bool ProjectXmlBundle::GetFile(QByteArray& content, QString const& path) const
{
    for (tinyxml2::XMLElement const* file = m_document->FirstChildElement(); file;
         file = file->NextSiblingElement()) {
        char const* const name = file->Attribute("path");
        if (!name || QString::fromUtf8(name) != path)
            continue;
        tinyxml2::XMLNode const* const child = file->FirstChild();
        // The first match decides: if it has no child the search ends and the caller's content
        // stays as it was.
        if (!child)
            return false;
        content = QByteArray(child->Value() ? child->Value() : "");
        return true;
    }
    return false;
}

} // namespace ZarnProject
