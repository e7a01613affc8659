/*
 * Turns a request to apply a preset into one undoable batch over many clips. Each applier is wired
 * by connectTo to the signals of the presets object, asks its source for clips when a request
 * arrives, and passes list and framing to applyToClips. That function builds a parent command with
 * one framing command per clip and hands it to the Application, so no clip changes until the
 * command runs. The bin applier has one step more, because its source yields lazy clips that must
 * be loaded first. Until connectTo has set the source, the slots that read it return at once.
 */
#include "ui/tools/framing/FramingAppliers.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "project/TovaSequenceSource.h"
#include "timeline/TimeLine_Core.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/tools/framing/FramingSettingsCommand.h"
#include "ui/tools/framing/FramingSynchronizer.h"
#include "ui/tools/framing/StillFilmstripSource.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QUndoCommand>

namespace {

void showNothingToApply()
{
    TovaWidgetFactory::showMessageBox(
        QStringLiteral("No clips to apply framing to: no clips were selected and/or available."),
        QStringLiteral("Warning"));
}

// One entry for the whole list: a child per clip, each taking a copy of the framing sized to its own source.
void applyToClips(QString const& pattern, ClipptrList const& clips, ClipFramingSettingsPtr const& framing,
                  FramingSynchronizer* synchronizer)
{
    if (!framing)
        return;
    if (clips.isEmpty()) {
        showNothingToApply();
        return;
    }
    int const count = clips.size();
    // All three values go into one arg() call, so a "%2" inside a framing's name is not taken for
    // a placeholder. With the bin's pattern, a framing named Wide and three clips this gives:
    // Apply framing "Wide" to 3 clips in the bin.
    QString const text = pattern.arg(framing->getName(), QString::number(count),
                                     count == 1 ? QString() : QStringLiteral("s"));
    // The batch has no parent, so it belongs to this function until executeCommand takes it.
    auto* batch = new QUndoCommand(text);
    ClipptrList const list = clips;
    for (Clipptr_t const& clip : list) {
        if (!clip)
            continue;
        // The copy keeps the preset's own object untouched by the source size written below, and
        // gives each command settings of its own.
        ClipFramingSettingsPtr const settings = framing->copy();
        QSize const size = clip->source_size();
        settings->setCropSourceWidth(size.width());
        settings->setCropSourceHeight(size.height());
        // The old framing is read while the batch is being built, before any child has run. A clip
        // listed twice therefore gets two children with the same old framing, and undo ends at the
        // right one whichever runs last. It is copied because the synchroniser edits the shown
        // clip's settings in place.
        ClipFramingSettingsPtr const current = clip->getFramingSettings();
        // Passing the batch as parent attaches the child to it and makes the batch its owner. The
        // child's text stays empty since the batch carries the text for the whole entry.
        UndoCommand::makeFramingSettingsCommand(QString(), clip, synchronizer,
                                                current ? current->copy() : ClipFramingSettingsPtr(), settings,
                                                batch);
    }
    if (Application* app = Application::get())
        app->executeCommand(batch);
    else
        delete batch;
}

} // namespace

BinFramingApplier::BinFramingApplier(QObject* parent) : QObject(parent)
{
    FramingTypes::registerMetaTypes();
}

// Source and synchroniser are kept as plain pointers that are not owned, so both must live as long
// as slots can arrive. A second call would connect the signals again and make one click apply the
// framing twice.
void BinFramingApplier::connectTo(QObject* presets, ClipSelectionInterface* source,
                                  FramingSynchronizer* synchronizer)
{
    m_source = source;
    m_synchronizer = synchronizer;
    connect(presets, SIGNAL(applyToBinClicked(const ClipFramingSettingsPtr&)), this,
            SLOT(applyFraming(const ClipFramingSettingsPtr&)));
    connect(presets, SIGNAL(applyToBinSelectedClicked(const ClipFramingSettingsPtr&)), this,
            SLOT(applyFramingToSelected(const ClipFramingSettingsPtr&)));
    connect(this, SIGNAL(requestUpdateFraming(const Clipptr_t&)), synchronizer,
            SLOT(updateFraming(const Clipptr_t&)));
}

void BinFramingApplier::applyFraming(const ClipFramingSettingsPtr& framing)
{
    if (m_source)
        applyFramingToClips(m_source->getCurrentBinLazyClips(), framing);
}

void BinFramingApplier::applyFramingToSelected(const ClipFramingSettingsPtr& framing)
{
    if (m_source)
        applyFramingToClips(m_source->getCurrentBinSelectedLazyClips(), framing);
}

