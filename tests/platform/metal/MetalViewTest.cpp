/*
 * Checks that pixels presented through a Metal layer end up unchanged in a real Qt window. One
 * test draws host images into drawables, presents them from completed handlers, then pumps Qt
 * events until a screen grab matches the last frame. The other starts an Xvfb server and runs this
 * same executable against it, filtered to the first test, with the environment choosing the
 * display and Qt platform. The child's exit status carries the result back.
 */
#include "RenderTestSupport.h"

#include "platform/metal/MetalView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace metaltest;

namespace {

// One application for the test, made and destroyed inside it.
struct Application
{
    // QGuiApplication keeps referring to argc and argv, so they are members declared before it:
    // built first and destroyed last. The name fills its array exactly, 19 characters and the
    // terminator.
    int argc = 1;
    char name[20] = "test_platform_metal";
    char* argv[2] = {name, nullptr};
    QGuiApplication app{argc, argv};
};

// Processes events until the condition holds; false when it still fails after 10 s.
template <class F> bool processUntil(F condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns at once
    // without processing events.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the window shows, as B, G, R, A bytes.
std::vector<uint8_t> grab(QWindow& window)
{
    // ARGB32 pixels are 32-bit words 0xAARRGGBB, which a little-endian machine stores as B, G, R,
    // A, the byte order of a BGRA8Unorm texture.
    QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<uint8_t> bytes;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = image.constScanLine(y);
        bytes.insert(bytes.end(), row, row + image.width() * 4);
    }
    return bytes;
}

TEST(MetalViewTest, AGrabOfTheWindowEqualsTheBytesPresentedLast)
{
    Application application;
    // The variable is set by the Xvfb test for its child, to make sure Qt really loaded the
    // platform asked for. In a plain run it is normally unset and any platform will do.
    if (const char* expected = std::getenv("PELLIX_TEST_QPA")) {
        ASSERT_EQ(QGuiApplication::platformName(), QString(expected));
    }
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    MTL::CommandQueuePtr queue = device->newCommandQueue();
    QWindow window;
    window.resize(40, 30);
    CA::MetalView* view = CA::MetalView::forWindow(&window);
    ASSERT_EQ(CA::MetalView::forWindow(&window), view);
    EXPECT_EQ(window.surfaceType(), QSurface::RasterSurface);
    CA::MetalLayerPtr layer = view->layer();
    layer->setDevice(device);
    window.show();
    ASSERT_TRUE(processUntil([&] { return window.isExposed(); }));
    const qreal ratio = window.devicePixelRatio();
    ASSERT_EQ(layer->drawableSize(), MTL::Size(uint64_t(40 * ratio), uint64_t(30 * ratio), 1));
    ASSERT_EQ(ratio, 1.0) << "the comparison below is pixel for pixel";

    // Two frames of a host image through the drawables; the window must show the second.
    std::vector<uint8_t> last;
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<uint8_t> host(40 * 30 * 4);
        // Alpha is opaque and the other bytes differ between frames, so a window still showing the
        // first frame cannot match. Byte 100 is 300 mod 256 = 44 in frame 0 and 401 mod 256 = 145
        // in frame 1.
        for (size_t i = 0; i < host.size(); ++i)
            host[i] = i % 4 == 3 ? 255 : uint8_t(i * (frame + 3) + frame);
        // The buffer is made over the vector's own memory, so the vector has to outlive the
        // drawing. The wait at the end of the loop body ensures that.
        MTL::BufferPtr wrapped = device->newBufferWithBytesNoCopy(host.data(), host.size(), 0, {});
        MTL::TexturePtr image = wrapped->newTexture(
            MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, 40, 30), 0, 160);
        CA::MetalDrawablePtr drawable = layer->nextDrawable();
        ASSERT_TRUE(drawable);
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        // Clearing to grey makes a pixel the strip fails to cover show up as a difference.
        auto encoder =
            commandBuffer->renderCommandEncoder(clearingPass(drawable->texture(), {0.5, 0.5, 0.5, 1}));
        encoder->setRenderPipelineState(renderPipeline(device, "test_texture_fragment", false));
        encoder->setVertexBytes(kFullStrip.data(), kFullStrip.size() * 4, 0);
        encoder->setFragmentTexture(image, 0);
        encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
        encoder->endEncoding();
        commandBuffer->addCompletedHandler([drawable](MTL::CommandBuffer&) { drawable->present(); });
        // The handler holds its own reference, which keeps the drawable alive until it has been
        // presented.
        drawable.reset();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        last = host;
    }
    EXPECT_TRUE(processUntil([&] { return grab(window) == last; }));
    // The wait above only tells true from false; comparing again shows the differing bytes on
    // failure.
    EXPECT_EQ(grab(window), last);
    EXPECT_EQ(textureBytes(*layer->lastPresentedTexture()), last);

    window.resize(20, 10);
    ASSERT_TRUE(processUntil([&] { return layer->drawableSize() == MTL::Size(20, 10, 1); }));
}

// The same test in a child process on an X server of its own.
TEST(MetalViewTest, UnderXvfbTheGrabEqualsThePresentedBytesToo)
{
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free display itself and writes its number to the pipe, so
    // no fixed number can clash with a running server.
    const char* xvfbArgs[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "640x480x24", "-nolisten",  "tcp",      nullptr};
    pid_t xvfb;
    ASSERT_EQ(posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, const_cast<char**>(xvfbArgs), environ), 0);
    // The parent must drop its write end, or the read below would block forever if the server
    // exited without writing.
    close(fds[1]);
    char number[32] = {};
    const ssize_t got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    ASSERT_GT(got, 0);
    // The number arrives with a newline, which is cut off: "99\n" gives ":99".
    const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));

    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string displayEnv = "DISPLAY=" + display;
    std::vector<std::string> env{displayEnv, "QT_QPA_PLATFORM=xcb", "PELLIX_TEST_QPA=xcb"};
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Inherited values of these two are left out, since a duplicate entry could win over the
        // ones set above.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    // The pointers are taken only once the list is complete, because adding a string could move
    // the others and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=MetalViewTest.AGrabOfTheWindowEqualsTheBytesPresentedLast";
    char* childArgs[] = {self, filter.data(), nullptr};
    pid_t child;
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, childArgs, envp.data()), 0);
    int status = 0;
    // The child needs the display until it ends, so the server is stopped only afterwards. The
    // second wait reaps it.
    waitpid(child, &status, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    // A child killed by a signal has no exit status, so a crash fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
