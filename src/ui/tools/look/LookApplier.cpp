/*
 * Pastes a look onto the clips of the bin, the stills strip or the timeline. A requester's signal
 * reaches the applier for that target, which fetches its clips from its source, and both paths,
 * through applyLook or applyLookToClips, end in pasteLook. That builds one batch command with a
 * child per clip and hands it to the application, so a single undo takes back the whole paste.
 * connectTo must come first: without a source the slots return false and show nothing. Sources and
 * controller are borrowed pointers that have to stay alive as long as they are used here.
 */
#include "ui/tools/look/LookApplier.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "grading/ColorCorrection.h"
#include "grading/GradingUndoCommands.h"
#include "project/TovaSequenceSource.h"
#include "timeline/TimeLine_Core.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/tools/framing/StillFilmstripSource.h"
#include "ui/tools/look/PasteProgress.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <boost/make_shared.hpp>

namespace {

// Qt needs these names to carry the types through queued calls. Each applier's constructor runs
// this; registering the same type and name again does no harm and yields the same id.
void registerPresetType()
{
    qRegisterMetaType<ClipLookPresetPtr>("ClipLookPresetPtr");
    FramingTypes::registerMetaTypes();
}

} // namespace

LookApplier::LookApplier(QObject* parent)
    : QObject(parent), m_connections(boost::make_shared<BoostConnectionList>())
{
    registerPresetType();
}

// Reads m_controller, so each connectTo stores the controller before calling this. With a null
// controller the signal stays unconnected and emitting it has no effect on a controller.
void LookApplier::connectController()
{
    if (m_controller)
        connect(this, SIGNAL(updateColorCorrection(const Clipptr_t&)), m_controller,
                SLOT(updateColorCorrection(const Clipptr_t&)));
}

void LookApplier::showNothingToApply()
{
    TovaWidgetFactory::showMessageBox(
        QStringLiteral("No clips to apply a look to: no clips were selected and/or available."),
        QStringLiteral("Warning"));
}

// The trailing space belongs to the result, so that the caller's "%1onto" reads well with and
// without a name: a preset named Warm gives: Paste Look "Warm" onto 3 stills, and an unnamed one
// gives: Paste Look onto 3 stills. A null preset shows as "Meta".
QString LookApplier::decoratedName(ClipLookPresetPtr const& preset)
{
    QString const name = preset ? preset->getName() : QStringLiteral("Meta");
    return name.isEmpty() ? QString() : QStringLiteral("\"%1\" ").arg(name);
}

bool LookApplier::applyLook(const QList<Clipptr_t>& clips, const ClipLookPresetPtr& preset, QString target)
{
    if (clips.isEmpty()) {
        showNothingToApply();
        return false;
    }
    // All three values go into one arg() call, which replaces the markers in a single pass; with
    // chained calls a preset name containing "%2" would be filled in as if it were a marker.
    QString const text = QStringLiteral("Paste Look %1onto %2 %3")
                             .arg(decoratedName(preset), QString::number(clips.size()), target);
    return pasteLook(clips, preset, text, true, false);
}

