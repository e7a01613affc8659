#include "ui/tether/ConfigPageFrameTrigger.h"
#include "core/SettingsFile.h"
#include "platform/os/UserSettingsPath.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSettings>

ConfigPageFrameTrigger::ConfigPageFrameTrigger(CameraController* controller, QWidget* parent,
                                               Qt::WindowFlags flags)
    : RecordCountPage(controller, parent, flags),
      m_clipPerBurst(new QCheckBox(QStringLiteral("New Clip Every Trigger")))
{
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup("k7qtether");
    m_clipPerBurst->setChecked(settings.value("clipPerBurst", false).toBool());
    settings.endGroup();
    grid()->addWidget(m_clipPerBurst, 3, 0, 1, postRowColumns());
    connect(m_clipPerBurst, &QCheckBox::stateChanged, this, &ConfigPageFrameTrigger::onCheckStateChanged);
}

void ConfigPageFrameTrigger::onCheckStateChanged(int state)
{
    bool const enabled = state == Qt::Checked;
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup("k7qtether");
    settings.setValue("clipPerBurst", enabled);
    settings.endGroup();
    // The stream server reads it on the next trigger, which may come before the page closes.
    settings.sync();
    emit clipPerBurstEnabled(enabled);
}
