#pragma once

#include "ui/surfaces/DeviceConfigPage.h"

namespace TangentTUBE {

// The hub's panels are mapped in the panel maker's own software; this page only says so.
class TUBEConfigPage : public ZarnUiDevice::DeviceConfigPage
{
    Q_OBJECT
public:
    explicit TUBEConfigPage(QWidget* parent = nullptr);

    void loadPreferences(ZarnTovaPreferences const&) override {}
    void apply(ZarnTovaPreferences&) override {}
};

} // namespace TangentTUBE
