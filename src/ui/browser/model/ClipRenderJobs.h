#pragma once
// The inner thumbnail jobs, one per clip kind: raw clips and still sequences, 3D clips and stills decode
// their poster frame at 1/16 through a one-clip timeline; audio files answer a stock picture.

#include "ui/widgets/ThumbnailRenderJob.h"

#include <QImage>
#include <QObject>

#include <boost/shared_ptr.hpp>

#include <memory>

class BoostConnectionList;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
class TovaZarnImage;
} // namespace TOVA

// One frame of a clip being decoded at 1/16 as 8-bit BGR; the timeline holds a copy of the clip over its
// whole length, so frame numbers count from the clip's first frame. No image when the clip gives no frame.
struct ThumbnailFrameDecode
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    boost::shared_ptr<TOVA::TovaZarnImage> image;
};
ThumbnailFrameDecode startThumbnailFrameDecode(boost::shared_ptr<TOVA::Clip> const& clip,
                                               unsigned long frame);

// What the decoding kinds share: the clip held with its closing vetoed while the decode runs.
class DecodingRenderJob : public QObject, public ThumbnailRenderJob
{
    Q_OBJECT
public:
    ~DecodingRenderJob() override;

    // Opening the clip and asking for its frame take a while: the first run begins off the queue's
    // thread, and start() then finds it begun.
    bool needsPreparing() const override { return true; }
    void prepare() override;
    void start() override;
    bool isFinished() const override;
    void finish() override;
    bool wasAborted() const override;
    // Blocks until the running decode has ended; returns at once when none runs.
    void waitForDecode();

signals:
    void thumbnailCreated(QImage const& image);

protected:
    DecodingRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent);
    // Holds the clip and starts the decode of its poster frame (a 3D clip decodes through its copy too).
    virtual void begin();
    virtual QImage createQImage() const = 0;
    // The loaded clip, held and kept from closing; null (and the not-loaded flag set) without one.
    boost::shared_ptr<TOVA::Clip> holdClip();
    // Starts the decode of the clip's poster frame through a timeline of a copy of it.
    void getFrame(boost::shared_ptr<TOVA::Clip> const& clip);
    // "OFFLINE" for a clip that did not load; else the decoded picture passed through `decorate` (when
    // given), or the bad-decode picture after logging `failure` with the decode's text.
    QImage picture(char const* failure, QImage (*decorate)(QImage const&)) const;
    QImage decodedOrBadDecode(char const* failure) const;

    boost::shared_ptr<TOVA::LazyClip> m_lazyClip;
    bool m_notLoaded = false;
    bool m_begunInPreparation = false;
    boost::shared_ptr<TOVA::TovaZarnImage> m_image;
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
    std::unique_ptr<BoostConnectionList> m_connections;
};

class K7QClipRenderJob : public DecodingRenderJob
{
    Q_OBJECT
public:
    K7QClipRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent);

protected:
    QImage createQImage() const override;
};

class Clip3dRenderJob : public DecodingRenderJob
{
    Q_OBJECT
public:
    Clip3dRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent);

protected:
    QImage createQImage() const override;
};

class StillRenderJob : public DecodingRenderJob
{
    Q_OBJECT
public:
    StillRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent);

protected:
    void begin() override;
    QImage createQImage() const override;
};

class AudioClipRenderJob : public QObject, public ThumbnailRenderJob
{
    Q_OBJECT
public:
    AudioClipRenderJob(boost::shared_ptr<TOVA::LazyClip> lazyClip, QObject* parent);
    void start() override;
    bool isFinished() const override { return true; }
    void finish() override;
    bool wasAborted() const override { return false; }

signals:
    void thumbnailCreated(QImage const& image);

protected:
    virtual QImage createQImage() const;

private:
    boost::shared_ptr<TOVA::LazyClip> m_lazyClip;
    QImage m_picture;
    bool m_notLoaded = false;
};
