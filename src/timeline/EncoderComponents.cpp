/*
 * Keeps one atomic maker pointer per encoder kind, so setting and looking up need no mutex.
 */
#include "timeline/EncoderComponents.h"

#include <atomic>

namespace TIMELINE {

namespace {

std::atomic<EncoderComponentMaker> makers[2];

std::atomic<EncoderComponentMaker>* slotOf(ExportContext::EncoderKind kind)
{
    // The kind is the array index; NoEncoder (-1) would fall before the array, so it gets null.
    return kind == ExportContext::ProRes || kind == ExportContext::DNx ? &makers[kind] : nullptr;
}

} // namespace

void setEncoderComponentMaker(ExportContext::EncoderKind kind, EncoderComponentMaker maker)
{
    // A kind without a slot is silently ignored.
    if (auto* slot = slotOf(kind))
        slot->store(maker);
}

EncoderComponentMaker encoderComponentMaker(ExportContext::EncoderKind kind)
{
    auto* slot = slotOf(kind);
    return slot ? slot->load() : nullptr;
}

} // namespace TIMELINE
