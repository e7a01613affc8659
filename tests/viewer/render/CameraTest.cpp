/*
 * Checks a Camera without a scene, through its scale, eye position and matrices. Each test sets
 * the viewport, target and zoom, then compares the results with values worked out from those
 * sizes. The last test turns the matrix back into device pixels to see where the picture's edges
 * land.
 */
#include "viewer/render/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    // The scale is the picture's width in view widths. Fitting both ways, a target 0.75 high in a
    // 1920 × 1080 view gives 0.5625 / 0.75 = 0.75. Mode 3 maps pixels one to one, 4096 / 1024 = 4,
    // and the custom factor 0.5 halves that to 2.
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
    // The pixel width counts here, not the target width of 2: 2048 image pixels over 2000 view
    // pixels.
    EXPECT_FLOAT_EQ(camera.scale(), 2048.0f / 2000.0f);
}

TEST(CameraTest, PanningAndResetAndTheMatrices)
{
    Camera camera(nullptr);
    camera.setViewportSize(1000, 500);
    // Undoes the pixel ratio to reach a scale of 2; it relies on a new camera assuming a picture
    // 4096 pixels wide.
    camera.setViewportZoom(ZoomCustom, 2.0f * 1000.0f / 4096.0f);
    ASSERT_NEAR(camera.scale(), 2.0f, 1e-5f);
    camera.moveViewport(0.5f, 0.0f);
    float eye[3];
    camera.getEyePosition(eye);
    // A pan is given in view widths and divided by the scale: 0.5 / 2 = 0.25.
    EXPECT_NEAR(eye[0], 0.25f, 1e-6f);
    EXPECT_EQ(eye[1], 0.0f);

    // A positive eye y moves the view down: scene point (eye x, -eye y) maps to the view centre.
    camera.moveViewport(0.0f, 0.2f);
    float m[16];
    camera.getOrthoMatrix(m);
    camera.getEyePosition(eye);
    // The matrix is stored by rows, so the offsets sit in m[3] and m[7].
    EXPECT_NEAR(m[0] * eye[0] + m[3], 0.0f, 1e-5f);
    EXPECT_NEAR(m[5] * -eye[1] + m[7], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[10], -0.25f);
    EXPECT_FLOAT_EQ(m[11], 0.5f);

    // Drops the zoom as well as the pan: m[0] is twice the scale, so 2 means scale 1, where the
    // earlier zoom would give 4.
    camera.resetPosition();
    camera.getOrthoMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[5], 4.0f); // 2 / aspect
    EXPECT_EQ(m[3], 0.0f);

    // Here one unit is one device pixel: 1000 of them span the clip range of 2.
    camera.getUnzoomedOrthoMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 500.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

namespace {

// Where the camera puts the picture's corners, in device pixels from the view's top left.
struct PictureCorners
{
    double left, top, right, bottom;
};

// The picture spans -0.5 to 0.5 across and half its height each way, with y pointing up, so y is
// flipped for pixels. A 640 pixel picture at one to one in a view of 1144 has its left edge at
// (1144 - 640) / 2 = 252.
PictureCorners pictureInPixels(Camera const& camera, int width, int height, float targetHeight)
{
    float m[16];
    camera.getOrthoMatrix(m);
    auto const x = [&](float sx) { return (double(m[0]) * sx + m[3] + 1.0) * 0.5 * width; };
    auto const y = [&](float sy) { return (1.0 - (double(m[5]) * sy + m[7])) * 0.5 * height; };
    return {x(-0.5f), y(targetHeight / 2), x(0.5f), y(-targetHeight / 2)};
}

} // namespace

TEST(CameraTest, WholeZoomsPutEveryImagePixelOnWholeDevicePixels)
{
    struct Case
    {
        int width, height;
        int mode;
        float factor;
        float panX, panY; // in view widths
        bool snapped;
    };
    // A 640 × 360 picture; odd margins put a centred edge on half a pixel.
    Case const cases[] = {
        {1144, 567, 3, 1, 0, 0, true},
        {1145, 568, 3, 1, 0, 0, true},
        {901, 601, 3, 1, 0, 0, true},
        {901, 601, 6, 2, 0, 0, true},
        {901, 601, ZoomCustom, 3, 0, 0, true},
        {1145, 567, 3, 1, 0.0013f, -0.0007f, true},
        {1145, 567, ZoomCustom, 1.5f, 0, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " zoom " +
                     std::to_string(c.factor) + (c.panX != 0 ? " panned" : ""));
        Camera camera(nullptr);
        camera.setViewportSize(c.width, c.height);
        camera.setTarget(1.0f, 360.0f / 640.0f, 640, 360, 0);
        camera.setViewportZoom(ZoomMode(c.mode), c.factor);
        if (c.panX != 0 || c.panY != 0)
            camera.moveViewport(c.panX, c.panY);
        PictureCorners const p = pictureInPixels(camera, c.width, c.height, 360.0f / 640.0f);
        // The picture keeps its size: factor device pixels per image pixel.
        EXPECT_NEAR(p.right - p.left, 640.0 * c.factor, 1e-2);
        EXPECT_NEAR(p.bottom - p.top, 360.0 * c.factor, 1e-2);
        // At 1.5 device pixels per image pixel the grid cannot fit whole pixels, so that case
        // checks the size alone.
        if (c.snapped) {
            EXPECT_NEAR(p.left, std::round(p.left), 1e-3);
            EXPECT_NEAR(p.top, std::round(p.top), 1e-3);
            // Still centred to within half a pixel when not panned.
            if (c.panX == 0) {
                // Snapping may shift an edge by half a pixel, as from 252.5 in a view of 1145; the
                // extra 0.001 absorbs float rounding.
                EXPECT_LE(std::abs(p.left - (c.width - 640.0 * c.factor) / 2), 0.501);
            }
        }
    }
}
