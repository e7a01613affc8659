/*
 * Adds, removes and drops clips and stills in a bin tree as undo commands. A constructor only
 * records the clips and where they sit; redo makes the change and undo reverses it, both inside a
 * BigChange bracket. Positions are kept as paths or clip pointers and resolved again on each run,
 * and an entry that no longer resolves is skipped. RemoveClipsCommand and DropClipsCommand note
 * rows during redo and walk the clips in the opposite direction in undo, because those rows depend
 * on each other. The still commands change the source clip's still store as well as the rows.
 */
#include "ui/bins/model/BinTreeModelCommands.h"

#include "clip/Clip.h"
#include "clip/ClipStillStore.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "ui/bins/model/BinTreeModel.h"

#include <algorithm>

namespace BinTreeModelCommands {

namespace {

Logger& logger()
{
    return Logger::Instance();
}

// Commands keep paths because a QModelIndex is good only until the model changes, while a command
// stays on the undo stack across many changes.
QList<QtModelPath::Path> pathsFromIndexes(QModelIndexList const& indexes)
{
    QList<QtModelPath::Path> paths;
    for (QModelIndex const& index : indexes)
        paths << QtModelPath::pathFromIndex(index);
    return paths;
}

// A path that leads nowhere any more gives no position: going on with the invalid index would mean the
// hidden super root.
struct Position
{
    QModelIndex index;
    bool valid = false;
};

// Qt names a move's destination by the row before which the clip lands in the bin as it was before the
// move; within one bin a clip placed below its old row lands before row placed + 1 of that bin.
int moveDestination(bool sameBin, int from, int placed)
{
    // With clips A B C D in one bin, taking B from row 1 to final row 3 gives 4, the row past D.
    // Taking D from row 3 to row 1 gives 1 unchanged, since nothing before the landing place
    // shifts.
    return sameBin && placed > from ? placed + 1 : placed;
}

Position resolve(QtModelPath::Path const& path, BinTreeModel const* model)
{
    Position at;
    at.index = QtModelPath::pathToIndex(path, model);
    // An empty path names the top level, whose index is rightly invalid, so it counts as found. A
    // path with steps that gives an invalid index has lost its node.
    at.valid = path.isEmpty() || at.index.isValid();
    return at;
}

QList<Position> indexesFromPaths(QList<QtModelPath::Path> const& paths, BinTreeModel const* model)
{
    QList<Position> positions;
    for (QtModelPath::Path const& path : paths)
        positions << resolve(path, model);
    return positions;
}

// The path of a node read from the tree itself: its row in each bin up to a node without parent.
QtModelPath::Path pathOfClip(LazyClipPtr const& clip)
{
    // A clip at row 2 of a bin that is itself at row 0 of the parentless node gives (0,0), (2,0).
    // The parentless node adds no step, so its own path is empty and resolve() takes it as the top
    // level.
    QtModelPath::Path path;
    for (LazyClipPtr node = clip; node;) {
        LazyClipPtr const up = node->getParent();
        if (!up)
            break;
        if (up->isBinClip())
            if (BinClipPtr const bin = up->toBinClip())
                path.prepend(qMakePair(bin->indexOfClip(node), 0));
        node = up;
    }
    return path;
}

// A null bin holds nothing, so callers need no check of their own before asking.
bool contains(BinClipPtr const& bin, LazyClipPtr const& clip)
{
    return bin && bin->indexOfClip(clip) >= 0;
}

// Opens and always closes the big-change bracket of one undo or redo.
class BigChange
{
public:
    // The model is used at once, so undo and redo check m_model before they make one. As a scoped
    // object, the bracket also closes on their early returns.
    explicit BigChange(BinTreeModel* model) : m_model(model) { m_model->internalBeginBigChange(); }
    ~BigChange() { m_model->internalEndBigChange(); }
    BigChange(BigChange const&) = delete;
    BigChange& operator=(BigChange const&) = delete;

private:
    BinTreeModel* m_model;
};

// Takes out folder clips and nothing else: empty entries stay in the list, and the order is kept.
LazyClipList withoutFolderClips(LazyClipList const& clips)
{
    LazyClipList kept;
    for (LazyClipPtr const& clip : clips)
        if (!(clip && clip->isFolderClip()))
            kept << clip;
    return kept;
}

} // namespace

// The verb "Drop" with count 3 and noun "clip" gives "Drop 3 clips". Only a count of exactly 1
// leaves off the "s", so 0 is written as a plural.
QString countText(char const* verb, int count, char const* noun)
{
    return QStringLiteral("%1 %2 %3%4")
        .arg(QLatin1String(verb))
        .arg(count)
        .arg(QLatin1String(noun))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

RemoveClipsCommand::RemoveClipsCommand(BinTreeModel* model, QModelIndexList const& indexes, QUndoCommand* parent)
    : PLXUndoCommand(QString(), parent), m_model(model), m_paths(pathsFromIndexes(indexes))
{
    // Indexes that name no clip in a bin are passed over, so m_clips can be shorter than m_paths.
    // m_clips and m_parentPaths grow together, because redo pairs them by position. The shared
    // pointers keep the clips alive while they are out of the tree.
    for (QModelIndex const& index : indexes) {
        QModelIndex const up = index.parent();
        BinClipPtr const bin = model ? model->getBinItem(up) : nullptr;
        LazyClipPtr const clip = bin ? bin->getContentAt(index.row()) : nullptr;
        if (clip) {
            m_clips << clip;
            m_parentPaths << QtModelPath::pathFromIndex(up);
        }
    }
    // The text is set here because the number of clips is known only after the loop.
    setText(countText("Remove", m_clips.size()));
}

void RemoveClipsCommand::redo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    logger().log(11, "RemoveClipsCommand::redo(index count=%d)", int(m_clips.size()));
    // All parents are resolved before the first removal, since the paths describe the tree as it
    // was when the command was made and a removal could shift them.
    QList<Position> const resolved = indexesFromPaths(m_parentPaths, m_model);
    int const n = std::min(m_clips.size(), resolved.size());
    // Persistent, so a parent keeps its place while earlier removals shift its row.
    QList<QPersistentModelIndex> parents;
    for (Position const& position : resolved)
        parents << QPersistentModelIndex(position.index);
    // Rebuilt on every redo with one entry per clip. An entry that stays empty tells undo that
    // this run did not take the clip out.
    m_removedFrom.clear();
    for (int i = 0; i < n; ++i) {
        m_removedFrom << std::nullopt;
        // A parent that was valid at the start and is not any more went away with an earlier
        // removal in this loop. Its clip stays inside it and returns with it, so the entry is left
        // empty. The top level has an invalid index from the start and must pass this test.
        if (!resolved[i].valid || (resolved[i].index.isValid() && !parents[i].isValid()))
            continue;
        QModelIndex const parent = parents[i];
        BinClipPtr const bin = m_model->getBinItem(parent);
        LazyClipPtr const& clip = m_clips[i];
        // The row is looked up now, as earlier removals move later clips up. Taking out B and C
        // from A B C D finds B at row 1 and then C at row 1 too. Undo puts C back at 1 and then B
        // at 1, which gives A B C D again.
        int const row = bin && clip ? bin->indexOfClip(clip) : -1;
        if (row < 0)
            continue;
        // Written only after the clip was found, so a second entry for the same clip, which is no
        // longer in the bin, can't overwrite the row of the first.
        m_rows[clip] = row;
        // Where undo finds the bin again: the tree is as it is now once the later removals are undone.
        m_removedFrom[i] = QtModelPath::pathFromIndex(parent);
        m_model->internalRemoveRow(parent, row, bin, clip);
    }
}

void RemoveClipsCommand::undo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    logger().log(11, "RemoveClipsCommand::undo(index count=%d)", int(m_paths.size()));
    int const n = std::min({m_paths.size(), m_removedFrom.size(), m_clips.size()});
    // Last removed goes back first: each recorded row and path holds only for the tree as it was
    // just after the removals before it.
    for (int i = n - 1; i >= 0; --i) {
        // Only what redo took out goes back, once: a clip listed twice (several columns of one row) or not
        // found by redo would otherwise be doubled.
        if (!m_removedFrom[i])
            continue;
        Position const parent = resolve(*m_removedFrom[i], m_model);
        BinClipPtr const bin = parent.valid ? m_model->getBinItem(parent.index) : nullptr;
        LazyClipPtr const& clip = m_clips[i];
        if (!bin || !m_rows.contains(clip) || contains(bin, clip))
            continue;
        // Capped at the present row count, so a row recorded in a longer bin becomes an append.
        int const row = std::min(m_rows.value(clip), m_model->rowCount(parent.index));
        m_model->internalInsertRow(parent.index, row, bin, clip);
    }
}

