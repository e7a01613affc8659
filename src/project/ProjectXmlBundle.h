#pragma once

#include "project/ProjectBundle.h"

#include <memory>

namespace tinyxml2 {
class XMLDocument;
} // namespace tinyxml2

namespace ZarnProject {

// One XML document holding every file as a "file" element with its path and a CDATA section.
class ProjectXmlBundle : public ProjectBundle
{
public:
    ProjectXmlBundle();
    ~ProjectXmlBundle() override;

    bool loadFromString(QByteArray const& bytes);
    QByteArray toString() const;

    bool DirectoryExists(QString const&) const override { return true; }
    bool MakeDirectory(QString const&) override { return true; }
    // False for content that a CDATA section can't carry: a zero byte or "]]>".
    bool AddFile(QByteArray const& data, QString const& path) override;
    bool GetFile(QByteArray& data, QString const& path) const override;

private:
    std::unique_ptr<tinyxml2::XMLDocument> m_document;
};

} // namespace ZarnProject
