#pragma once

#include "surfaces/UserInterfaceDevice.h"

#include <functional>
#include <memory>
#include <string>

namespace ZarnUiDevice {

class OSDevice;

// The Tangent panel attached directly over USB. Maps each control through the current page's assignments
// to an action, steps through the pages with the two page actions and shows the assigned labels on the
// three displays.
class TangentDevice : public UserInterfaceDevice
{
public:
    using WriterFactory = std::function<std::shared_ptr<OSDevice>(UserInterfaceDevice*)>;

    // The writer comes from the factory; without a panel the device has no controls.
    explicit TangentDevice(int deviceId, WriterFactory const& writerFactory = {});
    ~TangentDevice() override;

    void updateKey(int key, KeyState state) override;
    void updateAnalog(int encoder, double delta) override;
    int getDeviceComponentId(std::string const& name) override;
    std::string getInputName(int component) override;
    std::string getName() const override { return "Tangent Wave CP300"; }
    std::vector<std::shared_ptr<InputKey>> getKeys() const override;
    std::vector<std::shared_ptr<InputAnalog>> getAnalogs() const override;

    void addKey(std::string const& name, int key, int component);
    void addAnalog(std::string const& name, int encoder, int component);
    bool supportsPages() const { return true; }

    // Reloads pages and sensitivities from the settings store and refreshes the panel.
    void updateMapping();
    void previousPage();
    void nextPage();
    void updateDisplay();
    void updateSensitivity();
    void setDisplay(int display, int line, std::string const& text);
    void setDisplay(int display, int line, std::string const& a, std::string const& b, std::string const& c);
    std::string labelForControl(std::string const& name) const;

    int currentPage() const;
    int pageCount() const;

private:
    void initializeLabelMap();
    void initializeControls();
    void pageChanged();

    struct PrivateImpl;
    std::unique_ptr<PrivateImpl> d;
};

} // namespace ZarnUiDevice