bool LookApplier::pasteLook(QList<Clipptr_t> const& clips, ClipLookPresetPtr const& preset,
                            QString const& text, bool notify, bool logMissingApplication)
{
    // The batch is the parent of the commands made in the loop, which is what makes the paste one
    // undo entry. This function owns it until executeCommand takes it, or deletes it when there is
    // no application.
    QUndoCommand* batch = UndoCommand::makeBatchCommand(text, m_controller);
    // Kept in a variable because both log calls use its raw characters, which must stay alive
    // until then.
    QByteArray const local = text.toLocal8Bit();
    Logger::Instance().log(8, "Applying %s to %d clips.", local.constData(), int(clips.size()));
    PasteProgress progress(text, int(clips.size()), batch);
    int applied = 0;
    // Holds its own list of shared pointers, so the clip reference in the loop stays valid even if
    // a slot called by the notifications changes the caller's list.
    QList<Clipptr_t> const list = clips;
    for (int i = 0; i < list.size(); ++i) {
        Clipptr_t const& clip = list.at(i);
        // Reported before the null test, so skipped entries advance the progress too and it still
        // reaches the full count.
        progress.prepared(i + 1);
        if (!clip)
            continue;
        // A given preset is shared by all the commands. Without one, each clip gets a new preset
        // made from its own metadata look, so the clips may end up with different looks.
        ClipLookPresetPtr const look =
            preset ? preset : boost::make_shared<ClipLookPreset>(clip->getMetaLookSettings());
        UndoCommand::makeLookPresetCommand(QString(), clip, m_controller, look, batch);
        // This happens while the batch is still being built, before executeCommand receives it, so
        // receivers are told of a clip ahead of that step. The bin leaves it out; stills and
        // timeline ask for it.
        if (notify) {
            clip->currentLookChanged();
            emit updateColorCorrection(clip);
        }
        ++applied;
    }
    Logger::Instance().log(
        8, "Applied %s to %d out of %d clips.  The color version of the remaining clips was incompatible.",
        local.constData(), int(clips.size()), applied);
    if (Application* app = Application::get()) {
        app->executeCommand(batch);
        return true;
    }
    // Nobody has taken the batch on this path. Deleting it also deletes its child commands, as
    // QUndoCommand destroys its children.
    delete batch;
    if (logMissingApplication)
        Logger::Instance().log(4, "No valid application object, can't apply look.");
    return false;
}

// This query and the two after it pass straight on to static functions of ColorCorrection. They do
// not use m_controller, so they also work before connectTo.
int LookApplier::getLookSettingsColorVersion(boost::shared_ptr<ClipLookSettings> const& look,
                                             int fallback) const
{
    return ColorCorrection::getLookSettingsColorVersion(look, fallback);
}

bool LookApplier::clipsColorVersionMatchesLooksColorVersion(
    Clipptr_t const& clip, boost::shared_ptr<K7QClipLookSettings> const& look) const
{
    return ColorCorrection::clipsColorVersionMatchesLooksColorVersion(clip, look);
}

bool LookApplier::clipsColorVersionMatchesPresetsColorVersion(Clipptr_t const& clip,
                                                              ClipLookPresetPtr const& preset) const
{
    return ColorCorrection::clipsColorVersionMatchesPresetsColorVersion(clip, preset);
}

BinLookApplier::BinLookApplier(QObject* parent) : LookApplier(parent) {}

void BinLookApplier::connectTo(QObject* requester, ClipSelectionInterface* source,
                               ColorCorrection* controller)
{
    m_source = source;
    m_controller = controller;
    // The connections are made by text, so the compiler does not check them: if a signal or slot
    // is renamed or its parameter type is spelled differently, the connect fails at run time with
    // only a warning. The slot's bool result is of use to direct callers; a signal discards it.
    connect(requester, SIGNAL(applyLookToBin(const ClipLookPresetPtr&)), this,
            SLOT(applyLookToAll(const ClipLookPresetPtr&)));
    connect(requester, SIGNAL(applyLookToBinSelectedOnly(const ClipLookPresetPtr&)), this,
            SLOT(applyLookToSelected(const ClipLookPresetPtr&)));
    connectController();
}

bool BinLookApplier::applyLookToAll(const ClipLookPresetPtr& preset)
{
    return m_source && applyLookToLazyClips(m_source->getCurrentBinLazyClips(), preset);
}

bool BinLookApplier::applyLookToSelected(const ClipLookPresetPtr& preset)
{
    return m_source && applyLookToLazyClips(m_source->getCurrentBinSelectedLazyClips(), preset);
}