void BinFramingApplier::applyFramingToClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                                            ClipFramingSettingsPtr const& framing)
{
    // Tested before the clips are loaded, so that no loading is done for a missing framing.
    if (!framing)
        return;
    if (clips.isEmpty()) {
        showNothingToApply();
        return;
    }
    ClipptrList const loaded = LazyClipGuiLoader::loadClips(clips);
    // The list was not empty but nothing in it loaded: this is logged, and returning here keeps
    // applyToClips from showing its message box about an empty selection.
    if (loaded.isEmpty()) {
        Logger::Instance().log(1, "No valid clips could be loaded when trying to apply a framing.");
        return;
    }
    // The element type of the loaded list selects the other overload, so this is not a recursion.
    applyFramingToClips(loaded, framing);
}

void BinFramingApplier::applyFramingToClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                            ClipFramingSettingsPtr const& framing)
{
    applyToClips(QStringLiteral("Apply framing \"%1\" to %2 clip%3 in the bin"), clips, framing, m_synchronizer);
}

StillsFramingApplier::StillsFramingApplier(QObject* parent) : QObject(parent)
{
    FramingTypes::registerMetaTypes();
}

void StillsFramingApplier::connectTo(QObject* presets, StillFilmstripSource* source,
                                     FramingSynchronizer* synchronizer)
{
    m_source = source;
    m_synchronizer = synchronizer;
    connect(presets, SIGNAL(applyToStillsRequested(const ClipFramingSettingsPtr&)), this,
            SLOT(applyFramingToAll(const ClipFramingSettingsPtr&)));
    connect(presets, SIGNAL(applyToStillsSelectedRequested(const ClipFramingSettingsPtr&)), this,
            SLOT(applyFramingToSelected(const ClipFramingSettingsPtr&)));
    connect(this, SIGNAL(requestUpdateFraming(const Clipptr_t&)), synchronizer,
            SLOT(updateFraming(const Clipptr_t&)));
}

void StillsFramingApplier::applyFramingToAll(const ClipFramingSettingsPtr& framing)
{
    if (framing && m_source)
        applyFraming(m_source->getAllStills(), framing);
}

void StillsFramingApplier::applyFramingToSelected(const ClipFramingSettingsPtr& framing)
{
    if (framing && m_source)
        applyFraming(m_source->getSelectedStills(), framing);
}

// Takes the stills ready loaded, so unlike the bin's list they go straight to applyToClips.
void StillsFramingApplier::applyFraming(ClipptrList clips, const ClipFramingSettingsPtr& framing)
{
    applyToClips(QStringLiteral("Apply framing \"%1\" to %2 still%3"), clips, framing, m_synchronizer);
}

TimelineFramingApplier::TimelineFramingApplier(QObject* parent) : QObject(parent)
{
    FramingTypes::registerMetaTypes();
}

void TimelineFramingApplier::connectTo(QObject* presets, TovaSequenceSource* source,
                                       FramingSynchronizer* synchronizer)
{
    m_source = source;
    m_synchronizer = synchronizer;
    connect(presets, SIGNAL(applyToTimelineClicked(const ClipFramingSettingsPtr&)), this,
            SLOT(applyFraming(const ClipFramingSettingsPtr&)));
    connect(presets, SIGNAL(applyToTimelineSelectedClicked(const ClipFramingSettingsPtr&)), this,
            SLOT(applyFramingToSelected(const ClipFramingSettingsPtr&)));
    connect(this, SIGNAL(requestUpdateFraming(const Clipptr_t&)), synchronizer,
            SLOT(updateFraming(const Clipptr_t&)));
}

void TimelineFramingApplier::applyFraming(const ClipFramingSettingsPtr& framing)
{
    // The presets' signals carry only the framing; the two slots supply the flag that separates
    // all clips from selected ones.
    applyFraming(framing, false);
}

void TimelineFramingApplier::applyFramingToSelected(const ClipFramingSettingsPtr& framing)
{
    applyFraming(framing, true);
}

void TimelineFramingApplier::applyFraming(const ClipFramingSettingsPtr& framing, bool selectedOnly)
{
    if (!framing || !m_source)
        return;
    // The local shared pointer keeps the timeline alive while its clips are collected.
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline = m_source->getTimeLine();
    if (!timeline)
        return;
    applyToClips(QStringLiteral("Apply framing \"%1\" to %2 clip%3 in the timeline"),
                 selectedOnly ? timeline->findSelectedClips() : timeline->getAllClips(), framing, m_synchronizer);
}
