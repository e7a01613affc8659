/*
 * Ties a named camera parameter to Qt signals and passes requests and writes for it on to the
 * session. The session's signals carry a parameter name, and a binding re-emits a report only when
 * that name equals its own. Reports run through deliver(), which checks a shared link, and cut()
 * clears that link, so destruction and a report on another thread cannot overlap. The derived
 * bindings add a typed value signal with a link of its own, cut in their own destructors before
 * the base part goes.
 */
#include "ui/tether/CameraControl.h"

#include "camera/stream/Camera.h"
#include "core/Logger.h"

#include <QMultiMap>

// Reads and writes start under the same name; setSetCommandName() changes only the one that the
// set methods use.
CameraControl::CameraControl(boost::shared_ptr<K7QStreamServer::Camera> camera,
                             const std::string& commandName, QObject* parent)
    : QObject(parent), m_camera(std::move(camera)), m_commandName(commandName), m_setCommandName(commandName),
      m_link(std::make_shared<CameraControlLink>())
{
    // Receivers on another thread get the list queued, looked up by the name the signal spells.
    static int const listType = qRegisterMetaType<K7QStreamValueMap>("QMap<int,K7QStreamServer::ListEntry>");
    Q_UNUSED(listType);
    // Captured by value: a report that arrives during destruction can still lock the link's mutex
    // and read its flag without touching this object.
    auto link = m_link;
    m_listConnection = m_camera->listValueChanged.connect(
        [this, link](const std::string& name, std::multimap<int, K7QStreamServer::ListEntry>& entries) {
            // The name is compared inside deliver(), because m_commandName is a member and may be
            // read only while the binding is alive.
            deliver(link, [&] {
                if (name != m_commandName)
                    return;
                // Equal keys are all kept; among them the later one comes first.
                QMultiMap<int, K7QStreamServer::ListEntry> map;
                // For entries (1, A) and (1, B), in this order, the map holds both under key 1 and
                // iterates B before A.
                for (const auto& [key, entry] : entries)
                    map.insert(key, entry);
                emit listChanged(map);
            });
        });
    m_enabledConnection =
        m_camera->enabledStateChanged.connect([this, link](const std::string& name, bool enabled) {
            deliver(link, [&] {
                if (name == m_commandName)
                    emit controlEnabled(enabled);
            });
        });
}

CameraControl::~CameraControl()
{
    // The one link covers the list and the enabled reports. Once it is cleared neither gets
    // through, so the second connection needs only to be disconnected.
    cut(m_link, m_listConnection);
    m_enabledConnection.disconnect();
}

// deliver() holds the same mutex while a report runs, so clearing the flag waits for a report on
// another thread to finish. The mutex is recursive, so a thread that is itself inside a report can
// get here without blocking on its own lock.
void CameraControl::cut(const std::shared_ptr<CameraControlLink>& link,
                        boost::signals2::connection& connection)
{
    {
        std::lock_guard<std::recursive_mutex> guard(link->mutex);
        link->alive = false;
    }
    // Done after the link's mutex is released, so that lock is not held while the signal library
    // takes its own.
    connection.disconnect();
}

void CameraControl::requestList()
{
    m_camera->getList(m_commandName);
}

void CameraControl::requestValue()
{
    m_camera->getValue(m_commandName);
}

void CameraControl::setIntValue(int value)
{
    m_camera->setIntValue(setCommandName(), value);
}

void CameraControl::setUIntValue(unsigned int value)
{
    m_camera->setUIntValue(setCommandName(), value);
}

void CameraControl::setStringValue(const std::string& value)
{
    m_camera->setStringValue(setCommandName(), value);
}

std::string CameraControl::setCommandName() const
{
    // The caller gets a copy, so the name lock is already free when the camera is called with it.
    std::lock_guard<std::mutex> guard(m_nameMutex);
    return m_setCommandName;
}

void CameraControl::setSetCommandName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_nameMutex);
    m_setCommandName = name;
}

// Has a link beside the base's: the derived destructor runs first and must stop the integer
// reports while this part still exists, whereas the base's reports are cut later.
IntControl::IntControl(boost::shared_ptr<K7QStreamServer::Camera> camera, const std::string& commandName,
                       QObject* parent)
    : CameraControl(std::move(camera), commandName, parent), m_link(std::make_shared<CameraControlLink>())
{
    auto link = m_link;
    m_connection = m_camera->intValueChanged.connect(
        [this, link](const std::string& name, int current, int target, const std::string& display) {
            deliver(link, [&] {
                if (name == m_commandName)
                    emit valueChanged(current, target, QString::fromStdString(display));
            });
        });
}

IntControl::~IntControl()
{
    cut(m_link, m_connection);
}

// Follows the same scheme as IntControl, for unsigned values.
UIntControl::UIntControl(boost::shared_ptr<K7QStreamServer::Camera> camera, const std::string& commandName,
                         QObject* parent)
    : CameraControl(std::move(camera), commandName, parent), m_link(std::make_shared<CameraControlLink>())
{
    auto link = m_link;
    m_connection = m_camera->uintValueChanged.connect(
        [this, link](const std::string& name, unsigned current, unsigned target, const std::string& display) {
            deliver(link, [&] {
                if (name == "MVN_PARAM_RECORD_TIMELAPSE_FRAMES")
                    Logger::Instance().log(11, "MVN_PARAM_RECORD_TIMELAPSE_FRAMES");
                if (name == m_commandName)
                    emit valueChanged(current, target, QString::fromStdString(display));
            });
        });
}

UIntControl::~UIntControl()
{
    cut(m_link, m_connection);
}

// String reports carry a single value, without the target and display text of the numeric ones.
StringControl::StringControl(boost::shared_ptr<K7QStreamServer::Camera> camera,
                             const std::string& commandName, QObject* parent)
    : CameraControl(std::move(camera), commandName, parent), m_link(std::make_shared<CameraControlLink>())
{
    auto link = m_link;
    m_connection =
        m_camera->stringValueChanged.connect([this, link](const std::string& name, const std::string& value) {
            deliver(link, [&] {
                if (name == m_commandName)
                    emit valueChanged(QString::fromStdString(value));
            });
        });
}

StringControl::~StringControl()
{
    cut(m_link, m_connection);
}
