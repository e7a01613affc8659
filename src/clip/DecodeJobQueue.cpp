/*
 * Ends the worker thread by raising the stop flag before waiting for it, which returns at once if
 * the thread was never started.
 */
#include "clip/DecodeJobQueue.h"

namespace ZARNGLUE {

DecodeJobQueue::DecodeJobQueue(Decoder* decoder) : QThread(nullptr), m_decoder(decoder) {}

DecodeJobQueue::~DecodeJobQueue()
{
    m_stop = true;
    wait();
}

void DecodeJobQueue::endAndWait()
{
    m_stop = true;
    wait();
}

} // namespace ZARNGLUE
