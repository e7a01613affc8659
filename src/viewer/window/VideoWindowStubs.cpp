// Receivers of the video-out, full-screen, stereo and picking controls. The
// construction wires them; what each one does comes with those features.

#include "viewer/window/VideoWindow.h"

#include <QEvent>
#include <QKeyEvent>

void VideoWindow::onVideoOutClicked(bool) {}
void VideoWindow::toggleLeftEye(bool) {}
void VideoWindow::toggleRightEye(bool) {}
void VideoWindow::handleWhiteBalance(QPointF const&) {}
void VideoWindow::handleColorMatch(QPointF const&, QPointF const&) {}
void VideoWindow::checkEnablePixelMasking1(bool) {}
void VideoWindow::onMouseMoved() {}
void VideoWindow::onFramingGuidesChanged(int, int, int, int, bool) {}
void VideoWindow::hideFullscreenWidgets() {}
void VideoWindow::showFullscreenWidgets() {}
void VideoWindow::contextSaveVmk() {}
void VideoWindow::onSdiOutputSettingsChanged() {}
void VideoWindow::update3DControls(Clipptr_t const&) {}

void VideoWindow::keyPressHandler(QKeyEvent*) {}

bool VideoWindow::hostEvent(QEvent*)
{
    return false;
}
