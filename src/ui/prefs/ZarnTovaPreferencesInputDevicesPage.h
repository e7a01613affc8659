#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QTabWidget;

namespace ZarnUiDevice {
class DeviceConfigPage;
} // namespace ZarnUiDevice

// The "UI Devices" page: the switch that starts the control surfaces, written at once, and each device's
// own configuration page in a tab while the surfaces are on.
class ZarnTovaPreferencesInputDevicesPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesInputDevicesPage(QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("UI Devices"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;
    void doInit();

    QCheckBox* enabledCheckBox() const { return mEnabled; }
    QTabWidget* tabs() const { return mTabs; }

public slots:
    void onEnabledToggled(bool enabled);

private:
    QCheckBox* mEnabled = nullptr;
    QTabWidget* mTabs = nullptr;
    QList<ZarnUiDevice::DeviceConfigPage*> mPages;
};
