// The assignable action lists and the control rows that surface pages build their tables from.
#include "ui/surfaces/ActionListModel.h"
#include "ui/surfaces/ControlLine.h"
#include "ui/surfaces/UnusedActionListModel.h"

#include "core/WidgetApplication.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using H = PLXActionEventHandler;
using InputPreferencesUi::ActionListModel;
using InputPreferencesUi::UnusedActionListModel;

// A row of an analog control, or of a key when it has no sensitivity control.
class TestLine : public ZarnUiDevice::ControlLine
{
    Q_OBJECT
public:
    // Builds the widgets that a real page row would have, under the member names ControlLine works
    // with. The control for sensitivity is made just for an analog row, so a key's row leaves that
    // pointer unset, and the destructor tests it before use. connectSignals() runs last, when the
    // widgets of the row exist.
    TestLine(UnusedActionListModel* model, bool analog) : ControlLine(model)
    {
        nameLabel = new QLabel(QStringLiteral("Knob 1"));
        assignmentBox = new QComboBox;
        assignmentBox->setModel(model);
        if (analog)
            sensitivityControl = new TovaCorrectionControl(SliderTypes::SliderType(8), true);
        allPagesBox = new QCheckBox;
        connectSignals();
    }
    ~TestLine() override
    {
        // Without a page's grid nothing owns the control's slider and spin box.
        if (sensitivityControl) {
            // The slider and spin box are reached through the control, so they must go before the
            // control itself is deleted further down.
            delete sensitivityControl->getSlider();
            delete sensitivityControl->getSpinBox();
        }
        delete nameLabel;
        delete assignmentBox;
        // For a key's row this pointer is null, and deleting a null pointer does nothing in C++,
        // so no test is needed here.
        delete sensitivityControl;
        delete allPagesBox;
    }
    // No grid is filled, so the widgets never get a parent that would delete them. That is why the
    // destructor has to do it.
    void addToLayout(QGridLayout*, int) override {}
    QComboBox* box() const { return assignmentBox; }
    TovaCorrectionControl* sensitivity() const { return sensitivityControl; }

public slots:
    // The three slots turn a change in one of the row's widgets into a signal that carries the row
    // itself, so one receiver can serve many rows and still know which one changed. Nothing in
    // this class calls them: the signal counts in the tests rise through the connections made by
    // connectSignals().
    void emitAssignmentChanged() { emit assignmentChanged(this); }
    void emitSensitivityChanged() { emit sensitivityChanged(this); }
    void emitAllPagesChanged() { emit allPagesChanged(this); }

signals:
    void assignmentChanged(ZarnUiDevice::ControlLine*);
    void sensitivityChanged(ZarnUiDevice::ControlLine*);
    void allPagesChanged(ZarnUiDevice::ControlLine*);
};

namespace {

class ActionListsTest : public ::testing::Test
{
protected:
    // The body runs after m_registry and m_model are constructed, which is early enough because
    // neither is a widget. The rows and pages are created later, in the test bodies, and need the
    // application to exist.
    ActionListsTest() { widgetApplication(); }

    // Searches the rows from the top for the id and returns -1 when no row has it. The tests use
    // it instead of fixed row numbers, so they don't depend on the order in which actions are
    // listed.
    int rowOf(int id) const
    {
        for (int row = 0; row < m_model.rowCount(); ++row) {
            if (m_model.getActionId(row) == id)
                return row;
        }
        return -1;
    }

    // For an id that isn't listed, rowOf() gives -1, the index is invalid and the text comes back
    // empty, so a comparison with a real name fails instead of reading another row.
    QString textOf(int id) const
    {
        return m_model.data(m_model.index(rowOf(id)), Qt::DisplayRole).toString();
    }

