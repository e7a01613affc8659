#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class ExternalFileResource;
class QDomDocument;

// The "ExternalResources" section of a legacy project: the media files clips refer to.
namespace FileXml {

// File id to file; a later "File" with the same id replaces the earlier one. "size" is not read.
QMap<QString, boost::shared_ptr<ExternalFileResource>> load(QDomDocument const& document);

} // namespace FileXml