// The two empty cases are reported differently: no clips to begin with brings up the message box,
// while clips of which none could be loaded leave only a log entry.
bool BinLookApplier::applyLookToLazyClips(const QList<boost::shared_ptr<TOVA::LazyClip>>& clips,
                                          const ClipLookPresetPtr& preset)
{
    if (clips.isEmpty()) {
        showNothingToApply();
        return false;
    }
    QList<Clipptr_t> const loaded = LazyClipGuiLoader::loadClips(clips);
    if (loaded.isEmpty()) {
        Logger::Instance().log(1, "No valid clips could be loaded when trying to apply a look.");
        return false;
    }
    return applyLookToClips(loaded, preset);
}

// Expects clips that are already loaded and at least one of them, as applyLookToLazyClips ensures.
// The number in the undo text is therefore that of the loaded clips, not of those requested.
bool BinLookApplier::applyLookToClips(const QList<Clipptr_t>& clips, const ClipLookPresetPtr& preset)
{
    QString const text = QStringLiteral("Paste Look %1onto %2 clips in the bin")
                             .arg(decoratedName(preset), QString::number(clips.size()));
    // Unlike applyLook, this sends no notification per clip and logs a missing application object.
    return pasteLook(clips, preset, text, false, true);
}

StillsLookApplier::StillsLookApplier(QObject* parent) : LookApplier(parent) {}

void StillsLookApplier::connectTo(QObject* requester, StillFilmstripSource* source,
                                  ColorCorrection* controller)
{
    m_source = source;
    m_controller = controller;
    connect(requester, SIGNAL(applyLookToStills(const ClipLookPresetPtr&)), this,
            SLOT(applyLookToAll(const ClipLookPresetPtr&)));
    connect(requester, SIGNAL(applyLookToStillsSelected(const ClipLookPresetPtr&)), this,
            SLOT(applyLookToSelected(const ClipLookPresetPtr&)));
    connectController();
}

bool StillsLookApplier::applyLookToAll(const ClipLookPresetPtr& preset)
{
    return m_source && applyLook(m_source->getAllStills(), preset, QStringLiteral("stills"));
}

// The strip returns all its stills when none is selected, so the warning about nothing to apply
// appears only if it has no stills at all.
bool StillsLookApplier::applyLookToSelected(const ClipLookPresetPtr& preset)
{
    return m_source && applyLook(m_source->getSelectedStills(), preset, QStringLiteral("stills"));
}

TimelineLookApplier::TimelineLookApplier(QObject* parent) : LookApplier(parent) {}

void TimelineLookApplier::connectTo(QObject* requester, TovaSequenceSource* source,
                                    ColorCorrection* controller)
{
    m_source = source;
    m_controller = controller;
    connect(requester, SIGNAL(applyLookToTimeline(const ClipLookPresetPtr&)), this,
            SLOT(applyLookToAll(const ClipLookPresetPtr&)));
    connect(requester, SIGNAL(applyLookToTimelineSelectedOnly(const ClipLookPresetPtr&)), this,
            SLOT(applyLookToSelected(const ClipLookPresetPtr&)));
    connectController();
}

bool TimelineLookApplier::applyLookToAll(const ClipLookPresetPtr& preset)
{
    return applyTimeLineLook(preset, false);
}

bool TimelineLookApplier::applyLookToSelected(const ClipLookPresetPtr& preset)
{
    return applyTimeLineLook(preset, true);
}

// A missing source or timeline ends silently with false, whereas a timeline without matching clips
// goes on to applyLook and its warning. The selection is read at the time of the call, not when
// the applier was connected.
bool TimelineLookApplier::applyTimeLineLook(const ClipLookPresetPtr& preset, bool selectedOnly)
{
    if (!m_source)
        return false;
    // The shared pointer keeps the timeline alive while its clips are collected and pasted onto.
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline = m_source->getTimeLine();
    if (!timeline)
        return false;
    return applyLook(selectedOnly ? timeline->findSelectedClips() : timeline->getAllClips(), preset,
                     QStringLiteral("timeline"));
}
