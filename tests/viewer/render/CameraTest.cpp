#include "viewer/render/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace SCENE;

TEST(CameraTest, ActorNameKeepsAtMost255Characters)
{
    Camera camera(nullptr);
    EXPECT_STREQ(camera.actorName(), "Camera");
    std::string const longName(300, 'n');
    camera.setActorName(longName.c_str());
    EXPECT_EQ(std::string(camera.actorName()), longName.substr(0, 255));
}

TEST(CameraTest, CameraScaleFollowsTheZoomModes)
{
    struct Case
    {
        int viewportWidth, viewportHeight;
        float targetHeight;
        int mode;
        float factor;
        float scale;
    };
    Case const cases[] = {
        {1920, 1080, 0.5f, ZoomFitBoth, 1, 1.0f},
        {1920, 1080, 0.75f, ZoomFitBoth, 1, 0.75f},
        {1024, 768, 0.5f, 3, 1, 4.0f},
        {1024, 768, 0.5f, ZoomCustom, 0.5f, 2.0f},
        {1000, 500, 0.5f, ZoomFitWidth, 1, 1.0f},
        {1000, 250, 0.5f, ZoomFitHeight, 1, 0.5f},
    };
    for (Case const& c : cases) {
        Camera camera(nullptr);
        camera.setViewportSize(c.viewportWidth, c.viewportHeight);
        camera.setTarget(1.0f, c.targetHeight, 4096, 2048, 0);
        camera.setViewportZoom(ZoomMode(c.mode), c.factor);
        EXPECT_NEAR(camera.scale(), c.scale, 1e-5f) << "mode " << c.mode << " target " << c.targetHeight;
    }
}

TEST(CameraTest, ViewportAndTargetChangesReapplyOnlyWhatThePartSays)
{
    Camera camera(nullptr);
    camera.setViewportSize(1000, 500);
    camera.setViewportZoom(ZoomFitWidth, 1);
    float before[16], after[16];
    camera.getOrthoMatrix(before);
    camera.setViewportSize(1000, 500);
    camera.getOrthoMatrix(after);
    EXPECT_TRUE(std::equal(before, before + 16, after));

    // A new size keeps the fit.
    camera.setViewportSize(2000, 500);
    EXPECT_FLOAT_EQ(camera.scale(), 1.0f);
    EXPECT_FLOAT_EQ(camera.aspect(), 0.25f);

    // New width and height without a new pixel size or extra value: stored, matrix unchanged.
    camera.setViewportZoom(ZoomMode(3), 1);
    camera.getOrthoMatrix(before);
    camera.setTarget(2.0f, 0.9f, 4096, 2048, 0);
    camera.getOrthoMatrix(after);
    EXPECT_TRUE(std::equal(before, before + 16, after));
    camera.setTarget(2.0f, 0.9f, 2048, 1024, 0);
    EXPECT_FLOAT_EQ(camera.scale(), 2048.0f / 2000.0f);
}

TEST(CameraTest, PanningAndResetAndTheMatrices)
{
    Camera camera(nullptr);
    camera.setViewportSize(1000, 500);
    camera.setViewportZoom(ZoomCustom, 2.0f * 1000.0f / 4096.0f);
    ASSERT_NEAR(camera.scale(), 2.0f, 1e-5f);
    camera.moveViewport(0.5f, 0.0f);
    float eye[3];
    camera.getEyePosition(eye);
    EXPECT_NEAR(eye[0], 0.25f, 1e-6f);
    EXPECT_EQ(eye[1], 0.0f);

    // A positive eye y moves the view down: scene point (eye x, -eye y) maps to the view centre.
    camera.moveViewport(0.0f, 0.2f);
    float m[16];
    camera.getOrthoMatrix(m);
    camera.getEyePosition(eye);
    EXPECT_NEAR(m[0] * eye[0] + m[3], 0.0f, 1e-5f);
    EXPECT_NEAR(m[5] * -eye[1] + m[7], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[10], -0.25f);
    EXPECT_FLOAT_EQ(m[11], 0.5f);

    camera.resetPosition();
    camera.getOrthoMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[5], 4.0f); // 2 / aspect
    EXPECT_EQ(m[3], 0.0f);

    camera.getUnzoomedOrthoMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 500.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}
