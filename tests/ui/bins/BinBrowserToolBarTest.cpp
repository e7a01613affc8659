// The bin toolbar on a real bin browser: what a first start shows and filters, the zoom each view keeps,
// the settings written on release, and a later page in the workspace shown.
#include "ui/bins/BinBrowserToolBar.h"

#include "BinsTestSupport.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidgetFilterMenu.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaElidedLabel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWidgetAction>

#include <optional>

namespace {

// Fixture with one model and one sort model shared by every browser a test opens, so the flags
// read from m_sort are those the toolbar last set, whichever browser is shown.
class BinBrowserToolBarTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        // The settings path is static, so it is pointed at the test's preferences first and the
        // file is then removed. With the bin panel's layout file gone as well, each test begins as
        // a first start with no zoom or filter stored.
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        QFile::remove(TovaSettings::App_Preferences_Path);
        QFile::remove(ZarnApplication::appPreferencesDir() + "/Layout/BinPanel.ini");
        // A root with one sub-bin holding two clips. Browsers open on that sub-bin, reached as row
        // 0 under the root.
        m_root = bin("Project", {bin("Dailies", {node("a"), node("b")})});
        m_model.setLazyRoot(m_root);
        m_sort.setSourceModel(&m_model);
    }
    void TearDown() override
    {
        // The toolbar was handed raw browser pointers, so it goes before the browsers, and both go
        // before the base fixture is torn down.
        m_toolbar.reset();
        m_browsers.clear();
        BinsTest::TearDown();
    }
    BinBrowser* newBrowser()
    {
        // The browser gets the sub-bin as its starting index, not the root. The fixture keeps
        // ownership, so an earlier browser stays alive after a later one replaces it in the
        // toolbar.
        m_browsers.push_back(std::make_unique<BinBrowser>(nullptr, &m_menu, nullptr, &m_model, &m_sort,
                                                          m_model.index(0, 0, m_model.getRootIndex())));
        return m_browsers.back().get();
    }
    BinBrowserToolBar& toolbar()
    {
        // Built on first use, so a test can store settings before the toolbar exists. Later calls
        // return the same object.
        if (!m_toolbar)
            m_toolbar = std::make_unique<BinBrowserToolBar>(&m_names);
        return *m_toolbar;
    }
    // Passing nullopt leaves the list key unwritten, which differs from storing 0: only a missing
    // key lets the list view fall back to the icon zoom.
    static void setZoom(int icon, std::optional<int> list)
    {
        TovaSettings settings;
        settings.setValue("filebrowser/bin_zoom", icon);
        if (list)
            settings.setValue("filebrowser/bin_zoom_list", *list);
    }

    // The toolbar receives a pointer to this list, so the list has to outlive it. Being declared
    // before m_toolbar, it does.
    QList<QString> m_names{"motion_workspace",       "motion_export_workspace", "stills_import_workspace",
                           "stills_color_workspace", "stills_export_workspace", "transcode_workspace"};
    BinTreeModel m_model{nullptr, true};
    BinTreeSortModel m_sort;
    QMenu m_menu;
    LazyClipPtr m_root;
    std::vector<std::unique_ptr<BinBrowser>> m_browsers;
    // Declared last, so it would also be destroyed first if TearDown had not already reset it.
    std::unique_ptr<BinBrowserToolBar> m_toolbar;
};

// The type mask is a sum of one bit per kind: 1 for 2D clips, 2 for 3D clips, 128 for audio and
// 256 for stills give 387. The second mask is 4095, twelve bits all set, one for each rating and
// label.
TEST_F(BinBrowserToolBarTest, AFirstStartShowsClipsStillsAndAudioUnmarkedAtZoomZero)
{
    toolbar().setBrowser(newBrowser());
    EXPECT_EQ(m_sort.getFilterFlags(), 387);
    EXPECT_EQ(m_sort.getFilterMetaFlags(), 4095);
    EXPECT_EQ(toolbar().showButton()->text(), "Show");
    EXPECT_EQ(toolbar().filterButton()->text(), "Filter");
    EXPECT_EQ(toolbar().zoomSlider()->value(), 0);
    EXPECT_EQ(toolbar().height(), 32);

    toolbar().setModeBinBrowserToolbar(ModeTranscode);
    // The transcode workspace adds its own bit, 387 + 1024 = 1411, without any box being clicked.
    EXPECT_EQ(m_sort.getFilterFlags(), 387 + 1024);

    // Unchecking "Still Clips" marks the button and hides the stills.
    for (QWidgetAction* entry : toolbar().typeFilterMenu()->entries())
        if (auto* box = qobject_cast<QCheckBox*>(entry->defaultWidget()); box->text() == "Still Clips")
            box->click();
    EXPECT_EQ(toolbar().showButton()->text(), "*Show");
    // Two things changed: the stills bit went, and so did the 1024, because a click reports the
    // boxes alone. 387 - 256 = 131, not 1411 - 256.
    EXPECT_EQ(m_sort.getFilterFlags(), 387 - 256);
}

