/*
 * Builds a bin's right-click menu from a stock of QActions made once in the constructor and found
 * again by their text. A right click enters at execFor, which maps the view's index to the source
 * model and fetches the clip, then exec stores that index and fills a fresh menu through
 * populateMenu. The kind of clip and the mode pick the entries, and the selection count then
 * enables or hides some of them. A chosen entry leaves as a signal of this object. The actions
 * outlive each menu, so their enabled and visible state lasts until it is set again.
 */
#include "ui/bins/BinContextMenu.h"

#include "clip/ClipLabel.h"
#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/widgets/TovaMenu.h"

#include <QAbstractProxyModel>

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QWidget>

namespace {

// Neither a still made in the application nor one kept in a sidecar; camera stills count as clips.
bool notAStill(TOVA::LazyClip const& clip)
{
    // Both tests must fail. A clip that either one recognises gets no folder, VMK or Send To
    // entries in populateClip.
    return !clip.isStillClip_Virtual() && !clip.isStillClip_Vmk();
}

bool isSound(TOVA::LazyClip const& clip)
{
    return clip.isWavClip() || clip.isMp3Clip();
}

bool noStillWavOrMp3(TOVA::LazyClip const& clip)
{
    // Stricter than notAStill on sound: a WAV clip that is no still passes that test but fails
    // this one, so it gets the VMK entries but no Audio or 3D ones.
    return !clip.isStillClip() && !isSound(clip);
}

} // namespace

// The texts double as lookup keys. The populate methods ask action() for exactly these strings, so
// a text changed here must be changed there too, or the lookup gives null. This object is the
// parent of every action, which keeps them alive when a menu that showed them is destroyed.
BinContextMenu::BinContextMenu(QWidget* parent) : QObject(parent)
{
    make(QStringLiteral("Still Sequence Editor..."), &BinContextMenu::stillSequenceEditorRequested, {});
    make(QStringLiteral("Metadata..."), &BinContextMenu::metadataWindowRequested, {});
    make(QStringLiteral("Show in Folder"), &BinContextMenu::showInFolderRequested, {});
    make(QStringLiteral("Delete"), &BinContextMenu::deleteRequested, QKeySequence(Qt::Key_Delete));
    make(QStringLiteral("Save VMK"), &BinContextMenu::saveToVmkRequested, {});
    make(QStringLiteral("Reload VMK"), &BinContextMenu::reloadVmkRequested, {});
    make(QStringLiteral("Show VMK in Folder"), &BinContextMenu::showVmkInFolderRequested, {});
    make(QStringLiteral("Attach Audio..."), &BinContextMenu::attachAudioRequested, {});
    make(QStringLiteral("Copy Metadata..."), &BinContextMenu::copyAudioMetadataRequested, {});
    make(QStringLiteral("Clear Audio..."), &BinContextMenu::clearAttachedAudioRequested, {});
    make(QStringLiteral("Open in Viewer"), &BinContextMenu::openInPlayerRequested,
         QKeySequence(QStringLiteral("Ctrl+Return")));
    make(QStringLiteral("Duplicate"), &BinContextMenu::duplicateRequested, {});
    make(QStringLiteral("Copy to Timeline"), &BinContextMenu::copyToTimelineRequested, {});
    make(QStringLiteral("Make 3D Clip..."), &BinContextMenu::make3dRequested, {});
    make(QStringLiteral("Make 3D Clips from L/R Filenames"), &BinContextMenu::make3dFromFilenamesRequested,
         {});
    make(QStringLiteral("Left"), &BinContextMenu::setActiveEyeLeftRequested, {});
    make(QStringLiteral("Right"), &BinContextMenu::setActiveEyeRightRequested, {});
    make(QStringLiteral("Select All"), &BinContextMenu::selectAllRequested,
         QKeySequence(QStringLiteral("Ctrl+A")));
    make(QStringLiteral("Select None"), &BinContextMenu::selectNoneRequested, {});
    make(QStringLiteral("Clear In and Out Points"), &BinContextMenu::clearInOutPointsRequested, {});
    make(QStringLiteral("New Bin"), &BinContextMenu::newBinRequested, QKeySequence(QStringLiteral("Ctrl+B")));
    make(QStringLiteral("New Sequence"), &BinContextMenu::newSequenceRequested,
         QKeySequence(QStringLiteral("Ctrl+N")));
    make(QStringLiteral("Rename..."), &BinContextMenu::renameRequested, QKeySequence(Qt::Key_Return));
    make(QStringLiteral("Open Timeline"), &BinContextMenu::openTimelineRequested, {});
    make(QStringLiteral("Sort By..."), &BinContextMenu::sortByRequested, {});
    // All labels share one slot, so each action carries its number as data for onLabelSelected to
    // read back. They are kept in their own list, which action() does not search.
    for (int type = ClipLabel::None; type <= ClipLabel::Grey; ++type) {
        auto* label = new QAction(ClipLabel::toString(ClipLabel::LabelType(type)), this);
        label->setData(type);
        connect(label, &QAction::triggered, this, &BinContextMenu::onLabelSelected);
        m_labelActions << label;
    }
    make(QStringLiteral("Reconnect..."), &BinContextMenu::reconnectRequested, {});
    for (int rating = 0; rating <= 5; ++rating) {
        // Rating 3 gives the text "***". Rating 0 would give an empty text and so a blank entry,
        // hence the word.
        auto* stars =
            new QAction(rating == 0 ? QStringLiteral("None") : QString(rating, QLatin1Char('*')), this);
        stars->setData(rating);
        connect(stars, &QAction::triggered, this, &BinContextMenu::onRatingSelected);
        m_ratingActions << stars;
    }
    make(QStringLiteral("Find Duplicates..."), &BinContextMenu::findDuplicatesRequested, {});
    make(QStringLiteral("AE"), &BinContextMenu::openInAfterEffectsRequested, {});
    make(QStringLiteral("Pr"), &BinContextMenu::openInPremiereRequested, {});
    make(QStringLiteral("Lr"), &BinContextMenu::openInLightroomRequested, {});
    make(QStringLiteral("PS"), &BinContextMenu::openInPhotoshopRequested, {});
    make(QStringLiteral("Change Source Frame Rate..."), &BinContextMenu::changeFrameRateRequested, {});
    make(QStringLiteral("Fix OLPF..."), &BinContextMenu::changeOlpfRequested, {});
    make(QStringLiteral("None"), &BinContextMenu::duospanNoneRequested, {});
    make(QStringLiteral("(0,1)(2,3)"), &BinContextMenu::duospan0123Requested, {});
    make(QStringLiteral("(1,0)(3,2)"), &BinContextMenu::duospan1032Requested, {});
    make(QStringLiteral("(1,2)(3,4)"), &BinContextMenu::duospan1234Requested, {});
    make(QStringLiteral("(2,1)(4,3)"), &BinContextMenu::duospan2143Requested, {});
}

