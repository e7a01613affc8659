/*
 * Gives effects their common behaviour by walking one ordered list of properties: copying, saving,
 * loading, checking stored text and building the key are passes over that list. The order in which
 * a concrete constructor calls addProperty() matters, because copy() pairs properties by position
 * and getKey() joins their parts in sequence. Loading and checking look for the same named root
 * element, but only loading logs when the text cannot be parsed or the root is missing.
 */
#include "effects/ZarnImageEffectBase.h"

#include "core/Logger.h"
#include "effects/ZarnXML.h"

ZarnImageEffectBase::ZarnImageEffectBase(char const* classId, char const* name, QString const& xmlRootName)
    : m_classId(classId), m_name(name), m_xmlRootName(xmlRootName)
{
}

void ZarnImageEffectBase::addProperty(boost::shared_ptr<ZarnEffectProperty> const& property)
{
    m_properties.append(property);
    ++m_propertyIdCounter;
    // The counter starts at 1 and is raised before use, so the first property gets id 2 and the
    // next one 3.
    property->setId(m_propertyIdCounter);
}

bool ZarnImageEffectBase::isEnabled() const
{
    return isImplemented() && m_enabled.load();
}

void ZarnImageEffectBase::setEnabled(bool enabled)
{
    m_enabled.store(enabled);
}

boost::shared_ptr<ZarnImageEffect> ZarnImageEffectBase::copy() const
{
    boost::shared_ptr<ZarnImageEffect> effect = create();
    QList<boost::shared_ptr<ZarnEffectProperty>> const target = effect->getProperties();
    // Pairs are matched by index, not by id or name. The shorter length bounds the loop, so a list
    // of another size cannot be read past its end.
    int const common = std::min(m_properties.size(), target.size());
    for (int i = 0; i < common; ++i) {
        if (m_properties.at(i) && target.at(i)) {
            target.at(i)->setValue(m_properties.at(i)->getValue());
            target.at(i)->setEnabled(m_properties.at(i)->isEnabled());
        }
    }
    effect->setEnabled(isEnabled());
    return effect;
}

QByteArray ZarnImageEffectBase::getSessionData() const
{
    ZarnXML::Document document;
    ZarnXML::TiXmlElement* root = document.NewElement(m_xmlRootName.toUtf8().constData());
    document.InsertEndChild(root);
    for (auto const& property : m_properties)
        property->saveSessionData(root);
    return ZarnXML::TiXmlPrinter::print(document);
}

void ZarnImageEffectBase::setSessionData(QByteArray const& data)
{
    ZarnXML::Document document;
    // Both early returns come before any property is touched, so the effect keeps its current
    // settings.
    if (!document.parse(data)) {
        Logger::Instance().log(Logger::LevelWarning, "Unable to parse %s XML", m_name.c_str());
        return;
    }
    ZarnXML::TiXmlElement* root = document.FirstChildElement(m_xmlRootName.toUtf8().constData());
    if (!root) {
        Logger::Instance().log(Logger::LevelWarning, "Unable to find %s root element", m_name.c_str());
        return;
    }
    for (auto const& property : m_properties)
        property->loadSessionData(root);
}

QString ZarnImageEffectBase::unreadableValue(QByteArray const& data) const
{
    ZarnXML::Document document;
    if (!document.parse(data))
        return {};
    ZarnXML::TiXmlElement const* root = document.FirstChildElement(m_xmlRootName.toUtf8().constData());
    if (!root)
        return {};
    for (auto const& property : m_properties)
        if (QString const value = property->unreadableValue(root); !value.isEmpty())
            return value;
    return {};
}

QByteArray ZarnImageEffectBase::getKey() const
{
    QByteArray key;
    for (auto const& property : m_properties) {
        if (property->isEnabled()) {
            key.append('E');
            key.append(property->getKey());
        } else {
            // A switched-off property leaves a mark but not its value, so changing that value does
            // not change the key. One property that is on with key "5", then one that is off, give
            // "E5e".
            key.append('e');
        }
    }
    return key;
}
