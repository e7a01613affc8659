#pragma once

#include "project/ProjectBundle.h"

namespace ZarnProject {

// Makes the bundles that live on disk: project folders and project files.
class ProjectBundleFactory
{
public:
    static ProjectBundlePtr makeDirectoryBundle();
    // true opens the file for reading, false for writing; a file written takes the mode of `modeOf` where
    // given, else of the file it replaces.
    static ProjectBundlePtr makeZipBundle(QString const& path, bool forReading,
                                          QString const& modeOf = QString());
};

} // namespace ZarnProject
