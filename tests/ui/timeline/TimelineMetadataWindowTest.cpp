/*
 * Tests for the window that shows clip metadata and for the models behind it, run on real widgets.
 * The window takes a list of clips, offers them in a chooser and feeds the chosen ones to a table
 * of names and values, which a filter model narrows by the search text. Tests that open a window
 * themselves hold it in a QPointer and end by closing it, because closing leads to its deletion.
 * The last test leaves the window out and drives the model alone, reading the fixture's `stack` to
 * see which edits were recorded.
 */
#include "ui/timeline/TimelineMetadataWindow.h"

#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BrowserTableColumn.h"

#include "TimelineUiTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;

namespace {

class TimelineMetadataWindowTest : public TimelineEditTest
{
protected:
    static boost::shared_ptr<TOVA::Clip> clip(QString const& name, long frames)
    {
        // The test clip takes its length before its name, the reverse of this helper's own order.
        return boost::shared_ptr<TOVA::Clip>(new LabelledTestClip(frames, name));
    }
    // The first row whose values differ, or agree and are not empty, for the two clips.
    static int firstRow(TimelineMetadataTableModel& model, boost::shared_ptr<TOVA::Clip> const& a,
                        boost::shared_ptr<TOVA::Clip> const& b, bool differing)
    {
        // The row count is read before any clip is set, so a model that had no rows without a clip
        // would give -1. Both clips pass through the one model, so the first value is kept before
        // switching. The model is left on `b`; callers must set a clip again before reading from
        // it.
        for (int i = 0; i < model.rowCount(); ++i) {
            model.setClip(a);
            QVariant const first = model.index(i, 1).data();
            model.setClip(b);
            QVariant const second = model.index(i, 1).data();
            // Two blank cells also agree, but they would prove nothing about a common value, so
            // they are passed over.
            if (differing ? first != second : (first == second && !first.toString().isEmpty()))
                return i;
        }
        return -1;
    }
    TimelineMetadataWindow* open(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
    {
        // The window is created without a parent, so no other object deletes it; each test that
        // opens one closes it.
        TimelineMetadataWindow* const window = new TimelineMetadataWindow;
        window->show(clips);
        return window;
    }
};

TEST_F(TimelineMetadataWindowTest, TheViewOpensAWindowOnlyForSelectedClips)
{
    build({TrackVideo, TrackAudio});
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9, QStringLiteral("A001"));
    show();
    // Nothing is selected yet, so this call must leave no window among the view's children.
    v->showMetadata();
    EXPECT_TRUE(v->findChildren<TimelineMetadataWindow*>().isEmpty());
    itemOf(a)->setSelected(true);
    v->showMetadata();
    QList<TimelineMetadataWindow*> const windows = v->findChildren<TimelineMetadataWindow*>();
    ASSERT_EQ(windows.size(), 1);
    QComboBox* const chooser = windows.front()->clipChooser();
    // One clip gets one entry and no combined entry; the combined one is expected when several
    // clips are shown.
    ASSERT_EQ(chooser->count(), 1);
    EXPECT_EQ(chooser->itemText(0), a->getClip()->base_name());
    EXPECT_TRUE(windows.front()->isVisible());
    EXPECT_EQ(windows.front()->windowTitle(), QStringLiteral("Metadata"));
    windows.front()->close();
}

TEST_F(TimelineMetadataWindowTest, SeveralClipsShowTheirCommonValueOrThatTheyDiffer)
{
    boost::shared_ptr<TOVA::Clip> const a = clip(QStringLiteral("A001"), 100);
    boost::shared_ptr<TOVA::Clip> const b = clip(QStringLiteral("B002"), 200);
    TimelineMetadataMultiClipTableModel probe;
    // The rows are looked up rather than fixed, so the test does not depend on the order of the
    // metadata. The clips differ in both name and length to make a differing row certain to be
    // found.
    int const differing = firstRow(probe, a, b, true);
    int const common = firstRow(probe, a, b, false);
    ASSERT_GE(differing, 0);
    ASSERT_GE(common, 0);

    QPointer<TimelineMetadataWindow> const window = open({a, b});
    EXPECT_EQ(window->clipChooser()->itemText(0), QStringLiteral("Multiple Clips (see below)"));
    // One combined entry plus one for each of the two clips.
    EXPECT_EQ(window->clipChooser()->count(), 3);
    TimelineMetadataMultiClipTableModel* const model = window->model();
    EXPECT_EQ(model->index(differing, 1).data().toString(), QStringLiteral("<multiple values>"));
    probe.setClip(a);
    EXPECT_EQ(model->index(common, 1).data(), probe.index(common, 1).data());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    // Confirming a mixed cell unchanged writes nothing.
    EXPECT_FALSE(model->setData(model->index(differing, 1), QStringLiteral("<multiple values>")));

    // Entry 0 is the combined one, so `a` is at 1 and `b` at 2.
    window->clipChooser()->setCurrentIndex(2);
    // With a single clip chosen the marker text gives way to that clip's own value. The probe is
    // set to `b` inside the lambda, just before it is read.
    EXPECT_EQ(model->index(differing, 1).data(), [&] {
        probe.setClip(b);
        return probe.index(differing, 1).data();
    }());
    window->close();
    // No event loop runs here, so a deletion put off by close() has to be delivered by hand before
    // the pointer can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(TimelineMetadataWindowTest, TheSearchFindsRowNamesAnywhereIgnoringCaseButNotValues)
{
    // A clip name that should occur in no row name, so a later hit on it could come only from the
    // value column.
    QPointer<TimelineMetadataWindow> const window = open({clip(QStringLiteral("ZQXVALUE"), 100)});
    TimelineMetadataTableModel* const model = window->model();
    QString const name = model->index(0, 0).data().toString();
    ASSERT_GE(name.size(), 3);
    // Two letters from inside the name, in capitals: "Name" would give "AM". This tests a match
    // away from the start and in the wrong case at once, and needs the three letters asserted
    // above.
    QString const part = name.mid(1, 2).toUpper();
    window->searchField()->setText(part);
    TimelineMetadataFilterModel* const filter = window->filterModel();
    // Without this the loop below would pass on an empty result.
    ASSERT_GT(filter->rowCount(), 0);
    for (int i = 0; i < filter->rowCount(); ++i)
        EXPECT_TRUE(filter->index(i, 0).data().toString().contains(part, Qt::CaseInsensitive));
    window->searchField()->setText(QStringLiteral("ZQXVALUE"));
    EXPECT_EQ(filter->rowCount(), 0);
    window->close();
}

TEST_F(TimelineMetadataWindowTest, CopyWithHeadersGivesOneNamedLinePerCell)
{
    QPointer<TimelineMetadataWindow> const window = open({clip(QStringLiteral("A001"), 100)});
    TimelineMetadataFilterModel* const filter = window->filterModel();
    ASSERT_GE(filter->rowCount(), 2);
    QItemSelectionModel* const selection = window->view()->selectionModel();
    // Only value cells are selected; the row names in the copied text have to be added by the copy
    // itself.
    selection->select(filter->index(0, 1), QItemSelectionModel::Select);
    selection->select(filter->index(1, 1), QItemSelectionModel::Select);
    QString expected;
    for (int i = 0; i < 2; ++i)
        expected +=
            filter->index(i, 0).data().toString() + '\t' + filter->index(i, 1).data().toString() + '\n';
    window->copyToClipboardWithHeaders();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    window->copyToClipboard();
    // The plain copy also ends each of the two cells with a line break.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 2);
    window->close();
}

TEST_F(TimelineMetadataWindowTest, EscapeClosesAndANewWindowOpensCentred)
{
    QPointer<TimelineMetadataWindow> window = open({clip(QStringLiteral("A001"), 100)});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the window, so the test does not depend on keyboard focus.
    QApplication::sendEvent(window, &escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    window = open({clip(QStringLiteral("A001"), 100)});
    QRect const screen = window->screen()->availableGeometry();
    // The offset of the available area counts too: with a left edge of 40, a width of 1000 and a
    // window 600 wide, x is 40 + 400 / 2 = 240.
    EXPECT_EQ(window->pos(), QPoint(screen.left() + (screen.width() - window->width()) / 2,
                                    screen.top() + (screen.height() - window->height()) / 2));
    window->close();
}

TEST_F(TimelineMetadataWindowTest, ASingleClipEditIsAStepAndAMultiClipEditIsNot)
{
    boost::shared_ptr<TOVA::Clip> const a = clip(QStringLiteral("A001"), 100);
    boost::shared_ptr<TOVA::Clip> const b = clip(QStringLiteral("B002"), 100);
    TimelineMetadataMultiClipTableModel model;
    model.setClip(a);
    int editable = -1;
    for (int i = 0; i < model.rowCount() && editable < 0; ++i) {
        QModelIndex const cell = model.index(i, 1);
        // The cell must hold a string as well as be editable, since plain text is written to it
        // below.
        if ((model.flags(cell) & Qt::ItemIsEditable) != 0 && model.data(cell).type() == QVariant::String)
            editable = i;
    }
    ASSERT_GE(editable, 0);
    QString const rowName = model.index(editable, 0).data().toString();
    ASSERT_TRUE(model.setData(model.index(editable, 1), QStringLiteral("one")));
    // The edit of a single clip adds one entry to the stack, named after the row.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Set ") + rowName);
    EXPECT_EQ(model.index(editable, 1).data().toString(), QStringLiteral("one"));

    model.setClip(QList<boost::shared_ptr<TOVA::Clip>>{a, b});
    EXPECT_TRUE(model.setData(model.index(editable, 1), QStringLiteral("both")));
    // The value was written, yet the count is still the 1 left by the single edit.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(model.index(editable, 1).data().toString(), QStringLiteral("both"));
    // Column 0 holds the row names and refuses edits.
    EXPECT_FALSE(model.setData(model.index(editable, 0), QStringLiteral("name")));
}

} // namespace
