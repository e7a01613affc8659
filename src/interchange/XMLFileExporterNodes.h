#pragma once
// Element helpers of the Final Cut 7 writer's source files.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace TOVA {
class Clip;
struct framerate_t;
} // namespace TOVA

namespace fileexport {

inline QDomElement makeTextNode(QDomDocument& doc, QString const& name, QString const& text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(text));
    return element;
}

inline QDomElement makeTextNode(QDomDocument& doc, QString const& name, long long value)
{
    return makeTextNode(doc, name, QString::number(value));
}

inline QString trueFalse(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// "DF" for 30000/1001, "NDF" for every other rate.
QString displayFormat(TOVA::framerate_t const& rate);
// "uuid" holding the clip's id.
QDomElement createIdElement(QDomDocument& doc, TOVA::Clip& clip);
// The clip's "labels", or a null element when it has no label object.
QDomElement createLabelsElement(QDomDocument& doc, TOVA::Clip const& clip);

} // namespace fileexport
