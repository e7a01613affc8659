#pragma once

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

// What the listener thread learns of one export helper run, shared with the job's thread that waits on it.
// Each group has its own mutex; the groups with a wait condition wake all their waiters when set.
class export_client_state
{
public:
    // Asked between the waits' one-second steps; true ends a wait as failed.
    using AbortCheck = std::function<bool()>;

    void set_listener_ready();
    void set_client_initialized();
    void set_client_stopped();
    void set_client_cancelled(std::uint32_t code);
    void set_client_errored(std::uint32_t code);
    // With more false the frame flow has ended, which also sets stopped.
    void set_client_frame_received(std::uint32_t frame, bool more);
    void set_client_processing_completed(std::uint32_t first, std::uint32_t second);
    void set_client_buffer_completed(std::uint32_t first, std::uint32_t second);
    void set_client_final_filepath(QByteArray const& text);
    QByteArray get_client_final_filepath() const;

    // A cancel is reported once; an error stays reported.
    bool client_cancelled(std::uint32_t* code);
    bool client_errored(std::uint32_t* code) const;
    bool client_stopped() const;
    bool client_processing_completed(std::uint32_t* first, std::uint32_t* second);
    bool client_buffer_completed(std::uint32_t* first, std::uint32_t* second);

    // True once their flag is set; false as soon as a cancel or an error is recorded, or the check asks
    // to give up. Wake-ups alone prove nothing: the flags are looked at again after every wait.
    bool wait_for_client_initialized(AbortCheck const& abort = {});
    bool wait_for_client_stopped(AbortCheck const& abort = {});
    bool wait_for_listener_ready();
    // Waits until a frame is recorded; false when woken without one, else the frame and whether more come.
    bool wait_for_client_frame_received(std::uint32_t* frame);

    // The job gave up on the run: the listener stops waiting for the helper to connect.
    void set_abandoned();
    bool abandoned() const;

    // How long the waits sleep between looks at the flags; with an abort check, between looks at that, so
    // that a user's abort reaches a helper that is still working.
    static constexpr unsigned long kWaitStepMs = 1000;
    static constexpr unsigned long kAbortStepMs = 50;

private:
    bool failed() const;
    void wakeWaits();
    bool waitFor(bool const& flag, QMutex& mutex, QWaitCondition& condition, AbortCheck const& abort);

    mutable QMutex mInitMutex, mReadyMutex, mCancelMutex, mErrorMutex, mStopMutex, mFrameMutex, mPcomMutex,
        mBcomMutex, mPathMutex, mAbandonMutex;
    QWaitCondition mInitCondition, mReadyCondition, mStopCondition, mFrameCondition;
    bool mInitialized = false;
    bool mListenerReady = false;
    bool mCancelled = false;
    std::uint32_t mCancelCode = 0;
    bool mErrored = false;
    std::uint32_t mErrorCode = 0;
    bool mStopped = false;
    bool mFrameReceived = false;
    bool mFrameMore = false;
    std::uint32_t mFrame = 0;
    std::deque<std::pair<std::uint32_t, std::uint32_t>> mProcessing, mBuffers;
    QByteArray mFinalPath;
    bool mAbandoned = false;
};
