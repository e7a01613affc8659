#pragma once

#include "clip/OfflineClipSource.h"
#include "core/LazySignal.h"

#include <QByteArray>
#include <QList>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <functional>

namespace TOVA {

class BinClip;
class Clip;
class Clip3d;
class FolderClip;
class GenericFileClip;
class K7QClip;
class ProjectClip;
class SequenceClip;
class StillClip;
class StillSequenceClip;
class TranscodeBinClip;

// A node of the bin and browser trees that knows a clip by its path and loads it through the clip factory
// on first use, from any thread. The questions the GUI asks most (loaded?, name, copy) only try the clip
// lock, so they never wait for a load running on a worker thread. Held through boost::shared_ptr; the
// parent is a weak reference.
class LazyClip
{
public:
    typedef LazySignal<void()> Signal;

    Signal pathChanged;
    Signal loaded;
    Signal nameChanged;

    // The caller's source file and line are accepted for call sites that pass them; they are not kept.
    LazyClip(QString const& path, int colorVersion, char const* file = nullptr, int line = 0);
    // Wraps a loaded clip; the node and the clip share one id object.
    LazyClip(boost::shared_ptr<Clip> const& clip, int colorVersion, char const* file = nullptr, int line = 0);
    ~LazyClip();
    LazyClip(LazyClip const&) = delete;
    LazyClip& operator=(LazyClip const&) = delete;

    QString getPath() const;
    // Points the node at another path and drops the clip; name, id and held sidecar bytes stay.
    void relink(QString const& path);
    QByteArray getVmkFile() const;
    // Sidecar bytes used by the next load instead of the clip's own sidecar files. Bytes kept elsewhere (a
    // project's copy, written in another session) are held against the files beside the media when the clip
    // is loaded: a file that differs was changed by another program meanwhile. This session's own held state
    // (an undo's, a released clip's) is not.
    void setVmkFile(QByteArray const& bytes, bool keptElsewhere = false);
    bool isVmkFileKeptElsewhere() const;
    // What a list told of an offline clip's source, kept beside the sidecar bytes: the next load gives it
    // to the clip, and a save writes it while the clip is not open.
    OfflineClipSource::Told heldSource() const;
    void setHeldSource(OfflineClipSource::Told const& told);
    QString internalGetName() const;
    void internalSetName(QString const& name);
    // The loaded clip's name, or the stored one while the clip is not loaded (or is loading).
    QString getName();
    void setName(QString const& name);

    // The clip, loaded now when none is held; empty when the factory makes none.
    boost::shared_ptr<Clip> getClip();
    // False at once while a load is running.
    bool isClipLoaded() const;
    void releaseClip();
    // Lets the clip go when nothing else holds it, keeping its state as the sidecar bytes and name that the
    // next load and a project save use. `goes`, when given, is asked under the clip's lock and keeps the
    // clip by answering false. Never waits for a load that is running; safe on any thread. True when it went.
    bool releaseClipKeepingState(std::function<bool(boost::shared_ptr<Clip> const&)> const& goes = {});
    // What views show of the clip without loading it, as last read from the loaded clip, and kept when the
    // clip is let go. `label` is -1 for a clip without a label; `known` stays false until a clip was read.
    struct ShownFacts
    {
        bool known = false;
        int rating = 0;
        int label = -1;
        QString toolTip;
    };
    // Read from the held clip when one is held and not loading (and stored), else the stored facts. Never
    // loads and never waits for a load.
    ShownFacts shownFacts();
    // The tooltip text a view made of the loaded clip, kept for the views to show once it is let go.
    void storeToolTip(QString const& text);

    // True for the one call that moves the load-request flag from 0 to 1.
    bool testAndSetLoaded();
    // Whether that call has been made.
    bool loadRequested() const { return m_loadRequested.load() != 0; }
    // A requested load that did not end (it found no memory): the next request moves the flag again.
    void withdrawLoadRequest() { m_loadRequested = 0; }

    QString getId();
    void setId(QString const& id);
    QString internalGetId() const;
    void internalSetId(QString const& id);

