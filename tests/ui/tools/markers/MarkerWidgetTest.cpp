/*
 * Drives a marker panel the way a user does, with keys, clicks, dialogs and undo, and checks the
 * clips, the undo stack and the sorted views afterwards. A fixture builds a fresh widget per test
 * on top of a fake frame source, which supplies the playhead and each clip's place on the timeline
 * and records where the widget asks to go. Clips and markers come from the base fixture's helpers,
 * go to the widget through setClipList or setClipViewer, and show up in one model that two proxies
 * sort, for the table and for the thumbnails. Offsets have to be set on the source before the
 * clips are handed over, because the widget takes up changed offsets on that call. The last tests
 * compare a painted thumbnail pixel by pixel and check the header's captions under the
 * application's style.
 */
#include "MarkersTestSupport.h"

#include "../../../audio/WavFileBuilder.h"

#include "ui/bins/model/BinSortByDialog.h"
#include "ui/tools/OnModal.h"
#include "ui/tools/markers/MarkerControlWidget.h"
#include "ui/tools/markers/MarkerEditDialog.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerListView.h"
#include "ui/tools/markers/MarkerProxyModels.h"
#include "ui/tools/markers/MarkerThumbnailToolbar.h"
#include "ui/tools/markers/MarkerThumbnailView.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/tools/markers/MarkerWidgetView.h"
#include "ui/widgets/PanelLookCheck.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaFrameSource.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/model/InOutPointCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

namespace {

using MarkerPtr = boost::shared_ptr<K7QMarker>;

// Stands in for the player. Tests write clipFrame and offsets directly and read back moves; a
// request to set a clip frame is dropped, so what a test counts is sequence moves alone.
class FakeFrameSource : public TovaFrameNumberSource
{
public:
    int64_t getClipFrameNumber() override { return clipFrame; }
    int64_t getSequenceFrameNumber() override { return 0; }
    // A clip without an entry lies at 0. value() also leaves the map unchanged, where operator[]
    // would add a key for each clip asked about.
    int64_t getClipTimelineOffset(Clipptr_t const& clip) override { return offsets.value(clip, 0); }
    void setClipFrameNumber(Clipptr_t const&, int64_t) override {}
    // Only logs the request. getSequenceFrameNumber() keeps answering 0, so a test that needs the
    // playhead somewhere else tells the widget through updateTlFrameNum().
    void setSequenceFrameNumber(int64_t frame) override { moves << frame; }

    // The frame at which the viewer's add calls look for a marker or make one.
    int64_t clipFrame = 0;
    // Timeline start of each clip. A marker's timeline frame is this plus its clip frame: offset
    // 100 and clip frame 10 give 110.
    QMap<Clipptr_t, int64_t> offsets;
    // Appended to and never emptied here, so tests that loop over cases clear it before each one.
    QList<int64_t> moves;
};

// Holds the widget under test and the source it is connected to. The widget is given a bare
// pointer to the source, so the source has to live at least as long as the widget.
class MarkerWidgetTest : public MarkersTest
{
protected:
    // The base fixture is set up first and the widget is connected before any test hands it a
    // clip, so offsets and playhead can be read from the first call on.
    void SetUp() override
    {
        MarkersTest::SetUp();
        tool = std::make_unique<MarkerWidget>();
        tool->connectTo(&source, nullptr);
    }
    void TearDown() override
    {
        // The widget goes while the base fixture still stands, the reverse of the order in
        // SetUp().
        tool.reset();
        MarkersTest::TearDown();
    }

    MarkerListView* table() const { return tool->view()->listView(); }
    MarkerThumbnailView* thumbnails() const { return tool->view()->thumbnailView(); }
    // This model works on indexes of the thumbnail proxy. Indexes of tool->model() have to pass
    // mapFromSourceThumbnail() first, and come back through mapToSourceThumbnail().
    QItemSelectionModel* thumbnailSelection() const { return tool->view()->selectionModelThumbnail(); }

