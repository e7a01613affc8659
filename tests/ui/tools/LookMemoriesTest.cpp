/*
 * Follows looks into and out of the memory bank by shortcut, tile menu, modified click and drag
 * and drop. Copying into a memory reads the look of the controller's clip, while pasting asks the
 * fake clip source for its targets, so a test prepares whichever side it uses. A paste that
 * reaches a clip makes one undo entry whatever the number of clips, and storing makes none. Tile
 * pictures arrive through the render queue, so the test that compares a stored look's tile first
 * waits for the log line announcing it. Memories are indexed from 0 but named from 1.
 */
#include "clip/Clip.h"
#include "grading/ColorCorrection.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/tools/LookToolsTestSupport.h"
#include "ui/tools/look/LookClipSource.h"
#include "ui/tools/look/LookMemoriesWidget.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

using namespace looktools;

namespace {

class FakeAppClipSource : public LookClipSource
{
public:
    ClipptrList getClipsFromFocusedView(Source* source) const override
    {
        // The out parameter is optional, so a caller that needs only the clips may pass null.
        if (source)
            *source = kind;
        return clips;
    }
    // Tests that set only the clips therefore paste onto the viewer.
    Source kind = Viewer;
    ClipptrList clips;
};

// The texts and shortcuts of the next popup menu, which is then closed; an action may be triggered first.
struct MenuSeen
{
    QStringList texts;
    QStringList shortcuts;
};

class LookMemoriesTest : public LookToolsTest
{
protected:
    // The tiles decode through the process's timeline context, as in the application.
    static void SetUpTestSuite()
    {
        LookToolsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }

    void SetUp() override
    {
        LookToolsTest::SetUp();
        VmkLookPresetSidecar::install();
        m_queue.start();
        // The bank gets plain pointers to the controller and the clip source, so both must outlive
        // it.
        m_bank = std::make_unique<LookMemoryBank>(&m_controller, &m_clips);
        m_widget.setMemoryBank(m_bank.get());
        m_widget.setThumbnailRenderQueue(&m_queue);
        m_widget.resize(700, 160);
        m_widget.show();
    }
    void TearDown() override
    {
        // The queue is emptied before the base fixture is torn down; the widget, the bank and the
        // queue itself last until the fixture's destructor.
        m_queue.clear();
        LookToolsTest::TearDown();
    }

    // A legacy-version preset of the clip's own look with another saturation.
    static ClipLookPresetPtr presetFor(Clipptr_t const& clip, float saturation)
    {
        // Working on a copy keeps the clip's own look as it was, so a later paste makes a visible
        // difference.
        ClipLookSettingsPtr const look = clip->getLookSettings()->copy();
        look->Saturation().set(saturation);
        return boost::make_shared<ClipLookPreset>(look);
    }

    MenuSeen openMenu(int row, int trigger = -1)
    {
        MenuSeen seen;
        // exec() blocks in an event loop of its own until the menu closes. The timer therefore has
        // to be set beforehand, and its callback reads and closes the menu from inside that loop.
        QTimer::singleShot(50, [&] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // A second request while the menu is open opens nothing.
            m_widget.contextMenu()->exec(m_widget.model()->index(row, 0));
            for (QAction* action : menu->actions()) {
                seen.texts << action->text();
                seen.shortcuts << action->shortcut().toString();
            }
            // The texts are already collected here, so an action that alters the menu cannot
            // affect them. The default of -1 only looks.
            if (trigger >= 0)
                menu->actions().at(trigger)->trigger();
            menu->close();
        });
        // Returns once the menu is closed, with the result filled in. For an invalid index no menu
        // opens and the result stays empty.
        m_widget.contextMenu()->exec(m_widget.model()->index(row, 0));
        return seen;
    }

