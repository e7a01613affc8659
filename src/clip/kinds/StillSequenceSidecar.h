#pragma once

#include <QString>
#include <QStringList>

// The sidecar names of still sequences and single stills. Discovery tells a sequence apart in its folder by
// its name, the kind of its frame identifier and its extension as written, so its sidecar name keeps all
// three ("shot_#.tif.VMK"); a single still takes its whole file name ("clip.tif.VMK"). In the master sidecar
// folder, where names from every folder meet, the name also carries a tag of the clip's folder.
namespace TOVA::StillSidecar {

// The sidecar's file name, ".VMK" included; empty when the path does not parse as a still name.
QString ownName(QString const& clipPath, bool inMasterFolder);

// The name stored files gave the sidecar before: the text ahead of the frame identifier, shared by every
// sequence and still of that text in a folder (and in the master folder, of every folder). Empty when the
// path does not parse.
QString sharedName(QString const& clipPath);

// A file under the shared name, and the clips of the clip's folder that would take it.
struct SharedSidecar
{
    QString path;
    // The clip asked about first, then each other one by the first of its files.
    QStringList claimants;

    // Only a file that no other clip of the folder claims is this clip's.
    bool taken() const { return !path.isEmpty() && claimants.size() == 1; }
    // What the user is told of the file; empty when there is none.
    QString note() const;
};

// The shared-name file in the master folder (beside the clip when the folder is empty), when one is there.
// Only the clip's own folder is searched for other claimants: the master folder cannot tell which folders'
// sequences wrote it.
SharedSidecar sharedSidecar(QString const& clipPath, QString const& masterFolder);

} // namespace TOVA::StillSidecar
