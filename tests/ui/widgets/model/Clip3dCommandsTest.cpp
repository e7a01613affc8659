/*
 * Runs the undoable command that switches the active eye of a stereo pair, sending it through the
 * application and reading the result from a real undo stack. The setup order matters: the
 * application and SDK come first, then two loaded clips, then the pair, then the stack that the
 * application's undo group is told to use. The tests compare the pair's own state with the value
 * kept in the left clip's info and with a log of emitted signals.
 */
#include "ModelWidgetsTestSupport.h"
#include "support/TempDir.h"

#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "core/Application.h"
#include "ui/widgets/model/Clip3dCommands.h"

#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

typedef boost::shared_ptr<TOVA::Clip3d> PairPtr;

// A stereo pair of two generated clips, and an undo stack made active in the application's own group.
class Clip3dCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlxApplication* app = modelWidgetsApp();
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(Application::get(), app);
        ASSERT_TRUE(k7qSdkReady());
        auto left = lazyClip(makeNumberedClip(m_dir.path(), 1))->getClip();
        auto right = lazyClip(makeNumberedClip(m_dir.path(), 2))->getClip();
        ASSERT_TRUE(left && left->is_loaded() && right && right->is_loaded());
        m_pair.reset(new TOVA::Clip3d(left, right, 0));
        m_pair->activeEyeChanged.connect([this](bool left) { m_signals.push_back(left); });
        m_stack = std::make_unique<QUndoStack>();
        app->getUndoGroup()->addStack(m_stack.get());
        app->getUndoGroup()->setActiveStack(m_stack.get());
    }

    QString sidecarEye() const
    {
        return static_cast<TOVA::Clip const&>(*m_pair->getLeftClip())
            .getZarnInfo()
            ->getString(QStringLiteral("active_eye_3d"));
    }

    void execute(bool leftActive)
    {
        Application::get()->executeCommand(
            Clip3dCommands::makeSetLeftEyeActiveCommand(m_pair, leftActive, nullptr));
    }

    // Members are destroyed in reverse order: the stack goes first, leaving the application's undo
    // group and dropping its commands, and the directory holding the clip files goes last.
    pellix::test::TempDir m_dir;
    PairPtr m_pair;
    std::vector<bool> m_signals;
    std::unique_ptr<QUndoStack> m_stack;
};

TEST_F(Clip3dCommandsTest, RightEyeCommandUndoesToTheLeftAndRedoesToTheRight)
{
    ASSERT_TRUE(m_pair->isLeftActive());
    execute(false);
    ASSERT_EQ(m_stack->count(), 1);
    EXPECT_EQ(m_stack->text(0), "Set Right Eye Active");
    EXPECT_TRUE(m_pair->isRightActive());
    EXPECT_EQ(sidecarEye(), "R");
    m_stack->undo();
    EXPECT_TRUE(m_pair->isLeftActive());
    EXPECT_EQ(sidecarEye(), "L");
    m_stack->redo();
    EXPECT_TRUE(m_pair->isRightActive());
    // One signal per switch, carrying the left-active flag: false from the command, true from
    // undo, false from redo.
    EXPECT_EQ(m_signals, (std::vector<bool>{false, true, false}));
}

TEST_F(Clip3dCommandsTest, UndoAlwaysMakesTheOtherEyeActive)
{
    // The left eye is active already; the command's undo still switches to the right one.
    execute(true);
    EXPECT_EQ(m_stack->text(0), "Set Left Eye Active");
    EXPECT_TRUE(m_pair->isLeftActive());
    // Undo applies the opposite of the command's flag and does not restore the eye that was active
    // before: left, left again, then undo gives right.
    m_stack->undo();
    EXPECT_TRUE(m_pair->isRightActive());
    EXPECT_EQ(sidecarEye(), "R");
}

TEST_F(Clip3dCommandsTest, CommandsInQuickSuccessionStaySeparateSteps)
{
    execute(false);
    execute(false);
    execute(true);
    EXPECT_EQ(m_stack->count(), 3);
    auto const* command = dynamic_cast<UndoCommand::PLXUndoCommand const*>(m_stack->command(0));
    ASSERT_NE(command, nullptr);
    // An id of -1 tells QUndoStack not to attempt a merge, so even the two equal commands keep
    // their own steps.
    EXPECT_EQ(command->id(), -1);
    EXPECT_EQ(command->clip(), boost::shared_ptr<TOVA::Clip>(m_pair));
    EXPECT_TRUE(m_pair->isLeftActive());
    // The flags were false, false, true, so undoing from the top gives right, then left, then left
    // again.
    m_stack->undo();
    EXPECT_TRUE(m_pair->isRightActive());
    m_stack->undo();
    m_stack->undo();
    EXPECT_EQ(m_stack->index(), 0);
    EXPECT_TRUE(m_pair->isLeftActive());
}

TEST_F(Clip3dCommandsTest, ACommandMadeUnderAParentBelongsToIt)
{
    auto* macro = new QUndoCommand(QStringLiteral("Stereo"));
    // The result can be dropped because a QUndoCommand owns its children; redoing or undoing the
    // parent runs them.
    Clip3dCommands::makeSetLeftEyeActiveCommand(m_pair, false, macro);
    ASSERT_EQ(macro->childCount(), 1);
    Application::get()->executeCommand(macro);
    EXPECT_TRUE(m_pair->isRightActive());
    m_stack->undo();
    EXPECT_TRUE(m_pair->isLeftActive());
}

} // namespace
