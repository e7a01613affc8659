/*
 * Runs a DelayIndicator in a test scene with a real ScreenText and a renderer stub, checking that
 * its caption is added, replaced and removed in the scene's text, and that drawing steps through
 * its tiles.
 */
#include "SceneTestSupport.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/ScreenText.h"

#include "core/ZarnResources.h"

#include <gtest/gtest.h>

using namespace SCENE;
using scenetest::NullRenderer;
using scenetest::TestScene;

TEST(DelayIndicatorTest, CaptionLivesInTheScenesTextOnlyWhileShown)
{
    ZarnResourcesInit();
    TestScene scene(1024, 768);
    scene.text = boost::shared_ptr<ScreenText>(new ScreenText(&scene));
    ASSERT_TRUE(scene.text->setFont(64, ":/fonts/Arial Narrow.ttf"));
    // A blank sheet of 4 bytes per pixel: 176 / 22 by 88 / 22 makes the 8 × 4 = 32 tiles counted
    // below.
    std::vector<char> sheet(176 * 88 * 4, 0);
    DelayIndicator indicator(&scene, 176, 88, sheet.data());
    EXPECT_FALSE(indicator.isVisible());
    ASSERT_TRUE(indicator.pixelBuffer());
    EXPECT_EQ(indicator.pixelBuffer()->length(), 176u * 88u * 4u);
    indicator.setRectangle(10, 10, 22, 22);
    indicator.setText("Buffering");
    EXPECT_EQ(scene.text->stringCount(), 0u); // hidden: no caption
    indicator.setVisible(true);
    indicator.setText("Buffering");
    EXPECT_EQ(scene.text->stringCount(), 1u);
    indicator.setText("Waiting");
    // A new caption replaces the old one, so the count stays at one.
    EXPECT_EQ(scene.text->stringCount(), 1u);
    indicator.setText("");
    EXPECT_EQ(scene.text->stringCount(), 0u);

    // One tile per displayed pass, 32 tiles, then tile 0 again.
    NullRenderer renderer;
    for (int i = 0; i < 31; ++i)
        indicator.sceneDraw(&renderer);
    EXPECT_EQ(indicator.currentTile(), 31);
    indicator.sceneDraw(&renderer);
    EXPECT_EQ(indicator.currentTile(), 0);
}