// The selection count in a toolbar narrower than its row: cut with an ellipsis, its tip whole; with room,
// whole and without a tip.
TEST_F(BinBrowserToolBarTest, ACountCutInANarrowPanelEndsInAnEllipsisAndItsTipShowsItWhole)
{
    BinBrowser* const browser = newBrowser();
    toolbar().setBrowser(browser);
    auto* const status = toolbar().findChild<TovaElidedLabel*>(QStringLiteral("binStatus"));
    ASSERT_TRUE(status);
    QString const count = QStringLiteral("1 of 3 selected");
    // The browser's signal is emitted by hand, so the text is fixed and does not depend on a real
    // selection.
    emit browser->setStatusText(count);
    // One width with ample room and two tight ones. Where the cut falls depends on the font in
    // use, so the checks below branch on the text actually shown, not on the width.
    for (int width : {1000, 320, 290}) {
        SCOPED_TRACE(width);
        toolbar().resize(width, toolbar().height());
        toolbar().show();
        // Lets the pending layout and resize events run. Without it the label would still have its
        // former width when it is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(status->fullText(), count);
        // Holds at every width, cut or whole: what is drawn must fit the label's own contents
        // area.
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
        // The tip the user gets by resting the mouse on the count.
        QToolTip::hideText();
        // A tooltip event sent straight to the label replaces a real hover, so the test need not
        // wait for the tooltip delay.
        QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), status->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(status, &rest);
        if (status->text() == count) {
            EXPECT_FALSE(QToolTip::text().contains(count));
        } else {
            // In a label too narrow even for the ellipsis the text may be empty, so that is
            // accepted as a cut too. U+2026 is the single ellipsis character, not three dots.
            EXPECT_TRUE(status->text().isEmpty() || status->text().endsWith(QChar(0x2026)))
                << status->text().toStdString();
            EXPECT_TRUE(QToolTip::text().contains(count)) << QToolTip::text().toStdString();
        }
    }
    // Growing again must bring back the full text, which proves the cut is made from the kept full
    // string and not from the already shortened one.
    toolbar().resize(1000, toolbar().height());
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), count) << "whole again with room";
}

TEST_F(BinBrowserToolBarTest, EachViewKeepsItsZoomAndTheReleaseWritesBoth)
{
    // Has to come before the first toolbar() call, because the toolbar is built there. Only the
    // icon zoom is stored.
    setZoom(30, std::nullopt);
    BinBrowser* const browser = newBrowser();
    toolbar().setBrowser(browser);
    ASSERT_TRUE(toolbar().iconViewButton()->isChecked()) << browser->getCurrentViewTypeName().toStdString();
    EXPECT_EQ(toolbar().zoomSlider()->value(), 30);
    EXPECT_EQ(browser->iconView()->getZoom(), 30);

    // The spies are attached after the stored zoom has been applied, so they count only what the
    // clicks and slider moves below cause.
    QSignalSpy icon(&toolbar(), &BinBrowserToolBar::zoomIcon);
    QSignalSpy list(&toolbar(), &BinBrowserToolBar::zoomList);
    toolbar().listViewButton()->click();
    EXPECT_EQ(browser->getCurrentViewTypeName(), "list");
    EXPECT_EQ(toolbar().zoomSlider()->value(), 30) << "no list zoom stored: it takes the icon zoom";
    toolbar().zoomSlider()->setValue(-10);
    // Exactly one signal, from the move to -10. The switch to the list before it left the slider
    // at 30 and so reported no list zoom.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.last().front().toInt(), -10);
    toolbar().iconViewButton()->click();
    EXPECT_EQ(toolbar().zoomSlider()->value(), 30);
    // Going back to icons moves the slider from -10 to 30, and that is reported as an icon zoom.
    // The list zoom of -10 is remembered apart, as the next click shows.
    ASSERT_EQ(icon.size(), 1);
    EXPECT_EQ(icon.last().front().toInt(), 30);
    toolbar().listViewButton()->click();
    EXPECT_EQ(toolbar().zoomSlider()->value(), -10);
    EXPECT_EQ(list.last().front().toInt(), -10);

    // setValue moves the slider without a mouse release, so the release is emitted by hand. It
    // stores the zooms of both views, not just that of the list now shown.
    emit toolbar().zoomSlider()->sliderReleased();
    TovaSettings written;
    EXPECT_EQ(written.value("filebrowser/bin_zoom").toInt(), 30);
    EXPECT_EQ(written.value("filebrowser/bin_zoom_list").toInt(), -10);
}

