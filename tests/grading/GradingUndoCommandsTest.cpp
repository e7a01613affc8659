// The grading undo commands on a real undo stack: merging, batches, the clip they belong to.
#include "GradingTestSupport.h"

#include "grading/ColorCorrectionCommands.h"
#include "grading/GradingUndoCommands.h"

#include <QSignalSpy>

#include <new>

namespace {

// A step of a batch that finds no memory when it runs in the direction armed.
class NoMemoryStep : public QUndoCommand
{
public:
    // Handing the parent to QUndoCommand makes this step a child of the batch, which owns it and
    // runs it in the order of construction.
    explicit NoMemoryStep(QUndoCommand* parent) : QUndoCommand(parent) {}
    void redo() override
    {
        // The flag is read on each run, so one step can fail, be disarmed and then succeed without
        // being rebuilt.
        if (failRedo)
            throw std::bad_alloc();
    }
    void undo() override
    {
        if (failUndo)
            throw std::bad_alloc();
    }
    // Both flags start false, and the step then does nothing in either direction. A test that arms
    // one must clear it before it expects the batch to go through.
    bool failRedo = false;
    bool failUndo = false;
};

class GradingUndoCommandsTest : public GradingTest
{
};

TEST_F(GradingUndoCommandsTest, QuickStrokesOfOneControlAreOneStep)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    QSignalSpy widget(&cc, SIGNAL(setSaturation(float)));
    // Each pair starts where the last one ended, as quick strokes on a slider do. The slot call
    // comes before the delta and adds no setSaturation signal of its own, or the count below would
    // exceed three.
    for (auto const& [from, to] : {std::pair{1.0, 1.2}, std::pair{1.2, 1.5}, std::pair{1.5, 1.7}}) {
        cc.saturationChanged(float(to));
        cc.onSaturationDelta(from, to);
    }
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Saturation"));
    EXPECT_EQ(widget.count(), 3) << "each push runs the command once";

    // The merged step keeps the first stroke's start and the last stroke's end, so a single undo
    // goes from 1.7 to 1.0 and a redo returns to 1.7, skipping 1.2 and 1.5.
    stack().undo();
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.0f);
    EXPECT_FLOAT_EQ(widget.last().at(0).toFloat(), 1.0f);
    stack().redo();
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.7f);
}

TEST_F(GradingUndoCommandsTest, EditsOfOtherKindsOrOtherLooksNeverMerge)
{
    ColorCorrection& cc = controller(0);
    auto const first = showClip(cc);
    cc.onKelvinDelta(5600.0, 5000.0);
    cc.onTintDelta(0.0, 3.0);
    EXPECT_EQ(stack().count(), 2) << "Kelvin and Tint are kinds 0 and 1";

    // Both saturation edits are of one kind, so the kind alone cannot keep them apart; the merge
    // also has to compare the looks they write to.
    cc.onSaturationDelta(1.0, 1.3);
    auto const second = showClip(cc);
    cc.onSaturationDelta(1.0, 0.6);
    ASSERT_EQ(stack().count(), 4) << "two quick edits on different clips stay two steps";
    // The first undo takes back 0.6 on the second clip, the next takes back 1.3 on the first clip,
    // which is no longer shown by then.
    stack().undo();
    stack().undo();
    EXPECT_FLOAT_EQ(first->look->Saturation().get(), 1.0f);
    EXPECT_FLOAT_EQ(second->look->Saturation().get(), 1.0f);
}

TEST_F(GradingUndoCommandsTest, WhiteBalanceUndoesTintThenKelvin)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    cc.onWhiteBalanceDelta(5600.0, 3200.0, 0.0, 5.0);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("White Balance"));
    // White balance is one entry with two children, Kelvin and then Tint. QUndoCommand undoes its
    // children last to first, which gives the order checked below.
    EXPECT_EQ(stack().command(0)->childCount(), 2);
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 3200.0f);
    EXPECT_FLOAT_EQ(clip->look->Tint().get(), 5.0f);

    // The recorders and spies are attached after the push, so they see the undo and nothing of the
    // first run.
    QStringList order;
    QObject::connect(&cc, QOverload<float>::of(&ColorCorrection::setKelvin),
                     [&](float v) { order << QStringLiteral("Kelvin %1").arg(double(v)); });
    QObject::connect(&cc, QOverload<float>::of(&ColorCorrection::setTint),
                     [&](float v) { order << QStringLiteral("Tint %1").arg(double(v)); });
    QSignalSpy started(&cc, SIGNAL(colorCorrectionStarted()));
    QSignalSpy finished(&cc, SIGNAL(colorCorrectionFinished()));
    // The push has already raised the count, so it starts again from zero to measure the undo
    // alone.
    clip->changes = 0;
    stack().undo();
    EXPECT_EQ(order, (QStringList{"Tint 0", "Kelvin 5600"}));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(clip->changes, 1) << "one batch, one change of the clip";
}

