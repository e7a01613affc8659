// The stereo colour match through the controller: one undo step that applies the library's match to both
// eyes, its undo, and the clearing step.
#include "GradingTestSupport.h"

#include "clip/kinds/Clip3d.h"
#include "clip/kinds/ColorMatchResult.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "grading/GradingUndoCommands.h"
#include "support/K7QFixture.h"

#include <QPointF>
#include <QSignalSpy>

#include <cstdlib>

namespace {

using MatchDataPtr = TOVA::Clip3d::MatchDataPtr;

class GradingColorMatchTest : public GradingTest
{
protected:
    void SetUp() override
    {
        GradingTest::SetUp();
        char const* folder = std::getenv("K7QSDKPATH");
        ASSERT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
    }

    // A stereo pair of generated raw clips; the right camera sees a darker picture.
    boost::shared_ptr<TOVA::Clip3d> stereoPair()
    {
        auto const eye = [this](unsigned reel) {
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.reel = reel;
            if (reel == 2)
                spec.blackLevel = 3000;
            pellix::test::K7QFixtureOptions options;
            options.frames = 3;
            options.scene = true;
            std::string const path = pellix::test::makeK7QClip(m_folder.path(), spec, options);
            return boost::shared_ptr<TOVA::Clip>(new TOVA::K7QClip(QString::fromStdString(path)));
        };
        return boost::make_shared<TOVA::Clip3d>(eye(1), eye(2), 0);
    }

    static float rightGain(TOVA::Clip3d const& pair)
    {
        MatchDataPtr left;
        MatchDataPtr right;
        pair.getCurrentMatchData(left, right);
        return right ? right->gainG : -1.0f;
    }
};

TEST_F(GradingColorMatchTest, MatchIsOneStepAndUndoRestoresTheEyes)
{
    ColorCorrection& cc = controller(0);
    auto const pair = stereoPair();
    ASSERT_TRUE(pair->is_loaded());
    cc.onClipChanged(pair);
    QSignalSpy finished(&cc, SIGNAL(colorCorrectionFinished()));

    cc.handleColorMatch(0, QPointF(32, 16), QPointF(32, 16));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Color Match"));
    float const matched = rightGain(*pair);
    ASSERT_GT(matched, 0.0f) << "the right eye holds the library's match";
    auto const rightEye = boost::dynamic_pointer_cast<TOVA::K7QClip>(pair->getRightClip());
    ASSERT_TRUE(rightEye);
    K7QSDK::ClipMatchData inLibrary{};
    ASSERT_TRUE(rightEye->getClip()->QCMC5(inLibrary));
    EXPECT_FLOAT_EQ(inLibrary.gainG, matched);
    EXPECT_EQ(finished.count(), 1) << "the viewer's clip is told once";

    stack().undo();
    EXPECT_EQ(rightGain(*pair), -1.0f) << "before the match there was no data";
    stack().redo();
    EXPECT_FLOAT_EQ(rightGain(*pair), matched);

    // Clearing is a step of its own whose undo brings the match back.
    cc.clearColorMatch();
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(1), QStringLiteral("Clear Color Match"));
    EXPECT_EQ(rightGain(*pair), -1.0f);
    stack().undo();
    EXPECT_FLOAT_EQ(rightGain(*pair), matched);

    // A match the library refuses still makes a step, and that step clears the eyes.
    cc.handleColorMatch(5000, QPointF(32, 16), QPointF(32, 16));
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(rightGain(*pair), -1.0f);
    stack().undo();
    EXPECT_FLOAT_EQ(rightGain(*pair), matched);
}

TEST_F(GradingColorMatchTest, OnlyAStereoClipIsMatched)
{
    ColorCorrection& cc = controller(0);
    cc.handleColorMatch(0, QPointF(1, 1), QPointF(1, 1));
    cc.clearColorMatch();
    showClip(cc);
    cc.handleColorMatch(0, QPointF(1, 1), QPointF(1, 1));
    cc.clearColorMatch();
    EXPECT_EQ(stack().count(), 0);

    // A command made for another kind of clip changes nothing either way.
    auto const other = boost::make_shared<GradingTestClip>();
    std::unique_ptr<QUndoCommand> command(UndoCommand::makeColorMatchCommand(
        QStringLiteral("Color Match"), &cc, other, boost::make_shared<TOVA::ColorMatchResult>()));
    ASSERT_TRUE(command);
    command->redo();
    command->undo();
    EXPECT_EQ(other->changes, 0);
}

} // namespace
