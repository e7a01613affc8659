/*
 * Flattens a filled context menu into lines of text and compares them with expected lists, so
 * wording, order, separators and disabled or hidden state are checked together. Each show() sets
 * the mode, fills a fresh QMenu and returns its lines. The actions stay with m_menu, so a test can
 * look them up by name afterwards and see the state left by the latest show(). The last test also
 * triggers actions and counts the signals they cause.
 */
#include "ui/bins/BinContextMenu.h"

#include "BinsTestSupport.h"
#include "clip/ClipPath.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// The menu as lines: "-" for a separator, a sub-menu's title with its entries after ">", and the marks
// "(disabled)" and "(hidden)".
QStringList lines(QMenu const& menu)
{
    QStringList out;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        // For a sub-menu both title and enabled state come from the QMenu itself, while visibility
        // is read from the action that holds it.
        QString line = action->menu() ? action->menu()->title() : action->text();
        bool const enabled = action->menu() ? action->menu()->isEnabled() : action->isEnabled();
        // A hidden action also reports itself disabled.
        if (!action->isVisible())
            line += QStringLiteral(" (hidden)");
        else if (!enabled)
            line += QStringLiteral(" (disabled)");
        if (action->menu()) {
            QStringList entries;
            for (QAction* entry : action->menu()->actions())
                entries << entry->text();
            // The mark comes before the entries, as in "Rating (disabled) > None,*". Entries give
            // their text only, so a disabled or hidden one inside a sub-menu looks like any other.
            line += QStringLiteral(" > ") + entries.join(QLatin1Char(','));
        }
        out << line;
    }
    return out;
}

LazyClipPtr at(QString const& path)
{
    return LazyClipPtr(new TOVA::LazyClip(path, 0));
}

class BinContextMenuTest : public BinsTest
{
protected:
    // The QMenu dies on return and only its text leaves. Some callers ignore the result and call
    // this just to update the actions of m_menu.
    QStringList show(LazyClipPtr const& clip, int selected, int mode = ModeMotion)
    {
        m_menu.setModeBinContextMenu(ModeSettings(mode));
        QMenu shown;
        m_menu.populateMenu(shown, clip, selected);
        return lines(shown);
    }
    // A prefix match also accepts a marked line: "Make 3D Clip..." matches "Make 3D Clip...
    // (disabled)". True therefore means listed, not usable.
    bool has(QStringList const& shown, QString const& prefix) const
    {
        for (QString const& line : shown)
            if (line.startsWith(prefix))
                return true;
        return false;
    }

    // GoogleTest builds a new fixture for each test, so action state carries over between show()
    // calls within a test but not into the next one.
    BinContextMenu m_menu;
};

TEST_F(BinContextMenuTest, EmptySpaceWithNothingSelectedFollowsTheWorkspace)
{
    // "None" stands at both ends, at index 0 and index 6.
    QStringList const label = {"Label (disabled) > None,Orange,Red,Blue,Purple,Green,None"};
    QStringList const rating = {"Rating (disabled) > None,*,**,***,****,*****"};
    QStringList const tail = QStringList{"Open in Viewer (disabled)",
                                         "Copy to Timeline (hidden)",
                                         "-",
                                         "Change Source Frame Rate... (disabled)",
                                         "-",
                                         "Delete (disabled)",
                                         "Reconnect... (disabled)",
                                         "-",
                                         "Select All",
                                         "Select None",
                                         "-",
                                         "Duplicate (disabled)",
                                         "Sort By...",
                                         "Find Duplicates...",
                                         "-"} +
                             label + rating + QStringList{"-", "Metadata... (disabled)"};
    EXPECT_EQ(show(nullptr, 0, ModeMotion), QStringList({"New Bin", "New Sequence", "-"}) + tail);
    EXPECT_EQ(show(nullptr, 0, ModeStillsColor),
              QStringList({"New Bin", "New Sequence (hidden)", "-"}) + tail);

    // In this mode the leading group of new items is gone with its separator, and "Copy to
    // Timeline" is absent rather than hidden.
    QStringList transcode = tail;
    transcode.removeAll("Copy to Timeline (hidden)");
    EXPECT_EQ(show(nullptr, 0, ModeTranscode), transcode);
    // The stills call hid this action. The transcode list has no line for it, so the reset is
    // checked on the action itself.
    EXPECT_TRUE(m_menu.action("New Sequence")->isVisible());
}

TEST_F(BinContextMenuTest, SequencesAndBinsGetTheirOwnLayoutsWhateverTheMode)
{
    for (int mode : {ModeMotion, ModeStillsColor, ModeTranscode}) {
        // With a sequence under the cursor and a count of 0, Delete is disabled but Label and
        // Rating stay enabled, unlike on empty space.
        EXPECT_EQ(show(at("/p/Edit.sequence"), 0, mode),
                  (QStringList{"Open Timeline", "-", "Delete (disabled)", "Rename... (disabled)",
                               "Duplicate (disabled)", "Label > None,Orange,Red,Blue,Purple,Green,None",
                               "Rating > None,*,**,***,****,*****"}))
            << mode;
    }
    QStringList const binLayout = show(bin("Dailies"), 1);
    EXPECT_EQ(binLayout.first(), "Delete");
    EXPECT_EQ(binLayout.last(), "Send To > AE,Pr");
    // The count includes separators, since lines() gives each one its own entry.
    EXPECT_EQ(binLayout.size(), 6);
}

