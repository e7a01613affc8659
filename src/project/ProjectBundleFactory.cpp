/*
 * Creates each kind of bundle behind the shared ProjectBundle pointer, so callers need only that
 * interface and the last pointer released deletes the bundle.
 */
#include "project/ProjectBundleFactory.h"

#include "project/ProjectDirectoryBundle.h"
#include "project/ProjectZipBundle.h"

namespace ZarnProject {

ProjectBundlePtr ProjectBundleFactory::makeDirectoryBundle()
{
    return ProjectBundlePtr(new ProjectDirectoryBundle);
}

ProjectBundlePtr ProjectBundleFactory::makeZipBundle(QString const& path, bool forReading,
                                                     QString const& modeOf)
{
    return ProjectBundlePtr(new ProjectZipBundle(path, forReading, modeOf));
}

} // namespace ZarnProject
