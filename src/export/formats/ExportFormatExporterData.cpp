/*
 * Writes and reads one exporter's settings as XML held in a document and a handle to its root
 * element. The add methods append to that root and the getters look up its direct children, with
 * names cleaned the same way on both sides so that they match. The root is a node of the document,
 * so whatever replaces one has to replace the other as well.
 */
#include "export/formats/ExportFormatExporterData.h"

#include "core/XmlNesting.h"

#include <QDomCDATASection>

ExportFormatExporterData::ExportFormatExporterData(QString const& key) : m_key(cleanKey(key))
{
    m_root = m_document.createElement(m_key);
    m_document.appendChild(m_root);
}

QString ExportFormatExporterData::cleanKey(QString const& name)
{
    return name.simplified().remove(QChar(' '));
}

bool ExportFormatExporterData::parseDocument(QString const& xml, QDomDocument& document)
{
    // Exporter data comes with presets from anywhere: a deep or entity-laden text must not reach the parser.
    QDomDocument parsed;
    if (!XmlNesting::setContent(parsed, xml, false))
        return false;
    document = parsed;
    return true;
}

bool ExportFormatExporterData::setContent(QString const& xml)
{
    // Parsed apart and then assigned, so a failure changes nothing. Assigning points only this
    // object at the new nodes; copies made earlier keep the old ones.
    QDomDocument parsed;
    if (!parseDocument(xml, parsed))
        return false;
    m_document = parsed;
    m_root = m_document.firstChild().toElement();
    return true;
}

void ExportFormatExporterData::addAttribute(QString const& name, QString const& value)
{
    m_root.setAttribute(name, value);
}

QString ExportFormatExporterData::getAttribute(QString const& name) const
{
    return m_root.hasAttribute(name) ? m_root.attribute(name) : QString();
}

void ExportFormatExporterData::addProperty(QString const& name, QVariant const& value)
{
    // Nothing looks for an existing element of this name. As the getters take the first match,
    // adding a name twice leaves the earlier value in force.
    QDomElement property = m_document.createElement(cleanKey(name));
    property.setAttribute(QStringLiteral("value"), value.toString());
    m_root.appendChild(property);
}

QDomElement ExportFormatExporterData::firstProperty(QString const& name) const
{
    return m_root.isNull() ? QDomElement() : m_root.firstChildElement(cleanKey(name));
}

QVariant ExportFormatExporterData::getProperty(QString const& name) const
{
    QDomElement const property = firstProperty(name);
    // A binary property has no "value" attribute, so asking for it here gives the null text.
    if (property.isNull() || !property.hasAttribute(QStringLiteral("value")))
        return QVariant(QString());
    return QVariant(property.attribute(QStringLiteral("value")));
}

void ExportFormatExporterData::addBinaryProperty(QString const& name, QByteArray const& bytes)
{
    QDomElement property = m_document.createElement(cleanKey(name));
    // The size counts the raw bytes, not the Base64 text: the three bytes "abc" are stored as size
    // "3" with the data "YWJj".
    property.setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
    property.appendChild(m_document.createCDATASection(QString::fromLatin1(bytes.toBase64())));
    m_root.appendChild(property);
}

QByteArray ExportFormatExporterData::getBinaryProperty(QString const& name) const
{
    QDomElement const property = firstProperty(name);
    if (property.isNull() || !property.hasAttribute(QStringLiteral("size")))
        return QByteArray();
    bool numeric = false;
    property.attribute(QStringLiteral("size")).toLongLong(&numeric);
    // The CDATA section has to be the first child; a plain text node there gives an empty result.
    QDomNode const first = property.firstChild();
    if (!numeric || first.isNull() || !first.isCDATASection())
        return QByteArray();
    return QByteArray::fromBase64(first.toCDATASection().data().toLatin1());
}

QString ExportFormatExporterData::toString() const
{
    return m_document.toString(1);
}
