/*
 * Drives the whole effects view, with its library, stack list and settings pane, inside a shown
 * window. The fixture fills a look with four known effects, and the tests change the look, the
 * selection, the stack or the decode mode and read the result from the accordion panels. Panels
 * are matched to stack rows by position, so the helpers keep one result per widget in the pane.
 * The last test loads unreadable LUT files and measures the layout around the message.
 */
#include "ui/effects/EffectsMasterView.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "look/DummyClipLookSettings.h"
#include "support/FakeViewer.h"
#include "ui/effects/DynamicEffectsWidgetPrivate.h"
#include "ui/effects/EffectSettingsView.h"
#include "ui/effects/EffectsLibraryModel.h"
#include "ui/effects/EffectsLibraryView.h"
#include "ui/effects/EffectsStackModel.h"
#include "ui/effects/EffectsStackView.h"
#include "ui/effects/EffectsWidget.h"
#include "ui/widgets/AccordionPanel.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <map>

namespace {

class EffectsMasterViewTest : public EffectsTest
{
protected:
    // The look's own effects are cleared first, so rows 0 to 3 are Levels, CDL, Saturation and
    // Film Look; the row numbers in the tests rest on this. The clip is in the window before the
    // view is built, and the viewer is connected before the look is set. Showing the window
    // matters to the LUT test, which measures visible controls.
    EffectsMasterViewTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_view = new EffectsMasterView(&m_window);
        m_window.setCentralWidget(m_view);
        m_look = boost::make_shared<DummyClipLookSettings>();
        m_look->getEffectStack()->clearEffects();
        for (ZarnImageEffectPtr const& e : {levels(), cdl(), saturation(), filmLook()})
            m_look->getEffectStack()->addEffect(e);
        m_view->connectTo(nullptr, &m_viewer);
        m_view->setLook(m_look);
        m_window.show();
    }

    EffectSettingsView* settings() const { return m_view->settingsView(); }

    // A widget that is not an accordion panel stays in the list as null. Dropping it would shift
    // the later panels away from their stack rows; titles() shows it as "?" and active() as false.
    QList<AccordionPanel*> panels() const
    {
        QList<AccordionPanel*> result;
        for (QWidget* widget : settings()->pane()->getWidgets())
            result << qobject_cast<AccordionPanel*>(widget);
        return result;
    }

    QStringList titles() const
    {
        QStringList result;
        for (AccordionPanel* panel : panels())
            result << (panel ? panel->windowTitle() : QStringLiteral("?"));
        return result;
    }

    QList<bool> active() const
    {
        QList<bool> result;
        for (AccordionPanel* panel : panels())
            result << (panel && panel->isActive());
        return result;
    }