RemoveStillClipsCommand::RemoveStillClipsCommand(BinTreeModel* model, QModelIndex const& index,
                                                 BinClipPtr const& bin, boost::shared_ptr<TOVA::Clip> const& source,
                                                 QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("RemoveStillClipsCommand"), parent), m_model(model),
      m_paths(pathsFromIndexes({index})), m_source(source), m_bin(bin)
{
    QModelIndex const up = index.parent();
    BinClipPtr const holder = model ? model->getBinItem(up) : nullptr;
    LazyClipPtr const still = holder ? holder->getContentAt(index.row()) : nullptr;
    // An index that names no still leaves both lists empty, and redo and undo then have nothing to
    // go through.
    if (still) {
        m_stills << still;
        m_parentPaths << QtModelPath::pathFromIndex(up);
    }
}

void RemoveStillClipsCommand::redo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    logger().log(11, "RemoveStillClipsCommand::redo(index count=%d)", int(m_stills.size()));
    QList<Position> const parents = indexesFromPaths(m_parentPaths, m_model);
    int const n = std::min(m_stills.size(), parents.size());
    // Without a source clip there is no store, and only the rows are changed.
    boost::shared_ptr<TOVA::ClipStillStore> const store = m_source ? m_source->getStillStore() : nullptr;
    for (int i = 0; i < n; ++i) {
        if (!parents[i].valid)
            continue;
        BinClipPtr const bin = m_model->getBinItem(parents[i].index);
        LazyClipPtr const& still = m_stills[i];
        if (!bin || !still)
            continue;
        int const row = bin->indexOfClip(still);
        // The row goes only when the still lies in the bin this command was made for. The store is
        // told in either case, as it is separate from what the model shows.
        if (row >= 0 && bin == m_bin)
            m_model->internalRemoveRow(parents[i].index, row, bin, still);
        if (store)
            store->removeStill(still);
    }
}

