/*
 * Exercises the model behind the effects stack list through its own calls, a real list view and an
 * undo stack. Edits go in as check box changes, additions, removals or drops, and each accepted
 * one must become a single command that can be undone. The tests compare the rows the view has
 * laid out with the stack and the command texts. They also cover refused input, and commands that
 * outlive the model that made them.
 */
#include "ui/effects/EffectsStackModel.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "effects/ZarnImageUnsupportedEffect.h"
#include "look/DummyClipLookSettings.h"
#include "look/PLXUndoCommand.h"
#include "ui/effects/EffectsLibraryModel.h"
#include "ui/effects/EffectsLibraryView.h"
#include "ui/effects/EffectsMimeData.h"

#include <QColor>
#include <QListView>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace {

// An effect that cannot be processed, which no effect of this system is.
class UnprocessableEffect : public ZarnImageUnsupportedEffect
{
public:
    UnprocessableEffect() : ZarnImageUnsupportedEffect(QStringLiteral("com.example.gone")) {}
    bool isImplemented() const override { return false; }
};

// The stack list as a user has it: a window that shows a clip, a list view of the model inside it.
class EffectsStackModelTest : public EffectsTest
{
protected:
    // The window owns the view, and the model is made for that view, so the fixture deletes
    // neither. The last test relies on this when it deletes the view to take the model away.
    EffectsStackModelTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_view = new QListView(&m_window);
        m_model = new EffectsStackModel(m_view);
        m_view->setModel(m_model);
        m_view->setDragDropMode(QAbstractItemView::InternalMove);
        m_window.setCentralWidget(m_view);
        m_window.resize(240, 320);
        m_window.show();
    }

    // The rows the view has laid out, top to bottom, by the names it shows.
    QStringList shown()
    {
        QCoreApplication::processEvents();
        QStringList rows;
        for (int row = 0; row < 16; ++row) {
            QModelIndex const index = m_view->indexAt(QPoint(5, m_view->sizeHintForRow(0) * row + 2));
            if (!index.isValid())
                break;
            rows << index.data().toString();
        }
        return rows;
    }

    // The newest command on the stack, whether or not it has been undone. With no commands the
    // index is -1 and the text comes back empty.
    QString lastCommandText() const { return m_stack->text(m_stack->count() - 1); }

    FakeMainWindow m_window;
    QListView* m_view;
    EffectsStackModel* m_model;
};

TEST_F(EffectsStackModelTest, WithoutAStackThereAreNoRowsAndOnlyTheEmptyAreaTakesDrops)
{
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_model->columnCount(), 1);
    EXPECT_EQ(m_model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_FALSE(m_model->getEffect(0));
    m_model->addEffect(levels());
    // Adding to a model without a stack must not leave a command behind that has nothing to undo.
    EXPECT_EQ(m_stack->count(), 0);
}

