/*
 * Holds what the listener thread learns about a helper run, for other threads to poll or wait on.
 * Each kind of fact has its own mutex, and no method here holds two of them at once, which keeps
 * lock order from mattering. Frames go through a single slot, completions through queues, and the
 * waits for initialisation and stop share one loop that also gives up on a cancel or an error.
 */
#include "export/writers/helper/ExportClientState.h"

void export_client_state::set_listener_ready()
{
    QMutexLocker lock(&mReadyMutex);
    mListenerReady = true;
    mReadyCondition.wakeAll();
}

void export_client_state::set_client_initialized()
{
    QMutexLocker lock(&mInitMutex);
    mInitialized = true;
    mInitCondition.wakeAll();
}

void export_client_state::set_client_stopped()
{
    QMutexLocker lock(&mStopMutex);
    mStopped = true;
    mStopCondition.wakeAll();
}

// The waits sleep on their own conditions; a cancel or an error wakes them so they see it at once.
void export_client_state::wakeWaits()
{
    QMutexLocker init(&mInitMutex);
    mInitCondition.wakeAll();
    // Released before the stop mutex is taken, so the two are never held together.
    init.unlock();
    QMutexLocker stop(&mStopMutex);
    mStopCondition.wakeAll();
}

void export_client_state::set_client_cancelled(std::uint32_t code)
{
    {
        QMutexLocker lock(&mCancelMutex);
        mCancelled = true;
        mCancelCode = code;
    }
    // Called after the cancel mutex is released; the woken threads take it again in failed().
    wakeWaits();
}

void export_client_state::set_client_errored(std::uint32_t code)
{
    {
        QMutexLocker lock(&mErrorMutex);
        mErrored = true;
        mErrorCode = code;
    }
    wakeWaits();
}

// The slot holds one frame: if 10 and 11 arrive before anyone reads, the reader sees only 11. A
// call without more to come also raises the stopped flag, after the frame mutex is released.
void export_client_state::set_client_frame_received(std::uint32_t frame, bool more)
{
    {
        QMutexLocker lock(&mFrameMutex);
        mFrame = frame;
        mFrameMore = more;
        mFrameReceived = true;
        mFrameCondition.wakeAll();
    }
    if (!more)
        set_client_stopped();
}

void export_client_state::set_client_processing_completed(std::uint32_t first, std::uint32_t second)
{
    QMutexLocker lock(&mPcomMutex);
    mProcessing.emplace_back(first, second);
}

void export_client_state::set_client_buffer_completed(std::uint32_t first, std::uint32_t second)
{
    QMutexLocker lock(&mBcomMutex);
    mBuffers.emplace_back(first, second);
}

void export_client_state::set_client_final_filepath(QByteArray const& text)
{
    QMutexLocker lock(&mPathMutex);
    mFinalPath = text;
}

QByteArray export_client_state::get_client_final_filepath() const
{
    QMutexLocker lock(&mPathMutex);
    return mFinalPath;
}

// Hands a cancel out once: reading it clears it, for failed() too, while an error stays set. The
// code is left alone when there is no cancel.
bool export_client_state::client_cancelled(std::uint32_t* code)
{
    QMutexLocker lock(&mCancelMutex);
    if (!mCancelled)
        return false;
    mCancelled = false;
    if (code)
        *code = mCancelCode;
    return true;
}

bool export_client_state::client_errored(std::uint32_t* code) const
{
    QMutexLocker lock(&mErrorMutex);
    if (mErrored && code)
        *code = mErrorCode;
    return mErrored;
}

bool export_client_state::client_stopped() const
{
    QMutexLocker lock(&mStopMutex);
    return mStopped;
}

// Takes the oldest pair, so completions come out in the order they arrived. On false the outputs
// are untouched; on true both pointers must be valid.
bool export_client_state::client_processing_completed(std::uint32_t* first, std::uint32_t* second)
{
    QMutexLocker lock(&mPcomMutex);
    if (mProcessing.empty())
        return false;
    *first = mProcessing.front().first;
    *second = mProcessing.front().second;
    mProcessing.pop_front();
    return true;
}

bool export_client_state::client_buffer_completed(std::uint32_t* first, std::uint32_t* second)
{
    QMutexLocker lock(&mBcomMutex);
    if (mBuffers.empty())
        return false;
    *first = mBuffers.front().first;
    *second = mBuffers.front().second;
    mBuffers.pop_front();
    return true;
}

bool export_client_state::failed() const
{
    {
        QMutexLocker lock(&mCancelMutex);
        if (mCancelled)
            return true;
    }
    QMutexLocker lock(&mErrorMutex);
    return mErrored;
}

bool export_client_state::waitFor(bool const& flag, QMutex& mutex, QWaitCondition& condition,
                                  AbortCheck const& abort)
{
    for (;;) {
        // Checked before the mutex is taken, so a cancel or error landing in between can miss its
        // wake-up; the timed wait below bounds how long that goes unnoticed.
        if (failed())
            return false;
        // What the helper finished stands, whatever was asked of it meanwhile.
        QMutexLocker lock(&mutex);
        if (flag)
            return true;
        // Runs with the mutex held, so the check must not call a method that takes the same one,
        // such as client_stopped() during the wait for the stop.
        if (abort && abort())
            return false;
        condition.wait(&mutex, abort ? kAbortStepMs : kWaitStepMs);
    }
}

bool export_client_state::wait_for_client_initialized(AbortCheck const& abort)
{
    return waitFor(mInitialized, mInitMutex, mInitCondition, abort);
}

bool export_client_state::wait_for_client_stopped(AbortCheck const& abort)
{
    return waitFor(mStopped, mStopMutex, mStopCondition, abort);
}

bool export_client_state::wait_for_listener_ready()
{
    QMutexLocker lock(&mReadyMutex);
    if (!mListenerReady)
        mReadyCondition.wait(&mReadyMutex, 5000);
    // Answers from the flag, not from the wait's result, so false means the listener had not
    // reported within the wait.
    return mListenerReady;
}

bool export_client_state::wait_for_client_frame_received(std::uint32_t* frame)
{
    QMutexLocker lock(&mFrameMutex);
    while (!mFrameReceived)
        mFrameCondition.wait(&mFrameMutex);
    *frame = mFrame;
    // Empties the slot so the next call waits for a new report. The return value is false for the
    // report that ends the flow, and its frame number is still delivered.
    mFrameReceived = false;
    return mFrameMore;
}

// Wakes nobody: the listener's accept loop reads the flag between its slices.
void export_client_state::set_abandoned()
{
    QMutexLocker lock(&mAbandonMutex);
    mAbandoned = true;
}

bool export_client_state::abandoned() const
{
    QMutexLocker lock(&mAbandonMutex);
    return mAbandoned;
}