void RemoveStillClipsCommand::undo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    logger().log(11, "RemoveStillClipsCommand::undo(index count=%d)", int(m_paths.size()));
    QList<Position> const parents = indexesFromPaths(m_parentPaths, m_model);
    int const n = std::min({m_paths.size(), parents.size(), m_stills.size()});
    boost::shared_ptr<TOVA::ClipStillStore> const store = m_source ? m_source->getStillStore() : nullptr;
    for (int i = 0; i < n; ++i) {
        if (!parents[i].valid)
            continue;
        // Rows return only while that bin is still the model's root; under another root just the
        // store gets the still back. No row was recorded, so the still goes to the end of the
        // rows, and one that is already there is not added twice.
        if (m_model->getRoot() == m_bin && !contains(m_model->getBinItem(parents[i].index), m_stills[i]))
            m_model->internalInsertRow(parents[i].index, m_model->rowCount(parents[i].index),
                                       m_model->getBinItem(parents[i].index), m_stills[i]);
        if (store)
            store->addStills({m_stills[i]});
    }
}

AddClipsCommand::AddClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                                 QUndoCommand* parent)
    : PLXUndoCommand(QString(), parent), m_model(model), m_target(QtModelPath::pathFromIndex(target)),
      m_clips(withoutFolderClips(clips))
{
    setText(countText("Add", m_clips.size()));
}

// Finds the target bin from the stored path. `index` is set even when null is returned, so callers
// must test the bin before using it. Null means that the path leads nowhere or that its node is
// not a bin, and `missing` is then logged.
BinClipPtr AddClipsCommand::targetBinOrLog(QModelIndex& index, char const* missing) const
{
    Position const at = resolve(m_target, m_model);
    index = at.index;
    BinClipPtr const bin = at.valid ? m_model->getBinItem(at.index) : nullptr;
    if (!bin)
        logger().log(4, "%s", missing);
    return bin;
}