    // Rows are added one at a time after the clear, so the view passes through intermediate
    // selections: {1, 3} is seen as nothing, then row 1, then both. An empty list leaves nothing
    // selected.
    void select(std::initializer_list<int> rows)
    {
        EffectsStackView* stack = m_view->stackView();
        stack->selectionModel()->clearSelection();
        for (int row : rows)
            stack->selectionModel()->select(stack->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members go in reverse order, so the viewer is destroyed before the window. The window owns
    // the view as its central widget, which is why m_view is a plain pointer.
    FakeMainWindow m_window;
    FakeViewer m_viewer;
    EffectsMasterView* m_view;
    boost::shared_ptr<DummyClipLookSettings> m_look;
};

TEST_F(EffectsMasterViewTest, OnePanelPerStackedEffectInStackOrder)
{
    EXPECT_EQ(titles(), (QStringList{"Image : Effect : Levels", "Image : Effect : CDL",
                                     "Image : Effect : Saturation", "Image : Effect : Film Look"}));
    EXPECT_EQ(settings()->width(), 375);
    EXPECT_EQ(m_view->libraryView()->width(), 190);

    // A look without effects empties the pane; a null look too.
    auto empty = boost::make_shared<DummyClipLookSettings>();
    empty->getEffectStack()->clearEffects();
    m_view->setLook(empty);
    EXPECT_TRUE(titles().isEmpty());
    // Puts the four panels back first. Without this the pane would already be empty, and the check
    // after the null look would prove nothing.
    m_view->setLook(m_look);
    m_view->setLook(nullptr);
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(EffectsMasterViewTest, SelectedRowsAreTheActivePanelsAndNoSelectionShowsAll)
{
    select({1, 3});
    EXPECT_EQ(active(), (QList<bool>{false, true, false, true}));
    select({});
    EXPECT_EQ(active(), (QList<bool>{true, true, true, true}));
}

TEST_F(EffectsMasterViewTest, AddingAndRemovingEffectsFollowsTheRowsAndAsksForAnUpdate)
{
    QSignalSpy batch(settings(), &EffectSettingsView::batchUpdateRequested);
    QSignalSpy changed(settings(), &EffectSettingsView::effectsChanged);
    QStringList order;
    // Two spies count their signals separately and cannot tell which came first; both lambdas
    // append to one list, which keeps the order between them.
    QObject::connect(settings(), &EffectSettingsView::batchUpdateRequested, [&] { order << "batch"; });
    QObject::connect(settings(), &EffectSettingsView::effectsChanged, [&] { order << "changed"; });

    // A double-click in the library appends a fresh effect of that kind.
    EffectsLibraryView* library = m_view->libraryView();
    // The entry is looked up by class id, so the test does not depend on where the library lists
    // it.
    QModelIndex entry;
    for (int row = 0; row < library->model()->rowCount(); ++row)
        if (library->libraryModel()->getItem(library->model()->index(row, 0))->classId ==
            QLatin1String("com.zarn.effect.highpass.v1"))
            entry = library->model()->index(row, 0);
    ASSERT_TRUE(entry.isValid());
    library->onDoubleClicked(entry);
    ASSERT_EQ(titles().size(), 5);
    // The new effect is appended behind the four of the fixture, so it is at position 4. Its name
    // is read from the stack, and the expected titles are built from it.
    QString const highPass = m_look->getEffectStack()->getEffectAt(4)->getName().toQString();
    EXPECT_EQ(titles().last(), QStringLiteral("Image : Effect : ") + highPass);
    EXPECT_EQ(order.mid(0, 2), (QStringList{"batch", "changed"}));
    EXPECT_EQ(m_look->getEffectStack()->size(), 5);

    // Removing the CDL row takes its panel, and only that one.
    select({1});
    QTest::keyClick(m_view->stackView(), Qt::Key_Delete);
    EXPECT_EQ(titles(), (QStringList{"Image : Effect : Levels", "Image : Effect : Saturation",
                                     "Image : Effect : Film Look", "Image : Effect : " + highPass}));
    // The undone removal must bring the panel back to its old place, index 1, not to the end.
    undo().undo();
    EXPECT_EQ(titles().value(1), QStringLiteral("Image : Effect : CDL"));
    // Three changes were made: the addition, the removal and its undo. Each may ask for more than
    // one update, so the count is a lower bound, but the two signals must stay paired.
    EXPECT_GE(batch.count(), 3);
    EXPECT_EQ(batch.count(), changed.count());
}

TEST_F(EffectsMasterViewTest, AnEditorMadeAfterTheDecodeModeChangedStartsWithIt)
{
    emit m_viewer.decodeModeChanged(3);
    EXPECT_EQ(settings()->decodeMode(), 3);
    // Rebinding makes the editors again: each is told the mode the view holds.
    QSignalSpy told(settings(), &EffectSettingsView::decodeModeChanged);
    m_view->setLook(m_look);
    // Without this the loop would pass on an empty list of calls.
    ASSERT_GE(told.count(), 1);
    for (QList<QVariant> const& call : told)
        EXPECT_EQ(call.at(0).toInt(), 3);
}

// A LUT file chosen that cannot be read is said under the LUT effect's row, in the panel: the panel grows to
// show the note whole, and no control above it is squeezed to make room (the 3D LUT's Edge Length, the 1D
// LUT's path field and Load button).
TEST_F(EffectsMasterViewTest, ARefusedLutsNoteGrowsItsPanelAndSqueezesNoControl)
{
    QTemporaryDir folder;
    QString const titled = folder.filePath(QStringLiteral("Print Film Emulation Warm Highlights.cube"));
    {
        // As a grading tool writes a size 17 cube, cut off after 4000 of its 4913 entries.
        QFile file(titled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TITLE \"Print film\"\nLUT_3D_SIZE 17\n");
        for (int i = 0; i < 4000; ++i)
            file.write("0.5 0.5 0.5\n");
    }
    QString const notes = folder.filePath(QStringLiteral("Notes.cube"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these are not numbers\n");
    }
    m_look->getEffectStack()->clearEffects();
    m_look->getEffectStack()->addEffect(effect("com.zarn.effect.lut3d"));
    m_look->getEffectStack()->addEffect(effect("com.zarn.effect.lut1d"));
    m_view->setLook(m_look);
    m_window.resize(1366, 700);
    // Lets the new panels and the resize be laid out before any height is recorded.
    QCoreApplication::processEvents();
    QList<AccordionPanel*> const shown = panels();
    ASSERT_EQ(shown.size(), 2);

    struct Case
    {
        int panel;
        QString path;
        QString reason;
    } const cases[] = {
        {0, titled,
         QStringLiteral("Print Film Emulation Warm Highlights.cube was not loaded: it is not a 3D LUT file: "
                        "it holds 4000 of the 4913 entries of a size 17 "
                        "cube, the last on line 4002.")},
        {1, notes,
         QStringLiteral("Notes.cube was not loaded: it is not a 1D LUT: line 1 holds the word \"these\" "
                        "where an entry's three "
                        "numbers belong.")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        AccordionPanel* const panel = shown[c.panel];
        auto* const handler = panel->findChild<DynamicEffectsWidgetPrivate::FileChooserHandler*>();
        ASSERT_TRUE(handler);
        // Heights before the load, for the visible controls that are not labels. Labels are left
        // out, as the message itself appears in one.
        std::map<QWidget*, int> heights;
        for (QWidget* control : panel->findChildren<QWidget*>())
            if (control->isVisible() && !qobject_cast<QLabel*>(control))
                heights[control] = control->height();
        // Replaces the handler's way of choosing a file, so the click on Load gets the path of
        // this case without a dialog.
        handler->chooseFile = [&c](QWidget*) { return c.path; };
        QPushButton* load = nullptr;
        for (QPushButton* button : panel->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Load"))
                load = button;
        ASSERT_TRUE(load);
        QTest::mouseClick(load, Qt::LeftButton);
        QLabel* note = nullptr;
        // The wait keeps events running for up to 60000 ms, until a visible label holds the
        // phrase. The lambda stores that label, so note is not null once the assertion has passed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QLabel* label : panel->findChildren<QLabel*>())
                    if (label->isVisible() && label->text().contains(QLatin1String(" was not loaded: ")))
                        note = label;
                return note != nullptr;
            },
            60000));
        // Lets pool work finish, then runs events twice, because handling a layout change can post
        // further events. Measuring earlier could catch the panel half grown.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(note->text(), c.reason);
        // The label's position is relative to its own parent, so it is mapped to the panel before
        // the two rectangles are compared.
        QRect const inPanel(note->mapTo(panel, QPoint()), note->size());
        EXPECT_TRUE(panel->rect().contains(inPanel))
            << "the note ends at " << inPanel.bottom() << ", the panel at " << panel->height();
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // lower label would hide part of the message.
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "its second line is cut";
        for (auto const& [control, height] : heights)
            EXPECT_GE(control->height(), height) << control->metaObject()->className() << " squeezed";
        // The panel below moves down with it.
        if (c.panel == 0) {
            EXPECT_GE(shown[1]->y(), panel->geometry().bottom());
        }
    }
}

} // namespace
