/*
 * Builds, reads and writes an XML index: one "index" element with attributes of its own and up to
 * three cached sections below it, "metadata", "children" and "keys". Loading looks the sections
 * up, writing methods create those still lacking through index() and section(), and reading
 * methods create nothing and give a fallback or an empty result. Elements are handed out as
 * ChildXml handles, which point into the document without owning anything.
 */
#include "project/IndexXml.h"

#include "core/AtomicSaveFile.h"
#include "effects/ZarnXML.h"

#include <QFile>
#include <QMap>

namespace ZarnProject {

using tinyxml2::XMLElement;

// The type decides, not the value: a boolean true becomes "true", while the integer 1 becomes "1".
QString variantText(QVariant const& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

void ChildXmlElement::setValue(QString const& name, QVariant const& value)
{
    ZarnXML::setAttribute(m_element, name, variantText(value));
}

QString ChildXmlElement::getValue(QString const& name, QString const& fallback)
{
    char const* text = ZarnXML::attribute(m_element, name);
    return text ? QString::fromUtf8(text) : fallback;
}

QString ChildXmlElement::getName(QString const&)
{
    return QString::fromUtf8(m_element->Name());
}

// No element becomes an empty pointer, which is how a missing child or the end of the siblings
// reaches the caller. Each call makes a new handle, so two handles on one element do not compare
// equal.
ChildXmlPtr ChildXmlElement::wrap(XMLElement* element)
{
    return element ? ChildXmlPtr(new ChildXmlElement(element)) : ChildXmlPtr();
}

// Appends at the end even when a child of that name exists; getChild would then still find the
// earlier one.
ChildXmlPtr ChildXmlElement::addChild(QString const& name)
{
    return wrap(m_element->InsertNewChildElement(name.toUtf8().constData()));
}

ChildXmlPtr ChildXmlElement::getChild(QString const& name)
{
    return wrap(m_element->FirstChildElement(name.toUtf8().constData()));
}

ChildXmlPtr ChildXmlElement::getFirstChild()
{
    return wrap(m_element->FirstChildElement());
}

ChildXmlPtr ChildXmlElement::getNextChild()
{
    return wrap(m_element->NextSiblingElement());
}

IndexXml::IndexXml() : m_document(new ZarnXML::Document) {}

IndexXml::~IndexXml() = default;

// The cached pointers lead into the document's tree, which a new parse replaces, so each load
// calls this afterwards. Only the first section of each name is kept; getAllEntries looks up the
// further "children" sections itself.
void IndexXml::locateSections()
{
    m_index = m_document->FirstChildElement("index");
    if (!m_index)
        return;
    m_metadata = m_index->FirstChildElement("metadata");
    m_children = m_index->FirstChildElement("children");
    m_keys = m_index->FirstChildElement("keys");
}

// True means well-formed XML, not that it holds an "index" element; a caller that needs one has to
// check for it.
bool IndexXml::loadString(QByteArray const& bytes)
{
    // tinyxml2 wants a length; an empty text is a parse error like any other malformed one.
    bool const parsed =
        m_document->Parse(bytes.constData(), std::size_t(bytes.size())) == tinyxml2::XML_SUCCESS &&
        !bytes.isEmpty();
    locateSections();
    return parsed;
}

bool IndexXml::loadFile(QString const& path)
{
    bool const loaded = m_document->LoadFile(QFile::encodeName(path).constData()) == tinyxml2::XML_SUCCESS;
    locateSections();
    return loaded;
}

void IndexXml::postLoad()
{
    locateSections();
}

QByteArray IndexXml::toString() const
{
    // The printer is made at the first call and kept for later ones.
    if (!m_printer)
        m_printer.reset(new ZarnXML::TiXmlPrinter);
    return m_printer->printDocument(*m_document);
}

QByteArray IndexXml::toPackedString() const
{
    if (!m_packedPrinter)
        m_packedPrinter.reset(new ZarnXML::TiXmlPrinter(std::string(), std::string()));
    return m_packedPrinter->printDocument(*m_document);
}

bool IndexXml::saveFile(QString const& path) const
{
    return AtomicSaveFile::save(path, toString());
}

XMLElement* IndexXml::index()
{
    if (!m_index)
        m_index = m_document->InsertEndChild(m_document->NewElement("index"))->ToElement();
    return m_index;
}

// The pointer is taken by reference, so a newly created section is stored in the caller's member
// and the next call appends to the same one.
XMLElement* IndexXml::section(XMLElement*& ref, char const* name)
{
    if (!ref)
        ref = index()->InsertNewChildElement(name);
    return ref;
}

void IndexXml::setValue(QString const& name, QString const& value)
{
    ZarnXML::setAttribute(index(), name, value);
}

void IndexXml::setMetadata(QString const& name, QVariant const& value)
{
    // A string list becomes a child element of the metadata, any other value an attribute, so it
    // has to be read back with getMetadataList and not getMetadata.
    if (value.type() == QVariant::StringList) {
        setMetadataList(name, value.toStringList());
        return;
    }
    ZarnXML::setAttribute(section(m_metadata, "metadata"), name, variantText(value));
}

// The items "a" and "b" are stored as the attributes count="2", i0="a" and i1="b" of one element;
// getMetadataList relies on these names.
void IndexXml::setMetadataList(QString const& name, QStringList const& items)
{
    XMLElement* list = section(m_metadata, "metadata")->InsertNewChildElement(name.toUtf8().constData());
    list->SetAttribute("count", items.size());
    for (int i = 0; i < items.size(); ++i)
        ZarnXML::setAttribute(list, QStringLiteral("i%1").arg(i), items.at(i));
}

ChildXmlPtr IndexXml::addMetadataChild(QString const& name)
{
    return ChildXmlElement::wrap(
        section(m_metadata, "metadata")->InsertNewChildElement(name.toUtf8().constData()));
}

ChildXmlPtr IndexXml::addChild()
{
    // getChildren selects by this same tag, so the two must stay alike.
    return ChildXmlElement::wrap(section(m_children, "children")->InsertNewChildElement("child"));
}

ChildXmlPtr IndexXml::addKeyChild()
{
    return ChildXmlElement::wrap(section(m_keys, "keys")->InsertNewChildElement("key"));
}

QString IndexXml::getValue(QString const& name, QString const& fallback) const
{
    char const* text = m_index ? ZarnXML::attribute(m_index, name) : nullptr;
    return text ? QString::fromUtf8(text) : fallback;
}

QString IndexXml::getMetadata(QString const& name, QString const& fallback) const
{
    char const* text = m_metadata ? ZarnXML::attribute(m_metadata, name) : nullptr;
    return text ? QString::fromUtf8(text) : fallback;
}

// The fallback serves only when the element is absent. One with a missing, unreadable or
// non-positive count gives an empty list. Gaps close up: count 3 with i0, i2 and i7 gives the
// items of i0 and i2, as i7 lies beyond the count.
QStringList IndexXml::getMetadataList(QString const& name, QStringList const& fallback) const
{
    XMLElement const* list = m_metadata ? m_metadata->FirstChildElement(name.toUtf8().constData()) : nullptr;
    if (!list)
        return fallback;
    // Only the items present are read: a count far above them costs one look-up per attribute, not per k.
    bool ok = false;
    long long const count = QByteArray(list->Attribute("count")).toLongLong(&ok);
    QStringList items;
    if (!ok || count <= 0)
        return items;
    // Sorted by number, so the items come out in order however the attributes are arranged, with
    // i10 after i9.
    QMap<long long, QString> present;
    for (tinyxml2::XMLAttribute const* a = list->FirstAttribute(); a; a = a->Next()) {
        char const* n = a->Name();
        // Lets through only "i" and a plain decimal number. A sign, which toLongLong would accept,
        // and a leading zero are refused, so i01 cannot stand for i1.
        if (n[0] != 'i' || n[1] < '0' || n[1] > '9' || (n[1] == '0' && n[2]))
            continue;
        bool digits = false;
        long long const k = QByteArray(n + 1).toLongLong(&digits);
        // The number test drops names such as i1x and numbers too large for the type; of two equal
        // numbers the first is kept.
        if (digits && k < count && !present.contains(k))
            present.insert(k, QString::fromUtf8(a->Value()));
    }
    for (QString const& item : present)
        items << item;
    return items;
}

ChildXmlPtr IndexXml::getMetadataChild(QString const& name) const
{
    return ChildXmlElement::wrap(m_metadata ? m_metadata->FirstChildElement(name.toUtf8().constData())
                                            : nullptr);
}

namespace {

// A null parent, meaning a section that does not exist, gives an empty list.
QList<ChildXmlPtr> elementsNamed(XMLElement* parent, char const* name)
{
    QList<ChildXmlPtr> result;
    for (XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr; e;
         e = e->NextSiblingElement(name))
        result << ChildXmlElement::wrap(e);
    return result;
}

} // namespace

QList<ChildXmlPtr> IndexXml::getChildren() const
{
    return elementsNamed(m_children, "child");
}

// Unlike getChildren, takes elements of any tag from every "children" section, in document order
// and with the section's number from 1. Two sections of two and one elements give the numbers 1,
// 1, 2; an empty section uses up a number too.
QList<IndexXml::Entry> IndexXml::getAllEntries() const
{
    QList<Entry> result;
    int section = 0;
    for (XMLElement* list = m_index ? m_index->FirstChildElement("children") : nullptr; list;
         list = list->NextSiblingElement("children")) {
        ++section;
        for (XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement())
            result << Entry{ChildXmlElement::wrap(e), section};
    }
    return result;
}

QList<ChildXmlPtr> IndexXml::getKeyChildren() const
{
    return elementsNamed(m_keys, "key");
}

} // namespace ZarnProject
