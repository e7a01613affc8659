// A project file of generated raw clips, saved as a user's project of imported clips is: one bin holding
// every clip, unopened. Header only: its users link the project and clip modules themselves.
#pragma once

#include "support/K7QFixture.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <string>

namespace pellix::test {

struct ProjectOfClips
{
    QString file;      // the project file
    QStringList clips; // the first segment of each clip, in the bin's order
};

// `count` clips of `format`, `frames` frames each, in `folder`, numbered as a camera numbers them (999 clips
// a reel); their seeds run from `firstSeed`, so that a fixture made again is the same. The project is saved
// in the same folder as `fileName`.
inline ProjectOfClips makeProjectOfClips(std::string const& folder, k7q::ClipSpec format, int count,
                                         std::uint64_t frames, std::uint64_t firstSeed,
                                         QString const& fileName)
{
    ProjectOfClips made;
    for (int i = 0; i < count; ++i) {
        format.reel = unsigned(1 + i / 999);
        format.clip = unsigned(1 + i % 999);
        format.uuidSeed = firstSeed + std::uint64_t(i);
        made.clips << QString::fromStdString(makeK7QClip(folder, format, frames));
    }
    boost::shared_ptr<TOVA::BinClip> const bin = ZarnProject::ProjectClipAccess::makeBin("Project");
    bin->setProjectSettings(boost::make_shared<ZarnProject::ProjectSettings>());
    ZarnProject::LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(bin, 2);
    for (QString const& path : made.clips) {
        ZarnProject::LazyClipPtr const entry =
            ZarnProject::ProjectClipAccess::makeEntry(path, QFileInfo(path).completeBaseName(), 2);
        bin->appendClip(entry);
        entry->setParent(root);
    }
    made.file = QDir(QString::fromStdString(folder)).filePath(fileName);
    ZarnProject::ProjectSaver().saveZip(made.file, root);
    return made;
}

} // namespace pellix::test
