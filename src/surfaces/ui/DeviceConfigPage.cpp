/*
 * Builds a bare frame and leaves the parent to QFrame.
 */
#include "surfaces/ui/DeviceConfigPage.h"

namespace ZarnUiDevice {

DeviceConfigPage::DeviceConfigPage(QWidget* parent) : QFrame(parent) {}

} // namespace ZarnUiDevice