    void setParent(boost::shared_ptr<LazyClip> const& parent);
    boost::shared_ptr<LazyClip> getParent() const;
    // True for the node itself and for every node below it.
    bool isAncestorOf(boost::shared_ptr<LazyClip> const& node) const;
    // A new node: over a copy of the clip when one is held and not loading, else over the path.
    boost::shared_ptr<LazyClip> copy(bool first, bool second);

    int getColorVersion() const { return m_colorVersion; }
    void setColorVersion(int const& version) { m_colorVersion = version; }
    bool getStandAloneClip() const { return m_standAlone; }
    void setStandAloneClip(bool const& standAlone);
    // GUI thread only.
    void setIsExpandedStill(bool const& expanded) { m_expandedStill = expanded; }
    bool isExpandedStill() const { return m_expandedStill; }
    void appendCameraStillToGroup(boost::shared_ptr<LazyClip> const& still);
    void appendCameraStillToGroup(QList<boost::shared_ptr<LazyClip>> const& stills);
    QList<boost::shared_ptr<LazyClip>> getCameraStillGroup() const { return m_cameraStills; }
    // The group's members hold each other; emptying it on collapse breaks the cycle.
    void clearCameraStillGroup() { m_cameraStills.clear(); }

    // Kind tests read the path's ending only and never load.
    bool isK7qClip() const;
    bool is3dClip() const;
    bool isBinClip() const;
    bool isTranscodeBinClip() const;
    bool isSequenceClip() const;
    bool isFolderClip() const;
    bool isGenericFileClip() const;
    bool isProjectClip() const;
    bool isStillClip() const;
    bool isStillClip_Camera() const;
    bool isStillClip_Virtual() const;
    bool isStillClip_Vmk() const;
    bool isWavClip() const;
    bool isMp3Clip() const;
    bool isStillSequenceClip() const;

    // Casts load the clip when the kind test passes; empty when it fails or the clip is of another class.
    boost::shared_ptr<K7QClip> toK7qClip();
    boost::shared_ptr<Clip3d> to3dClip();
    boost::shared_ptr<BinClip> toBinClip();
    boost::shared_ptr<TranscodeBinClip> toTranscodeBinClip();
    boost::shared_ptr<SequenceClip> toSequenceClip();
    boost::shared_ptr<FolderClip> toFolderClip();
    boost::shared_ptr<GenericFileClip> toGenericFileClip();
    boost::shared_ptr<ProjectClip> toProjectClip();
    boost::shared_ptr<StillClip> toStillClip();
    boost::shared_ptr<StillSequenceClip> toStillSequenceClipPtr();

    QStringList getPaths() const;
    // The files the clip at a path is made of, the path first: the segments of a multi-file raw clip, the
    // frames of a still sequence, else the path alone. Only exact members are listed, never files that
    // merely share a prefix.
    static QStringList getPaths(QString const& path);

private:
    // The held clip when the clip lock is free; empty while a load runs or when none is held.
    boost::shared_ptr<Clip> heldClipNoWait() const;
    bool pathEndsWith(char const* suffix, Qt::CaseSensitivity sensitivity) const;
    void storeFactsOf(Clip const& clip);
    QString stillId() const;
    template <typename Kind> boost::shared_ptr<Kind> castIf(bool passes);
    // The loaded sequence clip as a plain clip; empty when the node holds no sequence.
    boost::shared_ptr<Clip> sequenceAsClip();

    QString m_path;
    boost::shared_ptr<Clip> m_clip;
    std::atomic<int> m_loadRequested{0};
    QByteArray m_vmkFile;
    bool m_vmkKeptElsewhere = false;
    OfflineClipSource::Told m_heldSource;
    mutable QReadWriteLock m_pathLock;
    mutable QReadWriteLock m_vmkLock;
    mutable QReadWriteLock m_clipLock;
    mutable QReadWriteLock m_parentLock;
    mutable QReadWriteLock m_nameLock;
    mutable QReadWriteLock m_idLock;
    boost::weak_ptr<LazyClip> m_parent;
    QString m_name;
    boost::shared_ptr<QString> m_id;
    bool m_expandedStill = false;
    QList<boost::shared_ptr<LazyClip>> m_cameraStills;
    std::atomic<int> m_colorVersion;
    std::atomic<bool> m_standAlone{true};
    ShownFacts m_shownFacts;
    mutable QReadWriteLock m_factsLock;
};

} // namespace TOVA