    // The tile holds the picture at its centre (cut where it is taller) and black around it.
    static void expectTile(QPixmap const& pixmap, QImage const& picture)
    {
        // One known format on both sides lets pixels be compared as plain values.
        QImage const tile = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(tile.size(), QSize(100, 50));
        // QRect puts the centre of a 100 by 50 tile at (49, 24), and the picture's own centre is
        // found the same way. A height of 20 gives a top of 24 - 9 = 15; a height of 100 gives 24
        // - 49 = -25, so rows 25 to 74 of the picture are seen.
        int const left = 49 - (picture.width() - 1) / 2;
        int const top = 24 - (picture.height() - 1) / 2;
        // Mismatches are counted so that a wrong tile reports one failure and not up to 5000.
        int differing = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                QPoint const inside(x - left, y - top);
                QRgb const expected = picture.rect().contains(inside) ? picture.pixel(inside) : qRgb(0, 0, 0);
                differing += tile.pixel(x, y) != expected;
            }
        EXPECT_EQ(differing, 0);
    }

    QPoint tileCentre(int row) const
    {
        // In viewport coordinates, as the mouse clicks on the viewport need it.
        return m_widget.view()->visualRect(m_widget.model()->index(row, 0)).center();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // widget goes before the bank and the queue it was given, and the bank before the controller
    // and the clip source.
    ColorCorrection m_controller;
    FakeAppClipSource m_clips;
    ThumbnailRenderQueue m_queue;
    std::unique_ptr<LookMemoryBank> m_bank;
    LookMemoriesWidget m_widget;
};

} // namespace

TEST_F(LookMemoriesTest, KeyMenuAndTileMenuStoreTheGradedLookAndTheTileShowsIt)
{
    Clipptr_t const clip = rawClip(512, 128);
    m_controller.onClipChanged(clip);
    // A saturation of its own makes the stored look differ from an ungraded one.
    m_controller.getLookSettings()->Saturation().set(1.6f);
    m_widget.setClip(clip, 0);

    // The "Copy Look" menu's first item, by its key.
    QWidget window;
    QAction copy(QStringLiteral("Memory &1"), &window);
    copy.setShortcut(QKeySequence(QStringLiteral("Alt+1")));
    // With this context the key works from whichever window of the application is active, not only
    // from the one holding the action.
    copy.setShortcutContext(Qt::ApplicationShortcut);
    // The action's data carries the memory's index, so 0 belongs to the item labelled 1.
    copy.setData(0);
    window.addAction(&copy);
    // A connection by text is resolved only at run time, so renaming the slot would still compile
    // and then fail here.
    QObject::connect(&copy, SIGNAL(triggered()), m_bank.get(), SLOT(storeLookFromAction()));
    window.show();
    // The key press is sent to a real window, which has to be on screen before shortcuts can be
    // expected to work.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_1, Qt::AltModifier);
    ASSERT_TRUE(m_bank->lookAt(0));
    EXPECT_EQ(m_bank->lookAt(0)->getName(), QStringLiteral("Memory 1"));
    EXPECT_EQ(m_bank->lookAt(0)->getXml(), ClipLookPreset(m_controller.getLookSettings()).getXml());

    // The memory is emptied between the three ways of storing; otherwise a later one could pass on
    // the look left by an earlier one.
    m_bank->clearLook(0);
    copy.trigger();
    ASSERT_TRUE(m_bank->lookAt(0));
    m_bank->clearLook(0);
    // Triggers the first action, the copy, and checks that the menu holds just two.
    EXPECT_EQ(openMenu(0, 0).texts.size(), 2);
    ASSERT_TRUE(m_bank->lookAt(0));

    // The tile: the clip's thumbnail with the memory's look, 100 pixels wide, centred on black.
    ASSERT_TRUE(waitFor([&] { return logged(11, "Setting thumbnail image for look memory 0") > 0; }));
    // The expected picture is rendered from a copy carrying the memory's look, so the clip under
    // test is not altered by the check.
    auto const copyClip = clip->copy(true, false);
    m_bank->lookAt(0)->applyTo(copyClip->getLookSettings(), clip->getVmkPath(QString()));
    QImage const reference = BrowserThumbnailRenderJob::getThumbnailSync(
                                 boost::make_shared<TOVA::LazyClip>(copyClip, copyClip->getColorVersion()))
                                 .scaledToWidth(100, Qt::FastTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.width(), 100);
    expectTile(m_widget.model()->tilePixmap(0), reference);
    // Two black pictures would also match. More than 100 lit pixels and no error text show that a
    // real picture was compared.
    int lit = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            lit += reference.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(reference.text(QStringLiteral("error")).isEmpty());
    EXPECT_TRUE(m_widget.model()->flags(m_widget.model()->index(0, 0)) & Qt::ItemIsDragEnabled);
}

