/*
 * Runs stream builder loads on a thread of its own, one at a time. The caller's setup and the loop
 * in run share the builder, the receiver and two flags under one mutex, and the condition wakes
 * the loop for a new load or for quitting.
 */
#include "playback/ThreadedAudioSampleDecoder.h"

#include "core/ThreadName.h"
#include "playback/AudioStreamBuilder.h"

ThreadedAudioSampleDecoder::ThreadedAudioSampleDecoder(QObject* parent) : QThread(parent) {}

ThreadedAudioSampleDecoder::~ThreadedAudioSampleDecoder()
{
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_builder = nullptr;
        m_receiver = nullptr;
        m_condition.wakeAll();
    }
    // A load in progress is not interrupted, so destruction lasts until it and its callback
    // return.
    while (isRunning())
        wait(250);
}

bool ThreadedAudioSampleDecoder::setup(AudioStreamBuilder* builder, IThreadedAudioSampleReceiver* receiver)
{
    QMutexLocker locker(&m_mutex);
    if (!m_idle || m_quit)
        return false;
    m_builder = builder;
    m_receiver = receiver;
    m_idle = false;
    m_condition.wakeOne();
    return true;
}

bool ThreadedAudioSampleDecoder::isIdle() const
{
    QMutexLocker locker(&m_mutex);
    return m_idle;
}

void ThreadedAudioSampleDecoder::run()
{
    VOS::thread_setname("ThreadedAudioSampleDecoder");
    QMutexLocker locker(&m_mutex);
    // A builder may be set up before the thread starts, when its wake-up reaches nobody.
    m_idle = m_builder == nullptr;
    for (;;) {
        while (m_idle && !m_quit)
            m_condition.wait(&m_mutex);
        if (m_quit)
            return;
        AudioStreamBuilder* const builder = m_builder;
        IThreadedAudioSampleReceiver* const receiver = m_receiver;
        // Unlocked so that isIdle and setup answer during a load; setup called from the callback
        // is still refused.
        locker.unlock();
        if (builder) {
            bool const ok = builder->LoadBufferFromSource();
            if (receiver)
                receiver->samplesLoadFinished(builder, ok);
        }
        locker.relock();
        m_builder = nullptr;
        m_receiver = nullptr;
        m_idle = true;
    }
}
