/*
 * Passes the parent on to QFrame; subclasses supply loading and applying.
 */
#include "ui/surfaces/DeviceConfigPage.h"

namespace ZarnUiDevice {

DeviceConfigPage::DeviceConfigPage(QWidget* parent) : QFrame(parent) {}

} // namespace ZarnUiDevice