TEST_F(GradingUndoCommandsTest, UndoAfterTheViewerMovedOnWritesTheFirstClip)
{
    ColorCorrection& cc = controller(0);
    auto const first = showClip(cc);
    cc.onKelvinDelta(5600.0, 4000.0);
    auto const second = showClip(cc);
    QSignalSpy widget(&cc, SIGNAL(setKelvin(float)));
    // The edit itself already counted as a change, so the undo is measured against this baseline.
    int const before = first->changes;
    stack().undo();
    EXPECT_FLOAT_EQ(first->look->Kelvin().get(), 5600.0f);
    // The second clip was never edited and still has its starting 5600, so this would catch an
    // undo that wrote to the shown clip in some other way than by the same value; the first clip's
    // value and change count prove where the write went.
    EXPECT_FLOAT_EQ(second->look->Kelvin().get(), 5600.0f);
    EXPECT_EQ(first->changes, before + 1);
    // The viewer shows the second clip now, so the Kelvin control must not move for a write to the
    // first one.
    EXPECT_EQ(widget.count(), 0);
}

TEST_F(GradingUndoCommandsTest, KindCodesOutsideTheTableBuildNothing)
{
    ColorCorrection& cc = controller(0);
    // The codes lie below, inside and above the valid range: 35 is accepted further down, so 32 is
    // a gap in the table and not its end. A plain upper-bound check would let 32 through.
    for (int code : {32, -1, 37}) {
        EXPECT_EQ(UndoCommand::makeUndoCommand(UndoCommand::UndoCommands(code), Clipptr_t(),
                                               cc.getLookSettings(), &cc, 0.0, 1.0),
                  nullptr)
            << code;
    }
    // This command is never pushed, so no stack owns it and the test has to delete it. The clip
    // may be null when a command is built.
    std::unique_ptr<QUndoCommand> const detail(UndoCommand::makeUndoCommand(
        UndoCommand::DetailCommand, Clipptr_t(), cc.getLookSettings(), &cc, 0.0, 1.0));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->id(), 35);
    EXPECT_EQ(detail->text(), QStringLiteral("Detail"));
}

TEST_F(GradingUndoCommandsTest, ACommandOutlivingItsControllerOnlyCounts)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    cc.onContrastDelta(1.0, 0.4);
    cc.onCurveDelta(QString(), ClipLookTypes::CurveGreen, {},
                    {{0, 0.1}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}});
    EXPECT_EQ(stack().text(1), QStringLiteral("Green Curve"));
    // The stack and its two commands live on, while cc dangles from here and must not be used
    // again. The fixture's own reset in TearDown then finds an empty pointer.
    m_controller.reset();
    stack().undo();
    stack().undo();
    stack().redo();
    // The index goes from 2 to 1 to 0 and back to 1, so each command still counts as a step with
    // its controller gone.
    EXPECT_EQ(stack().index(), 1);
}

TEST_F(GradingUndoCommandsTest, HighlightRollOffSwapsTwice)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    auto const before = clip->look->RollOff().get();
    // One above the current value is sure to differ from it, whatever a new look starts with;
    // equal values would let a command that does nothing pass.
    auto const other = ClipLookTypes::RollOffType(int(before) + 1);
    // The maker gets the new value but not the old one, so the command has to take the old value
    // from the look itself for undo to have something to restore.
    std::unique_ptr<QUndoCommand> const command(UndoCommand::makeHighlightRollOffCommand(
        QStringLiteral("Highlight Rolloff"), &cc, clip, clip->look, other));
    command->redo();
    EXPECT_EQ(clip->look->RollOff().get(), other);
    command->undo();
    EXPECT_EQ(clip->look->RollOff().get(), before);
}

