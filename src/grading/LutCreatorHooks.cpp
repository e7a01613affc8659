/*
 * Keeps one process-wide pair of callbacks, set together and read singly, with a mutex guarding
 * each access.
 */
#include "grading/LutCreatorHooks.h"

#include <mutex>

namespace {

struct Hooks
{
    std::mutex mutex;
    LutCreatorHooks::RunDialog runDialog;
    LutCreatorHooks::ShowMessage showMessage;
};

Hooks& hooks()
{
    static Hooks registered;
    return registered;
}

} // namespace

void LutCreatorHooks::setHooks(RunDialog runDialog, ShowMessage showMessage)
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.runDialog = std::move(runDialog);
    h.showMessage = std::move(showMessage);
}

LutCreatorHooks::RunDialog LutCreatorHooks::runDialog()
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    // Returned by value, so the caller runs its own copy after the lock is released and may call
    // setHooks meanwhile.
    return h.runDialog;
}

LutCreatorHooks::ShowMessage LutCreatorHooks::showMessage()
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.showMessage;
}
