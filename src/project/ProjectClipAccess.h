#pragma once

#include "project/ProjectSettings.h"

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class BinClip;
class Clip;
class LazyClip;
class SequenceClip;
} // namespace TOVA

namespace ZarnProject {

typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;
typedef boost::shared_ptr<TOVA::Clip> ClipPtr;

// The few steps on lazy clips, bins and clip audio that the project saver, loader and relink items share.
class ProjectClipAccess
{
public:
    // The sidecar bytes kept from loading for an entry that was never opened.
    static bool heldSidecar(TOVA::LazyClip const& lazy, QByteArray& bytes);

    // An entry for a clip path that is not opened; it keeps the sidecar bytes for the next save.
    static LazyClipPtr makeEntry(QString const& path, QString const& name, int colorVersion,
                                 QByteArray const& sidecar = QByteArray());
    static LazyClipPtr wrap(ClipPtr const& clip, int colorVersion);

    static boost::shared_ptr<TOVA::BinClip> makeBin(QString const& name);

    static bool isTranscodeBinPath(QString const& path);
    // The playback channel mask of the clip's audio, 0 when it has none.
    static unsigned long audioMask(TOVA::Clip const& clip);
    static void setAudioMask(TOVA::Clip& clip, unsigned long mask);
};

} // namespace ZarnProject
