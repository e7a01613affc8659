/*
 * Forwards debayer work to the bound Metal library table. The constructor trades the caller's
 * memory functions for a library handle, the methods send it along with the queue, and the
 * destructor returns it. Jobs come from createDebayerJob, pass a settings check before processing
 * and go back through releaseDebayerJob.
 */
#include "decode/sdk/ZARNMetal.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/InternalCheckSettings.h"

#include <type_traits>

namespace K7QSDK {

static_assert(std::is_standard_layout_v<ZARNMetal>,
              "the library reads the handle from the object's first word");

namespace {

// The member pointer's type sets Entry, so each forwarded call is checked against the signature in
// the table.
template <class Entry> Entry metalEntry(Entry ZARNMetalAPI::*member)
{
    return entryOf(g_dl_ZARNMetal, member);
}

bool refused(DebayerMetalJob const* job)
{
    return !job || !InternalCheckSettings(job->pixelType, job->settings);
}

} // namespace

unsigned long DebayerMetalJob::ResultFrameSize(DebayerMetalJob const& job)
{
    return forwardOr(0ul, metalEntry(&ZARNMetalAPI::ResultFrameSize), &job);
}

void DebayerMetalJob::completeAsync()
{
    forwardVoid(metalEntry(&ZARNMetalAPI::CompleteAsync), this);
}

ZARNMetal::ZARNMetal(EXT_METAL_API& api)
    : m_handle(forwardOr<void*>(nullptr, metalEntry(&ZARNMetalAPI::Create), &api))
{
}

ZARNMetal::~ZARNMetal()
{
    if (m_handle)
        forwardVoid(metalEntry(&ZARNMetalAPI::Destroy), m_handle);
    m_handle = nullptr;
}

DebayerMetalJob* ZARNMetal::createDebayerJob()
{
    return forwardOr<DebayerMetalJob*>(nullptr, metalEntry(&ZARNMetalAPI::CreateDebayerJob), this);
}

void ZARNMetal::releaseDebayerJob(DebayerMetalJob* job)
{
    // Both tests come before the clearing, so a job stays untouched when the library has no
    // release entry.
    auto entry = metalEntry(&ZARNMetalAPI::ReleaseDebayerJob);
    if (!job || !entry)
        return;
    // The caller's Metal objects never reach the library's release.
    job->rawHost = nullptr;
    job->rawDevice = nullptr;
    job->output = nullptr;
    job->outputExtra = nullptr;
    entry(job);
}

int ZARNMetal::checkCompatibility(MetalCommandQueue queue, int& error)
{
    return forwardOr(NotBound, metalEntry(&ZARNMetalAPI::CheckCompatibility), m_handle, queue, &error);
}

int ZARNMetal::process(MetalCommandQueue queue, DebayerMetalJob* job, int& error)
{
    // Binding first, then the job: NotBound wins over Refused, and error keeps the caller's value
    // on both early returns.
    auto entry = metalEntry(&ZARNMetalAPI::Process);
    if (!entry)
        return NotBound;
    if (refused(job))
        return Refused;
    return entry(m_handle, queue, job, &error);
}

int ZARNMetal::processAsync(MetalCommandQueue queue, DebayerMetalJob* job, int& error)
{
    auto entry = metalEntry(&ZARNMetalAPI::ProcessAsync);
    if (!entry)
        return NotBound;
    if (refused(job))
        return Refused;
    return entry(m_handle, queue, job, &error);
}

int ZARNMetal::flush(MetalCommandQueue queue, int& error)
{
    return forwardOr(NotBound, metalEntry(&ZARNMetalAPI::Flush), m_handle, queue, &error);
}

} // namespace K7QSDK
