#pragma once

#include <QSize>
#include <QString>

namespace TOVA {
class Clip;
}

// What a clip whose file is not there keeps of its source, as an edit list or a saved project told it: the
// start time codes its points count from and the path the list gave its file. The lists written of it and
// a later relink read them; a clip that is there answers from its file instead.
namespace OfflineClipSource {

// The start time code of the kind asked for as the clip's metadata holds it (empty for none).
QString startTimecode(TOVA::Clip const& clip, bool absolute);
// The path the list named for an offline clip's file; empty for a clip that is there or was never told one.
QString listPath(TOVA::Clip const& clip);

// Gives an offline clip what was told of its source; a clip that is there, or an empty text, changes
// nothing.
void holdStartTimecode(TOVA::Clip& clip, bool absolute, QString const& start);
void holdListPath(TOVA::Clip& clip, QString const& path);
// The picture size the list gave an offline clip's file; invalid for a clip that is there or was told none.
QSize frameSize(TOVA::Clip const& clip);
void holdFrameSize(TOVA::Clip& clip, QSize const& size);
// The length in frames and the sound channels of the clip's file, as the project held them when the file was
// there; 0 for a clip that is there or was told none.
long long frameCount(TOVA::Clip const& clip);
unsigned long channelCount(TOVA::Clip const& clip);

// The clip whose start time codes a clip's points count from: the camera clip for the sound recorded in it
// (whose frames are the picture's), the clip itself otherwise.
TOVA::Clip const& timeReference(TOVA::Clip const& clip);

// All that is told of a clip's source, as one value: what a bin entry keeps while its clip is not open.
struct Told
{
    QString absoluteStart;
    QString edgeStart;
    QString listPath;
    QSize frameSize;
    long long frames = 0;
    unsigned long channels = 0;
};
// The starts are those the clip's points count from (`timeReference`), so that a relink of what was saved
// lands on the same frames. Of a clip that is there, its file's size, length and channels: the lists written
// of the project while the file is away still name them.
Told toldOf(TOVA::Clip const& clip);
void hold(TOVA::Clip& clip, Told const& told);

} // namespace OfflineClipSource
