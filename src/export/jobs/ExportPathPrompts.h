#pragma once
// What the job descriptions share when they ask for an output location.

#include "export/jobs/ExportJobDescription.h"

#include <QString>

#include <boost/shared_ptr.hpp>

class ExportPreset;
class RecentPaths;

namespace ExportPathPrompts {

// The output file suffix with its point, empty for formats that name their files themselves.
QString getOutputSuffix(boost::shared_ptr<ExportPreset> const& preset);
// Where the dialogs open when nothing better is known: home, "/Untitled" and the suffix.
QString getDefaultFolder(boost::shared_ptr<ExportPreset> const& preset);
// The save dialog; the suffix is taken off the chosen name once, case-sensitively. Empty when cancelled.
ExportJobDescription::FilenamePtr getSaveFilenameFromUser(QString const& title, QString const& path,
                                                          QString const& suffix);
QString getExistingDirectory(QString const& title, QString const& start);
QString ensureSlash(QString const& path);
// The preset's name and ": Choose Output Folder".
QString folderTitle(ExportPreset const& preset);
// The first recent path, or the fallback folder when there is none.
QString recentOrDefault(boost::shared_ptr<ExportPreset> const& preset, RecentPaths const& recent);
// The folder dialog opening at the recent path or the fallback; empty when cancelled.
QString askForFolder(boost::shared_ptr<ExportPreset> const& preset, RecentPaths const& recent);
// A slash ensured, and in folder mode 1 the preset's sub-folder appended with its own slash.
QString withSubFolder(QString const& folder, ExportPreset const& preset);
// Makes the folder with its parents; a failure is logged with the path and gives false.
bool makeFolder(QString const& folder);
// The first format's type, -1 without one.
int formatType(boost::shared_ptr<ExportPreset> const& preset);

} // namespace ExportPathPrompts
