#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QObject>

class ClipSelectionInterface;
class FramingSynchronizer;
class StillFilmstripSource;
class TovaSequenceSource;
namespace TOVA {
class LazyClip;
} // namespace TOVA

// Put one framing preset onto many clips as one undo entry: the bin's clips, the stills or the clips of the
// sequence in the timeline window. Unlike the viewer clip's preset, the rectangle is not fitted and no
// stereo check is made.

class BinFramingApplier : public QObject
{
    Q_OBJECT
public:
    explicit BinFramingApplier(QObject* parent = nullptr);
    void connectTo(QObject* presets, ClipSelectionInterface* source, FramingSynchronizer* synchronizer);

    void applyFramingToClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                             ClipFramingSettingsPtr const& framing);
    void applyFramingToClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                             ClipFramingSettingsPtr const& framing);

signals:
    void requestUpdateFraming(const Clipptr_t& clip);

public slots:
    void applyFraming(const ClipFramingSettingsPtr& framing);
    void applyFramingToSelected(const ClipFramingSettingsPtr& framing);

private:
    ClipSelectionInterface* m_source = nullptr;
    FramingSynchronizer* m_synchronizer = nullptr;
};

class StillsFramingApplier : public QObject
{
    Q_OBJECT
public:
    explicit StillsFramingApplier(QObject* parent = nullptr);
    void connectTo(QObject* presets, StillFilmstripSource* source, FramingSynchronizer* synchronizer);

signals:
    void requestUpdateFraming(const Clipptr_t& clip);

public slots:
    void applyFramingToAll(const ClipFramingSettingsPtr& framing);
    void applyFramingToSelected(const ClipFramingSettingsPtr& framing);
    void applyFraming(ClipptrList clips, const ClipFramingSettingsPtr& framing);

private:
    StillFilmstripSource* m_source = nullptr;
    FramingSynchronizer* m_synchronizer = nullptr;
};

class TimelineFramingApplier : public QObject
{
    Q_OBJECT
public:
    explicit TimelineFramingApplier(QObject* parent = nullptr);
    void connectTo(QObject* presets, TovaSequenceSource* source, FramingSynchronizer* synchronizer);
    // selectedOnly: only the clips of the selected slugs; a clip placed twice counts twice.
    void applyFraming(const ClipFramingSettingsPtr& framing, bool selectedOnly);

signals:
    void requestUpdateFraming(const Clipptr_t& clip);

public slots:
    void applyFraming(const ClipFramingSettingsPtr& framing);
    void applyFramingToSelected(const ClipFramingSettingsPtr& framing);

private:
    TovaSequenceSource* m_source = nullptr;
    FramingSynchronizer* m_synchronizer = nullptr;
};
