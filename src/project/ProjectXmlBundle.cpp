#include "project/ProjectXmlBundle.h"

#include "effects/ZarnXML.h"

namespace ZarnProject {

ProjectXmlBundle::ProjectXmlBundle()
    : m_document(new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE))
{
}

ProjectXmlBundle::~ProjectXmlBundle() = default;

bool ProjectXmlBundle::loadFromString(QByteArray const& bytes)
{
    return m_document->Parse(bytes.constData(), std::size_t(bytes.size())) == tinyxml2::XML_SUCCESS &&
           !bytes.isEmpty();
}

QByteArray ProjectXmlBundle::toString() const
{
    return ZarnXML::TiXmlPrinter::print(*m_document);
}

bool ProjectXmlBundle::AddFile(QByteArray const& data, QString const& path)
{
    if (data.contains('\0') || data.contains("]]>"))
        return false;
    tinyxml2::XMLElement* file = m_document->NewElement("file");
    ZarnXML::setAttribute(file, QStringLiteral("path"), path);
    tinyxml2::XMLText* text = m_document->NewText(data.constData());
    text->SetCData(true);
    file->InsertEndChild(text);
    m_document->InsertEndChild(file);
    return true;
}

bool ProjectXmlBundle::GetFile(QByteArray& data, QString const& path) const
{
    for (tinyxml2::XMLElement const* e = m_document->FirstChildElement(); e; e = e->NextSiblingElement()) {
        char const* p = e->Attribute("path");
        if (!p || QString::fromUtf8(p) != path)
            continue;
        tinyxml2::XMLText const* text = e->FirstChild() ? e->FirstChild()->ToText() : nullptr;
        if (!text)
            return false;
        data = QByteArray(text->Value());
        return true;
    }
    return false;
}

} // namespace ZarnProject
