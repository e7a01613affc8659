#pragma once

#include "look/ClipLookPreset.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class ClipLookSettings;
class ClipSelectionInterface;
class ColorCorrection;
class K7QClipLookSettings;
class StillFilmstripSource;
class TovaSequenceSource;
namespace TOVA {
class LazyClip;
} // namespace TOVA

// Pastes one look preset onto many clips as one undo entry. A null preset gives every clip the look of its
// own metadata.
class LookApplier : public QObject
{
    Q_OBJECT
public:
    explicit LookApplier(QObject* parent = nullptr);

    // True when a command was handed to the application object.
    bool applyLook(const QList<Clipptr_t>& clips, const ClipLookPresetPtr& preset, QString target);

    int getLookSettingsColorVersion(boost::shared_ptr<ClipLookSettings> const& look, int fallback) const;
    bool clipsColorVersionMatchesLooksColorVersion(Clipptr_t const& clip,
                                                   boost::shared_ptr<K7QClipLookSettings> const& look) const;
    bool clipsColorVersionMatchesPresetsColorVersion(Clipptr_t const& clip, ClipLookPresetPtr const& preset) const;

    // The connections that the owner makes to this applier, ended with it.
    boost::shared_ptr<BoostConnectionList> connections() const { return m_connections; }

signals:
    void updateColorCorrection(const Clipptr_t& clip);

protected:
    // Steps shared by every target: the text, the batch, a child per clip. notify: tell each clip and the
    // controller before pushing; logMissingApplication: say so when there is no application object.
    bool pasteLook(QList<Clipptr_t> const& clips, ClipLookPresetPtr const& preset, QString const& text,
                   bool notify, bool logMissingApplication);
    void connectController();
    static QString decoratedName(ClipLookPresetPtr const& preset);
    static void showNothingToApply();

    ColorCorrection* m_controller = nullptr;
    boost::shared_ptr<BoostConnectionList> m_connections;
};

class BinLookApplier : public LookApplier
{
    Q_OBJECT
public:
    explicit BinLookApplier(QObject* parent = nullptr);
    void connectTo(QObject* requester, ClipSelectionInterface* source, ColorCorrection* controller);

    bool applyLookToLazyClips(const QList<boost::shared_ptr<TOVA::LazyClip>>& clips,
                              const ClipLookPresetPtr& preset);
    bool applyLookToClips(const QList<Clipptr_t>& clips, const ClipLookPresetPtr& preset);

public slots:
    bool applyLookToAll(const ClipLookPresetPtr& preset);
    bool applyLookToSelected(const ClipLookPresetPtr& preset);

private:
    ClipSelectionInterface* m_source = nullptr;
};

class StillsLookApplier : public LookApplier
{
    Q_OBJECT
public:
    explicit StillsLookApplier(QObject* parent = nullptr);
    void connectTo(QObject* requester, StillFilmstripSource* source, ColorCorrection* controller);

public slots:
    bool applyLookToAll(const ClipLookPresetPtr& preset);
    bool applyLookToSelected(const ClipLookPresetPtr& preset);

private:
    StillFilmstripSource* m_source = nullptr;
};

class TimelineLookApplier : public LookApplier
{
    Q_OBJECT
public:
    explicit TimelineLookApplier(QObject* parent = nullptr);
    void connectTo(QObject* requester, TovaSequenceSource* source, ColorCorrection* controller);
    bool applyTimeLineLook(const ClipLookPresetPtr& preset, bool selectedOnly);

public slots:
    bool applyLookToAll(const ClipLookPresetPtr& preset);
    bool applyLookToSelected(const ClipLookPresetPtr& preset);

private:
    TovaSequenceSource* m_source = nullptr;
};
