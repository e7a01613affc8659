#pragma once

#include "surfaces/OSDevice.h"

namespace ZarnUiDevice {

class EuConDevice;
class ZarnColorProcessor;
class ZarnEditProcessor;
class ZarnNode;
class ZarnTransportProcessor;

// The application's presence towards the EuCon runtime: starts the SDK, registers the node with its three
// processors and hands over the default soft-key layout; the destructor takes it all down again.
class EuphonixNode : public OSDevice
{
public:
    explicit EuphonixNode(EuConDevice* device);
    ~EuphonixNode() override;

    void initialize() override;
    void write(DeviceCommand&) override {}
    bool deviceReady() const override { return m_ready; }
    ZarnColorProcessor* getColorProcessor() { return m_color; }

private:
    bool m_ready = false;
    ZarnNode* m_node = nullptr;
    ZarnColorProcessor* m_color = nullptr;
    ZarnTransportProcessor* m_transport = nullptr;
    ZarnEditProcessor* m_edit = nullptr;
};

} // namespace ZarnUiDevice
