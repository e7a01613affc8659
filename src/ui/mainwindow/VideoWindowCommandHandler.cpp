/*
 * The constructor connects the viewer's signals to lambdas that call the public setters. A setter
 * has a command factory build the QUndoCommand and gives it to executeCommand(), which passes it
 * to the Application. The setters do not use the viewer, so they also work when called directly.
 * The connections are kept in m_connections, which the handler holds for its lifetime.
 */
#include "ui/mainwindow/VideoWindowCommandHandler.h"

#include "ui/audio/AudioMatchCommands.h"
#include "clip/kinds/Clip3d.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "ui/widgets/model/Clip3dCommands.h"
#include "ui/widgets/model/InOutPointCommands.h"
#include "ui/viewer/VideoWindow.h"

#include <boost/make_shared.hpp>

#include <memory>

namespace {

// Without an application there is no stack: the command is dropped unrun.
void executeCommand(QUndoCommand* command)
{
    // Owns the command until release() hands it to the application. On the other path it is
    // deleted at return, after the log line has read its text.
    std::unique_ptr<QUndoCommand> owned(command);
    if (Application* const application = Application::get()) {
        application->executeCommand(owned.release());
        return;
    }
    Logger::Instance().log(4, "No Application to execute command %s", command->text().toLocal8Bit().constData());
}

} // namespace

VideoWindowCommandHandler::VideoWindowCommandHandler(VideoWindow* viewer)
    : m_connections(boost::make_shared<BoostConnectionList>())
{
    m_connections->removeAll();
    // A null viewer is allowed: nothing is connected, and the setters remain callable.
    if (!viewer)
        return;
    // The lambdas capture a bare this, so no connection may outlive the handler.
    m_connections->add(viewer->sigSetInPoint.connect(
        [this](boost::shared_ptr<TOVA::Clip> clip, std::int64_t frame, bool first, bool clearing) {
            setInPoint(clip, long(frame), first, clearing);
        }));
    m_connections->add(viewer->sigSetOutPoint.connect(
        [this](boost::shared_ptr<TOVA::Clip> clip, std::int64_t frame, bool clearing) {
            setOutPoint(clip, long(frame), clearing);
        }));
    m_connections->add(viewer->sigSetVideoSlatePoint.connect(
        [this](boost::shared_ptr<TOVA::Clip> clip, std::int64_t frame) { setVideoSlatePoint(clip, long(frame)); }));
    // The signal carries the base clip type. The cast gives a null pointer for a clip that is not
    // a Clip3d.
    m_connections->add(viewer->sigSetLeftEyeActive.connect([this](boost::shared_ptr<TOVA::Clip> clip, bool left) {
        setLeftEyeActive(boost::dynamic_pointer_cast<TOVA::Clip3d>(clip), left);
    }));
}

VideoWindowCommandHandler::~VideoWindowCommandHandler() = default;

void VideoWindowCommandHandler::setInPoint(boost::shared_ptr<TOVA::Clip> const& clip, long frame, bool const& first,
                                           bool const& clearing)
{
    executeCommand(InOutPointCommands::makeSetInPointCommand(clip, std::int64_t(frame), first, clearing, nullptr));
}

void VideoWindowCommandHandler::setOutPoint(boost::shared_ptr<TOVA::Clip> const& clip, long frame,
                                            bool const& clearing)
{
    executeCommand(InOutPointCommands::makeSetOutPointCommand(clip, std::int64_t(frame), clearing, nullptr));
}

void VideoWindowCommandHandler::setVideoSlatePoint(boost::shared_ptr<TOVA::Clip> const& clip, long frame)
{
    executeCommand(AudioMatchCommands::makeSetVideoSlatePointCommand(clip, frame, nullptr));
}

void VideoWindowCommandHandler::setLeftEyeActive(boost::shared_ptr<TOVA::Clip3d> const& clip, bool left)
{
    executeCommand(Clip3dCommands::makeSetLeftEyeActiveCommand(clip, left, nullptr));
}