TEST_F(LookMemoriesTest, PasteOntoTwoBinClipsIsOneUndoEntry)
{
    Clipptr_t const a = rawClip();
    Clipptr_t const b = rawClip();
    // Both clips are fresh raw clips with the same starting saturation, so this one value serves
    // for both after the undo.
    float const before = a->getLookSettings()->Saturation().get();
    // What names the clips' looks before the paste: one was pasted a preset before, the other never.
    a->setLookPresetName(QStringLiteral("Day Exterior"));
    a->getLookSettings()->Name().set(QStringLiteral("Grade A"));
    b->getLookSettings()->Name().set(QString());
    // The ids are kept to show that pasting and undoing leave each look's identity alone.
    QStringList const ids{a->getLookSettings()->Id().get(), b->getLookSettings()->Id().get()};
    m_bank->storeLook(1, presetFor(a, 1.7f));
    m_clips.kind = LookClipSource::Bin;
    m_clips.clips = {a, b};
    m_bank->loadLook(1);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste Look \"Memory 2\" onto 2 Bin Clips"));
    for (Clipptr_t const& clip : {a, b}) {
        EXPECT_FLOAT_EQ(clip->getLookSettings()->Saturation().get(), 1.7f);
        // The paste renames in two places, the clip's preset name and the name inside its look.
        // The undo below must restore both for each clip separately, including the empty ones.
        EXPECT_EQ(clip->getLookPresetName(), QStringLiteral("Memory 2"));
        EXPECT_EQ(clip->getLookSettings()->Name().get(), QStringLiteral("Memory 2"));
    }
    stack().undo();
    EXPECT_FLOAT_EQ(a->getLookSettings()->Saturation().get(), before);
    EXPECT_FLOAT_EQ(b->getLookSettings()->Saturation().get(), before);
    EXPECT_EQ(a->getLookPresetName(), QStringLiteral("Day Exterior"));
    EXPECT_EQ(b->getLookPresetName(), QString());
    EXPECT_EQ(a->getLookSettings()->Name().get(), QStringLiteral("Grade A"));
    EXPECT_EQ(b->getLookSettings()->Name().get(), QString());
    EXPECT_EQ((QStringList{a->getLookSettings()->Id().get(), b->getLookSettings()->Id().get()}), ids);
}

