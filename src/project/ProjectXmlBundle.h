#pragma once

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace tinyxml2 {
class XMLDocument;
} // namespace tinyxml2

namespace ZarnProject {

// Files kept as the top-level "file" elements of one XML document, each with its "path" attribute and its
// content as one CDATA section.
class ProjectXmlBundle
{
public:
    ProjectXmlBundle();
    ~ProjectXmlBundle();

    // True when the bytes parsed as XML.
    bool loadFromString(QByteArray const& bytes);
    QByteArray toString() const;

    bool DirectoryExists(QString const&) const { return true; }
    bool MakeDirectory(QString const&) { return true; }
    // Appends an entry; an earlier entry of the same path stays the one GetFile finds. False, with nothing
    // added, for content that one CDATA section cannot carry ("]]>" or a zero byte).
    bool AddFile(QByteArray const& content, QString const& path);
    // The first top-level element whose path equals the name exactly; false when none has content.
    bool GetFile(QByteArray& content, QString const& path) const;

private:
    boost::shared_ptr<tinyxml2::XMLDocument> m_document;
};

} // namespace ZarnProject
