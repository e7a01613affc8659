#pragma once

#include <QDomElement>
#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipFramingSettings;
class QDomDocument;

// The "Framings" section of a legacy project: the framings that clips refer to by name.
namespace FramingXml {

QMap<QString, boost::shared_ptr<ClipFramingSettings>> load(QDomDocument const& document);
void save(QDomDocument& document, QMap<boost::shared_ptr<ClipFramingSettings>, QString> const& framings);

// Typed value elements, created in the document but appended nowhere.
QDomElement createIntElement(QDomDocument& document, QString const& tag, int value);
QDomElement createBoolElement(QDomDocument& document, QString const& tag, bool value);
QDomElement createStringElement(QDomDocument& document, QString const& tag, QString const& value);

} // namespace FramingXml
