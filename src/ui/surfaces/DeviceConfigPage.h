#pragma once

#include <QFrame>

class ZarnTovaPreferences;

namespace ZarnUiDevice {

// A device's tab of the preferences dialog's input-devices section. The dialog owns the page, fills it
// from the preferences and has it apply them.
class DeviceConfigPage : public QFrame
{
public:
    explicit DeviceConfigPage(QWidget* parent = nullptr);

    virtual void loadPreferences(ZarnTovaPreferences const& preferences) = 0;
    virtual void apply(ZarnTovaPreferences& preferences) = 0;
};

} // namespace ZarnUiDevice