void AddClipsCommand::redo()
{
    if (!m_model)
        return;
    // Read before this run sets the flag: true means the clips were added before and are now
    // coming back by a redo. Only then are sequences collected, so a first add announces none.
    bool const again = *m_ran;
    // Kept outside the inner block, whose end closes the big-change bracket. Persistent, because a
    // slot answering one announcement may change the tree before the next is sent; an index that
    // has become invalid by then is skipped.
    QList<QPersistentModelIndex> sequences;
    {
        BigChange change(m_model);
        QModelIndex at;
        BinClipPtr const bin = targetBinOrLog(at, "Can't get clips");
        // Leaves the ran flag as it was, so an add that never found its bin does not count as run.
        if (!bin)
            return;
        m_model->internalAppendRows(at, bin, m_clips);
        *m_ran = true;
        if (again)
            for (LazyClipPtr const& clip : m_clips)
                if (clip && clip->isSequenceClip())
                    sequences << QPersistentModelIndex(m_model->index(bin->indexOfClip(clip), 0, at));
    }
    // Announced once the change is whole, so that the views list the rows the indexes name.
    for (QPersistentModelIndex const& sequence : std::as_const(sequences))
        if (sequence.isValid())
            emit m_model->sequenceBroughtBack(sequence);
}

void AddClipsCommand::undo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    QModelIndex at;
    BinClipPtr const bin = targetBinOrLog(at, "AddClipsCommand::undo() - can't get parent");
    if (!bin)
        return;
    // Clips are found by identity and not by a recorded row, so other rows may have shifted since.
    // One that has left the bin is logged and the rest are still removed.
    for (LazyClipPtr const& clip : m_clips) {
        int const row = bin->indexOfClip(clip);
        if (row < 0) {
            logger().log(4, "AddClipsCommand::undo() - clip not found");
            continue;
        }
        m_model->internalRemoveRow(at, row, bin, clip);
    }
}

AddStillClipsCommand::AddStillClipsCommand(BinTreeModel* model, BinClipPtr const& bin,
                                           boost::shared_ptr<TOVA::Clip> const& source, LazyClipList const& stills,
                                           QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("AddStillClipsCommand"), parent), m_source(source), m_model(model),
      m_stills(withoutFolderClips(stills)), m_bin(bin)
{
}

void AddStillClipsCommand::redo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    BinClipPtr const root = m_model->getRoot();
    // Without a root the store is left alone too, and the ran flag is not set.
    if (!root) {
        logger().log(4, "Can't get clips");
        return;
    }
    // The stills get rows only if the model still shows the bin they were made for; the store
    // takes them whatever root is shown.
    if (root == m_bin)
        m_model->internalAppendRows(QModelIndex(), root, m_stills);
    if (boost::shared_ptr<TOVA::ClipStillStore> const store = m_source ? m_source->getStillStore() : nullptr)
        store->addStills(m_stills);
    *m_ran = true;
}

void AddStillClipsCommand::undo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    BinClipPtr const root = m_model->getRoot();
    if (!root) {
        logger().log(4, "AddStillClipsCommand::undo() - can't get parent");
        return;
    }
    // m_bin needs no comparison here: a root that does not hold the still gives a row below 0, and
    // only the store is changed.
    for (LazyClipPtr const& still : m_stills) {
        int const row = root->indexOfClip(still);
        if (row >= 0)
            m_model->internalRemoveRow(QModelIndex(), row, root, still);
    }
    if (boost::shared_ptr<TOVA::ClipStillStore> const store = m_source ? m_source->getStillStore() : nullptr)
        store->removeStills(m_stills);
}

DropClipsCommand::DropClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                                   QModelIndexList const& sources, int row, QUndoCommand* parent)
    : PLXUndoCommand(countText("Drop", clips.size()), parent), m_model(model),
      m_target(model ? model->getItemPtr(target) : nullptr), m_clips(clips), m_row(row)
{
    // One entry per clip, null for a clip without a parent. They are read before redo runs,
    // because redo sets each clip's parent to the target.
    for (LazyClipPtr const& clip : clips)
        m_formerParents << (clip ? clip->getParent() : nullptr);
    for (QModelIndex const& source : sources)
        m_sourceModels << source.model();
}