TEST_F(EffectsStackModelTest, RowsShowNamesCheckStatesAndGreyForWhatCannotBeProcessed)
{
    ZarnImageEffectPtr const on = levels(), off = cdl();
    on->setEnabled(true);
    off->setEnabled(false);
    m_model->setStack(stackOf({on, off, boost::make_shared<UnprocessableEffect>()}));
    EXPECT_EQ(shown(), (QStringList{"Levels", "CDL", "Unknown : com.example.gone"}));
    EXPECT_EQ(m_model->index(0, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(m_model->index(1, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_FALSE(m_model->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(m_model->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(102, 102, 102, 100));
    // Without flags the row cannot be selected, dragged or toggled; the other rows keep all four.
    EXPECT_EQ(m_model->flags(m_model->index(2, 0)), Qt::NoItemFlags);
    EXPECT_EQ(m_model->flags(m_model->index(0, 0)),
              Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
}

TEST_F(EffectsStackModelTest, TogglingABoxIsOneStepThatChangesTheLooksOwnEffect)
{
    DummyClipLookSettings look;
    ZarnImageEffectStackPtr const stack = look.getEffectStack();
    m_model->setStack(stack);
    ZarnImageEffectPtr const levelsEffect =
        stack->getEffectWithClassId(QStringLiteral("com.zarn.effect.levels.v1"));
    ASSERT_TRUE(levelsEffect);
    // The look comes with its own effects, so the row is looked up instead of assumed.
    int const row = stack->indexOf(levelsEffect);
    levelsEffect->setEnabled(true);
    // Created after the stack is set and the effect enabled, so it counts the repaints of the
    // click and the undo alone.
    QSignalSpy repaints(m_model, &QAbstractItemModel::dataChanged);

    // A click on the box, as the user makes it.
    QRect const box = m_view->visualRect(m_model->index(row, 0));
    // The box sits at the left end of the row; half the row's height in from the left is taken to
    // hit it, for example x = 10 in a row 20 high.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(box.left() + box.height() / 2, box.center().y()));

    ASSERT_EQ(m_stack->count(), 1);
    EXPECT_EQ(lastCommandText(), QStringLiteral("Set Levels Effect Disabled"));
    EXPECT_FALSE(look.getEffectStack()->getEffectAt(row)->isEnabled());
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(repaints.at(0).at(0).value<QModelIndex>().row(), row);
    m_stack->undo();
    EXPECT_TRUE(levelsEffect->isEnabled());
    EXPECT_EQ(repaints.count(), 2);
    // setData answers false although the command text shows that the change was made, so its
    // result does not tell whether a command was pushed. The push also discards the undone
    // "Disabled" command, so command(0) below is this new one.
    EXPECT_FALSE(m_model->setData(m_model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(lastCommandText(), QStringLiteral("Set Levels Effect Enabled"));
    auto const* command = dynamic_cast<UndoCommand::PLXUndoCommand const*>(m_stack->command(0));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->clip(), m_window.clip);
}

TEST_F(EffectsStackModelTest, AddAndRemoveShowInTheViewAtOnceAndUndoInOneStepEach)
{
    ZarnImageEffectPtr const a = levels(), b = cdl();
    m_model->setStack(stackOf({a, b}));
    EffectsLibraryView library;
    QObject::connect(&library, &EffectsLibraryView::effectSelected, m_model, &EffectsStackModel::addEffect);
    library.show();
    // Row 2 of the library is Saturation. The signal is connected straight to addEffect, so the
    // double-click ends as a row at the bottom of the stack.
    doubleClick(library, library.model()->index(2, 0));

    EXPECT_EQ(shown(), (QStringList{"Levels", "CDL", "Saturation"}));
    EXPECT_EQ(m_stack->count(), 1);
    EXPECT_EQ(lastCommandText(), QStringLiteral("Insert Effect"));
    m_stack->undo();
    EXPECT_EQ(shown(), (QStringList{"Levels", "CDL"}));
    // Brings Saturation back, so that the removal starts from three rows.
    m_stack->redo();

    m_model->removeEffect(m_model->index(0, 0));
    EXPECT_EQ(shown(), (QStringList{"CDL", "Saturation"}));
    EXPECT_EQ(lastCommandText(), QStringLiteral("Remove Effect"));
    m_stack->undo();
    EXPECT_EQ(shown(), (QStringList{"Levels", "CDL", "Saturation"}));
    // Undo puts back the same object, not an equal copy, so other holders of the effect still
    // refer to the one in the stack.
    EXPECT_EQ(m_model->getEffect(0), a);

    // Positions outside the stack and absent effects make no command.
    m_model->removeEffect(m_model->index(7, 0));
    m_model->removeEffect(QModelIndex());
    m_model->removeEffect(filmLook());
    // Just the insertion and the removal count; the three calls above, with a row too far, an
    // invalid index and an effect not in the stack, add nothing.
    EXPECT_EQ(m_stack->count(), 2);
}

// The view drops into the gap the indicator shows; the effect lands there, also when dragged downwards.
TEST_F(EffectsStackModelTest, ADragWithinTheViewLandsWhereTheIndicatorShowed)
{
    struct Case
    {
        int from;
        // The row the drop goes in front of, counted before the dragged row is taken out; -1 means
        // the end. Dragging row 0 into gap 2 aims between CDL and Saturation, and with Levels
        // taken out that is position 1: CDL, Levels, Saturation. Gaps 1 and 2 both touch row 1, so
        // dropping it there keeps the order but still makes a command.
        int gap;
        QStringList after;
    };
    Case const cases[] = {
        {0, 2, {"CDL", "Levels", "Saturation"}}, {0, -1, {"CDL", "Saturation", "Levels"}},
        {0, 3, {"CDL", "Saturation", "Levels"}}, {2, 0, {"Saturation", "Levels", "CDL"}},
        {1, 1, {"Levels", "CDL", "Saturation"}}, {1, 2, {"Levels", "CDL", "Saturation"}},
    };
    for (Case const& c : cases) {
        // Each case gets a new stack and an empty undo history, so the count of one holds for
        // every case.
        m_model->setStack(stackOf({levels(), cdl(), saturation()}));
        m_stack->clear();
        std::unique_ptr<QMimeData> drag(m_model->mimeData({m_model->index(c.from, 0)}));
        EXPECT_TRUE(m_model->dropMimeData(drag.get(), Qt::MoveAction, c.gap, 0, QModelIndex()));
        EXPECT_EQ(shown(), c.after) << c.from << " into gap " << c.gap;
        EXPECT_EQ(m_stack->count(), 1);
        EXPECT_EQ(lastCommandText(), QStringLiteral("Drop Effects"));
        m_stack->undo();
        EXPECT_EQ(shown(), (QStringList{"Levels", "CDL", "Saturation"}));
    }
}

TEST_F(EffectsStackModelTest, DropsThatAreNotEffectsOfThisProgramOrAreLibraryCopiesAreRefused)
{
    m_model->setStack(stackOf({levels(), cdl()}));
    EffectsLibraryModel library;
    std::unique_ptr<QMimeData> fromLibrary(library.mimeData({library.index(2, 0)}));
    QMimeData text;
    text.setText(QStringLiteral("Levels"));
    // The data names the effects format but is a plain QMimeData, not the program's own payload
    // type. The format name alone must not get it accepted.
    text.setData(EffectsMimeData::MimeType, QByteArray());
    std::unique_ptr<QMimeData> fromStack(m_model->mimeData({m_model->index(0, 0)}));

    EXPECT_FALSE(m_model->dropMimeData(fromLibrary.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(m_model->dropMimeData(&text, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(m_model->dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(m_model->dropMimeData(nullptr, Qt::MoveAction, 0, 0, QModelIndex()));
    // Even the list's own payload is refused when the action is a link.
    EXPECT_FALSE(m_model->dropMimeData(fromStack.get(), Qt::LinkAction, 0, 0, QModelIndex()));
    EXPECT_EQ(m_stack->count(), 0);
    EXPECT_EQ(shown(), (QStringList{"Levels", "CDL"}));
    // A copy from another effect list is taken as a move.
    EXPECT_TRUE(m_model->dropMimeData(fromStack.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    // Levels was dropped at -1, the end, and appears once: the copy action moved it and did not
    // double it.
    EXPECT_EQ(shown(), (QStringList{"CDL", "Levels"}));
}

// The undo stack keeps the commands after the list that made them is gone, or shows another stack.
TEST_F(EffectsStackModelTest, UndoAfterTheModelWentOrMovedOnChangesTheStackAlone)
{
    ZarnImageEffectStackPtr const first = stackOf({levels()});
    m_model->setStack(first);
    m_model->addEffect(cdl());
    m_model->setStack(stackOf({saturation(), filmLook()}));
    // Both spies start after the model has turned to the second stack, so rows announced from here
    // on would come from the undo or from a later setStack.
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    // The undone insertion belongs to the first stack, which the model no longer shows. That stack
    // shrinks back to one effect, while the model must announce no removed rows for the stack it
    // shows now.
    m_stack->undo();
    EXPECT_EQ(first->size(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(shown(), (QStringList{"Saturation", "Film Look"}));

    m_model->setStack(first);
    m_model->setData(m_model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    // Takes the model away while its last command is still on the undo stack. The undo and redo
    // below must work on the effect stack without calling into the deleted model.
    delete m_view;
    m_stack->undo();
    m_stack->redo();
    m_stack->undo();
    // The sequence ends on an undo, so the unchecked effect is enabled again.
    EXPECT_TRUE(first->getEffectAt(0)->isEnabled());
    EXPECT_EQ(inserted.count(), 0);
}

} // namespace
