/*
 * Loads one old project file through a local XmlProject and returns the bin root of the loader it
 * yields. An XmlProjectError becomes text in error and a null result.
 */
#include "ui/project/LegacyProjectRoute.h"

#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectError.h"
#include "project/legacy/XmlProjectLoader.h"

namespace LegacyProjectRoute {

ZarnProject::LazyClipPtr readProject(QString const& path,
                                     std::function<void(ZarnProject::RelinkItemList const&)> const& onFileMap,
                                     QString& error)
{
    XmlProject project;
    // Connected before load(), since relink items signalled during the load would otherwise be
    // missed; an empty callback is not connected.
    if (onFileMap)
        QObject::connect(&project, &XmlProject::projectOnLoadFileMap, onFileMap);
    try {
        boost::shared_ptr<XmlProjectLoader> const loaded = project.load(path);
        return loaded ? loaded->getBinRoot() : ZarnProject::LazyClipPtr();
    } catch (XmlProjectError const& readError) {
        // The reader's own errors do not derive from std::exception.
        error = readError.getErrorMessage();
    }
    return ZarnProject::LazyClipPtr();
}

} // namespace LegacyProjectRoute
