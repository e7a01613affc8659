/*
 * Counts clip ids up under a mutex, incrementing before returning so the first is 1.
 */
#include "clip/ClipIdManager.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_mutex;
std::int64_t s_counter = 0;

} // namespace

std::int64_t ClipIdManager::getNextClipId()
{
    QMutexLocker lock(&s_mutex);
    return ++s_counter;
}