// Ctrl+1 onto many timeline clips, and the paste's undo, show their progress while the window's events go
// on, as a paste of a preset does; the paste is one entry. Each clip's change takes a few milliseconds here,
// as a look's rendering does in the program, so that the run lasts.
TEST_F(LookMemoriesTest, APasteFromMemoryOntoManyClipsShowsItsProgressAndStaysOneEntry)
{
    constexpr int Clips = 120;
    ClipptrList clips;
    // Scoped connections cut themselves off at the end of the test. They are declared after the
    // list of clips and so go before it.
    std::vector<boost::signals2::scoped_connection> slow;
    for (int i = 0; i < Clips; ++i) {
        clips << rawClip();
        // At 4 ms for each signal, 120 clips take roughly half a second or more, long enough for a
        // progress dialog to appear and for events to be handled in between.
        slow.emplace_back(clips.back()->colorCorrectionChanged.connect(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(4)); }));
    }
    float const before = clips.front()->getLookSettings()->Saturation().get();
    m_bank->storeLook(0, presetFor(clips.front(), 1.7f));
    m_clips.kind = LookClipSource::Timeline;
    m_clips.clips = clips;
    QWidget window;
    QAction paste(QStringLiteral("Memory &1"), &window);
    paste.setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    paste.setShortcutContext(Qt::ApplicationShortcut);
    paste.setData(0);
    window.addAction(&paste);
    QObject::connect(&paste, SIGNAL(triggered()), m_bank.get(), SLOT(loadLookFromAction()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    PasteWatch watch;
    // The whole paste runs inside this key press, so the watch has to be set up around it.
    watch.run([&] { QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier); });
    EXPECT_GT(watch.turns, 0) << "the window's events waited for the whole paste";
    // The progress counts clips, so its maximum must equal the number of targets.
    EXPECT_EQ(watch.shownMaximum, Clips);
    ASSERT_EQ(stack().count(), 1);
    // The number in this text has to be kept in step with Clips.
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste Look \"Memory 1\" onto 120 Timeline Clips"));
    for (Clipptr_t const& clip : clips)
        ASSERT_FLOAT_EQ(clip->getLookSettings()->Saturation().get(), 1.7f);

    // The undo walks through the same clips and is held to the same progress rules as the paste.
    watch.run([&] { stack().undo(); });
    EXPECT_GT(watch.turns, 0) << "the window's events waited for the whole undo";
    EXPECT_EQ(watch.shownMaximum, Clips);
    for (Clipptr_t const& clip : clips)
        ASSERT_FLOAT_EQ(clip->getLookSettings()->Saturation().get(), before);
    EXPECT_FALSE(PasteWatch::dialogShown()) << "a dialog stayed";
}

TEST_F(LookMemoriesTest, PasteSkipsClipsOfAnotherColourVersion)
{
    Clipptr_t const a = rawClip();
    Clipptr_t const b = rawClip();
    Clipptr_t const qlm2 = rawClip();
    // Version 3 puts this clip on the QLM2 side, where the legacy preset stored below does not
    // fit.
    qlm2->setColorVersion(3);
    m_bank->storeLook(0, presetFor(a, 1.4f));
    struct Case
    {
        char const* what;
        LookClipSource::Source kind;
        ClipptrList clips;
        int entries;
        char const* line;
    };
    // Compatible clips still get the look when others are refused: of three clips two are changed,
    // with one entry and a warning. With no match there is only the warning. An empty viewer
    // supplies a null clip, which counts as no match.
    Case const cases[] = {
        {"one of three",
         LookClipSource::Timeline,
         {a, qlm2, b},
         1,
         "Incompatible Image Pipeline modes.  Only able to apply Look \"Memory 1\" onto 2 out of 3 Timeline "
         "Clips."},
        {"none",
         LookClipSource::Stills,
         {qlm2},
         0,
         "Incompatible Image Pipeline mode.  Unable to apply Look \"Memory 1\" onto 1 Still."},
        {"empty viewer",
         LookClipSource::Viewer,
         {Clipptr_t()},
         0,
         "Incompatible Image Pipeline mode.  Unable to apply Look \"Memory 1\" onto the Viewer."},
    };
    for (Case const& c : cases) {
        // Stack and log start empty in each round, so the counts belong to that case alone.
        stack().clear();
        clearLog();
        m_clips.kind = c.kind;
        m_clips.clips = c.clips;
        m_bank->loadLook(0);
        EXPECT_EQ(stack().count(), c.entries) << c.what;
        EXPECT_EQ(logged(2, c.line), 1) << c.what;
    }
    // The refused clip took part in two rounds and must still have the saturation of an untouched
    // raw clip.
    EXPECT_EQ(qlm2->getLookSettings()->Saturation().get(), rawClip()->getLookSettings()->Saturation().get());

    // The viewer alone; an empty memory does nothing at all.
    stack().clear();
    m_clips.kind = LookClipSource::Viewer;
    m_clips.clips = {a};
    m_bank->loadLook(0);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste Look \"Memory 1\" onto the Viewer"));
    clearLog();
    // Memory 2 is empty, while 6 and -1 lie just outside the six tiles. All three must leave
    // neither an entry nor a log line, so the count stays at the one paste above.
    m_bank->loadLook(2);
    m_bank->loadLook(6);
    m_bank->loadLook(-1);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(logLines().lines.empty());
}

