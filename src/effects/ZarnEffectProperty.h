#pragma once

#include "effects/ZarnEffectPropertyPossibleValues.h"
#include "effects/ZarnXMLFwd.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// One adjustable parameter of an image effect, read and written through functions bound to the effect.
// Editors, undo commands and the effect itself reach the parameter only through it.
class ZarnEffectProperty
{
public:
    virtual ~ZarnEffectProperty() = default;

    virtual QString getName() const = 0;
    // The XML attribute name of the property; graph builders find parameters by it.
    virtual QString getKeyName() const = 0;
    virtual void setValue(QVariant const& value) = 0;
    virtual QVariant getValue() const = 0;
    // The parameter's value when the property was made.
    virtual QVariant getDefaultValue() const = 0;
    virtual QVariant getMetadataValue() const = 0;
    virtual ZarnEffectPropertyPossibleValues getPossibleValues() const = 0;
    // Bytes of the current value for the effect's cache key.
    virtual QByteArray getKey() const = 0;
    virtual int getId() const = 0;
    virtual void setId(int id) = 0;
    virtual void saveSessionData(ZarnXML::TiXmlElement* element) = 0;
    virtual void loadSessionData(ZarnXML::TiXmlElement* element) = 0;
    // What of the property's session XML is there but does not read as its kind ("the value \"abc\" of
    // gain is not a number"); empty when all of it reads or is missing (a missing value keeps the current).
    virtual QString unreadableValue(ZarnXML::TiXmlElement const* element) const
    {
        (void)element;
        return {};
    }
    virtual bool canBeEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};
