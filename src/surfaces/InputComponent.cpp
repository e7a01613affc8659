/*
 * Stores the name, number and device pointer that identify one control.
 */
#include "surfaces/InputComponent.h"

#include <utility>

namespace ZarnUiDevice {

InputComponent::InputComponent(std::string name, int id, UserInterfaceDevice* device)
    : name(std::move(name)), id(id), device(device)
{
}

} // namespace ZarnUiDevice
