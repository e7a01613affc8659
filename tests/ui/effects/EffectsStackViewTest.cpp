/*
 * Sends key presses to an effects list and compares the effect names and undo commands that
 * result. The fixture puts three effects in a stack and gives it to a view inside a shown window.
 * Tests select rows through the view's selection model, then read the same stack back by name,
 * while commands are counted on the undo stack that SetUp made active.
 */
#include "ui/effects/EffectsStackView.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "ui/effects/EffectsStackModel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

namespace {

class EffectsStackViewTest : public EffectsTest
{
protected:
    // The base constructor has already made the application, which the window member needs. SetUp
    // runs later, so no undo stack of this test is active yet and nothing undoable belongs in this
    // constructor.
    EffectsStackViewTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_view = new EffectsStackView(&m_window);
        m_window.setCentralWidget(m_view);
        m_stackOfEffects = stackOf({levels(), cdl(), saturation()});
        m_view->setStack(m_stackOfEffects);
        m_window.show();
        m_view->setFocus();
    }

    // Adds to the current selection, as no Clear flag is passed; select({0, 2}) ends with both
    // rows selected.
    void select(std::initializer_list<int> rows)
    {
        for (int row : rows)
            m_view->selectionModel()->select(m_view->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < m_stackOfEffects->size(); ++i)
            result << m_stackOfEffects->getEffectAt(i)->getName().toQString();
        return result;
    }

    FakeMainWindow m_window;
    EffectsStackView* m_view;
    ZarnImageEffectStackPtr m_stackOfEffects;
};

TEST_F(EffectsStackViewTest, BackspaceRemovesEachSelectedEffectInItsOwnCommand)
{
    QSignalSpy selection(m_view, &EffectsStackView::selectionChanged);
    select({0, 2});
    // Rows are selected one call at a time, so the number of signals is left open and the last one
    // must carry both.
    ASSERT_GE(selection.count(), 1);
    EXPECT_EQ(selection.last().at(0).value<QModelIndexList>().size(), 2);

    QTest::keyClick(m_view, Qt::Key_Backspace);
    EXPECT_EQ(names(), QStringList{"CDL"});
    ASSERT_EQ(undo().count(), 2);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Remove Effect"));
    EXPECT_EQ(undo().command(1)->text(), QStringLiteral("Remove Effect"));
    undo().undo();
    undo().undo();
    EXPECT_EQ(names(), (QStringList{"Levels", "CDL", "Saturation"}));

    // Since select() adds, the names expected below also require that no row is still selected
    // after the two undos.
    select({1});
    QTest::keyClick(m_view, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"Levels", "Saturation"}));
}

TEST_F(EffectsStackViewTest, ArrowKeysChangeNothing)
{
    m_view->setCurrentIndex(m_view->model()->index(1, 0));
    // If these keys moved the current row it would go 0, 1, 0, 2; with End last, the movement
    // would show in the final row.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(m_view, key);
    EXPECT_EQ(m_view->currentIndex().row(), 1);
    EXPECT_EQ(m_view->selectionModel()->selectedRows(0).size(), 1);
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(EffectsStackViewTest, AppendedEffectGoesToTheEndInOneUndoStep)
{
    m_view->appendEffect(filmLook());
    EXPECT_EQ(m_stackOfEffects->size(), 4);
    // Read with no event loop turn in between, so the new row must be in the model when
    // appendEffect returns.
    EXPECT_EQ(m_view->model()->rowCount(), 4);
    ASSERT_EQ(undo().count(), 1);
    undo().undo();
    EXPECT_EQ(names(), (QStringList{"Levels", "CDL", "Saturation"}));
}

} // namespace
