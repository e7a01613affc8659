#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVariant>

// The settings of one exporter as a small XML document: a root named by a key and one child element per
// property, a "value" attribute for plain values and Base64 bytes in a CDATA section for binary ones.
// Names lose their white space, so "Apple ProRes" names the element "AppleProRes". Copies share the nodes.
class ExportFormatExporterData
{
public:
    explicit ExportFormatExporterData(QString const& key);

    // Replaces the document by the parsed text; its first node becomes the root. Text that is not
    // well-formed, nests too deep or declares entities leaves the document as it was and gives false.
    bool setContent(QString const& xml);

    void addAttribute(QString const& name, QString const& value);
    QString getAttribute(QString const& name) const;
    void addProperty(QString const& name, QVariant const& value);
    // The first such property's text, or a variant holding a null text.
    QVariant getProperty(QString const& name) const;
    void addBinaryProperty(QString const& name, QByteArray const& bytes);
    // Empty when the property, its numeric "size" or its CDATA section is missing.
    QByteArray getBinaryProperty(QString const& name) const;
    QString toString() const;

    // Parses an outside settings document once it passed the nesting and entity checks; false, leaving
    // the document as it was, when it did not.
    static bool parseDocument(QString const& xml, QDomDocument& document);

    // Simplifies the white space of a name, then removes every blank.
    static QString cleanKey(QString const& name);

private:
    QDomElement firstProperty(QString const& name) const;

    QString m_key;
    QDomDocument m_document;
    QDomElement m_root;
};
