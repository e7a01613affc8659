#pragma once

#include <QDomElement>
#include <QString>

class QDomDocument;

// The typed value elements ("type" and "value") and references ("type" and "ref") of the legacy sections.
// Reading goes by the caller's choice of kind, never by "type"; what does not parse reads as 0 or false.
namespace TypedValueXml {

inline QString readString(QDomElement const& element)
{
    return element.attribute(QStringLiteral("value"));
}

inline int readInt(QDomElement const& element)
{
    return readString(element).toInt(nullptr, 10);
}

// Unsigned 32-bit decimal; a sign or anything else that is no such number reads as 0.
inline unsigned readUnsigned(QDomElement const& element)
{
    return readString(element).toUInt(nullptr, 10);
}

inline bool readBool(QDomElement const& element)
{
    return readString(element) == QLatin1String("true");
}

inline float readFloat(QDomElement const& element)
{
    return readString(element).toFloat();
}

QDomElement createElement(QDomDocument& document, QString const& tag, QString const& type,
                          QString const& value);
// A reference to an entry of another section: its kind in "type", its name in "ref".
QDomElement createReferenceElement(QDomDocument& document, QString const& tag, QString const& type,
                                   QString const& ref);
QDomElement createFloatElement(QDomDocument& document, QString const& tag, float value);

} // namespace TypedValueXml