TEST_F(LookMemoriesTest, AltClickStoresCtrlClickPastesAndAPlainClickOnlySelects)
{
    Clipptr_t const clip = rawClip();
    m_controller.onClipChanged(clip);
    m_clips.clips = {clip};
    QWidget* const viewport = m_widget.view()->viewport();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_widget));

    // The order of the clicks matters: this one meets an empty tile and must not fill it.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, tileCentre(2));
    EXPECT_FALSE(m_bank->lookAt(2));
    EXPECT_EQ(m_widget.view()->currentIndex().row(), 2);

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, tileCentre(2));
    ASSERT_TRUE(m_bank->lookAt(2));
    // Storing changes no clip and so is not undoable.
    EXPECT_EQ(stack().count(), 0);

    // The tile is filled now, and a plain click must still not paste it.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, tileCentre(2));
    EXPECT_EQ(stack().count(), 0);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, tileCentre(2));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste Look \"Memory 3\" onto the Viewer"));
}

TEST_F(LookMemoriesTest, TileMenusNameTheLinuxKeysAndTheLastTileHasNone)
{
    MenuSeen const first = openMenu(0);
    EXPECT_EQ(first.texts, (QStringList{"Copy Look from Viewer into Memory 1 (Alt+Click)",
                                        "Paste Look from Memory 1 into the Viewer (Ctrl+Click)"}));
    EXPECT_EQ(first.shortcuts, (QStringList{"Alt+1", "Ctrl+1"}));
    // The keys follow the tile's number, so row 4 answers to 5.
    EXPECT_EQ(openMenu(4).shortcuts, (QStringList{"Alt+5", "Ctrl+5"}));
    // The sixth tile still offers both actions, only without keys.
    EXPECT_EQ(openMenu(5).shortcuts, (QStringList{"", ""}));
    EXPECT_TRUE(openMenu(-1).texts.isEmpty());
    QString const tooltip = m_widget.model()->data(m_widget.model()->index(0, 0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tooltip.contains(QStringLiteral("Alt-click to copy a look from the Viewer.")));
    EXPECT_TRUE(tooltip.contains(QStringLiteral("Ctrl-click to load a look into the Viewer.")));
}

TEST_F(LookMemoriesTest, DropsFillTheirTileWithACopyOfTheLook)
{
    LookMemoriesThumbnailModel* const model = m_widget.model();
    auto const dropped = boost::make_shared<ClipLookPreset>(m_controller.getLookSettings());
    dropped->setName(QStringLiteral("Saved"));
    LookMimeData mime;
    mime.setLook(dropped);
    // Qt reports a drop onto an item as row and column -1 with that item as the parent, which is
    // how the target tile is named here.
    EXPECT_TRUE(model->dropMimeData(&mime, Qt::CopyAction, -1, -1, model->index(3, 0)));
    EXPECT_TRUE(model->dropMimeData(&mime, Qt::CopyAction, -1, -1, model->index(0, 0)));
    ASSERT_TRUE(m_bank->lookAt(3) && m_bank->lookAt(0));
    // Two memories never share one look, and the dropped one keeps its name.
    EXPECT_NE(m_bank->lookAt(3), m_bank->lookAt(0));
    EXPECT_EQ(m_bank->lookAt(3)->getName(), QStringLiteral("Memory 4"));
    EXPECT_EQ(m_bank->lookAt(0)->getName(), QStringLiteral("Memory 1"));
    EXPECT_EQ(dropped->getName(), QStringLiteral("Saved"));
    // The XML is equal although the two names differ, so the settings came over whole and only the
    // name was replaced.
    EXPECT_EQ(m_bank->lookAt(3)->getXml(), dropped->getXml());

    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(3, 0)}));
    auto* const look = qobject_cast<LookMimeData*>(dragged.get());
    ASSERT_TRUE(look);
    // Dragging out hands over the stored preset itself, whereas a drop in makes a copy.
    EXPECT_EQ(look->getLook(), m_bank->lookAt(3));
    // An empty tile has nothing to drag: no data and no drag flag.
    EXPECT_EQ(model->mimeData({model->index(2, 0)}), nullptr);
    EXPECT_FALSE(model->flags(model->index(2, 0)) & Qt::ItemIsDragEnabled);

    struct Refused
    {
        char const* what;
        QMimeData const* data;
        Qt::DropAction action;
        int row;
        char const* line;
    };
    LookMimeData empty;
    QMimeData text;
    text.setText(QStringLiteral("look"));
    // Each row spoils one condition of a good drop: the target, the look, the kind of data or the
    // action. A null line means that the refusal is silent, as for a move.
    Refused const refused[] = {
        {"between tiles", &mime, Qt::CopyAction, -1, "Attempt to drop on an invalid look memory item."},
        {"no look", &empty, Qt::CopyAction, 5, "Attempt to drop a null look on look memory item 5."},
        {"not a look", &text, Qt::CopyAction, 5, "Attempt to drop a non-look on look memory item 5."},
        {"moved", &mime, Qt::MoveAction, 5, nullptr},
    };
    for (Refused const& r : refused) {
        clearLog();
        EXPECT_FALSE(
            model->dropMimeData(r.data, r.action, -1, -1, r.row < 0 ? QModelIndex() : model->index(r.row, 0)))
            << r.what;
        if (r.line)
            EXPECT_EQ(logged(4, r.line), 1) << r.what;
        else
            EXPECT_TRUE(logLines().lines.empty()) << r.what;
    }
    // Three of the refused drops aimed at this tile, and none may have filled it.
    EXPECT_FALSE(m_bank->lookAt(5));

    m_bank->clearLook(3);
    EXPECT_FALSE(m_bank->lookAt(3));
    EXPECT_FALSE(model->flags(model->index(3, 0)) & Qt::ItemIsDragEnabled);
    // A cleared tile keeps its full size and turns black, which is sampled near the centre.
    QImage const cleared = model->tilePixmap(3).toImage();
    EXPECT_EQ(cleared.size(), QSize(100, 50));
    EXPECT_EQ(cleared.pixel(50, 25), qRgb(0, 0, 0));
}

