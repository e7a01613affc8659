/*
 * Runs the undoable effect commands through the undo stack of the test fixture and checks what
 * each one leaves behind after its first run, an undo and a redo. Each factory takes a clip that
 * may be null, a label and the stack or property to change; executeCommand applies the command,
 * and undo() then steps it back and forth. Results are compared by name where the order matters
 * and by pointer where the same object has to come back. Local counters and logs, captured by
 * reference, show how often and when the callbacks ran. The last test runs commands while other
 * threads read the same stack.
 */
#include "ui/effects/EffectCommands.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "effects/ZarnImageAlchemyGroupEffect.h"

#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace EffectCommands;

// Sets the effect's enabled state and counts the calls, as the views' functors do.
class EnableUpdater : public UpdateEffect<bool>
{
public:
    // The effect is changed before the signal goes out, so a listener that looks at the effect
    // already finds the new value.
    void operator()(ZarnImageEffectPtr const& effect, bool value) override
    {
        effect->setEnabled(value);
        valueChanged(effect, value);
    }
};

class EffectCommandsTest : public EffectsTest
{
protected:
    // Gives the effect names in stack order. Two effects of one kind look alike here, so tests
    // that care which object is in the stack compare pointers instead.
    static QStringList names(ZarnImageEffectStack const& stack)
    {
        QStringList list;
        for (ZarnImageEffectPtr const& e : stack.getEffects())
            list << e->getName().toQString();
        return list;
    }
};

TEST_F(EffectCommandsTest, BoolCommandAppliesItsValueOnRedoAndTheOppositeOnUndoWhateverTheStateBefore)
{
    // All four pairs are run, since undo sets the opposite of the value and does not restore what
    // was there. With before = true and value = true the first run leaves the effect enabled, yet
    // undo disables it.
    for (bool const before : {false, true}) {
        for (bool const value : {false, true}) {
            ZarnImageEffectPtr const effect = levels();
            effect->setEnabled(before);
            auto const updater = boost::make_shared<EnableUpdater>();
            std::vector<bool> seen;
            // The listener refers to a vector of this round, so the command must not run again
            // once the round is over.
            updater->valueChanged.connect([&](ZarnImageEffectPtr const&, bool v) { seen.push_back(v); });

            ASSERT_TRUE(
                executeCommand(makeEffectBoolCommand({}, QStringLiteral("Toggle"), effect, updater, value)));
            EXPECT_EQ(effect->isEnabled(), value) << before << value;
            undo().undo();
            EXPECT_EQ(effect->isEnabled(), !value) << before << value;
            undo().redo();
            EXPECT_EQ(effect->isEnabled(), value);
            // One call for each step and no more: for value = true the list is true, false, true.
            // A command applied twice when it is first executed would show up here as a fourth
            // entry.
            EXPECT_EQ(seen, (std::vector<bool>{value, !value, value}));
        }
    }
}

TEST_F(EffectCommandsTest, PropertyEnabledCommandDisablesOnRedoAndEnablesOnUndo)
{
    ZarnImageEffectPtr const alchemy = effect(ZarnImageAlchemyGroupEffect::ClassId);
    PropertyPtr property;
    // Takes the first property that can be switched on and off; the assertion after the loop stops
    // the test if there is none, because the later lines dereference it.
    for (PropertyPtr const& p : alchemy->getProperties()) {
        if (p->canBeEnabled()) {
            property = p;
            break;
        }
    }
    ASSERT_TRUE(property);
    // Starting from enabled makes the first run a real change, and makes the undo value, true,
    // equal to the state before.
    property->setEnabled(true);
    QList<QVariant> callbacks;
    executeCommand(makeChangePropertyEnabledCommand(
        {}, QStringLiteral("Set %1 Enabled").arg(property->getName()), property,
        [&](PropertyPtr const& p, QVariant const& v) {
            EXPECT_EQ(p, property);
            callbacks << v;
        },
        false));
    EXPECT_FALSE(property->isEnabled());
    undo().undo();
    EXPECT_TRUE(property->isEnabled());
    // The callback gets the value just applied, so the undo reports true, not the false the
    // command was made with.
    EXPECT_EQ(callbacks, (QList<QVariant>{false, true}));
}