// Tells whether the clip at this position was dragged within this model and so has to leave its
// old bin. A clip without a source index, or from another model, is only inserted.
bool DropClipsCommand::moved(int position) const
{
    return position < m_sourceModels.size() && m_sourceModels[position] == m_model.data();
}

BinClipPtr DropClipsCommand::targetBinOrLog(char const* noTarget, char const* noBin) const
{
    BinClipPtr const bin = m_target ? m_target->toBinClip() : nullptr;
    if (!bin)
        logger().log(4, "%s", m_target ? noBin : noTarget);
    return bin;
}

void DropClipsCommand::redo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    BinClipPtr const targetBin = targetBinOrLog("DropClipsCommand::redo() - No parent node", "DropClipsCommand::redo() - parent is not a bin");
    if (!targetBin)
        return;
    // The target is held as a clip, so its path is read from the tree as it stands at each run.
    Position const target = resolve(pathOfClip(m_target), m_model);
    // From last to first, so that clips from outside dropped at a fixed row keep their order: with
    // A, B, C at row 2, C goes in at 2, then B at 2, then A at 2, and rows 2 to 4 read A, B, C.
    for (int p = m_clips.size() - 1; p >= 0; --p) {
        LazyClipPtr const& clip = m_clips[p];
        if (!clip)
            continue;
        // A bin inserted into itself would become its own parent, and the walk up in pathOfClip()
        // would never end.
        if (clip == m_target) {
            logger().log(4, "DropClipsCommand::redo() - self drop");
            continue;
        }
        // Read anew for each clip, as the bin grows while clips come in. A negative m_row means
        // the end of the bin, and a row past the end is cut to it.
        int const count = targetBin->getContentCount();
        int const r = m_row >= 0 ? std::min(m_row, count) : count;
        if (moved(p)) {
            LazyClipPtr const up = clip->getParent();
            if (!up) {
                logger().log(4, "DropClipsCommand::redo() - Node has no parent");
                continue;
            }
            BinClipPtr const oldBin = up->toBinClip();
            if (!oldBin) {
                logger().log(4, "DropClipsCommand::redo() - Node's parent is not a bin");
                continue;
            }
            int const row = oldBin->indexOfClip(clip);
            Position const from = resolve(pathOfClip(up), m_model);
            // Every check comes before internalBeginMoveRows(), because a move once begun has to
            // be ended.
            if (row < 0 || !from.valid || !target.valid)
                continue;
            // The row the clip will have after the move. Within one bin the clip leaves first, so
            // the highest row is one less: in a bin of 4, a drop at the end asks for 4 and is
            // placed at 3. For a clip from row 1, moveDestination() turns that back into 4 for Qt.
            int const placed = std::min(r, targetBin->getContentCount() - (oldBin == targetBin ? 1 : 0));
            m_model->internalBeginMoveRows(from.index, row, row, target.index,
                                           moveDestination(oldBin == targetBin, row, placed));
            oldBin->removeClipAt(row);
            // The row just before this clip's own move, not before the whole drop. Dropping C and
            // D of A B C D at row 0 moves D from 3, giving D A B C, then C from 3, giving C D A B.
            // Both record 3, and undo returns C to 3 first and then D to 3, which restores A B C
            // D.
            m_rows[clip] = row;
            targetBin->insertClip(placed, clip);
            clip->setParent(m_target);
            m_model->internalEndMoveRows();
        } else {
            // Folder clips are passed over here and not taken out of m_clips, whose positions must
            // keep matching m_formerParents and m_sourceModels.
            if (clip->isFolderClip() || !target.valid)
                continue;
            m_model->internalBeginInsertRows(target.index, r, r);
            targetBin->insertClip(r, clip);
            clip->setParent(m_target);
            m_model->internalEndInsertRows();
        }
    }
}