TEST_F(BinContextMenuTest, TheClipsKindDecidesItsEntries)
{
    // One row per path: the flags say which entries must be listed with one item selected. The two
    // still paths differ only in the second argument, "5" or "0", and the "0" one keeps the
    // folder, VMK, Send To and in and out entries.
    struct Case
    {
        QString path;
        bool showInFolder;
        bool vmk;
        bool audio;
        bool sendTo;
        bool threeD;
        bool clearInOut;
    } const cases[] = {
        {"/m/A001_001.K7Q", true, true, true, true, true, true},
        {"/m/sound.wav", true, true, false, false, false, true},
        {"/m/sound.MP3", true, true, false, false, false, true},
        {TOVA::ClipPath::makeStillPath("/m/A001_001.K7Q", "5", "10", "10"), false, false, false, false, false,
         false},
        {TOVA::ClipPath::makeStillPath("/m/A001_001.K7Q", "0", "10", "10"), true, true, false, true, false,
         true},
    };
    for (Case const& c : cases) {
        QStringList const shown = show(at(c.path), 1);
        EXPECT_EQ(has(shown, "Show in Folder"), c.showInFolder) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Save VMK"), c.vmk) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Show VMK in Folder"), c.vmk) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Audio > Attach Audio...,Copy Metadata...,Clear Audio..."), c.audio)
            << c.path.toStdString();
        EXPECT_EQ(has(shown, "Send To > AE,Pr,PS,Lr"), c.sendTo) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Make 3D Clip..."), c.threeD) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Set 3D Active Eye > Left,Right"), c.threeD) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Clear In and Out Points"), c.clearInOut) << c.path.toStdString();
        EXPECT_EQ(has(shown, "Rename..."), true);
        // This prefix does prove the enabled state, because a disabled menu reads "Label
        // (disabled) >" and would not match.
        EXPECT_EQ(has(shown, "Label >"), true) << "enabled with a selection";
    }
    // The stills colour workspace drops the 3D entries and the in and out points.
    QStringList const stills = show(at("/m/A001_001.K7Q"), 1, ModeStillsColor);
    EXPECT_FALSE(has(stills, "Make 3D Clip..."));
    EXPECT_FALSE(has(stills, "Clear In and Out Points"));
    EXPECT_TRUE(has(show(at("/m/frames.000001.dpx"), 1), "Still Sequence Editor..."));
    EXPECT_FALSE(has(show(at("/m/A001_001.K7Q"), 1), "Still Sequence Editor..."));
}

TEST_F(BinContextMenuTest, MakingA3dClipNeedsExactlyTwoSelectedAndEntriesEmitTheirRequests)
{
    // Only the first pair spells out its type; the other two take it from there.
    for (auto [selected, enabled] : {std::pair{1, false}, {2, true}, {3, false}}) {
        show(at("/m/A001_001.K7Q"), selected);
        EXPECT_EQ(m_menu.action("Make 3D Clip...")->isEnabled(), enabled) << selected;
    }

    QSignalSpy labels(&m_menu, &BinContextMenu::labelRequested);
    QSignalSpy ratings(&m_menu, &BinContextMenu::ratingRequested);
    QSignalSpy timeline(&m_menu, &BinContextMenu::copyToTimelineRequested);
    // QAction::trigger() emits nothing on a disabled action, so these calls depend on the last
    // show() above, a clip with three selected. Indexes 6 and 0 both read "None", so only the
    // emitted number tells them apart.
    m_menu.labelActions().at(6)->trigger();
    m_menu.labelActions().at(0)->trigger();
    m_menu.ratingActions().at(2)->trigger();
    m_menu.action("Copy to Timeline")->trigger();
    // ASSERT stops the test here on a wrong count, before at() reads past the end of the spy.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.at(0).at(0).toInt(), 6);
    EXPECT_EQ(labels.at(1).at(0).toInt(), 0);
    ASSERT_EQ(ratings.size(), 1);
    // The first at() picks the emission, the second its argument. Index 2 is the entry "**", so
    // the number sent equals the number of stars.
    EXPECT_EQ(ratings.at(0).at(0).toInt(), 2);
    EXPECT_EQ(m_menu.ratingActions().at(2)->text(), "**");
    EXPECT_EQ(timeline.size(), 1);
    EXPECT_EQ(m_menu.action("Open in Viewer")->shortcut(), QKeySequence("Ctrl+Return"));
    EXPECT_EQ(m_menu.action("Open in Viewer")->shortcut().toString(QKeySequence::NativeText), "Ctrl+Return");
}

} // namespace
