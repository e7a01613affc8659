/*
 * Wraps the OpenCL debayer library: the constructor obtains the library's handle, the methods pass
 * it on through the bound table, and the destructor gives it back. createDebayerJob passes the
 * object itself instead of the handle, which is why the class must stay standard-layout.
 */
#include "decode/sdk/ZARNCL.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/InternalCheckSettings.h"

#include <type_traits>

namespace K7QSDK {

static_assert(std::is_standard_layout_v<ZARNCL>, "the library reads the handle from the object's first word");

namespace {

template <class Entry> Entry clEntry(Entry ZARNCLAPI::*member)
{
    return entryOf(g_dl_ZARNCL, member);
}

// process and processAsync share this check, so a null job or settings that fail
// InternalCheckSettings do not reach the library.
bool refused(DebayerOpenCLJob const* job)
{
    return !job || !InternalCheckSettings(job->pixelType, job->settings);
}

} // namespace

unsigned long DebayerOpenCLJob::ResultFrameSize(DebayerOpenCLJob const& job)
{
    return forwardOr(0ul, clEntry(&ZARNCLAPI::ResultFrameSize), &job);
}

void DebayerOpenCLJob::completeAsync()
{
    forwardVoid(clEntry(&ZARNCLAPI::CompleteAsync), this);
}

ZARNCL::ZARNCL(EXT_OCLAPI_1_1& api, char const* folder)
    : m_handle(forwardOr<void*>(nullptr, clEntry(&ZARNCLAPI::Create), &api, folder))
{
}

ZARNCL::~ZARNCL()
{
    // Null when Create was not bound or gave nothing back; there is then no library object to
    // destroy.
    if (m_handle)
        forwardVoid(clEntry(&ZARNCLAPI::Destroy), m_handle);
    m_handle = nullptr;
}

DebayerOpenCLJob* ZARNCL::createDebayerJob()
{
    return forwardOr<DebayerOpenCLJob*>(nullptr, clEntry(&ZARNCLAPI::CreateDebayerJob), this);
}

void ZARNCL::releaseDebayerJob(DebayerOpenCLJob* job)
{
    forwardVoid(clEntry(&ZARNCLAPI::ReleaseDebayerJob), job);
}

int ZARNCL::checkCompatibility(_cl_context* context, _cl_command_queue* queue, int& error)
{
    return forwardOr(NotBound, clEntry(&ZARNCLAPI::CheckCompatibility), m_handle, context, queue, &error);
}

int ZARNCL::process(_cl_context* context, _cl_command_queue* queue, DebayerOpenCLJob* job, int& error)
{
    // The binding is checked before the job, so an unbound table answers NotBound even for a null
    // job. error is not written on either early return.
    auto entry = clEntry(&ZARNCLAPI::Process);
    if (!entry)
        return NotBound;
    if (refused(job))
        return Refused;
    return entry(m_handle, context, queue, job, &error);
}

int ZARNCL::processAsync(_cl_context* context, _cl_command_queue* queue, DebayerOpenCLJob* job, int& error)
{
    auto entry = clEntry(&ZARNCLAPI::ProcessAsync);
    if (!entry)
        return NotBound;
    if (refused(job))
        return Refused;
    return entry(m_handle, context, queue, job, &error);
}

} // namespace K7QSDK