BinContextMenu::~BinContextMenu() = default;

// Connects signal to signal: triggering the action emits the given request with no slot in
// between, and the checked flag of triggered() is dropped.
QAction* BinContextMenu::make(QString const& text, void (BinContextMenu::*signal)(),
                              QKeySequence const& shortcut)
{
    auto* made = new QAction(text, this);
    if (!shortcut.isEmpty()) {
        made->setShortcut(shortcut);
        // Qt's default context would let the key fire anywhere in the window. This one limits it
        // to a widget that the action was added to and that has the focus, so Delete typed
        // elsewhere does not reach the bin.
        made->setShortcutContext(Qt::WidgetShortcut);
    }
    connect(made, &QAction::triggered, this, signal);
    m_actions << made;
    return made;
}

// Compares the whole text, dots included: "Rename" finds nothing where "Rename..." does. Callers
// that dereference the result rely on the constructor having made that text.
QAction* BinContextMenu::action(QString const& text) const
{
    for (QAction* each : m_actions)
        if (each->text() == text)
            return each;
    return nullptr;
}

void BinContextMenu::exec(boost::shared_ptr<TOVA::LazyClip> const& clip, QModelIndex const& index,
                          int selectedCount)
{
    // Stored before the menu runs, because the chosen entry's handlers run inside exec() and may
    // ask for getRightClickedIndex().
    m_rightClickedIndex = index;
    // Lives for this call only. Its submenus are destroyed with it, the shared actions are not.
    TovaMenu menu;
    populateMenu(menu, clip, selectedCount);
    menu.exec(QCursor::pos());
}