TEST_F(GradingUndoCommandsTest, WithoutAnApplicationStackTheDeltaRunsNothing)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    // The stack stays in the group and merely stops being the active one, so a delta finds no
    // stack to push to.
    gradingApplication()->getUndoGroup()->setActiveStack(nullptr);
    cc.onGammaDelta(-1, 3);
    cc.onBEBDelta(true);
    EXPECT_EQ(stack().count(), 0);
    // The stack must be active again before the next delta. That delta then becomes the sole
    // entry, and undoing it turns the flag off.
    gradingApplication()->getUndoGroup()->setActiveStack(&stack());
    cc.onBEBDelta(true);
    EXPECT_TRUE(clip->look->BEB().get());
    stack().undo();
    EXPECT_FALSE(clip->look->BEB().get());
}

// A paste over clips whose step in the middle finds no memory, as its run, its undo and its redo: the clips
// hold all of the step or none of it, the failure reaches the caller, and the stack stays where it was.
TEST_F(GradingUndoCommandsTest, ABatchWhoseStepFindsNoMemoryTakesBackWhatItMade)
{
    ColorCorrection& cc = controller(0);
    auto const look = boost::make_shared<K7QClipLookSettings>(nullptr);
    look->Kelvin().set(3000.0f);
    auto const preset = boost::make_shared<ClipLookPreset>(look);
    auto const first = boost::make_shared<GradingTestClip>();
    auto const second = boost::make_shared<GradingTestClip>();
    float const asShot = first->look->Kelvin().get();
    // If the preset matched the starting value, a paste that was rolled back and one that was not
    // would look the same.
    ASSERT_NE(asShot, 3000.0f);
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(QStringLiteral("Paste"), &cc, nullptr);
    UndoCommand::makeLookPresetCommand(QString(), first, &cc, preset, batch);
    // Its place between the two pastes matters. On a run the first clip is already changed when
    // this step throws; on an undo, which goes backwards, the second clip is already restored.
    // Either way there is half a batch to put right.
    auto* const middle = new NoMemoryStep(batch);
    UndoCommand::makeLookPresetCommand(QString(), second, &cc, preset, batch);
    auto const kelvins = [&] { return std::pair{first->look->Kelvin().get(), second->look->Kelvin().get()}; };
    auto const none = std::pair{asShot, asShot};
    auto const all = std::pair{3000.0f, 3000.0f};

    // The first run, on its way onto the stack: the stack does not take it, and the caller keeps it.
    middle->failRedo = true;
    // QUndoStack::push runs redo before it adds the command, so the exception leaves the count at
    // 0 and the batch can be pushed again below.
    EXPECT_THROW(stack().push(batch), std::bad_alloc);
    EXPECT_EQ(kelvins(), none);
    EXPECT_EQ(stack().count(), 0);
    middle->failRedo = false;
    stack().push(batch);
    ASSERT_EQ(kelvins(), all);

    // One direction of travel: the flag that makes it fail, the stack call that runs it, what the
    // clips hold after the failure and after the retry, and the stack index once it has succeeded.
    struct Road
    {
        char const* name;
        bool NoMemoryStep::*fails;
        void (QUndoStack::*run)();
        std::pair<float, float> held;
        std::pair<float, float> after;
        int index;
    };
    // The order of the rows matters: the redo row needs the step that the undo row has just
    // undone.
    Road const roads[] = {
        {"its undo", &NoMemoryStep::failUndo, &QUndoStack::undo, all, none, 0},
        {"its redo", &NoMemoryStep::failRedo, &QUndoStack::redo, none, all, 1},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        middle->*road.fails = true;
        EXPECT_THROW((stack().*road.run)(), std::bad_alloc);
        EXPECT_EQ(kelvins(), road.held) << "a step that found no memory left some clips changed";
        // The index is 0 or 1, so one minus the final index is where the stack stood before the
        // call. For the undo row that is 1 - 0 = 1, meaning the batch still counts as done.
        EXPECT_EQ(stack().index(), 1 - road.index);
        middle->*road.fails = false;
        (stack().*road.run)();
        EXPECT_EQ(kelvins(), road.after);
        EXPECT_EQ(stack().index(), road.index);
    }
}