TEST_F(LookMemoriesTest, PicturesAreScaledToTheTileWidthAndCentred)
{
    struct Case
    {
        char const* what;
        QSize size;
        int scaledHeight;
    };
    // The width becomes 100 and the height follows: 40 * 100 / 200 = 20. A square grows to 100 and
    // is cut to the tile's 50 rows; 17 * 100 / 33 is about 51.5 and rounds to 52, so two rows are
    // lost.
    Case const cases[] = {{"wide", {200, 40}, 20}, {"tall", {50, 50}, 100}, {"odd", {33, 17}, 52}};
    LookMemoriesThumbnailHandler handler(4, nullptr);
    int updates = 0;
    // Only updates naming this handler's own slot are counted.
    handler.thumbnailUpdated.connect([&](int slot) { updates += slot == 4; });
    for (Case const& c : cases) {
        QImage picture(c.size, QImage::Format_RGB32);
        // The colour changes from pixel to pixel, so a shift by one shows up, and no channel falls
        // below 40, so the picture cannot be mistaken for the black border.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(40 + x % 200, 60 + y % 190, 200));
        handler.setThumbnail(picture);
        // The same fast scaling as in the tile is needed, since the pixels are compared exactly.
        QImage const scaled = picture.scaledToWidth(100, Qt::FastTransformation);
        ASSERT_EQ(scaled.height(), c.scaledHeight) << c.what;
        expectTile(handler.getThumbnail(), scaled);
    }
    // A null picture announces nothing, so the count stays at the three pictures set above.
    handler.setThumbnail(QImage());
    EXPECT_EQ(updates, 3);
}
