/*
 * Walks from the root through "ExternalResources" and "Files", and turns the "File" elements found
 * there into resources mapped by id.
 */
#include "project/legacy/FileXml.h"

#include "project/ExternalFileResource.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>

namespace FileXml {

QMap<QString, boost::shared_ptr<ExternalFileResource>> load(QDomDocument const& document)
{
    QMap<QString, boost::shared_ptr<ExternalFileResource>> files;
    const QDomElement section =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("ExternalResources"));
    const QDomElement list = XmlHelpers::firstElementOf(section, QStringLiteral("Files"));
    if (list.isNull())
        return files;
    for (QDomElement const& element :
         XmlHelpers::toElements(list.elementsByTagName(QStringLiteral("File")))) {
        boost::shared_ptr<ExternalFileResource> file(new ExternalFileResource);
        file->setPath(element.attribute(QStringLiteral("path")));
        file->setId(element.attribute(QStringLiteral("name")));
        // The key is read back from the resource and not from the attribute, so the map and the
        // object cannot disagree about the id.
        files.insert(file->getId(), file);
    }
    return files;
}

} // namespace FileXml