    // Selects the thumbnails of the given markers, as a user's clicks do.
    void selectThumbnails(QList<MarkerPtr> const& markers)
    {
        // Cleared once and then added to marker by marker, so the result is exactly the given list
        // whatever was selected before, including by mirroring from the table.
        thumbnailSelection()->clearSelection();
        for (MarkerPtr const& m : markers) {
            QModelIndex const index = tool->mapFromSourceThumbnail(tool->model()->indexOfMarker(m));
            thumbnailSelection()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Adds to the table's selection without clearing it, so a test that calls this twice keeps
    // both sets. The markers should belong to the viewer clip, as the table lists no others.
    void selectTableRows(QList<MarkerPtr> const& markers)
    {
        for (MarkerPtr const& m : markers)
            tool->view()->selectionModelList()->select(
                tool->mapFromSourceList(tool->model()->indexOfMarker(m)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads column 2, the frame within the clip, row by row from the proxy, so the list shows the
    // order on screen and not the order of the model.
    QList<int> thumbnailFrames() const
    {
        QList<int> frames;
        for (int row = 0; row < tool->thumbnailProxy()->rowCount(); ++row)
            frames << tool->thumbnailProxy()->index(row, 2).data().toInt();
        return frames;
    }

    FakeFrameSource source;
    std::unique_ptr<MarkerWidget> tool;
};

// Runs every key against both views with the same expectations. The selection is made in the
// thumbnails alone, so the table's cases also depend on that selection having been mirrored there.
TEST_F(MarkerWidgetTest, KeysWithoutModifiersRateRemoveAndOpenInBothViews)
{
    struct Case
    {
        char const* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // An unrated marker has 0, so 0 here means the key left the rating alone. For the two
        // removing keys it is read from the marker object that the test still holds.
        int ratingOfFirst;
        int markersLeft;
        int moves;
    };
    // The fields are key, modifiers, rating of the first marker, markers left of two, and moves of
    // the viewer. The refused keys expect the untouched state 0, 2, 0.
    Case const cases[] = {
        {"3 rates", Qt::Key_3, Qt::NoModifier, 3, 2, 0},
        {"shift 3 is ignored", Qt::Key_3, Qt::ShiftModifier, 0, 2, 0},
        {"ctrl 5 is ignored", Qt::Key_5, Qt::ControlModifier, 0, 2, 0},
        {"6 is no rating", Qt::Key_6, Qt::NoModifier, 0, 2, 0},
        {"delete removes", Qt::Key_Delete, Qt::NoModifier, 0, 1, 0},
        {"backspace removes", Qt::Key_Backspace, Qt::NoModifier, 0, 1, 0},
        {"return opens", Qt::Key_Return, Qt::NoModifier, 0, 2, 1},
        {"enter opens", Qt::Key_Enter, Qt::NoModifier, 0, 2, 1},
        {"alt return is ignored", Qt::Key_Return, Qt::AltModifier, 0, 2, 0},
    };
    for (bool const inTable : {false, true})
        for (Case const& c : cases) {
            // Stack, moves, clip and markers are all renewed for each case, so a rating or removal
            // in one case cannot carry over into the next.
            stack().clear();
            source.moves.clear();
            Clipptr_t const clip = markedClip(40);
            MarkerPtr const first = marker(10), second = marker(20);
            hold(clip, {first, second});
            // Makes the opened position differ from the clip frame: the marker at 10 has to open
            // at 100 + 10 = 110, so passing on the bare clip frame would be noticed.
            source.offsets[clip] = 100;
            tool->setClipList(clip, {clip});
            selectThumbnails({first});
            // NoUpdate moves the current index without touching the selection just made. The item
            // is then both current and selected, whichever of the two a key acts on.
            thumbnailSelection()->setCurrentIndex(
                tool->mapFromSourceThumbnail(tool->model()->indexOfMarker(first)),
                QItemSelectionModel::NoUpdate);
            QWidget* target = inTable ? static_cast<QWidget*>(table()) : thumbnails();
            QTest::keyClick(target, c.key, c.modifiers);
            std::string const where =
                std::string(c.what) + (inTable ? " in the table" : " in the thumbnails");
            EXPECT_EQ(first->getRating(), c.ratingOfFirst) << where;
            EXPECT_EQ(clip->getMarkers().size(), c.markersLeft) << where;
            EXPECT_EQ(source.moves.size(), c.moves) << where;
            // first() must not be called on an empty list, so the position is checked only in the
            // cases that expect a move.
            if (c.moves) {
                EXPECT_EQ(source.moves.first(), 110) << where;
            }
        }
}

// Counts model resets to tell a replaced list from a refreshed one. A reset makes views drop their
// selection, so it should happen only when the set of clips differs.
TEST_F(MarkerWidgetTest, TheListIsReplacedOnlyWhenItsClipsChange)
{
    Clipptr_t const a = markedClip(10), b = markedClip(10), c = markedClip(10);
    hold(a, {marker(1)});
    hold(b, {marker(2)});
    hold(c, {marker(3)});
    QSignalSpy resets(tool->model(), &QAbstractItemModel::modelReset);
    tool->setClipList(a, {a, b});
    EXPECT_EQ(resets.count(), 1);
    source.offsets[b] = 40;
    // The same two clips in another order, with another viewer clip: this counts as the same set,
    // so the reset count stays at 1.
    tool->setClipList(b, {b, a});
    // Without a reset the rows keep the order of the first call, a and then b. Row 1 is therefore
    // still b's marker, whose timeline frame is now 40 + 2 = 42.
    EXPECT_EQ(resets.count(), 1);
    // The offsets are refreshed all the same, and the table follows the new viewer clip.
    EXPECT_EQ(tool->model()->index(1, 1).data().toLongLong(), 42);
    // One row is left because the table filters on the viewer clip b; its column 2 holds b's clip
    // frame 2.
    EXPECT_EQ(tool->listProxy()->rowCount(), 1);
    EXPECT_EQ(tool->listProxy()->index(0, 2).data().toInt(), 2);
    // One clip of two exchanged is enough to make a new list.
    tool->setClipList(b, {b, c});
    EXPECT_EQ(resets.count(), 2);

    // A layout change is taken as the sign that the table was filtered anew. Naming the clip that
    // is already shown must not cause one.
    QSignalSpy filtered(tool->listProxy(), &QAbstractItemModel::layoutChanged);
    tool->setClipViewer(b);
    EXPECT_EQ(filtered.count(), 0);
    // A new viewer clip changes the table's rows to c's marker at frame 3 but leaves the model
    // alone, so the reset count remains 2.
    tool->setClipViewer(c);
    EXPECT_EQ(tool->listProxy()->index(0, 2).data().toInt(), 3);
    EXPECT_EQ(resets.count(), 2);
}

// Rows 1 and 3 of three are selected, so the untouched middle marker shows that the rating goes by
// selection and not by range. Each marker gets its own undo entry, which makes undo step through
// them singly.
TEST_F(MarkerWidgetTest, ADigitOverTwoSelectedRowsGivesTwoModifyEntries)
{
    Clipptr_t const clip = markedClip(40);
    MarkerPtr const a = marker(1), b = marker(2), c = marker(3);
    hold(clip, {a, b, c});
    tool->setClipList(clip, {clip});
    selectTableRows({a, c});
    QTest::keyClick(table(), Qt::Key_4);
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify Marker"));
    EXPECT_EQ(a->getRating(), 4);
    EXPECT_EQ(b->getRating(), 0);
    EXPECT_EQ(c->getRating(), 4);
}

// Walks through one session in order, each part building on the state before: add at frame 5, rate
// there, open the editor there, add at frame 9, and last try without a frame source.
TEST_F(MarkerWidgetTest, TheViewerAddsAtAFreeFrameAndRatesOrEditsAtAMarkedOne)
{
    Clipptr_t const other = markedClip(10);
    // Takes the name "Marker 01" in a clip other than the viewer's, so that the next free number
    // has to be looked for across the whole list.
    hold(other, {marker(2, QStringLiteral("Marker 01"))});
    Clipptr_t const clip = markedClip(40, {1});
    // Confirms the starting marker that the file supplied; the sizes 2 and 3 further down count
    // it.
    ASSERT_EQ(clip->getMarkers().size(), 1);
    tool->setClipList(clip, {clip, other});

    source.clipFrame = 5;
    tool->addMarkerInPlayer(3);
    ASSERT_EQ(clip->getMarkers().size(), 2);
    // The new marker is at the end of the clip's list, which is also how the one at frame 9 is
    // found later.
    MarkerPtr const added = clip->getMarkers().last();
    EXPECT_EQ(added->getFrameNumber(), 5);
    EXPECT_EQ(added->getRating(), 3);
    // The still read from the file does not count; the other clip's own marker does.
    EXPECT_EQ(added->getName(), QStringLiteral("Marker 02"));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add Marker"));

    // A rating without an undo step is still announced, so that the clip's sidecar keeps it.
    int announced = 0;
    // The scoped connection ends with the test, before the counter that its lambda refers to is
    // gone, since locals are destroyed in reverse order.
    boost::signals2::scoped_connection const counting =
        clip->markersChanged.connect([&announced] { ++announced; });
    // The playhead is still on frame 5, which now has a marker, so the call changes that marker's
    // rating from 3 to 4 and adds neither a marker nor an undo entry.
    tool->addMarkerInPlayer(4);
    EXPECT_EQ(added->getRating(), 4);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(announced, 1);

    // The handler has to exist before the slot is called, because the dialog is answered during
    // that call; runs then tells that it really opened.
    OnModal<MarkerEditDialog> editor([](MarkerEditDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Marker"));
        dialog->reject();
    });
    // On a marked frame the add button edits instead of adding. Rejecting the dialog leaves two
    // markers and one undo entry.
    tool->addMarkerInPlayerSlot();
    EXPECT_EQ(editor.runs, 1);
    EXPECT_EQ(clip->getMarkers().size(), 2);
    EXPECT_EQ(stack().count(), 1);

    // The add button at a free frame makes an unrated marker.
    source.clipFrame = 9;
    tool->addMarkerInPlayerSlot();
    ASSERT_EQ(clip->getMarkers().size(), 3);
    EXPECT_EQ(clip->getMarkers().last()->getRating(), 0);
    // "Marker 01" is taken in the other clip and "Marker 02" at frame 5, so the next name is 03.
    EXPECT_EQ(clip->getMarkers().last()->getName(), QStringLiteral("Marker 03"));

    // With no frame source there is no frame to add at, so the call has to do nothing and must not
    // use the old source.
    tool->connectTo(nullptr, nullptr);
    tool->addMarkerInPlayer(2);
    EXPECT_EQ(clip->getMarkers().size(), 3);
}

// Follows one marker and the in and out points from the viewer's clip to the bin clip, into the
// saved file, through undo and redo, and finally shows that a sequence's clip does not share them.
TEST_F(MarkerWidgetTest, WhatIsSetOnAnAudioClipInTheViewerIsTheBinClipsAndIsSavedWithIt)
{
    using pellix::test::WavFileBuilder;
    QString const path = QString::fromStdString(m_dir.path() + "/A009_plain.wav");
    // Two channels matter here: they make the viewer lay out more than one clip for the same
    // sound, which the check for a single listed row depends on.
    WavFileBuilder()
        .fmt(1, 2, 48000, 16)
        .data(WavFileBuilder::samples(96000, 2, 2))
        .write(path.toStdString());
    Clipptr_t const bin = ClipFactory::clip(path, 0);
    ASSERT_TRUE(bin && bin->is_loaded());
    ASSERT_TRUE(bin->getMarkers().isEmpty());

    // What a double-click in the bin gives the viewer: the clip's sound, one channel copy a track.
    auto const viewer = boost::make_shared<TIMELINE::TimeLine_Core>(bin, true);
    Clipptr_t const shown = viewer->getClip(0);
    ASSERT_TRUE(shown);
    // The viewer's clip is a different object, so the bin clip can only get the marker if the two
    // share their data.
    ASSERT_NE(shown, bin);
    EXPECT_EQ(shown->name(), QStringLiteral("A009_plain_ch1"));
    ASSERT_GT(viewer->getAllClips().size(), 1);
    tool->setClipList(shown, viewer->getAllClips());

    QPushButton* add = nullptr;
    // The button is found by its text and really clicked, so the test also covers the connection
    // from the button to the adding slot.
    for (QPushButton* button : tool->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("+"))
            add = button;
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    source.clipFrame = 7;
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add Marker"));
    // Read from the bin clip although the widget was given only the viewer's clips.
    ASSERT_EQ(bin->getMarkers().size(), 1);
    EXPECT_EQ(bin->getMarkers().front()->getFrameNumber(), 7);
    // Listed once, not once for every channel the viewer lays out.
    tool->setClipList(shown, viewer->getAllClips());
    // Each of the viewer's clips leads to the same marker, so a model that simply went through the
    // clips would show it two or more times.
    EXPECT_EQ(tool->model()->rowCount(), 1);

    // The viewer's in and out buttons send the clip they show.
    stack().push(InOutPointCommands::makeSetInPointCommand(shown, 3, false, false, nullptr));
    // Both commands name the viewer's clip, while the values are expected on the bin clip. They
    // lie on the stack above "Add Marker", which fixes the order of the undo calls further down.
    stack().push(InOutPointCommands::makeSetOutPointCommand(shown, 30, false, nullptr));
    EXPECT_EQ(bin->getIn(), 3);
    EXPECT_EQ(bin->getOut(), 30);

    // The error text is printed on failure; stopping here keeps the reopened clip from being
    // compared with a file that was not written.
    ASSERT_TRUE(bin->saveToVmk()) << bin->getVmkErrorMessage().toStdString();
    {
        // A second clip made from the same path can know the marker and the points only from what
        // was saved. The braces let go of it before the undo steps.
        Clipptr_t const reopened = ClipFactory::clip(path, 0);
        ASSERT_TRUE(reopened && reopened->is_loaded());
        ASSERT_EQ(reopened->getMarkers().size(), 1);
        EXPECT_EQ(reopened->getMarkers().front()->getFrameNumber(), 7);
        EXPECT_EQ(reopened->getIn(), 3);
        EXPECT_EQ(reopened->getOut(), 30);
    }

    // The out point is expected back at the clip's last frame, as that is where it stands when
    // none has been set.
    long const lastFrame = bin->getLastFrame();
    // The first undo takes back the out point, the second the in point and the third the marker.
    // One redo then restores the marker alone, so in is 0 again for the last check.
    stack().undo();
    stack().undo();
    EXPECT_EQ(bin->getIn(), 0);
    EXPECT_EQ(bin->getOut(), lastFrame);
    stack().undo();
    EXPECT_TRUE(bin->getMarkers().isEmpty());
    stack().redo();
    EXPECT_EQ(bin->getMarkers().size(), 1);

    // A sequence holds clips of its own: what is set there stays there.
    TIMELINE::TimeLine_Core sequence(bin, false);
    Clipptr_t const placed = sequence.getClip(0);
    ASSERT_TRUE(placed && placed != bin);
    // Set directly on the placed clip, without the undo stack. The bin clip must keep its one
    // marker and its in point of 0, where sharing would give 2 and 5.
    placed->addMarker(marker(9));
    placed->setIn(5);
    EXPECT_EQ(bin->getMarkers().size(), 1);
    EXPECT_EQ(bin->getIn(), 0);
}

// Both clips start at 100, so the markers lie at 110 and 120, with a hidden one at 125. Stepping
// goes by timeline frame across clips, strictly past the playhead, and wraps at either end.
TEST_F(MarkerWidgetTest, NextAndPreviousWrapAndPassHiddenMarkers)
{
    Clipptr_t const a = markedClip(40);
    Clipptr_t const b = markedClip(40);
    MarkerPtr const a10 = marker(10), a25 = marker(25), b20 = marker(20);
    a25->setThumbnailVisible(false);
    hold(a, {a10, a25});
    hold(b, {b20});
    source.offsets[a] = 100;
    source.offsets[b] = 100;
    tool->setClipList(a, {a, b});
    // The hidden marker is left out of the grid but still has a row in the table, which the last
    // check uses.
    EXPECT_EQ(tool->thumbnailProxy()->rowCount(), 2);

    struct Step
    {
        int playhead;
        bool next;
        int64_t openedAt;
    };
    // Two cases would land on the hidden 125 if it were not passed: next from 120 wraps to 110
    // instead, and previous from 130 goes on to 120. Starting on a marker never returns the same
    // one, as 110 next gives 120.
    Step const steps[] = {{115, true, 120},  {120, true, 110}, {135, true, 110}, {105, false, 120},
                          {120, false, 110}, {110, true, 120}, {130, false, 120}};
    for (Step const& s : steps) {
        source.moves.clear();
        // The playhead has to be told before each step, because the fake player does not move when
        // it is asked to.
        tool->updateTlFrameNum(s.playhead);
        s.next ? tool->nextMarker() : tool->previousMarker();
        ASSERT_EQ(source.moves.size(), 1) << s.playhead;
        EXPECT_EQ(source.moves.first(), s.openedAt) << s.playhead << (s.next ? " next" : " previous");
        // The marker that was opened also has to be the one selected thumbnail. Column 1 of its
        // row holds the timeline frame, compared with the position the viewer was sent to.
        QModelIndexList const selected = thumbnailSelection()->selectedRows(0);
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(tool->model()
                      ->data(tool->mapToSourceThumbnail(selected.first().sibling(selected.first().row(), 1)))
                      .toLongLong(),
                  s.openedAt);
    }
    // A click on the hidden marker's table row does not move the viewer.
    source.moves.clear();
    tool->openMarkerList(tool->mapFromSourceList(tool->model()->indexOfMarker(a25)));
    EXPECT_TRUE(source.moves.isEmpty());
}

// The two views differ at clip frame 0: a table row there does not move the viewer, while a
// thumbnail does. A request for frame 0 is a real entry in moves, so the second check compares the
// whole list and not only its size.
TEST_F(MarkerWidgetTest, FrameZeroOpensFromTheThumbnailsOnly)
{
    Clipptr_t const clip = markedClip(10);
    MarkerPtr const m = marker(0);
    hold(clip, {m});
    tool->setClipList(clip, {clip});
    tool->openMarkerList(tool->mapFromSourceList(tool->model()->indexOfMarker(m)));
    EXPECT_TRUE(source.moves.isEmpty());
    tool->openMarkerThumbnail(tool->mapFromSourceThumbnail(tool->model()->indexOfMarker(m)));
    EXPECT_EQ(source.moves, QList<int64_t>{0});
}

// Stills leave as one signal with a map from clip to frames, exports as one signal for each
// marker. Three markers in two clips therefore give one map with two keys and three exports.
TEST_F(MarkerWidgetTest, StillsRequestsGroupFramesByClipAndExportsGoOneByOne)
{
    Clipptr_t const a = markedClip(40);
    Clipptr_t const b = markedClip(40);
    MarkerPtr const a10 = marker(10), a20 = marker(20), b5 = marker(5);
    hold(a, {a10, a20});
    hold(b, {b5});
    tool->setClipList(a, {a, b});
    using StillsMap = QMap<Clipptr_t, QList<nframe_t>>;
    QList<StillsMap> stills;
    QList<QPair<Clipptr_t, nframe_t>> exports;
    QObject::connect(tool.get(), &MarkerWidget::addStillsRequested,
                     [&stills](StillsMap const& map) { stills << map; });
    QObject::connect(
        tool.get(), &MarkerWidget::exportSnapshotRequested,
        [&exports](Clipptr_t const& clip, nframe_t frame) { exports << qMakePair(clip, frame); });

    // The second pass has nothing selected and expects the same result as all three selected: an
    // empty selection stands for every marker in the view.
    for (bool const selected : {true, false}) {
        stills.clear();
        exports.clear();
        selected ? selectThumbnails({b5, a10, a20}) : thumbnailSelection()->clearSelection();
        tool->stillSnapshotMarkersThumbnail();
        tool->exportSnapshotMarkersThumbnail();
        ASSERT_EQ(stills.count(), 1);
        StillsMap const map = stills.first();
        ASSERT_EQ(map.size(), 2);
        QList<nframe_t> framesOfA = map.value(a);
        // The order of frames within one clip is not part of what is checked, so they are sorted
        // before comparing.
        std::sort(framesOfA.begin(), framesOfA.end());
        EXPECT_EQ(framesOfA, (QList<nframe_t>{10, 20}));
        EXPECT_EQ(map.value(b), QList<nframe_t>{5});
        EXPECT_EQ(exports.count(), 3);
    }
    // The table lists the viewer clip only.
    stills.clear();
    // With nothing selected the table's request covers its own rows, so clip b does not appear in
    // the map.
    tool->view()->selectionModelList()->clearSelection();
    tool->stillSnapshotMarkersList();
    ASSERT_EQ(stills.count(), 1);
    EXPECT_EQ(stills.first().keys(), QList<Clipptr_t>{a});
}

// Chooses an order through the dialog as a user would. Ratings 1, 5 and 3 at frames 10, 20 and 30
// give a different order from the frames, so a sort that did nothing would show.
TEST_F(MarkerWidgetTest, SortByReordersTheGrid)
{
    Clipptr_t const clip = markedClip(40);
    hold(clip, {marker(10, QStringLiteral("b"), 1), marker(20, QStringLiteral("c"), 5),
                marker(30, QStringLiteral("a"), 3)});
    tool->setClipList(clip, {clip});
    EXPECT_EQ(thumbnailFrames(), (QList<int>{10, 20, 30}));

    OnModal<BinSortByDialog> choose([](BinSortByDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sort By"));
        QListView* list = dialog->listView();
        ASSERT_EQ(list->model()->rowCount(), 8);
        EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Unsorted"));
        // The list has "Unsorted" in row 0, so a row is the model's column plus one. Row 2 is
        // column 1, the timeline frame, which the grid sorts by at first.
        EXPECT_EQ(list->currentIndex().row(), 2);
        // Row 4 is "Rating" and comes back as column 3 in the sort order read after the dialog.
        list->setCurrentIndex(list->model()->index(4, 0));
        EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Rating"));
        // Entry 1 of the box is the descending order: ratings 5, 3, 1 put the frames at 20, 30,
        // 10.
        dialog->orderBox()->setCurrentIndex(1);
        dialog->accept();
    });
    thumbnails()->sortBy();
    ASSERT_EQ(choose.runs, 1);
    EXPECT_EQ(tool->getMarkerThumbnailSortOrder().first, 3);
    EXPECT_EQ(thumbnailFrames(), (QList<int>{20, 30, 10}));
}

TEST_F(MarkerWidgetTest, TheGridIsInTimelineOrderAndFollowsAClipMovedOnTheTimeline)
{
    // The later clip's marker has the smallest clip frame: clip-frame order would put it first.
    Clipptr_t const early = markedClip(80), late = markedClip(40);
    hold(early, {marker(12), marker(68)});
    hold(late, {marker(6)});
    source.offsets[late] = 100;
    auto timelineFrames = [this] {
        QList<qlonglong> frames;
        for (int row = 0; row < tool->thumbnailProxy()->rowCount(); ++row)
            frames << tool->thumbnailProxy()->index(row, 1).data().toLongLong();
        return frames;
    };
    // The expected lists hold only for the grid's starting sort, so that is confirmed first.
    ASSERT_EQ(tool->getMarkerThumbnailSortOrder().first, MarkerListModel::getTimelineFrameNumberColumn());
    tool->setClipList(early, {early, late});
    // The early clip starts at 0 and the late one at 100, which gives 12, 68 and 100 + 6 = 106.
    EXPECT_EQ(timelineFrames(), (QList<qlonglong>{12, 68, 106}));

    // The same clips again, the late one moved before the other: no new list, a new order.
    source.offsets[late] = 0;
    source.offsets[early] = 50;
    tool->setClipList(early, {early, late});
    // The late clip now starts at 0 and the early one at 50: 6, then 50 + 12 = 62 and 50 + 68 =
    // 118. The proxy has to sort again although no row was added or removed.
    EXPECT_EQ(timelineFrames(), (QList<qlonglong>{6, 62, 118}));
}

// A ripple delete takes the middle clip out of the sequence and moves the later ones back; its undo puts it
// back and its redo takes it out again. Each time the rows give every marker its clip's new place, the grid
// keeps timeline order and the marker selected in it stays selected, without a reset of the list.
TEST_F(MarkerWidgetTest, ARippleDeleteItsUndoAndRedoMoveTheRowsTimesAndKeepTheSelection)
{
    ClipptrList all;
    for (int i = 0; i < 5; ++i) {
        all << markedClip(10);
        hold(all.last(), {marker(3)});
    }
    ClipptrList without = all;
    // Removes the middle clip of five, so two clips stay before the gap and two come after it.
    without.removeAt(2);
    // Lays the clips end to end, ten frames each, and then hands them over. Clearing the offsets
    // first drops the entry of a clip that has left the sequence.
    auto const show = [this](ClipptrList const& sequence) {
        source.offsets.clear();
        for (int i = 0; i < sequence.size(); ++i)
            source.offsets[sequence.at(i)] = 10 * i;
        tool->setClipList(sequence.first(), sequence);
    };
    auto const times = [](QAbstractItemModel const* rows) {
        QList<qlonglong> frames;
        for (int row = 0; row < rows->rowCount(); ++row)
            frames << rows->index(row, MarkerListModel::getTimelineFrameNumberColumn()).data().toLongLong();
        return frames;
    };
    show(all);
    // The marker of the last clip, whose time changes in every step: from 43 to 33, back to 43 and
    // to 33 again.
    MarkerPtr const chosen = all.at(4)->getMarkers().first();
    selectThumbnails({chosen});
    // Made after the first list is in place, so the reset for that one is not counted.
    QSignalSpy resets(tool->model(), &QAbstractItemModel::modelReset);
    struct Step
    {
        char const* name;
        ClipptrList sequence;
        QList<qlonglong> times;
    };
    Step const steps[] = {
        {"ripple delete", without, {3, 13, 23, 33}},
        {"undo", all, {3, 13, 23, 33, 43}},
        {"redo", without, {3, 13, 23, 33}},
    };
    MarkerListModel const* const model = tool->model();
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        QMap<MarkerPtr, qlonglong> before;
        for (int row = 0; row < model->rowCount(); ++row)
            before[model->getMarkerAtRow(row)] = times(model).at(row);
        // The markers whose time the model told changed, read at the rows as they were when told.
        QSet<K7QMarker const*> told;
        QMetaObject::Connection const telling = QObject::connect(
            model, &QAbstractItemModel::dataChanged, [&](QModelIndex const& from, QModelIndex const& to) {
                int const column = MarkerListModel::getTimelineFrameNumberColumn();
                // A change may be told as a range of columns and rows, so it counts when the
                // timeline column lies inside it, and then for each row it covers.
                if (from.column() <= column && column <= to.column())
                    for (int row = from.row(); row <= to.row(); ++row)
                        told.insert(model->getMarkerAtRow(row).get());
            });
        show(step.sequence);
        // The lambda refers to variables of this pass of the loop, so the connection must end here
        // and not stay on the model for the next step.
        QObject::disconnect(telling);
        EXPECT_EQ(times(model), step.times);
        // A view repaints a moved marker's time only when told.
        for (int row = 0; row < model->rowCount(); ++row) {
            MarkerPtr const shown = model->getMarkerAtRow(row);
            // A marker that was not listed before the step has no old time to compare. On undo
            // that is the middle clip's marker, which arrives as a new row.
            if (before.contains(shown) && before.value(shown) != times(model).at(row)) {
                EXPECT_TRUE(told.contains(shown.get())) << "row " << row;
            }
        }
        EXPECT_EQ(times(tool->thumbnailProxy()), step.times);
        QModelIndexList const selected = thumbnailSelection()->selectedRows(0);
        ASSERT_EQ(selected.size(), 1);
        // Compared as a marker and not as a row number, since rows are removed and inserted around
        // it.
        EXPECT_EQ(tool->model()->getMarkerAtIndex(tool->mapToSourceThumbnail(selected.first())), chosen);
        EXPECT_EQ(resets.count(), 0);
    }
}

// Three tracks' clips, listed track after track: a ripple delete of a picture clip and its sound moves the
// later clips of both tracks back, between markers of a third track that stays; its undo and redo, and a
// lift that moves nothing. After each step every sorted view lists the markers as a view made afresh for the
// new list does, equal times in the list's order included, and the markers whose time moved are told
// changed, none before the first of them or after the last.
TEST_F(MarkerWidgetTest, AnEditsSortedViewsMatchAFreshOnesAndTellOnlyTheMovedTimes)
{
    // Equal times are built in on purpose: sound clip 1 starts at 10, so its marker is at 12
    // beside the still's 12, and picture clip 2 starts at 20, so its marker is at 21 beside the
    // still's 21. The names p, s and t repeat too, so sorting by name leaves ties as well.
    ClipptrList picture, sound;
    for (int i = 0; i < 4; ++i) {
        picture << markedClip(10);
        hold(picture.last(), {marker(1, QStringLiteral("p"))});
        sound << markedClip(10);
        hold(sound.last(), {marker(2, QStringLiteral("s"))});
    }
    Clipptr_t const still = markedClip(40);
    hold(still, {marker(12, QStringLiteral("t")), marker(21, QStringLiteral("t")),
                 marker(27, QStringLiteral("t")), marker(33, QStringLiteral("t"))});
    // Each track's clips end to end from 0; the third track's one clip at 0.
    auto const sequence = [&](QList<int> const& kept) {
        QMap<Clipptr_t, long> offsets;
        ClipptrList clips;
        for (ClipptrList const* track : {&picture, &sound}) {
            int at = 0;
            for (int i : kept) {
                clips << track->at(i);
                offsets[track->at(i)] = at;
                at += 10;
            }
        }
        clips << still;
        offsets[still] = 0;
        return std::make_pair(clips, offsets);
    };
    auto const all = sequence({0, 1, 2, 3});
    auto const rippled = sequence({0, 2, 3});
    // A lift: the second clips go, the later ones stay where they were.
    auto lifted = all;
    lifted.first.removeAll(picture.at(1));
    lifted.first.removeAll(sound.at(1));
    lifted.second.remove(picture.at(1));
    lifted.second.remove(sound.at(1));
    using Shown = std::pair<ClipptrList, QMap<Clipptr_t, long>>;
    struct Step
    {
        char const* name;
        Shown shown;
    };
    // Each step starts from what the one before it left, so the order counts: each "undo" has the
    // matching edit directly before it.
    Step const steps[] = {
        {"ripple delete", rippled}, {"undo", all},    {"redo", rippled},
        {"undo again", all},        {"lift", lifted}, {"its undo", all},
    };
    // Gives the markers in the order a view shows them. The mapping is passed in because each
    // proxy's indexes can be mapped only by the widget that owns it.
    auto const order = [](QAbstractItemModel const* view, MarkerListModel const* model,
                          auto const& toSource) {
        QList<K7QMarker const*> markers;
        for (int row = 0; row < view->rowCount(); ++row)
            markers << model->getMarkerAtIndex(toSource(view->index(row, 0))).get();
        return markers;
    };
    struct Sort
    {
        char const* name;
        int column;
        Qt::SortOrder order;
    };
    Sort const sorts[] = {
        {"time up", MarkerListModel::getTimelineFrameNumberColumn(), Qt::AscendingOrder},
        {"time down", MarkerListModel::getTimelineFrameNumberColumn(), Qt::DescendingOrder},
        {"name up", MarkerListModel::getMarkerNameColumn(), Qt::AscendingOrder},
        {"name down", MarkerListModel::getMarkerNameColumn(), Qt::DescendingOrder},
    };
    for (Sort const& sort : sorts) {
        SCOPED_TRACE(sort.name);
        // Each sort gets its own widget, so nothing from the previous sort's edits can affect the
        // order of ties.
        tool = std::make_unique<MarkerWidget>();
        tool->connectTo(&source, nullptr);
        tool->setMarkerThumbnailSortOrder(sort.column, sort.order);
        source.offsets = all.second;
        tool->setClipList(still, all.first);
        MarkerListModel const* const model = tool->model();
        for (Step const& step : steps) {
            SCOPED_TRACE(step.name);
            QMap<K7QMarker const*, qlonglong> before;
            int const column = MarkerListModel::getTimelineFrameNumberColumn();
            for (int row = 0; row < model->rowCount(); ++row)
                before[model->getMarkerAtRow(row).get()] = model->index(row, column).data().toLongLong();
            QSet<K7QMarker const*> told;
            QMetaObject::Connection const telling = QObject::connect(
                model, &QAbstractItemModel::dataChanged, [&](QModelIndex const& from, QModelIndex const& to) {
                    if (from.column() <= column && column <= to.column())
                        for (int row = from.row(); row <= to.row(); ++row)
                            told.insert(model->getMarkerAtRow(row).get());
                });
            // Offsets go in before the clips, since setClipList() is what makes the widget read
            // them.
            source.offsets = step.shown.second;
            tool->setClipList(still, step.shown.first);
            QObject::disconnect(telling);

            // Told: the moved markers, and kept ones between them only.
            QSet<K7QMarker const*> moved;
            QSet<K7QMarker const*> outside;
            for (int row = 0; row < model->rowCount(); ++row) {
                K7QMarker const* const shown = model->getMarkerAtRow(row).get();
                // Rows before the first moved one are collected as outside, including a row that
                // is new in this step. In a ripple delete the rows are p0, p2, p3, s0, s2, s3 and
                // the still's: p0 is outside, while s0 lies between moved rows and may be told.
                if (before.contains(shown) &&
                    before.value(shown) != model->index(row, column).data().toLongLong())
                    moved.insert(shown);
                else if (moved.isEmpty())
                    outside.insert(shown);
            }
            // Walks up from the end to the last moved row. When nothing moved, as in the lift, the
            // loop runs through all rows, so no listed marker may be told at all.
            for (int row = model->rowCount() - 1;
                 row >= 0 && !moved.contains(model->getMarkerAtRow(row).get()); --row)
                outside.insert(model->getMarkerAtRow(row).get());
            // Told has to include every moved marker. It may hold more than those, and the next
            // check limits the surplus to rows between moved ones.
            EXPECT_TRUE(told.contains(moved));
            EXPECT_FALSE(told.intersects(outside));

            // Gets the same source, sort and final list but none of the steps before, so any
            // difference in order can only come from how the edited widget updated itself.
            MarkerWidget fresh;
            fresh.connectTo(&source, nullptr);
            fresh.setMarkerThumbnailSortOrder(sort.column, sort.order);
            fresh.setClipList(still, step.shown.first);
            auto const thumbnailRows = [](MarkerWidget const& widget) {
                return [&widget](QModelIndex const& index) { return widget.mapToSourceThumbnail(index); };
            };
            auto const listRows = [](MarkerWidget const& widget) {
                return [&widget](QModelIndex const& index) { return widget.mapToSourceList(index); };
            };
            // Compares marker identities and not texts, because with repeated names and times a
            // wrong order among ties would look the same.
            EXPECT_EQ(order(tool->thumbnailProxy(), model, thumbnailRows(*tool)),
                      order(fresh.thumbnailProxy(), fresh.model(), thumbnailRows(fresh)));
            EXPECT_EQ(order(tool->view()->listView()->model(), model, listRows(*tool)),
                      order(fresh.view()->listView()->model(), fresh.model(), listRows(fresh)));
        }
    }
}

// Selecting in one view selects the same marker in the other, but only the view acted on sends its
// signal. The counts would rise if the mirrored selection were answered in turn.
TEST_F(MarkerWidgetTest, SelectionIsMirroredWithoutEcho)
{
    Clipptr_t const a = markedClip(40);
    Clipptr_t const b = markedClip(40);
    MarkerPtr const a1 = marker(1), a2 = marker(2), b3 = marker(3);
    hold(a, {a1, a2});
    hold(b, {b3});
    tool->setClipList(a, {a, b});
    QSignalSpy fromList(tool->view(), &MarkerWidgetView::selectionChangedList);
    QSignalSpy fromThumbnails(tool->view(), &MarkerWidgetView::selectionChangedThumbnail);
    QSignalSpy editEnabled(tool.get(), &MarkerWidget::enableEditButtonThumbnail);

    tool->view()->selectionModelList()->select(tool->mapFromSourceList(tool->model()->indexOfMarker(a2)),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    EXPECT_EQ(fromList.count(), 1);
    EXPECT_EQ(fromThumbnails.count(), 0);
    QModelIndexList const mirrored = thumbnailSelection()->selectedRows(0);
    ASSERT_EQ(mirrored.size(), 1);
    EXPECT_EQ(tool->model()->getMarkerAtIndex(tool->mapToSourceThumbnail(mirrored.first())), a2);
    // last() needs at least one recorded signal, so an empty spy stops the test first.
    ASSERT_FALSE(editEnabled.isEmpty());
    EXPECT_TRUE(editEnabled.last().first().toBool());

    // A thumbnail of another clip than the viewer's selects nothing in the table.
    selectThumbnails({b3});
    // The table's earlier selection is dropped without its signal being sent, so the count stays
    // at 1 while hasSelection() turns false.
    EXPECT_EQ(fromList.count(), 1);
    EXPECT_FALSE(tool->view()->selectionModelList()->hasSelection());
}

// All four rows are selected, yet one dialog opens and one marker changes. The rating of 2 and the
// names m0 to m3 show that fields left alone in the dialog keep their values.
TEST_F(MarkerWidgetTest, OnlyTheFirstSelectedMarkerIsEditedAndCancelChangesNothing)
{
    Clipptr_t const clip = markedClip(40);
    QList<MarkerPtr> markers;
    for (int i = 0; i < 4; ++i)
        markers << marker(i + 1, QStringLiteral("m%1").arg(i), 2);
    hold(clip, markers);
    tool->setClipList(clip, {clip});
    selectTableRows(markers);
    QString edited;
    OnModal<MarkerEditDialog> editor([&edited](MarkerEditDialog* dialog) {
        edited = dialog->nameField()->text();
        EXPECT_TRUE(dialog->frameField()->isReadOnly());
        dialog->commentField()->setPlainText(QStringLiteral("only this"));
        dialog->accept();
    });
    tool->editSelectedMarkersList();
    ASSERT_EQ(editor.runs, 1);
    EXPECT_EQ(edited, QStringLiteral("m0"));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify Marker"));
    EXPECT_EQ(markers[0]->getComment(), QStringLiteral("only this"));
    EXPECT_EQ(markers[0]->getName(), QStringLiteral("m0"));
    EXPECT_EQ(markers[0]->getRating(), 2);
    EXPECT_EQ(markers[0]->getFrameNumber(), 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(markers[i]->getComment().isEmpty());

    OnModal<MarkerEditDialog> cancel([](MarkerEditDialog* dialog) {
        dialog->nameField()->setText(QStringLiteral("changed"));
        dialog->reject();
    });
    // The index given decides which marker is edited, though the four rows are still selected: the
    // marker meant here is the third one.
    tool->editMarkerList(tool->mapFromSourceList(tool->model()->indexOfMarker(markers[2])));
    ASSERT_EQ(cancel.runs, 1);
    EXPECT_EQ(markers[2]->getName(), QStringLiteral("m2"));
    EXPECT_EQ(stack().count(), 1);
}

// A marker of another clip than the one under the playhead, edited from the list or the thumbnails: the
// step is that clip's, so its sidecar follows the edit and its undo, and the row shows each.
TEST_F(MarkerWidgetTest, EditingAnotherClipsMarkerIsThatClipsStep)
{
    Clipptr_t const shown = markedClip(20);
    Clipptr_t const other = markedClip(20);
    MarkerPtr const mine = marker(2, QStringLiteral("mine")), theirs = marker(4, QStringLiteral("theirs"));
    hold(shown, {mine});
    hold(other, {theirs});
    tool->setClipList(shown, {shown, other});
    int shownChanges = 0, otherChanges = 0;
    // Counting on both clips shows where the change is announced: once for the edit and once for
    // its undo on the owning clip, and never on the clip in the viewer.
    boost::signals2::scoped_connection const a = shown->markersChanged.connect([&] { ++shownChanges; });
    boost::signals2::scoped_connection const b = other->markersChanged.connect([&] { ++otherChanges; });
    OnModal<MarkerEditDialog> editor([](MarkerEditDialog* dialog) {
        dialog->nameField()->setText(QStringLiteral("renamed"));
        dialog->accept();
    });
    tool->editMarkerThumbnail(tool->mapFromSourceThumbnail(tool->model()->indexOfMarker(theirs)));
    ASSERT_EQ(editor.runs, 1);
    ASSERT_EQ(stack().count(), 1);
    // The stack hands out the general command type; the clip a step belongs to is known only to
    // the derived one, hence the cast and the check for null.
    auto const* step = dynamic_cast<UndoCommand::PLXUndoCommand const*>(stack().command(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->clip(), other);
    EXPECT_EQ(theirs->getName(), QStringLiteral("renamed"));
    EXPECT_EQ(otherChanges, 1);
    EXPECT_EQ(shownChanges, 0);
    // Taken before the undo and read after it, so the row has to stay in place while its text
    // changes back.
    QModelIndex const row = tool->model()->indexOfMarker(theirs);
    stack().undo();
    EXPECT_EQ(theirs->getName(), QStringLiteral("theirs"));
    EXPECT_EQ(otherChanges, 2);
    EXPECT_EQ(shownChanges, 0);
    EXPECT_EQ(tool->model()->data(row).toString(), QStringLiteral("theirs"));
}

// The panel's own reset button and the toolbar's have to agree, both in their tip and in whether
// they can be pressed.
TEST_F(MarkerWidgetTest, ButtonsAndTheResetTipFollowTheViewerClip)
{
    MarkerThumbnailToolbar toolbar(thumbnails(), tool.get());
    EXPECT_EQ(thumbnails()->iconSize(), QSize(200, 100));
    toolbar.zoomSlider()->setValue(30);
    // The slider's value is the height and the width is twice that: 30 gives 60 by 30, like the
    // 200 by 100 at the start.
    EXPECT_EQ(thumbnails()->iconSize(), QSize(60, 30));
    EXPECT_FALSE(toolbar.resetButton()->isEnabled());
    EXPECT_EQ(toolbar.resetButton()->toolTip(), QStringLiteral("No Markers in K7Q"));

    Clipptr_t const clip = markedClip(40, {1, 2, 3, 4, 5});
    // The viewer clip alone sets the buttons; no list has been given to the widget.
    tool->setClipViewer(clip);
    EXPECT_EQ(tool->resetButton()->toolTip(), QStringLiteral("Reload 5 markers from K7Q"));
    EXPECT_EQ(toolbar.resetButton()->toolTip(), QStringLiteral("Reload 5 markers from K7Q"));
    EXPECT_TRUE(toolbar.resetButton()->isEnabled());

    tool->setClipViewer(markedClip(4));
    EXPECT_EQ(toolbar.resetButton()->toolTip(), QStringLiteral("No Markers in K7Q"));
    EXPECT_FALSE(tool->resetButton()->isEnabled());
}

TEST_F(MarkerWidgetTest, MovingThroughThumbnailsWraps)
{
    Clipptr_t const clip = markedClip(40);
    hold(clip, {marker(1), marker(2), marker(3)});
    tool->setClipList(clip, {clip});
    QSignalSpy clicked(thumbnails(), &QAbstractItemView::clicked);
    struct Step
    {
        bool next;
        int row;
    };
    // With no thumbnail current yet, the first move lands on row 1, as if it had started from row
    // 0.
    thumbnails()->moveToNext();
    EXPECT_EQ(thumbnails()->currentIndex().row(), 1);
    // From row 1 this goes to 2, wraps to 0, wraps back to 2 and ends at 1.
    for (Step const s : {Step{true, 2}, Step{true, 0}, Step{false, 2}, Step{false, 1}}) {
        s.next ? thumbnails()->moveToNext() : thumbnails()->moveToPrevious();
        EXPECT_EQ(thumbnails()->currentIndex().row(), s.row);
    }
    // Each of the five moves counts as a click, so whatever answers a click on a thumbnail also
    // follows these moves.
    EXPECT_EQ(clicked.count(), 5);
}

// The strip works on one clip at a time and its changes go through the undo stack. The field has
// to follow undo for the clip it shows and ignore undo for another.
TEST_F(MarkerWidgetTest, PosterFrameStripSetsClearsAndFollowsOneClip)
{
    Clipptr_t const a = markedClip(200);
    Clipptr_t const b = markedClip(200);
    b->setPosterFrame(7);
    MarkerControlWidget strip;
    strip.connectTo(&source);
    strip.onClipChanged(a);
    EXPECT_EQ(strip.posterFrameField()->text(), QStringLiteral("0"));
    source.clipFrame = 120;
    strip.onSetPosterFrame();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Poster Frame to 120"));
    EXPECT_EQ(strip.posterFrameField()->text(), QStringLiteral("120"));
    strip.onClearPosterFrame();
    // Clearing is a step of its own that sets the frame to 0, so undoing it brings 120 back.
    EXPECT_EQ(stack().text(1), QStringLiteral("Set Poster Frame to 0"));
    EXPECT_EQ(strip.posterFrameField()->text(), QStringLiteral("0"));
    stack().undo();
    EXPECT_EQ(strip.posterFrameField()->text(), QStringLiteral("120"));

    strip.onClipChanged(b);
    EXPECT_EQ(strip.posterFrameField()->text(), QStringLiteral("7"));
    // Undoes the step that set 120 on clip a. That clip returns to 0, while the field keeps
    // showing b's 7.
    stack().undo();
    EXPECT_EQ(a->getPosterFrame(), 0);
    EXPECT_EQ(strip.posterFrameField()->text(), QStringLiteral("7"));
}

// Paints an item as the base delegate does and the extras as the test expects them.
class ExpectedThumbnailItem : public FlexibleItemDelegate
{
public:
    ExpectedThumbnailItem(QString caption, int rating) : m_caption(std::move(caption)), m_rating(rating)
    {
        // These two settings decide how much room the base class leaves, so they have to equal
        // those of the delegate compared with. The plain item in the test below uses the same
        // ones.
        setCheckboxEnabled(false);
        setExtraSize(QSize(0, 15));
    }

protected:
    void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const&, QRect const&,
                   QRect const& decoration, QRect const&) const override
    {
        // bottom() is the last row inside the rectangle, so bottom - 14 starts a strip of 15 rows.
        // For an item of height 135 that is rows 120 to 134.
        QRect const strip(option.rect.left(), option.rect.bottom() - 14, option.rect.width(), 15);
        bool const selected = option.state & QStyle::State_Selected;
        if (selected) {
            painter->fillRect(strip, option.palette.brush(QPalette::Active, QPalette::Highlight));
            QRect const text = painter->fontMetrics().boundingRect(strip, Qt::AlignCenter, m_caption);
            painter->setPen(QColor(255, 150, 0, 175));
            // The caption is drawn once under the half-transparent box and once over it. Pen and
            // box both let the colour below through, so leaving out either pass or changing the
            // order gives other pixels.
            painter->drawText(strip, Qt::AlignCenter, m_caption);
            painter->fillRect(text.adjusted(-5, 0, 5, 0), QColor(90, 90, 90, 125));
            painter->drawText(strip, Qt::AlignCenter, m_caption);
        } else {
            painter->setPen(QColor(165, 165, 165, 175));
            painter->drawText(strip, Qt::AlignCenter, m_caption);
        }
        // The stars lie on the lowest 15 rows of the picture, not on the caption strip, and are
        // painted in both the selected and the unselected state.
        StarRatingPainter().paint(*painter,
                                  QRect(decoration.left(), decoration.bottom() - 14, decoration.width(), 15),
                                  m_rating, 5, 10, true);
    }

private:
    QString m_caption;
    int m_rating;
};

TEST_F(MarkerWidgetTest, AThumbnailItemShowsItsCaptionBoxAndStars)
{
    Clipptr_t const clip = markedClip(60);
    // The later frame is listed first. The model keeps that order, so row 0 is frame 48 and row 1
    // is frame 12. The names given here must not show up in the caption, which is built from the
    // frame.
    hold(clip, {marker(48, QStringLiteral("name"), 5), marker(12, QStringLiteral("other"), 0)});
    tool->setClipList(clip, {clip});
    MarkerThumbnailItemDelegate delegate;
    struct Case
    {
        int row;
        bool selected;
        QString caption;
        int rating;
    };
    for (Case const& c : {Case{0, true, QStringLiteral("Marker (48)"), 5},
                          Case{1, false, QStringLiteral("Marker (12)"), 0}}) {
        QModelIndex const index = tool->model()->index(c.row, 0);
        QStyleOptionViewItem option;
        // Takes palette, font metrics and state from the real view. Rectangle and state are then
        // replaced, so the picture does not depend on the size or focus of the view.
        option.initFrom(thumbnails());
        option.rect = QRect(0, 0, 220, 135);
        option.decorationSize = QSize(200, 100);
        option.decorationPosition = QStyleOptionViewItem::Top;
        option.displayAlignment = Qt::AlignCenter;
        option.decorationAlignment = Qt::AlignCenter;
        option.showDecorationSelected = true;
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (c.selected)
            option.state |= QStyle::State_Selected;
        // Both delegates paint with the same option and index, so a difference can come only from
        // the delegates themselves.
        auto paint = [&](QAbstractItemDelegate const& d) {
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            // A new QImage has undefined contents; without the fill, pixels that nobody paints
            // could differ by chance.
            image.fill(Qt::white);
            QPainter painter(&image);
            d.paint(&painter, option, index);
            return image;
        };
        QImage const grabbed = paint(delegate);
        QImage const expected = paint(ExpectedThumbnailItem(c.caption, c.rating));
        EXPECT_EQ(grabbed, expected) << c.row;
        // Against the plain item the extras changed the strip and, with a rating, the stars' row.
        FlexibleItemDelegate plain;
        plain.setCheckboxEnabled(false);
        plain.setExtraSize(QSize(0, 15));
        // Guards the comparison above: if neither delegate drew its extras the two pictures would
        // still be equal, but they would also equal this one.
        EXPECT_NE(grabbed, paint(plain));
    }
}

// In the application's style every caption of the list's header shows whole, with the sort arrow beside
// the one sorted by: "Clip Frame" as the list opens, and each other caption once a click sorts by it.
TEST_F(MarkerWidgetTest, EveryListCaptionShowsWholeBesideItsSortArrow)
{
    // Applied before the widget is made, so its header is measured and laid out in this style from
    // the start. The fixture's own widget already exists by now and is not used.
    TovaApplicationStyle::ensureApplied();
    MarkerWidget styled;
    styled.resize(700, 300);
    styled.show();
    MarkerListView* const list = styled.view()->listView();
    // Section sizes and positions are needed for the clicks, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&styled));
    ASSERT_TRUE(list->isVisible());
    QHeaderView* const header = list->horizontalHeader();
    ASSERT_EQ(header->sortIndicatorSection(), MarkerListModel::getClipFrameNumberColumn());
    EXPECT_TRUE(panellook::captionsWhole(header, header->rect()));
    for (int column : {MarkerListModel::getMarkerNameColumn(), MarkerListModel::getRatingColumn(),
                       MarkerListModel::getTypesColumn(), MarkerListModel::getCommentColumn()}) {
        SCOPED_TRACE(column);
        // Clicks the middle of the section, away from the edges where a press would start
        // resizing. The position is asked for anew each time, as widths may change with the arrow.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
        // Lets pending layout and paint events run before the captions are measured.
        QCoreApplication::processEvents();
        ASSERT_EQ(header->sortIndicatorSection(), column);
        EXPECT_TRUE(panellook::captionsWhole(header, header->rect()));
    }
}

} // namespace
