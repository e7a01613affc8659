/*
 * Builds the small elements that carry a type along with either a value or a reference, both
 * through one helper that differs only in the name of the second attribute.
 */
#include "project/legacy/TypedValueXml.h"

#include <QDomDocument>

namespace {

QDomElement typedElement(QDomDocument& document, QString const& tag, QString const& type,
                         QString const& attribute, QString const& value)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(attribute, value);
    return element;
}

} // namespace

namespace TypedValueXml {

QDomElement createElement(QDomDocument& document, QString const& tag, QString const& type,
                          QString const& value)
{
    return typedElement(document, tag, type, QStringLiteral("value"), value);
}

QDomElement createReferenceElement(QDomDocument& document, QString const& tag, QString const& type,
                                   QString const& ref)
{
    return typedElement(document, tag, type, QStringLiteral("ref"), ref);
}

QDomElement createFloatElement(QDomDocument& document, QString const& tag, float value)
{
    // Six significant digits hide the noise of the widening to double: 0.1f is written as "0.1".
    // Large values switch to an exponent, 1234567 becoming "1.23457e+06", which readFloat parses.
    return createElement(document, tag, QStringLiteral("float"), QString::number(double(value), 'g', 6));
}

} // namespace TypedValueXml