// A field's step undone after its clip was left: the panel that made it shows another clip (its callback
// reaches nothing), and the clip the step was made on is still told, so that its sidecar is saved.
TEST_F(EffectCommandsTest, APropertyStepTellsItsOwnClipOnEachUndoAndRedoWhateverThePanelShows)
{
    ZarnImageEffectPtr const effect = levels();
    PropertyPtr property;
    for (PropertyPtr const& p : effect->getProperties())
        if (p->getKeyName() == QLatin1String("levels_rgb"))
            property = p;
    ASSERT_TRUE(property);
    auto const clip = boost::make_shared<TOVA::BlackClip>();
    int told = 0;
    clip->colorCorrectionChanged.connect([&] { ++told; });
    QVariant const before = property->getValue();
    QVariant const typed = QVariantList{0.0, 1.0, 200.0, 0.0, 255.0};
    // The property already holds the new value when the command is made, as after typing in a
    // field. The command therefore has to be given the old value, as it could no longer read it
    // from the property.
    property->setValue(typed);
    executeCommand(makeChangePropertyCommand(clip, QStringLiteral("Set Levels RGB"), property,
                                             [](PropertyPtr const&, QVariant const&) {}, before, typed));
    // Nothing here puts the effect into the clip, so the count can only come from the command,
    // which was given the clip. The count goes 1, 2, 3 over run, undo and redo.
    EXPECT_EQ(told, 1);
    undo().undo();
    EXPECT_EQ(property->getValue(), before);
    EXPECT_EQ(told, 2);
    undo().redo();
    EXPECT_EQ(property->getValue(), typed);
    EXPECT_EQ(told, 3);
}

TEST_F(EffectCommandsTest, PropertyCommandsNeverMergeHoweverQuicklyTheyFollow)
{
    ZarnImageEffectPtr const effect = levels();
    PropertyPtr const rgb = effect->getProperties().first();
    QVariant const before = rgb->getValue();
    // Changes the first entry of a copy; the old value stays whole for the command and for the
    // final comparison.
    QVariantList after = before.toList();
    after[0] = 10.0f;
    int calls = 0;
    auto const callback = [&](PropertyPtr const&, QVariant const&) { ++calls; };
    // Both commands carry the same label, property and values, the likeliest pair to be merged.
    // Two entries on the undo stack and two callbacks show that they stay separate.
    for (int i = 0; i < 2; ++i)
        executeCommand(makeChangePropertyCommand({}, QStringLiteral("Set Levels RGB to 10"), rgb, callback,
                                                 before, QVariant(after)));
    EXPECT_EQ(undo().count(), 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rgb->getValue().toList().at(0).toFloat(), 10.0f);
    undo().undo();
    undo().undo();
    EXPECT_EQ(rgb->getValue(), before);
}

TEST_F(EffectCommandsTest, InsertAtTheEndUndoesAndRedoesTheSameObject)
{
    ZarnImageEffectStackPtr const stack = stackOf({levels(), cdl()});
    ZarnImageEffectPtr const added = saturation();
    // The size is read before the command runs, so the position is 2, just past CDL, and the new
    // effect lands at index 2.
    executeCommand(makeInsertEffectCommand({}, QStringLiteral("Insert Effect"), stack, stack->size(), added));
    EXPECT_EQ(names(*stack), (QStringList{"Levels", "CDL", "Saturation"}));
    undo().undo();
    EXPECT_EQ(names(*stack), (QStringList{"Levels", "CDL"}));
    undo().redo();
    // Compares pointers: a redo that inserted an equal copy would pass a check by name but fail
    // here.
    EXPECT_EQ(stack->getEffectAt(2), added);
}

TEST_F(EffectCommandsTest, RemoveKeepsTheRemovedObjectForUndo)
{
    ZarnImageEffectPtr const a = levels(), b = cdl(), c = saturation();
    ZarnImageEffectStackPtr const stack = stackOf({a, b, c});
    executeCommand(makeRemoveEffectCommand({}, QStringLiteral("Remove Effect"), stack, 1));
    // Position 1 is b. The pointer lists show that undo brings back b itself, and between its old
    // neighbours.
    EXPECT_EQ(stack->getEffects(), (ZarnImageEffectStack::EffectList{a, c}));
    undo().undo();
    EXPECT_EQ(stack->getEffects(), (ZarnImageEffectStack::EffectList{a, b, c}));
}

// A remove whose position holds nothing by the time it runs must not put a null effect in on undo.
TEST_F(EffectCommandsTest, RemoveAtAnEmptyPositionLeavesTheStackAloneBothWays)
{
    ZarnImageEffectPtr const a = levels();
    ZarnImageEffectStackPtr const stack = stackOf({a});
    int announcements = 0;
    StackRowActions actions;
    // One lambda is copied into all four actions and each copy adds to the same counter, so a
    // single announcement from either direction spoils the final zero.
    actions.beginInsert = actions.endInsert = actions.beginRemove =
        actions.endRemove = [&](int, ZarnImageEffectPtr const&) { ++announcements; };
    executeCommand(makeRemoveEffectCommand({}, QStringLiteral("Remove Effect"), stack, 3, nullptr, actions));
    // The redo between the two undos runs the remove a second time, so an undo that had slipped
    // something into the stack would be noticed.
    undo().undo();
    undo().redo();
    undo().undo();
    EXPECT_EQ(stack->getEffects(), (ZarnImageEffectStack::EffectList{a}));
    EXPECT_EQ(announcements, 0);
}

