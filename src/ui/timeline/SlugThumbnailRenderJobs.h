#pragma once
// The jobs that decode a slug's thumbnail tiles on the render queue's thread: one frame of the clip at
// 1/16 through a one-clip sequence, handed back as a tile.

#include "ui/timeline/SlugThumbnailTile.h"
#include "ui/widgets/ThumbnailRenderJob.h"

#include <QObject>

#include <boost/shared_ptr.hpp>

#include <memory>

class BoostConnectionList;

namespace TOVA {
class Clip;
class TovaZarnImage;
} // namespace TOVA

// What the raw-clip and the 3D job share: the clip held and kept from closing while its frame decodes.
class DecodingSlugThumbnailJob : public QObject, public ThumbnailRenderJob
{
    Q_OBJECT
public:
    ~DecodingSlugThumbnailJob() override;

    void start() override;
    bool isFinished() const override;
    void finish() override;
    bool wasAborted() const override;
    long frame() const { return m_frame; }
    double offset() const { return m_offset; }
    double height() const { return m_height; }

signals:
    void thumbnailCreated(SlugThumbnailTilePtr const& tile);

protected:
    DecodingSlugThumbnailJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame, double offset,
                             double height, int index, int generation, QObject* parent);
    virtual QImage createQImage() const = 0;
    virtual int export3dMode() const = 0;
    // The stock pictures for a missing clip or frame; else the decoded one, or the bad-decode picture after
    // logging the failure with the clip's name and the decode's text (in every place the message has).
    QImage decodedOr(char const* failure, int errorPlaces) const;

    boost::shared_ptr<TOVA::Clip> m_clip;
    long m_frame;
    double m_offset;
    double m_height;
    int m_index;
    int m_generation;
    boost::shared_ptr<TOVA::TovaZarnImage> m_image;
    bool m_badClip = false;
    std::unique_ptr<BoostConnectionList> m_connections;
};

class K7QClipSlugThumbnailRenderJob : public DecodingSlugThumbnailJob
{
    Q_OBJECT
public:
    K7QClipSlugThumbnailRenderJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame, double offset,
                                  double height, int index, int generation, QObject* parent);

protected:
    QImage createQImage() const override;
    int export3dMode() const override { return 0; }
};

class Clip3dSlugThumbnailRenderJob : public DecodingSlugThumbnailJob
{
    Q_OBJECT
public:
    Clip3dSlugThumbnailRenderJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame, double offset,
                                 double height, int index, int generation, QObject* parent);

protected:
    QImage createQImage() const override;
    int export3dMode() const override;
};

// The job a slug item queues: the 3D job for a 3D clip, the raw-clip job for every other kind.
class ClipSlugThumbnailRenderJob : public QObject, public ThumbnailRenderJob
{
    Q_OBJECT
public:
    ClipSlugThumbnailRenderJob(boost::shared_ptr<TOVA::Clip> const& clip, long frame, double offset,
                               double height, int index, int generation = 0);

    void start() override;
    bool isFinished() const override;
    void finish() override;
    bool wasAborted() const override;
    DecodingSlugThumbnailJob* inner() const { return m_inner; }

signals:
    void thumbnailCreated(SlugThumbnailTilePtr const& tile);

private:
    DecodingSlugThumbnailJob* m_inner;
};