void BinContextMenu::execFor(BinContextMenu* menu, BinTreeModel* model, QAbstractProxyModel const* proxy,
                             QModelIndex const& viewIndex, int selectedCount, bool& running)
{
    // The flag belongs to the calling view. exec() runs its own event loop, so another right click
    // can arrive before the first call has returned, and it is turned away here.
    if (running)
        return;
    running = true;
    boost::shared_ptr<TOVA::LazyClip> item;
    QModelIndex index;
    // A click beside the items, or an index the proxy cannot map, leaves clip and index empty,
    // which populateMenu takes as a click on empty space.
    if (viewIndex.isValid() && proxy && model) {
        QModelIndex const source = proxy->mapToSource(viewIndex);
        if (source.isValid()) {
            index = source;
            item = model->getItemPtr(source);
        }
    }
    if (menu)
        menu->exec(item, index, selectedCount);
    running = false;
}

// The submenus are new children of the given menu, while the actions in them are the shared ones.
// Disabling a submenu blocks the whole group without changing the state of those actions.
QMenu* BinContextMenu::addLabelAndRating(QMenu& menu, bool enabled)
{
    QMenu* const label = menu.addMenu(QStringLiteral("Label"));
    label->addActions(m_labelActions);
    label->setEnabled(enabled);
    QMenu* const rating = menu.addMenu(QStringLiteral("Rating"));
    rating->addActions(m_ratingActions);
    rating->setEnabled(enabled);
    return rating;
}

// Label and rating are enabled here whatever the selection count. Delete, Rename and Duplicate
// still depend on it, through populateMenu.
void BinContextMenu::populateSequence(QMenu& menu)
{
    menu.addAction(action(QStringLiteral("Open Timeline")));
    menu.addSeparator();
    menu.addAction(action(QStringLiteral("Delete")));
    menu.addAction(action(QStringLiteral("Rename...")));
    menu.addAction(action(QStringLiteral("Duplicate")));
    addLabelAndRating(menu, true);
}

void BinContextMenu::populateBin(QMenu& menu)
{
    menu.addAction(action(QStringLiteral("Delete")));
    menu.addAction(action(QStringLiteral("Rename...")));
    menu.addAction(action(QStringLiteral("Duplicate")));
    addLabelAndRating(menu, true);
    // A bin gets two targets, a clip gets four.
    QMenu* const sendTo = menu.addMenu(QStringLiteral("Send To"));
    sendTo->addAction(action(QStringLiteral("AE")));
    sendTo->addAction(action(QStringLiteral("Pr")));
}

