#pragma once

#include "ui/widgets/ThumbnailRenderJob.h"

#include <QImage>
#include <QObject>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// One clip's thumbnail on the shared render queue: picks the inner job by the clip's kind and hands its
// picture on through thumbnailCreated, on the job's own thread.
class BrowserThumbnailRenderJob : public QObject, public ThumbnailRenderJob
{
    Q_OBJECT
public:
    explicit BrowserThumbnailRenderJob(boost::shared_ptr<TOVA::LazyClip> const& lazyClip);
    ~BrowserThumbnailRenderJob() override;

    // A job for the queue: the queue may drop its last reference on its own thread, so the job is
    // deleted later on the thread it belongs to.
    static boost::shared_ptr<BrowserThumbnailRenderJob>
    create(boost::shared_ptr<TOVA::LazyClip> const& lazyClip);

    bool needsPreparing() const override;
    void prepare() override;
    void start() override;
    bool isFinished() const override;
    void finish() override;
    bool wasAborted() const override;

    // The same picture rendered on the calling thread, which waits for the decode.
    static QImage getThumbnailSync(boost::shared_ptr<TOVA::LazyClip> const& lazyClip);

signals:
    void thumbnailCreated(QImage const& image);

private:
    QObject* m_innerObject = nullptr;
    ThumbnailRenderJob* m_inner = nullptr;
};

// Keeps the picture a job hands out.
class BrowserThumbnailRenderTarget : public QObject
{
    Q_OBJECT
public:
    QImage getImage() const { return m_image; }

public slots:
    void onThumbnailCreated(QImage const& image) { m_image = image; }

private:
    QImage m_image;
};
