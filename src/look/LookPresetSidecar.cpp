/*
 * Keeps one process-wide shared pointer, stored and loaded atomically, so a caller holding
 * registered()'s result keeps that implementation alive if another replaces it.
 */
#include "look/LookPresetSidecar.h"

namespace {

// The one registration hook of this interface.
boost::shared_ptr<LookPresetSidecar>& slot()
{
    static boost::shared_ptr<LookPresetSidecar> sidecar;
    return sidecar;
}

} // namespace

void LookPresetSidecar::registerSidecar(boost::shared_ptr<LookPresetSidecar> const& sidecar)
{
    boost::atomic_store(&slot(), sidecar);
}

boost::shared_ptr<LookPresetSidecar> LookPresetSidecar::registered()
{
    return boost::atomic_load(&slot());
}
