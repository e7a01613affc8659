#pragma once

// One unit of thumbnail work, driven by the render queue's worker thread. The queue calls every operation
// but prepare() on its own thread; isFinished() and wasAborted() are polled and must not block.
class ThumbnailRenderJob
{
public:
    virtual ~ThumbnailRenderJob() = default;
    // A job with slow work before its start (opening a file) says so; the queue then runs prepare() once
    // on a helper thread, beside other jobs' preparations and running renders, and start() after it.
    virtual bool needsPreparing() const { return false; }
    virtual void prepare() {}
    // Begins the work and returns at once; called again each time an ended run reports itself aborted.
    virtual void start() = 0;
    virtual bool isFinished() const = 0;
    // Delivers the result, once, after a run that ended without being aborted.
    virtual void finish() = 0;
    virtual bool wasAborted() const = 0;
};