TEST_F(BinBrowserToolBarTest, ALaterPageStartsInTheWorkspaceShownAndKeepsTheOthersSettings)
{
    toolbar().setBrowser(newBrowser());
    toolbar().setModeBinBrowserToolbar(ModeStillsColor);
    for (QWidgetAction* entry : toolbar().typeFilterMenu()->entries())
        if (auto* box = qobject_cast<QCheckBox*>(entry->defaultWidget()); box->text() == "3D Clips")
            box->click();
    // 387 - 2 = 385: only the 3D bit is gone.
    EXPECT_EQ(m_sort.getFilterFlags(), 387 - 2);

    // A second browser makes the toolbar build a new page. That page has to take up the stills
    // colour workspace set earlier, since no mode is set again before the check.
    toolbar().setBrowser(newBrowser());
    // The old page is removed by deferred deletion, which runs here on request. Until then its
    // buttons would still be found among the toolbar's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_sort.getFilterFlags(), 387 - 2) << "the new page reads the stills workspaces' filter";
    EXPECT_EQ(toolbar().showButton()->text(), "*Show");
    toolbar().setModeBinBrowserToolbar(ModeMotion);
    EXPECT_EQ(m_sort.getFilterFlags(), 387) << "the motion workspaces kept their own filter";
    // Five is the button count of a single page, so a surviving old page would raise it.
    EXPECT_EQ(toolbar().findChildren<QPushButton*>(QString(), Qt::FindChildrenRecursively).size(), 5)
        << "the old page went";
}

} // namespace

// "Sequences" and "Bins" are off by default and leave the menu unmarked, but a bin that holds a sequence or
// a sub-bin the filter hides marks "Show" while it does, so that "0 items" never hides what the bin holds.
TEST_F(BinBrowserToolBarTest, ShowIsMarkedWhileTheShownBinHoldsAnEntryOfAKindItHides)
{
    toolbar().setBrowser(newBrowser());
    QPushButton* const show = toolbar().showButton();
    ASSERT_EQ(show->text(), "Show");
    // The same sub-bin the browser shows. Entries have to be added here to affect the mark, since
    // it follows the shown bin.
    QModelIndex const dailies = m_model.index(0, 0, m_model.getRootIndex());
    // Each call flips the box, so two calls with the same text show the kind and then hide it
    // again.
    auto const tick = [&](char const* text) {
        for (QWidgetAction* entry : toolbar().typeFilterMenu()->entries())
            if (auto* box = qobject_cast<QCheckBox*>(entry->defaultWidget()); box->text() == text)
                box->click();
    };

    QModelIndex const sequence = m_model.addEmptySequence(QString(), dailies, false);
    ASSERT_TRUE(sequence.isValid());
    // The mark may follow the change in the model with a delay, so it is polled for, up to 60
    // seconds, and not read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return show->text() == "*Show"; }, 60000)) << "a hidden sequence";
    // With the box ticked the sequence is visible and nothing is hidden, so the asterisk goes.
    // Unticking brings it back while the sequence is still there.
    tick("Sequences");
    EXPECT_EQ(show->text(), "Show");
    tick("Sequences");
    EXPECT_EQ(show->text(), "*Show");
    // The box is unticked at this point, so the mark can clear only because the bin no longer
    // holds a sequence.
    m_model.removeClips({sequence});
    EXPECT_TRUE(QTest::qWaitFor([&] { return show->text() == "Show"; }, 60000)) << "nothing hidden is left";

    // A sub-bin is hidden by default too.
    m_model.addEmptyBin(QString(), dailies);
    EXPECT_TRUE(QTest::qWaitFor([&] { return show->text() == "*Show"; }, 60000)) << "a hidden sub-bin";
    // "Sequences" is still unticked here. It does not matter, because the bin holds no sequence
    // any more; ticking "Bins" alone is enough to clear the mark.
    tick("Bins");
    EXPECT_EQ(show->text(), "Show");
}
