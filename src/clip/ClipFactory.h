#pragma once

#include <QString>

#include <functional>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class SequenceClip;
} // namespace TOVA

// Makes a clip of the right kind from a clip path or pseudo path. The plain forms also read the clip's
// sidecar; the WithoutVmk forms only make the object. Reentrant; signals are emitted on the calling thread.
class ClipFactory
{
public:
    typedef boost::shared_ptr<TOVA::Clip> ClipPtr;
    typedef boost::signals2::signal<void(ClipPtr const&)> ClipSignal;

    // Every clip a creation without sidecar made, before its autosave is switched on.
    static ClipSignal clipLoaded;
    // Every clip a plain form made, after its loadVmk ran.
    static ClipSignal vmkLoaded;

    // Whether a clip made saves its sidecar beside its media as it changes. A slug's clip, whose look and
    // range a project or an edit list keeps, never does: switched on only to be switched off, its autosave
    // would leave the clip every signal it listened to.
    enum class Autosave
    {
        On,
        Off
    };

    static ClipPtr clip(QString const& path, int colorVersion, Autosave autosave = Autosave::On);
    static ClipPtr clipWithoutVmk(QString const& path, int colorVersion, Autosave autosave = Autosave::On);
    static ClipPtr stillClip(QString const& k7qPath, long const& start, long const& end,
                             QString const& stillId, int colorVersion);
    static ClipPtr stillClipWithoutVmk(QString const& k7qPath, long const& start, long const& end,
                                       QString const& stillId, int colorVersion);
    static ClipPtr audioclip(QString const& path);
    static ClipPtr audioclipWithoutVmk(QString const& path, unsigned long rateNumerator,
                                       unsigned long rateDenominator, Autosave autosave = Autosave::On);
    static ClipPtr clip3d(ClipPtr const& left, ClipPtr const& right, int offset, int unused);
    static ClipPtr clip3dWithoutVmk(ClipPtr const& left, ClipPtr const& right, int offset, int unused);
    static ClipPtr clipCheckFor3d(QString const& path);
    static QString clip3dRightEyeBasename(QString const& path);
    static ClipPtr transcodeBinClip(QString const& name);
    static ClipPtr binClip(QString const& name);
    static ClipPtr sequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    static bool validSuffix(QString const& path);

    // Sequence clips belong to the timeline, which registers how they are made: from a ".sequence" path
    // and over a timeline, and how a clip is seen as one.
    struct SequenceClipMaker
    {
        std::function<ClipPtr(QString const& path)> fromPath;
        std::function<ClipPtr(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)> fromTimeline;
        std::function<boost::shared_ptr<TOVA::SequenceClip>(ClipPtr const& clip)> asSequence;
    };
    static void setSequenceClipMaker(SequenceClipMaker maker);
    // The clip as a sequence clip; empty when it is none (or none was given).
    static boost::shared_ptr<TOVA::SequenceClip> asSequenceClip(ClipPtr const& clip);

private:
    static ClipPtr dispatch(QString const& path, int colorVersion);
    static ClipPtr withVmk(ClipPtr const& clip);
    static ClipPtr announce(ClipPtr const& clip, Autosave autosave = Autosave::On);
    // The clip and its recorded right-eye path (empty when none), after its sidecar was read.
    static ClipPtr leftWithRightEyePath(QString const& path, QString& rightPath);
};
