#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class HdrBlendSettings;
class QDomDocument;

// The "HdrBlends" section of a legacy project: the HDR blends that clips refer to by name.
namespace HdrBlendXml {

QMap<QString, boost::shared_ptr<HdrBlendSettings>> load(QDomDocument const& document);
void save(QDomDocument& document, QMap<boost::shared_ptr<HdrBlendSettings>, QString> const& blends);

} // namespace HdrBlendXml
