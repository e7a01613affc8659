#pragma once

#include "project/ExternalFileResource.h"
#include "project/ProjectClipAccess.h"
#include "project/RelinkItem.h"

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

namespace ZarnProject {

// The relink items of bin entries, timeline slugs, legacy file records and bare paths.

class LazyClipRelinkItem : public RelinkItem
{
public:
    explicit LazyClipRelinkItem(LazyClipPtr const& lazy) : m_lazy(lazy) {}
    QString getPath() const override;
    void setPath(QString const& path) override;

private:
    LazyClipPtr m_lazy;
};

// One eye (true: left) of a lazy 3D clip.
class LazyClip3dRelinkItem : public RelinkItem
{
public:
    LazyClip3dRelinkItem(LazyClipPtr const& lazy, bool leftEye) : m_lazy(lazy), m_leftEye(leftEye) {}
    QString getPath() const override;
    void setPath(QString const& path) override;

private:
    LazyClipPtr m_lazy;
    bool m_leftEye;
};

// The raw clip a lazy still was taken from.
class LazyStillClipRelinkItem : public RelinkItem
{
public:
    explicit LazyStillClipRelinkItem(LazyClipPtr const& lazy) : m_lazy(lazy) {}
    QString getPath() const override;
    void setPath(QString const& path) override;

private:
    LazyClipPtr m_lazy;
};

typedef boost::shared_ptr<TIMELINE::Slug> SlugPtr;

// A slug's clip (or a gap); relinking gives the slug a new clip made from the path, with the sidecar bytes.
class SlugRelinkItem : public RelinkItem
{
public:
    SlugRelinkItem(SlugPtr const& slug, QByteArray const& sidecar) : m_slug(slug), m_sidecar(sidecar) {}
    QString getPath() const override;
    void setPath(QString const& path) override;
    QString resultNote() const override { return m_note; }

private:
    SlugPtr m_slug;
    QByteArray m_sidecar;
    QString m_note;
};

// One eye (true: left) of a slug's 3D clip.
class Slug3dRelinkItem : public RelinkItem
{
public:
    Slug3dRelinkItem(SlugPtr const& slug, QByteArray const& sidecar, bool leftEye)
        : m_slug(slug), m_sidecar(sidecar), m_leftEye(leftEye)
    {
    }
    QString getPath() const override;
    void setPath(QString const& path) override;

private:
    SlugPtr m_slug;
    QByteArray m_sidecar;
    bool m_leftEye;
};

// The raw clip a slug's still was taken from.
class SlugStillRelinkItem : public RelinkItem
{
public:
    SlugStillRelinkItem(SlugPtr const& slug, QByteArray const& sidecar) : m_slug(slug), m_sidecar(sidecar) {}
    QString getPath() const override;
    void setPath(QString const& path) override;

private:
    SlugPtr m_slug;
    QByteArray m_sidecar;
};

// The sound file synced to a picture clip (a bin entry's or a slug's) that was away when the project was
// read: relinked, the clip opens the file at the new path with the sync it was attached with. A bin entry's
// clip is opened for it.
class AttachedSoundRelinkItem : public RelinkItem
{
public:
    AttachedSoundRelinkItem(LazyClipPtr const& lazy, QString const& path) : m_lazy(lazy), m_path(path) {}
    AttachedSoundRelinkItem(ClipPtr const& clip, QString const& path) : m_clip(clip), m_path(path) {}
    QString getPath() const override { return m_path; }
    void setPath(QString const& path) override;

private:
    LazyClipPtr m_lazy;
    ClipPtr m_clip;
    QString m_path;
};

class LegacyRelinkItem : public RelinkItem
{
public:
    explicit LegacyRelinkItem(boost::shared_ptr<ExternalFileResource> const& resource) : m_resource(resource)
    {
    }
    QString getPath() const override { return m_resource ? m_resource->getPath() : QString(); }
    void setPath(QString const& path) override
    {
        if (m_resource)
            m_resource->setPath(path);
    }

private:
    boost::shared_ptr<ExternalFileResource> m_resource;
};

class SimpleRelinkItem : public RelinkItem
{
public:
    explicit SimpleRelinkItem(QString const& path) : m_path(path) {}
    QString getPath() const override { return m_path; }
    void setPath(QString const& path) override { m_path = path; }

private:
    QString m_path;
};

// A 3D path with the eye's field replaced; empty when the path has fewer than three fields.
QString replace3dEye(QString const& path, bool leftEye, QString const& eyePath);
// A still path with only its raw clip field replaced; empty when it has fewer than five fields.
QString replaceStillSource(QString const& path, QString const& rawPath);

} // namespace ZarnProject
