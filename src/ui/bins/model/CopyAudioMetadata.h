// Copies the scene, take and note a sound recorder wrote into a broadcast WAV's iXML into a clip's user
// metadata, and reads or writes those fields of a clip.
#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class AudioClipData;
namespace TOVA {
class Clip;
}

class CopyAudioMetadata
{
public:
    enum Field { Scene = 1, Take = 2, Note = 4 };
    typedef QMap<Field, QString> Values;

    static Values fromClip(boost::shared_ptr<TOVA::Clip> const& clip, int fields);
    static Values fromAudio(AudioClipData const& audio, int fields);
    // Empty unless the clip's audio is a matched external file.
    static Values fromAudio(boost::shared_ptr<TOVA::Clip> const& clip, int fields);
    // Fields not in the map are left alone; an empty text clears the field.
    static void toClip(boost::shared_ptr<TOVA::Clip> const& clip, Values const& values);
};
