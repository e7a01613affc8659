#pragma once
// Bindings of one named camera parameter of one session. The session reports on its own threads; the
// bindings re-emit its reports as Qt signals, which receivers on the GUI thread get queued.
#include "camera/stream/CameraRecords.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace K7QStreamServer {
class Camera;
}

using K7QStreamValueMap = QMap<int, K7QStreamServer::ListEntry>;
Q_DECLARE_METATYPE(K7QStreamServer::ListEntry)
Q_DECLARE_METATYPE(K7QStreamValueMap)

// A session connection's back reference to its binding. A report already under way when the binding goes
// either has finished or finds the reference cleared.
struct CameraControlLink
{
    std::recursive_mutex mutex;
    bool alive = true;
};

class CameraControl : public QObject
{
    Q_OBJECT
public:
    CameraControl(boost::shared_ptr<K7QStreamServer::Camera> camera, const std::string& commandName,
                  QObject* parent);
    ~CameraControl() override;

    void requestList();
    void requestValue();
    void setIntValue(int value);
    void setUIntValue(unsigned int value);
    void setStringValue(const std::string& value);

    std::string commandName() const { return m_commandName; }
    std::string setCommandName() const;
    void setSetCommandName(const std::string& name);

signals:
    void listChanged(QMap<int, K7QStreamServer::ListEntry> list);
    void controlEnabled(bool enabled);

protected:
    // Runs `report` unless the binding is going or gone.
    template <typename Report>
    static void deliver(const std::shared_ptr<CameraControlLink>& link, Report report)
    {
        std::lock_guard<std::recursive_mutex> guard(link->mutex);
        if (link->alive)
            report();
    }
    // Stops the reports: after it returns, none reaches the binding.
    static void cut(const std::shared_ptr<CameraControlLink>& link, boost::signals2::connection& connection);

    boost::shared_ptr<K7QStreamServer::Camera> m_camera;
    std::string m_commandName;

private:
    mutable std::mutex m_nameMutex;
    std::string m_setCommandName;
    std::shared_ptr<CameraControlLink> m_link;
    boost::signals2::connection m_listConnection;
    boost::signals2::connection m_enabledConnection;
};

class IntControl : public CameraControl
{
    Q_OBJECT
public:
    IntControl(boost::shared_ptr<K7QStreamServer::Camera> camera, const std::string& commandName,
               QObject* parent);
    ~IntControl() override;

signals:
    void valueChanged(int current, int target, const QString& display);

private:
    std::shared_ptr<CameraControlLink> m_link;
    boost::signals2::connection m_connection;
};

class UIntControl : public CameraControl
{
    Q_OBJECT
public:
    UIntControl(boost::shared_ptr<K7QStreamServer::Camera> camera, const std::string& commandName,
                QObject* parent);
    ~UIntControl() override;

signals:
    void valueChanged(unsigned int current, unsigned int target, const QString& display);

private:
    std::shared_ptr<CameraControlLink> m_link;
    boost::signals2::connection m_connection;
};

class StringControl : public CameraControl
{
    Q_OBJECT
public:
    StringControl(boost::shared_ptr<K7QStreamServer::Camera> camera, const std::string& commandName,
                  QObject* parent);
    ~StringControl() override;

signals:
    void valueChanged(const QString& value);

private:
    std::shared_ptr<CameraControlLink> m_link;
    boost::signals2::connection m_connection;
};
