/*
 * Tests when undo commands merge into one step and how a parent command runs its children. A
 * hand-moved clock is passed into each SetValueCommand, so the gaps between edits are exact and no
 * test has to sleep. The newer command is offered to the older one, which checks the time between
 * them and then lets copyData() take the data or refuse it.
 */
#include "look/PLXUndoCommand.h"

#include "core/Logger.h"

#include <QUndoStack>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UndoCommand::PLXUndoCommand;

// A clock the test moves by hand.
struct FakeClock
{
    QDateTime now = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
    // The clock refers back to this object, so a FakeClock must outlive the commands that hold it.
    // Moving now also changes what clocks handed out earlier return.
    PLXUndoCommand::Clock clock()
    {
        return [this] { return now; };
    }
};

// Sets a value; merges with commands of its kind by taking their new value.
class SetValueCommand : public PLXUndoCommand
{
public:
    SetValueCommand(int& target, int before, int after, int kind, PLXUndoCommand::Clock const& clock,
                    bool accepts = true)
        : PLXUndoCommand(QStringLiteral("Set Value"), nullptr, clock), m_target(target), m_before(before),
          m_after(after), m_kind(kind), m_accepts(accepts)
    {
    }

    void undo() override { m_target = m_before; }
    void redo() override { m_target = m_after; }
    int id() const override { return m_kind; }
    bool copyData(PLXUndoCommand const* other) override
    {
        if (!m_accepts)
            return false;
        // The cast relies on both commands being of this class, which sharing an id stands for
        // here. m_before is left alone, so undoing a merged step returns to the value before its
        // first edit.
        m_after = static_cast<SetValueCommand const*>(other)->m_after;
        return true;
    }

private:
    int& m_target;
    int m_before, m_after, m_kind;
    bool m_accepts;
};

TEST(PLXUndoCommandTest, SameKindMergesWithinOneSecondAndNotAfter)
{
    struct Case
    {
        qint64 gapMs;
        int kind;
        bool accepts;
        int steps;
    };
    // The limit is inclusive and counts in both directions: 1000 ms either way merges, 1001 ms
    // does not. An id of -1 keeps the steps apart even at 10 ms, and so does a copyData() that
    // returns false.
    for (Case const& c : {Case{1000, 4, true, 1}, Case{1001, 4, true, 2}, Case{-1000, 4, true, 1},
                          Case{-1001, 4, true, 2}, Case{10, -1, true, 2}, Case{10, 4, false, 2}}) {
        SCOPED_TRACE(c.gapMs);
        FakeClock time;
        int value = 0;
        QUndoStack stack;
        // The command on top of the stack decides whether it takes the pushed one's data.
        stack.push(new SetValueCommand(value, 0, 1, c.kind, time.clock(), c.accepts));
        time.now = time.now.addMSecs(c.gapMs);
        stack.push(new SetValueCommand(value, 1, 2, c.kind, time.clock()));
        EXPECT_EQ(stack.count(), c.steps);
        EXPECT_EQ(value, 2);
    }
}

TEST(PLXUndoCommandTest, ADragOfQuickEditsStaysOneStep)
{
    FakeClock time;
    int value = 0;
    QUndoStack stack;
    // The first and the last edit lie 11 x 900 = 9900 ms apart, yet each is within a second of the
    // one before, so a single step remains that undoes from 12 to 0.
    for (int i = 1; i <= 12; ++i) {
        stack.push(new SetValueCommand(value, i - 1, i, 7, time.clock()));
        time.now = time.now.addMSecs(900);
    }
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(value, 12);
    stack.undo();
    EXPECT_EQ(value, 0);
    stack.redo();
    EXPECT_EQ(value, 12);
}

TEST(PLXUndoCommandTest, AParentUndoesItsChildrenInReverseAndCountsItsText)
{
    std::vector<std::string> order;
    class Step : public QUndoCommand
    {
    public:
        Step(char const* name, std::vector<std::string>& order, QUndoCommand* parent)
            : QUndoCommand(parent), m_name(name), m_order(order)
        {
        }
        void undo() override { m_order.push_back(std::string("undo ") + m_name); }
        void redo() override { m_order.push_back(std::string("redo ") + m_name); }

    private:
        char const* m_name;
        std::vector<std::string>& m_order;
    };

    std::string const text = "Counted Batch For Undo Test";
    // The counter belongs to the shared logger and may already hold a count, so the test compares
    // the growth and not the total.
    int const before = Logger::Instance().analyticsCounters()[text];
    PLXUndoCommand parent(QString::fromStdString(text));
    // The parent owns its children and deletes them, so they are created with new and not deleted
    // here.
    new Step("a", order, &parent);
    new Step("b", order, &parent);
    parent.redo();
    parent.undo();
    EXPECT_EQ(order, (std::vector<std::string>{"redo a", "redo b", "undo b", "undo a"}));
    EXPECT_EQ(Logger::Instance().analyticsCounters()[text], before + 2);
    EXPECT_EQ(parent.id(), -1);
    EXPECT_FALSE(parent.clip());
}

TEST(PLXUndoCommandTest, TheWindowSlidesWithEachMerge)
{
    FakeClock time;
    int value = 0;
    SetValueCommand first(value, 0, 1, 3, time.clock());
    time.now = time.now.addMSecs(800);
    SetValueCommand second(value, 1, 2, 3, time.clock());
    ASSERT_TRUE(first.mergeWith(&second));
    EXPECT_EQ(first.creationTime(), second.creationTime());
    time.now = time.now.addMSecs(800);
    SetValueCommand third(value, 2, 3, 3, time.clock());
    // The third command comes 1600 ms after the first was made but 800 ms after the second, whose
    // time the first took over in the merge. Measured from the first's own start it would be too
    // late.
    EXPECT_TRUE(first.withinTimeLmit(&third));
    EXPECT_TRUE(first.mergeWith(&third));
}

} // namespace
