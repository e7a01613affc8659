#pragma once

#include "project/legacy/LookSettings.h"

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class QDomDocument;

// The "Looks" section of a legacy project.
namespace LookXml {

// A curve holds a few hundred points at most; a larger "count" in a file is cut to this.
constexpr int MaxFloatListValues = 65536;

// Every look of the section by its "name"; empty without a section.
QMap<QString, boost::shared_ptr<LookSettings>> load(QDomDocument const& document);

// Appends a "Looks" section with every look under the name the map gives it; nothing for an empty map.
void save(QDomDocument& document, QMap<boost::shared_ptr<LookSettings>, QString> const& looks,
          bool withEffects);

} // namespace LookXml