void DropClipsCommand::undo()
{
    if (!m_model)
        return;
    BigChange change(m_model);
    BinClipPtr const targetBin = targetBinOrLog("DropClipsCommand::undo() - no source parent", "DropClipsCommand::undo() - source parent is not a bin");
    if (!targetBin)
        return;
    Position const target = resolve(pathOfClip(m_target), m_model);
    // Runs from first to last, the reverse of redo, since each recorded row assumes that the clips
    // moved after it are already back.
    for (int p = 0; p < m_clips.size(); ++p) {
        LazyClipPtr const& clip = m_clips[p];
        if (!clip)
            continue;
        if (clip == m_target) {
            logger().log(4, "DropClipsCommand::undo() - self drop");
            continue;
        }
        if (moved(p)) {
            LazyClipPtr const& former = m_formerParents.value(p);
            if (!former) {
                logger().log(4, "DropClipsCommand::undo() - Node has no destination parent");
                continue;
            }
            BinClipPtr const formerBin = former->toBinClip();
            if (!formerBin) {
                logger().log(4, "DropClipsCommand::undo() - Node's destination parent is not a bin");
                continue;
            }
            // A move inside one bin goes back to its recorded row too: clips are undone in the reverse
            // order of redo, so every recorded row is valid again when its clip returns.
            int const row = targetBin->indexOfClip(clip);
            Position const to = resolve(pathOfClip(former), m_model);
            if (row < 0 || !to.valid || !target.valid) {
                logger().log(4, "Node not found in source");
                continue;
            }
            // The recorded row is capped at the former bin's present count. A clip for which redo
            // recorded no row aims at the end.
            int const destination =
                std::min(m_rows.value(clip, formerBin->getContentCount()), formerBin->getContentCount());
            m_model->internalBeginMoveRows(target.index, row, row, to.index,
                                           moveDestination(formerBin == targetBin, row, destination));
            targetBin->removeClipAt(row);
            formerBin->insertClip(destination, clip);
            clip->setParent(former);
            m_model->internalEndMoveRows();
        } else {
            if (clip->isFolderClip()) {
                logger().log(11, "Ignoring folder clip");
                continue;
            }
            int const row = targetBin->indexOfClip(clip);
            if (row < 0 || !target.valid) {
                logger().log(4, "Node not found in source");
                continue;
            }
            // A clip that came from outside has no former place in this tree, so undo only takes
            // it out of the target.
            m_model->internalBeginRemoveRow(row, target.index);
            targetBin->removeClip(clip);
            m_model->internalEndRemoveRow();
        }
    }
}

// Only builds the command; the tree changes when redo runs. The caller owns the result unless
// `parent` is given, as a QUndoCommand owns its children. The same holds for the other make
// functions.
RemoveClipsCommand* makeRemoveClipsCommand(BinTreeModel* model, QModelIndexList const& indexes,
                                           QUndoCommand* parent)
{
    return new RemoveClipsCommand(model, indexes, parent);
}

// Takes one index per command, so several stills need several commands, which can share a parent
// to be undone as one step.
RemoveStillClipsCommand* makeRemoveStillClipsCommand(BinTreeModel* model, QModelIndex const& index,
                                                     BinClipPtr const& bin,
                                                     boost::shared_ptr<TOVA::Clip> const& source,
                                                     QUndoCommand* parent)
{
    return new RemoveStillClipsCommand(model, index, bin, source, parent);
}

// Folder clips in `clips` are left out and not counted in the command's text.
AddClipsCommand* makeAddClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                                     QUndoCommand* parent)
{
    return new AddClipsCommand(model, target, clips, parent);
}

AddStillClipsCommand* makeAddStillClipsCommand(BinTreeModel* model, BinClipPtr const& bin,
                                               boost::shared_ptr<TOVA::Clip> const& source,
                                               LazyClipList const& stills, QUndoCommand* parent)
{
    return new AddStillClipsCommand(model, bin, source, stills, parent);
}

// `sources` pairs with `clips` by position and may be shorter; clips without a source are inserted
// as new. A negative `row` drops at the end of the target.
DropClipsCommand* makeDropClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                                       QModelIndexList const& sources, int row, QUndoCommand* parent)
{
    return new DropClipsCommand(model, target, clips, sources, row, parent);
}

} // namespace BinTreeModelCommands
