/*
 * Answers whether the FFmpeg in use has what the exporters need, and holds the bodies of the
 * library's exception, state names and aligned buffer. initialize stores its finding in one atomic
 * flag that isInitialized reads, so the answer is false until initialize has run.
 */
#include "platform/avid/MediaProcessor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>

namespace MediaProcessor {
namespace {
std::atomic<bool> initialized{false};
}

void initialize(IHost*)
{
    // The encoder and the muxer the exporters use must be present in this FFmpeg.
    initialized = avcodec_find_encoder(AV_CODEC_ID_DNXHD) != nullptr && av_guess_format("mxf_opatom", nullptr, nullptr);
}

bool isInitialized()
{
    return initialized;
}

Exception::Exception(std::wstring message, bool diskFull)
    : m_message(std::move(message)), m_diskFull(diskFull)
{
    // what() returns plain chars, so a wide character of 128 or more becomes one '?', while
    // message() keeps the full text.
    for (wchar_t const c : m_message)
        m_narrow.push_back(c < 128 ? char(c) : '?');
}

std::wstring ProcessingState::getStringFromStateId(StateId state)
{
    switch (state) {
    case Idle: return L"Idle";
    case Running: return L"Running";
    case Finished: return L"Finished";
    case Failed: return L"Failed";
    case Stopped: return L"Stopped";
    }
    return L"Unknown";
}

namespace DataIO {

MPBufferHolder::MPBufferHolder(std::size_t size, std::size_t alignment)
    : m_storage(size + (alignment > 1 ? alignment : 1)), m_size(size)
{
    std::size_t const align = alignment > 1 ? alignment : 1;
    auto const address = reinterpret_cast<std::uintptr_t>(m_storage.data());
    // An address of 100 with alignment 16 leaves a remainder of 4, so the data start 12 bytes on,
    // at 112. The outer modulo turns a step of 16 into 0 when the address is already aligned.
    m_data = m_storage.data() + (align - address % align) % align;
}

} // namespace DataIO

} // namespace MediaProcessor
