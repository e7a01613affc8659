#include "project/legacy/TypedValueXml.h"

#include <QDomDocument>

namespace TypedValueXml {

QDomElement createElement(QDomDocument& document, QString const& tag, QString const& type,
                          QString const& value)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(QStringLiteral("value"), value);
    return element;
}

QDomElement createReferenceElement(QDomDocument& document, QString const& tag, QString const& type,
                                   QString const& ref)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(QStringLiteral("ref"), ref);
    return element;
}

QDomElement createFloatElement(QDomDocument& document, QString const& tag, float value)
{
    return createElement(document, tag, QStringLiteral("float"), QString::number(double(value), 'g', 6));
}

} // namespace TypedValueXml