TEST_F(EffectCommandsTest, InsertAndRemoveAnnounceTheRowsTheyChangeAroundTheChange)
{
    ZarnImageEffectPtr const a = levels(), b = cdl();
    ZarnImageEffectStackPtr const stack = stackOf({a, b});
    QStringList log;
    StackRowActions actions;
    auto const note = [&](char const* what) {
        // The text is captured by value because it is a parameter that ends when note returns. The
        // log and the stack are locals of the test, so references to them stay valid, and the size
        // is read when the action runs, which tells whether the change has happened yet.
        return [&log, &stack, what](int row, ZarnImageEffectPtr const& e) {
            log << QStringLiteral("%1 %2 %3 size %4")
                       .arg(what)
                       .arg(row)
                       .arg(e->getName().toQString())
                       .arg(stack->size());
        };
    };
    actions.beginInsert = note("+begin");
    actions.endInsert = note("+end");
    actions.beginRemove = note("-begin");
    actions.endRemove = note("-end");

    ZarnImageEffectPtr const added = saturation();
    // A position past the end is where the stack appends.
    executeCommand(
        makeInsertEffectCommand({}, QStringLiteral("Insert Effect"), stack, 7, added, nullptr, actions));
    undo().undo();
    executeCommand(makeRemoveEffectCommand({}, QStringLiteral("Remove Effect"), stack, 0, nullptr, actions));
    undo().undo();
    // Two entries each for the insert, its undo, the remove and its undo. The begin action still
    // sees the old size and the end action the new one: 2 then 3 for the insert. The position
    // asked for was 7, but the row announced is 2, where the effect really goes.
    EXPECT_EQ(log,
              (QStringList{"+begin 2 Saturation size 2", "+end 2 Saturation size 3",
                           "-begin 2 Saturation size 3", "-end 2 Saturation size 2", "-begin 0 Levels size 2",
                           "-end 0 Levels size 1", "+begin 0 Levels size 1", "+end 0 Levels size 2"}));
}

TEST_F(EffectCommandsTest, DropMovesTheFirstEffectAndUndoPutsItBack)
{
    // The row counts in the list without the moved effect. Moving 0 to 2 first leaves CDL,
    // Saturation, and row 2 of that is the end, so Levels comes last. Rows 3 and 9 lie past the
    // end and give the same result; 1 to 1 changes nothing.
    struct Case
    {
        int from;
        int row;
        QStringList after;
    };
    Case const cases[] = {
        {0, 2, {"CDL", "Saturation", "Levels"}}, {0, 3, {"CDL", "Saturation", "Levels"}},
        {0, 9, {"CDL", "Saturation", "Levels"}}, {2, 0, {"Saturation", "Levels", "CDL"}},
        {1, 1, {"Levels", "CDL", "Saturation"}},
    };
    for (Case const& c : cases) {
        ZarnImageEffectStackPtr const stack = stackOf({levels(), cdl(), saturation()});
        ZarnImageEffectPtr const moved = stack->getEffectAt(c.from);
        int before = 0, after = 0;
        // Two effects are handed over but only the first one moves; the second is there to show
        // that it is ignored.
        executeCommand(makeDropEffectCommand(
            {}, QStringLiteral("Drop Effects"), stack, {moved, stack->getEffectAt(1)}, c.row, 2,
            [&] { ++before; }, [&] { ++after; }));
        EXPECT_EQ(names(*stack), c.after) << c.from << " to " << c.row;
        undo().undo();
        EXPECT_EQ(names(*stack), (QStringList{"Levels", "CDL", "Saturation"})) << c.from << " to " << c.row;
        // Each callback runs once for the drop and once for its undo, even in the case where the
        // order stays the same.
        EXPECT_EQ(before, 2);
        EXPECT_EQ(after, 2);
    }
}

