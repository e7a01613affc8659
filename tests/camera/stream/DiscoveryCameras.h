#pragma once
// Simulated cameras answering discovery on the shared port 1112 from a loopback address of their own, and
// an interface list that keeps a browser's queries on the loopback network.
#include "camera/stream/CameraBrowser.h"
#include "tools/camera-sim/CameraSimDiscovery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline bool loopbackOnly(std::vector<K7QStreamServer::CameraBrowser::Interface>& out)
{
    out.push_back({"127.0.0.1", "255.0.0.0"});
    return true;
}

// Cameras bind before the browser, so that their answers reach the browser's socket bound after them.
inline std::unique_ptr<CameraSimDiscovery> discoveryCamera(const std::string& from, const std::string& id,
                                                           const std::string& pin)
{
    CameraSimDiscoveryScenario s;
    s.listenAddress = "0.0.0.0";
    s.port = 1112;
    s.replyFrom = from;
    s.id = id;
    s.pin = pin;
    s.name = "Model " + id;
    s.type = "Type " + id;
    auto camera = std::make_unique<CameraSimDiscovery>(s);
    EXPECT_TRUE(camera->start());
    return camera;
}
