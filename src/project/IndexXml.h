#pragma once

#include "project/ChildXml.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

namespace ZarnXML {
class Document;
class TiXmlPrinter;
} // namespace ZarnXML

namespace ZarnProject {

// One index document of a project bundle: the node's values, metadata, children and keys.
class IndexXml
{
public:
    IndexXml();
    ~IndexXml();
    IndexXml(IndexXml const&) = delete;
    IndexXml& operator=(IndexXml const&) = delete;

    bool loadString(QByteArray const& bytes);
    bool loadFile(QString const& path);
    void postLoad();
    QByteArray toString() const;
    QByteArray toPackedString() const;
    bool saveFile(QString const& path) const;

    void setValue(QString const& name, QString const& value);
    void setMetadata(QString const& name, QVariant const& value);
    void setMetadataList(QString const& name, QStringList const& items);
    ChildXmlPtr addMetadataChild(QString const& name);
    ChildXmlPtr addChild();
    ChildXmlPtr addKeyChild();

    QString getValue(QString const& name, QString const& fallback) const;
    QString getMetadata(QString const& name, QString const& fallback) const;
    QStringList getMetadataList(QString const& name, QStringList const& fallback) const;
    ChildXmlPtr getMetadataChild(QString const& name) const;
    QList<ChildXmlPtr> getChildren() const;
    // Every element of every "children" section of "index", whatever its name: what another tool may have
    // written beside the entries the first section's "child" elements hold. `section` counts from 1.
    struct Entry
    {
        ChildXmlPtr element;
        int section = 1;
    };
    QList<Entry> getAllEntries() const;
    QList<ChildXmlPtr> getKeyChildren() const;

private:
    void locateSections();
    ZarnXML::TiXmlElement* index();
    ZarnXML::TiXmlElement* section(ZarnXML::TiXmlElement*& ref, char const* name);

    boost::shared_ptr<ZarnXML::Document> m_document;
    mutable std::unique_ptr<ZarnXML::TiXmlPrinter> m_printer;
    mutable std::unique_ptr<ZarnXML::TiXmlPrinter> m_packedPrinter;
    ZarnXML::TiXmlElement* m_index = nullptr;
    ZarnXML::TiXmlElement* m_metadata = nullptr;
    ZarnXML::TiXmlElement* m_children = nullptr;
    ZarnXML::TiXmlElement* m_keys = nullptr;
};

} // namespace ZarnProject