// A null clip stands for empty space and still gets the entries that need no clicked item, such as
// Select All and Sort By. Each test on the clip either checks for null itself or goes through the
// two flags below, which are false without a clip.
void BinContextMenu::populateClip(QMenu& menu, boost::shared_ptr<TOVA::LazyClip> const& clip,
                                  int selectedCount)
{
    bool const stillsColour = m_mode == ModeStillsColor;
    bool const transcode = m_mode == ModeTranscode;
    bool const clipNotStill = clip && notAStill(*clip);
    bool const plainClip = clip && noStillWavOrMp3(*clip);
    QAction* const newSequence = action(QStringLiteral("New Sequence"));
    if (!clip) {
        if (transcode) {
            newSequence->setVisible(true);
        } else {
            menu.addAction(action(QStringLiteral("New Bin")));
            menu.addAction(newSequence);
            menu.addSeparator();
            // Set both ways, because the action is shared: once hidden in stills colour mode, it
            // would stay hidden after a change of mode.
            newSequence->setVisible(!stillsColour);
        }
    }
    menu.addAction(action(QStringLiteral("Open in Viewer")));
    if (!transcode)
        menu.addAction(action(QStringLiteral("Copy to Timeline")));
    if (clipNotStill)
        menu.addAction(action(QStringLiteral("Show in Folder")));

    menu.addSeparator();
    if (clipNotStill) {
        menu.addAction(action(QStringLiteral("Save VMK")));
        menu.addAction(action(QStringLiteral("Reload VMK")));
        menu.addAction(action(QStringLiteral("Show VMK in Folder")));
    }
    menu.addAction(action(QStringLiteral("Change Source Frame Rate...")));

    menu.addSeparator();
    menu.addAction(action(QStringLiteral("Delete")));
    if (clip)
        menu.addAction(action(QStringLiteral("Rename...")));
    menu.addAction(action(QStringLiteral("Reconnect...")));

    menu.addSeparator();
    menu.addAction(action(QStringLiteral("Select All")));
    menu.addAction(action(QStringLiteral("Select None")));

    menu.addSeparator();
    menu.addAction(action(QStringLiteral("Duplicate")));
    if (!stillsColour && clipNotStill)
        menu.addAction(action(QStringLiteral("Clear In and Out Points")));
    menu.addAction(action(QStringLiteral("Sort By...")));
    menu.addAction(action(QStringLiteral("Find Duplicates...")));

    menu.addSeparator();
    if (plainClip) {
        QMenu* const audio = menu.addMenu(QStringLiteral("Audio"));
        audio->addAction(action(QStringLiteral("Attach Audio...")));
        audio->addAction(action(QStringLiteral("Copy Metadata...")));
        audio->addAction(action(QStringLiteral("Clear Audio...")));
        audio->setEnabled(true);
    }
    // This menu can open over empty space with nothing selected, so here the count decides whether
    // the two submenus can be used.
    addLabelAndRating(menu, selectedCount != 0);
    // clipNotStill already implies a clip, so the dereference holds. Sound files are shut out here
    // although they got the folder and VMK entries above.
    if (clipNotStill && !isSound(*clip)) {
        QMenu* const sendTo = menu.addMenu(QStringLiteral("Send To"));
        for (char const* entry : {"AE", "Pr", "PS", "Lr"})
            sendTo->addAction(action(QLatin1String(entry)));
    }
    if (!stillsColour && plainClip) {
        menu.addSeparator();
        menu.addAction(action(QStringLiteral("Make 3D Clip...")));
        menu.addAction(action(QStringLiteral("Make 3D Clips from L/R Filenames")));
        QMenu* const eye = menu.addMenu(QStringLiteral("Set 3D Active Eye"));
        eye->addAction(action(QStringLiteral("Left")));
        eye->addAction(action(QStringLiteral("Right")));
    }
    menu.addSeparator();
    menu.addAction(action(QStringLiteral("Metadata...")));
    if (clip && clip->isStillSequenceClip())
        menu.addAction(action(QStringLiteral("Still Sequence Editor...")));
}

// Whatever is neither a sequence nor a bin, null included, falls through to populateClip. The
// states are set on the shared actions after filling, whether or not this menu holds them, so the
// count of an earlier opening does not show through.
void BinContextMenu::populateMenu(QMenu& menu, boost::shared_ptr<TOVA::LazyClip> const& clip,
                                  int selectedCount)
{
    menu.clear();
    if (clip && clip->isSequenceClip())
        populateSequence(menu);
    else if (clip && clip->isBinClip())
        populateBin(menu);
    else
        populateClip(menu, clip, selectedCount);

    bool const any = selectedCount != 0;
    // Each text must be one the constructor made, since the result of action() is used without a
    // null check.
    for (char const* entry :
         {"Open in Viewer", "Show in Folder", "Save VMK", "Reload VMK", "Show VMK in Folder", "Delete",
          "Rename...", "Duplicate", "Make 3D Clips from L/R Filenames", "Left", "Right", "Metadata...",
          "Clear In and Out Points", "Reconnect...", "Change Source Frame Rate..."})
        action(QLatin1String(entry))->setEnabled(any);
    // The pair needs exactly two clips: with 1 or 3 selected this entry is grey while the entry
    // that works from filenames stays enabled.
    action(QStringLiteral("Make 3D Clip..."))->setEnabled(selectedCount == 2);
    // With an empty selection the entry vanishes instead of going grey. In transcode mode
    // populateClip leaves it out, so its state does not matter there.
    if (m_mode != ModeTranscode)
        action(QStringLiteral("Copy to Timeline"))->setVisible(any);
}

// sender() is the label action whose trigger called this slot. In a direct call it is null and
// nothing is emitted.
void BinContextMenu::onLabelSelected()
{
    if (auto* chosen = qobject_cast<QAction*>(sender()))
        emit labelRequested(chosen->data().toInt());
}

void BinContextMenu::onRatingSelected()
{
    // The data runs from 0 for None to 5, so the request carries the number of stars itself.
    if (auto* chosen = qobject_cast<QAction*>(sender()))
        emit ratingRequested(chosen->data().toInt());
}