// A paste onto clips of a few looks keeps one copy of each look it undoes to; a clip whose look differs from
// another's in a value, its name or its id keeps its own, and every clip, the shown one too, gets its own
// values, look name, look id and preset name back on each undo.
TEST_F(GradingUndoCommandsTest, APasteKeepsOneCopyOfEachEqualLookAndUndoesEveryClipToItsOwn)
{
    ColorCorrection& cc = controller(0);
    struct Row
    {
        char const* road;
        bool shown;
        float saturation;
        char const* name;
        char const* id;
        char const* preset;
        int sharesWith; // the row whose copy it keeps, or -1 for one of its own
    };
    // The seven rows come to five copies: rows 1 and 2 use row 0's, the other five have their own.
    // Row 1 differs from row 0 in its preset name alone, so that name must not take part in the
    // comparison of looks.
    Row const rows[] = {
        {"the first of a look", false, 1.2f, "Grade", "look-a", "Day", -1},
        {"the same look again", false, 1.2f, "Grade", "look-a", "Night", 0},
        {"the same look, shown in the viewer", true, 1.2f, "Grade", "look-a", "", 0},
        {"another value", false, 0.8f, "Grade", "look-a", "Day", -1},
        {"another name", false, 1.2f, "Other", "look-a", "Day", -1},
        {"another id", false, 1.2f, "Grade", "look-b", "Day", -1},
        {"no name and no id yet", false, 1.2f, "", "", "Day", -1},
    };
    std::vector<boost::shared_ptr<GradingTestClip>> clips;
    for (Row const& row : rows) {
        auto const clip = row.shown ? showClip(cc) : boost::make_shared<GradingTestClip>();
        // These values are written straight to the look and leave nothing on the stack, so the
        // paste is the sole step to undo.
        clip->look->Saturation().set(row.saturation);
        clip->look->Name().set(QString::fromLatin1(row.name));
        clip->look->Id().set(QString::fromLatin1(row.id));
        clip->setLookPresetName(QString::fromLatin1(row.preset));
        clips.push_back(clip);
    }
    auto const look = boost::make_shared<K7QClipLookSettings>(nullptr);
    look->Saturation().set(1.5f);
    auto const teal = boost::make_shared<ClipLookPreset>(look);
    teal->setName(QStringLiteral("Teal"));
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(QStringLiteral("Paste"), &cc, nullptr);
    for (auto const& clip : clips)
        UndoCommand::makeLookPresetCommand(QString(), clip, &cc, teal, batch);
    ASSERT_EQ(batch->childCount(), int(std::size(rows)));
    // Child i belongs to row i because the steps were made in the order of the clips. A child of
    // another type gives a null pointer, which the check in the loop reports.
    auto const before = [&](int i) {
        auto const* const step =
            dynamic_cast<UndoCommand::ColorCorrectionLookPresetCommand const*>(batch->child(i));
        return step ? step->oldLook() : ClipLookPresetPtr();
    };
    stack().push(batch);

    // The second round shows that a redo leaves the kept copies unchanged, so a later undo still
    // finds the old values.
    for (int round = 0; round < 2; ++round) {
        for (auto const& clip : clips)
            ASSERT_FLOAT_EQ(clip->look->Saturation().get(), 1.5f);
        stack().undo();
        for (int i = 0; i < int(std::size(rows)); ++i) {
            Row const& row = rows[i];
            SCOPED_TRACE(testing::Message() << row.road << ", round " << round);
            ASSERT_TRUE(before(i));
            if (row.sharesWith >= 0) {
                EXPECT_EQ(before(i), before(row.sharesWith)) << "an equal look is copied again";
            }
            for (int other = 0; other < i; ++other) {
                // Rows that share are skipped, since their copy is already compared through its
                // owner. For row 3, rows 1 and 2 are passed over and row 0 is compared.
                if (row.sharesWith != other && rows[other].sharesWith < 0) {
                    EXPECT_NE(before(i), before(other)) << "a look shares the copy of another look";
                }
            }
            EXPECT_FLOAT_EQ(clips[i]->look->Saturation().get(), row.saturation);
            EXPECT_EQ(clips[i]->look->Name().get(), QString::fromLatin1(row.name));
            EXPECT_EQ(clips[i]->look->Id().get(), QString::fromLatin1(row.id));
            // Row 1 gets "Night" back although it shares its copy with row 0, whose clip had
            // "Day", so the preset name has to be kept for each clip apart from the shared look.
            EXPECT_EQ(clips[i]->getLookPresetName(), QString::fromLatin1(row.preset));
        }
        stack().redo();
    }
}

} // namespace
