/*
 * Looks functions up by name in the process's default library and wraps each one found in a new
 * Function tied to this library's device.
 */
#include "platform/metal/Library.h"

#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Function.h"
#include "platform/metal/SystemLog.h"

namespace MTL {

FunctionPtr Library::newFunction(const std::string& name) const
{
    if (auto entry = DefaultLibrary::find(name))
        return std::make_shared<Function>(m_device, entry->name, entry->body);
    std::lock_guard lock(m_mutex);
    // insert() reports whether the name is new, so repeated lookups of one missing name log a
    // single line.
    if (m_reportedMissing.insert(name).second)
        systemLog("the default library has no function named '%s'", name.c_str());
    return nullptr;
}

std::vector<std::string> Library::functionNames() const
{
    return DefaultLibrary::functionNames();
}

std::string Library::label() const
{
    std::lock_guard lock(m_mutex);
    return m_label;
}

void Library::setLabel(const std::string& label)
{
    std::lock_guard lock(m_mutex);
    m_label = label;
}

} // namespace MTL
