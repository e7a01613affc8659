/*
 * Collects the commands a device's queues report between construction and destruction. The device
 * holds a plain pointer to the recorder, and one mutex guards the list, so readers get copies that
 * later commands leave unchanged.
 */
#include "platform/metal/DispatchRecorder.h"

#include "platform/metal/Device.h"

namespace MTL {

DispatchRecorder::DispatchRecorder(DevicePtr device) : m_device(std::move(device))
{
    m_device->attachRecorder(this);
}

DispatchRecorder::~DispatchRecorder()
{
    // Detaches in the destructor body, while the mutex and the list still exist.
    m_device->detachRecorder(this);
}

std::vector<CommandRecord> DispatchRecorder::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<CommandRecord> DispatchRecorder::dispatches() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CommandRecord> result;
    for (const CommandRecord& r : m_records)
        if (r.kind == CommandRecord::Kind::Dispatch)
            result.push_back(r);
    return result;
}

void DispatchRecorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

void DispatchRecorder::record(const CommandRecord& record)
{
    std::lock_guard lock(m_mutex);
    m_records.push_back(record);
}

} // namespace MTL