    // The registry comes first: a list made before it holds only the empty choice.
    H& m_registry = H::Instance();
    // Members are constructed in the order of declaration, so this one has to stay below
    // m_registry.
    UnusedActionListModel m_model;
};

TEST_F(ActionListsTest, TheListHoldsTheEmptyChoiceAndEveryActionByItsSpokenName)
{
    // One row for the empty choice plus 149 actions; the set of ids further down checks the second
    // number.
    ASSERT_EQ(m_model.rowCount(), 150);
    // The list is flat: an item has no rows below it.
    EXPECT_EQ(m_model.rowCount(m_model.index(1)), 0);
    EXPECT_EQ(m_model.getActionId(0), 0);
    EXPECT_EQ(m_model.data(m_model.index(0), Qt::DisplayRole).toString(), QString());
    // The edit role carries the action's id and the display role its name, so the empty choice
    // reads as 0 in one and as an empty string in the other.
    EXPECT_EQ(m_model.data(m_model.index(0), Qt::EditRole).toInt(), 0);
    EXPECT_EQ(textOf(H::PLXActionEvent_Color_Exposure_Adjust_Reset),
              QStringLiteral("Color Exposure Adjust Reset"));
    EXPECT_EQ(textOf(H::PLXActionEvent_Curve_Preset1_Save), QStringLiteral("Curve Preset1 Save"));
    EXPECT_EQ(textOf(H::PLXActionEvent_Color_Quarn_Reset), QStringLiteral("Color Quarn Reset"));
    int const kelvin = rowOf(H::PLXActionEvent_Color_Kelvin);
    EXPECT_EQ(m_model.data(m_model.index(kelvin), Qt::EditRole).toInt(), H::PLXActionEvent_Color_Kelvin);
    EXPECT_FALSE(m_model.data(m_model.index(kelvin), Qt::ToolTipRole).isValid());
    EXPECT_EQ(m_model.flags(m_model.index(kelvin)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(m_model.flags(QModelIndex()), Qt::NoItemFlags);

    // A set drops duplicates, so 149 entries from rows 1 to 149 prove that no two rows share an
    // id. The check for 0 proves that the empty choice isn't repeated among them.
    std::set<int> ids;
    for (int row = 1; row < m_model.rowCount(); ++row)
        ids.insert(m_model.getActionId(row));
    EXPECT_EQ(ids.size(), 149u);
    EXPECT_EQ(ids.count(0), 0u);

    // The rows just outside the valid range 0 to 149. The id is -1 there and not 0, which keeps
    // "no such row" apart from the empty choice.
    for (int row : {-1, 150}) {
        EXPECT_EQ(m_model.getActionId(row), -1);
        EXPECT_FALSE(m_model.data(m_model.index(row, 0), Qt::DisplayRole).isValid());
        EXPECT_FALSE(m_model.isUnusedAction(row));
    }
}

TEST_F(ActionListsTest, FreeActionsFollowAddRemoveAndTheTemporaryAction)
{
    int const play = H::PLXActionEvent_Player_Play;
    int const stop = H::PLXActionEvent_Player_Stop;
    // A new model lists the actions but counts none as free until clearThenAddAll() or add() says
    // so.
    EXPECT_FALSE(m_model.isUnusedAction(rowOf(play)));

    m_model.clearThenAddAll();
    for (int row = 0; row < m_model.rowCount(); ++row)
        EXPECT_TRUE(m_model.isUnusedAction(row)) << row;

    m_model.remove(play);
    m_model.remove(stop);
    // Removing 0 or a negative id has no effect: row 0 is still free afterwards, so an assignment
    // can always be emptied.
    m_model.remove(0);
    m_model.remove(-3);
    EXPECT_FALSE(m_model.isUnusedAction(rowOf(play)));
    EXPECT_FALSE(m_model.isUnusedAction(rowOf(stop)));
    EXPECT_TRUE(m_model.isUnusedAction(0));

    // The temporary action counts as free although it was removed, and the returned index points
    // to its row. Play, removed as well, stays taken.
    EXPECT_EQ(m_model.setTemporaryAction(stop).row(), rowOf(stop));
    EXPECT_TRUE(m_model.isUnusedAction(rowOf(stop)));
    EXPECT_FALSE(m_model.isUnusedAction(rowOf(play)));
    // An id that isn't in the list gives an invalid index but still ends the earlier exception, so
    // Stop is taken again.
    EXPECT_FALSE(m_model.setTemporaryAction(12).isValid());
    EXPECT_FALSE(m_model.isUnusedAction(rowOf(stop)));
    m_model.add(play);
    EXPECT_TRUE(m_model.isUnusedAction(rowOf(play)));

    // The filter shows what is free once it is refreshed.
    ActionListModel filter(&m_model);
    ASSERT_EQ(filter.getUnusedActions(), &m_model);
    // 150 rows less Stop, the one action still removed at this point.
    EXPECT_EQ(filter.rowCount(), 149);
    m_model.remove(play);
    // The filter doesn't follow the source by itself: it still shows 149 rows after Play is
    // removed, and 148 once refilter() has run.
    EXPECT_EQ(filter.rowCount(), 149);
    filter.refilter();
    EXPECT_EQ(filter.rowCount(), 148);

    // Over a source of another type there is no list of free actions to ask, so the getter returns
    // null and none of the three rows passes the filter.
    QStandardItemModel other(3, 1);
    ActionListModel foreign(&other);
    EXPECT_EQ(foreign.getUnusedActions(), nullptr);
    EXPECT_EQ(static_cast<ActionListModel const&>(foreign).getUnusedActions(), nullptr);
    EXPECT_EQ(foreign.rowCount(), 0);
}

TEST_F(ActionListsTest, ARowSelectsListedActionsAndReportsItsChanges)
{
    TestLine line(&m_model, true);
    // The spies are attached before the first change, so their counts start at zero for the new
    // row.
    QSignalSpy assignment(&line, &TestLine::assignmentChanged);
    QSignalSpy sensitivity(&line, &TestLine::sensitivityChanged);
    QSignalSpy allPages(&line, &TestLine::allPagesChanged);

    line.setCurrentAction(H::PLXActionEvent_Color_Tint);
    EXPECT_EQ(line.getActionId(), H::PLXActionEvent_Color_Tint);
    EXPECT_EQ(assignment.count(), 1);
    // The action already shown, an id that isn't listed and -1 each leave the selection alone and
    // send no signal, so the count stays at 1.
    line.setCurrentAction(H::PLXActionEvent_Color_Tint);
    line.setCurrentAction(QEvent::KeyPress);
    line.setCurrentAction(-1);
    EXPECT_EQ(line.getActionId(), H::PLXActionEvent_Color_Tint);
    EXPECT_EQ(assignment.count(), 1);
    line.setCurrentAction(0);
    EXPECT_EQ(line.box()->currentIndex(), 0);
    EXPECT_EQ(line.getActionId(), 0);
    EXPECT_EQ(assignment.count(), 2);

    // The ranges are set first so that 2.5 lies within them when it is written.
    line.sensitivity()->setRanges(0, 100, 0.0, 10.0, 0.1, 10.0, 1);
    line.setSensitivity(2.5f);
    EXPECT_FLOAT_EQ(line.getSensitivity(), 2.5f);
    // Unlike setCurrentAction(), setting the sensitivity from code reports nothing.
    EXPECT_EQ(sensitivity.count(), 0);

    // The second call changes nothing, so a single signal is expected.
    line.setAllPages(true);
    line.setAllPages(true);
    EXPECT_TRUE(line.getAllPages());
    EXPECT_EQ(allPages.count(), 1);

    // The caller owns the returned layout. Deleting a layout leaves its widgets alive, so the
    // slider and spin box remain for the row's destructor.
    std::unique_ptr<QHBoxLayout> const layout(line.getSensitivityLayout());
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), static_cast<QWidget*>(line.sensitivity()->getSlider()));
    EXPECT_EQ(layout->itemAt(1)->widget(), static_cast<QWidget*>(line.sensitivity()->getSpinBox()));

    // A key's row has no sensitivity control and ignores one.
    TestLine key(&m_model, false);
    key.setSensitivity(3.0f);
    // With no row selected in the box the id is -1, while the empty choice would give 0.
    key.box()->setCurrentIndex(-1);
    EXPECT_EQ(key.getActionId(), -1);
}

TEST_F(ActionListsTest, TheHeaderFillsTheTablesFirstTwoRows)
{
    // An empty title must still take up its cell, so both rounds expect the same number of items.
    for (QString const& title : {QStringLiteral("Page 1"), QString()}) {
        QWidget page;
        auto* const grid = new QGridLayout(&page);
        ZarnUiDevice::addHeader(title, grid);
        // The title and the four column headings.
        ASSERT_EQ(grid->count(), 5);
        // Returns a marker when the cell is empty or holds something other than a label. Without
        // it a missing title would look the same as the empty title of the second round.
        auto text = [&](int row, int column) {
            QLayoutItem* const item = grid->itemAtPosition(row, column);
            auto* const label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            return label ? label->text() : QStringLiteral("<none>");
        };
        EXPECT_EQ(text(0, 0), title);
        // itemAtPosition() finds an item through any cell it covers, so the span has to be read
        // separately; 4 means the title stretches over the headings below it.
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(grid->itemAtPosition(0, 0)->widget()), &row, &column, &rowSpan,
                              &columnSpan);
        EXPECT_EQ(columnSpan, 4);
        EXPECT_EQ(grid->itemAtPosition(0, 0)->alignment(), Qt::AlignHCenter);
        EXPECT_EQ(text(1, 0), QStringLiteral("Control Name"));
        EXPECT_EQ(text(1, 1), QStringLiteral("Assignment"));
        EXPECT_EQ(text(1, 2), QStringLiteral("Sensitivity"));
        EXPECT_EQ(text(1, 3), QStringLiteral("All Pages"));
    }
}

} // namespace

#include "ActionListsTest.moc"
