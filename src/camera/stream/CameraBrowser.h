#pragma once
// Finds the cameras on the computer's IPv4 networks: broadcasts the camera-information query on UDP port
// 1112 five times, at least 300 ms apart, and announces the cameras that answered.
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace K7QStreamServer {

struct CamInfo
{
    std::string id;
    std::string pin;
    std::string type;
    std::string version;
    std::string ipAddress;
};

class CameraBrowserImpl;

class CameraBrowser
{
public:
    // An IPv4 interface address and its netmask, dotted.
    struct Interface
    {
        std::string address;
        std::string netmask;
    };
    // Fills the computer's interfaces; false when they cannot be listed.
    using InterfaceLister = std::function<bool(std::vector<Interface>&)>;

    CameraBrowser();
    // Broadcasts only on the interfaces the lister names.
    explicit CameraBrowser(InterfaceLister lister);
    ~CameraBrowser();
    CameraBrowser(const CameraBrowser&) = delete;
    CameraBrowser& operator=(const CameraBrowser&) = delete;

    boost::signals2::signal<void(const std::vector<CamInfo>&)> cameraListUpdated;

    void start();
    void stop();

    // Every IPv4 interface of the computer (getifaddrs).
    static bool systemInterfaces(std::vector<Interface>& out);

private:
    std::unique_ptr<CameraBrowserImpl> m_impl;
};

} // namespace K7QStreamServer
