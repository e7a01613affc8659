/*
 * Hands out process-wide serial numbers by raising one shared counter under one mutex.
 */
#include "viewer/render/gl/ProcessLifetimeUniqueIdentifier.h"

boost::mutex ProcessLifetimeUniqueIdentifier::s_lock;
uint64_t ProcessLifetimeUniqueIdentifier::s_ctr = 0;

ProcessLifetimeUniqueIdentifier::ProcessLifetimeUniqueIdentifier()
{
    boost::mutex::scoped_lock lock(s_lock);
    m_value = ++s_ctr;
}