TEST_F(EffectCommandsTest, DropWithAnotherActionOrNoEffectsDoesNothingAtAll)
{
    ZarnImageEffectStackPtr const stack = stackOf({levels(), cdl(), saturation()});
    int calls = 0;
    auto const count = [&] { ++calls; };
    // The first command differs from a working drop in its action, 1 instead of 2; the second has
    // the right action but an empty list. Either alone is enough to suppress the move and both
    // callbacks.
    executeCommand(makeDropEffectCommand({}, QStringLiteral("Drop Effects"), stack, {stack->getEffectAt(0)},
                                         2, 1, count, count));
    executeCommand(makeDropEffectCommand({}, QStringLiteral("Drop Effects"), stack, {}, 2, 2, count, count));
    undo().undo();
    undo().undo();
    EXPECT_EQ(names(*stack), (QStringList{"Levels", "CDL", "Saturation"}));
    EXPECT_EQ(calls, 0);
}

TEST_F(EffectCommandsTest, DropOfAnEffectOutsideTheStackMovesNothingButStillAnnounces)
{
    ZarnImageEffectStackPtr const stack = stackOf({levels(), cdl()});
    int calls = 0;
    auto const count = [&] { ++calls; };
    // The dropped effect is a new object that the stack does not hold. The two callbacks still run
    // on the drop and on the undo, which makes 4, unlike an empty list, where they stay silent.
    executeCommand(
        makeDropEffectCommand({}, QStringLiteral("Drop Effects"), stack, {saturation()}, 0, 2, count, count));
    undo().undo();
    EXPECT_EQ(names(*stack), (QStringList{"Levels", "CDL"}));
    EXPECT_EQ(calls, 4);
}

TEST_F(EffectCommandsTest, CommandsHoldTheirClipWeaklyAndWorkWithoutOne)
{
    ZarnImageEffectStackPtr const stack = stackOf({levels()});
    auto clip = boost::make_shared<TOVA::BlackClip>();
    // The plain pointers are read again after execution and after the clip has gone, so the
    // commands must live on until then.
    auto* const withClip = makeInsertEffectCommand(clip, QStringLiteral("Insert Effect"), stack, 1, cdl());
    auto* const withoutClip = makeRemoveEffectCommand({}, QStringLiteral("Remove Effect"), stack, 0);
    executeCommand(withClip);
    executeCommand(withoutClip);
    EXPECT_EQ(withClip->clip(), clip);
    EXPECT_FALSE(withoutClip->clip());
    // This was the last strong reference outside the commands. Had a command kept one of its own,
    // clip() would still return the clip.
    clip.reset();
    EXPECT_FALSE(withClip->clip());
    // CDL went in at 1 behind Levels, then Levels was removed from 0. Both undos have to work with
    // the clip gone.
    EXPECT_EQ(names(*stack), (QStringList{"CDL"}));
    undo().undo();
    undo().undo();
    EXPECT_EQ(names(*stack), (QStringList{"Levels"}));
}

} // namespace

namespace {

// Graph builders read a look's stack on their own threads while the panel's commands change it.
TEST_F(EffectCommandsTest, ReadersOnOtherThreadsSeeWholeStacksWhileCommandsRunAndUndo)
{
    ZarnImageEffectStackPtr const stack = stackOf({levels(), cdl(), saturation()});
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                // Each reader judges one list it fetched once. Asking the stack for its size and
                // then for its effects could mix two states.
                ZarnImageEffectStack::EffectList const effects = stack->getEffects();
                // The stack rests at 3 effects and reaches 4 after an insert; the lower bound of 2
                // leaves room for a move that takes an effect out before putting it back. A null
                // entry counts as bad too.
                if (effects.size() < 2 || effects.size() > 4 || effects.contains(ZarnImageEffectPtr()))
                    ++bad;
                // The result is not needed; the call adds a second kind of reading that runs
                // against the changes.
                stack->getKey();
            }
        });
    }
    // The remainders walk through each insert position from 0 to 3 and each remove position from 0
    // to 2. Three commands are met by three undos, so each round starts again from the same three
    // effects.
    for (int round = 0; round < 200; ++round) {
        executeCommand(
            makeInsertEffectCommand({}, QStringLiteral("Insert Effect"), stack, round % 4, filmLook()));
        executeCommand(makeRemoveEffectCommand({}, QStringLiteral("Remove Effect"), stack, round % 3));
        executeCommand(makeDropEffectCommand(
            {}, QStringLiteral("Drop Effects"), stack, {stack->getEffectAt(0)}, round % 4, 2, [] {}, [] {}));
        undo().undo();
        undo().undo();
        undo().undo();
        // Drops the undone commands, and with them their references to effects, while readers may
        // still hold lists containing those effects.
        undo().clear();
    }
    // Must come before the joins, or the readers would loop forever. A test that returned earlier
    // would destroy running threads and end the process, so the checks wait until after the joins.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(stack->size(), 3);
}

} // namespace
