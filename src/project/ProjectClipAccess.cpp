#include "project/ProjectClipAccess.h"

#include "audio/ClipBaseAudio.h"
#include "clip/ClipLabel.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/SequenceClip.h"

namespace ZarnProject {

namespace {

// A bin entry read from a project and not opened: its path, name and sidecar bytes, unchanged.
class ProjectEntryClip : public TOVA::ClipBase
{
public:
    ProjectEntryClip(QString const& path, QString const& name, QByteArray const& sidecar)
        : ClipBase(path), m_name(name), m_sidecar(sidecar)
    {
        m_errorText = QStringLiteral("Not opened");
    }
    QString name() const override { return m_name; }
    void setName(QString const& name) override { m_name = name; }
    bool saveToVmk(QByteArray& bytes) override
    {
        bytes = m_sidecar;
        return true;
    }
    QByteArray const& sidecar() const { return m_sidecar; }

private:
    QString m_name;
    QByteArray m_sidecar;
};

// A bin with the view and project settings a project file keeps for it.
class ProjectBinClip : public TOVA::BinClip
{
public:
    using BinClip::BinClip;
    int getColorVersion() const override { return m_colorVersion; }
    void setColorVersion(int const& version) override { m_colorVersion = version; }

    BinViewSettings view;
    ProjectSettingsPtr settings;

private:
    int m_colorVersion = 2;
};

} // namespace

bool ProjectClipAccess::isTranscodeBinPath(QString const& path)
{
    return path.endsWith(QLatin1String(".transcodebinclip"), Qt::CaseInsensitive);
}

ClipPtr ProjectClipAccess::clip(TOVA::LazyClip const& lazy)
{
    return lazy.getClip();
}

QString ProjectClipAccess::path(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = lazy.getClip();
    if (!c)
        return QString();
    switch (c->getClipType()) {
    case 5:
        return c->name() + ".binclip";
    case 6:
        return c->name() + ".transcodebinclip";
    case 8:
        return c->name() + ".sequence";
    default:
        return c->path();
    }
}

QString ProjectClipAccess::id(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = lazy.getClip();
    return c ? c->getId() : QString();
}

QString ProjectClipAccess::name(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = lazy.getClip();
    return c ? c->name() : QString();
}

int ProjectClipAccess::colorVersion(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = lazy.getClip();
    return c ? c->getColorVersion() : 0;
}

bool ProjectClipAccess::heldSidecar(TOVA::LazyClip const& lazy, QByteArray& bytes)
{
    auto const entry = boost::dynamic_pointer_cast<ProjectEntryClip>(lazy.getClip());
    if (!entry || entry->sidecar().isEmpty())
        return false;
    bytes = entry->sidecar();
    return true;
}

boost::shared_ptr<TOVA::BinClip> ProjectClipAccess::toBinClip(TOVA::LazyClip const& lazy)
{
    auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(lazy.getClip());
    return bin && bin->getClipType() == 5 ? bin : boost::shared_ptr<TOVA::BinClip>();
}

boost::shared_ptr<TOVA::SequenceClip> ProjectClipAccess::toSequenceClip(TOVA::LazyClip const& lazy)
{
    return boost::dynamic_pointer_cast<TOVA::SequenceClip>(lazy.getClip());
}

LazyClipPtr ProjectClipAccess::makeEntry(QString const& path, QString const& name, int colorVersion,
                                         QByteArray const& sidecar)
{
    return wrap(ClipPtr(new ProjectEntryClip(path, name, sidecar)), colorVersion);
}

LazyClipPtr ProjectClipAccess::wrap(ClipPtr const& clip, int colorVersion)
{
    if (auto* bin = dynamic_cast<ProjectBinClip*>(clip.get()))
        bin->setColorVersion(colorVersion);
    return LazyClipPtr(new TOVA::LazyClip(clip, colorVersion));
}

void ProjectClipAccess::setParent(TOVA::LazyClip& lazy, LazyClipPtr const& parent)
{
    lazy.setParent(parent);
}

void ProjectClipAccess::relink(TOVA::LazyClip& lazy, QString const& path)
{
    if (ClipPtr const c = lazy.getClip())
        c->setPath(path);
}

boost::shared_ptr<TOVA::BinClip> ProjectClipAccess::makeBin(QString const& name)
{
    return boost::shared_ptr<TOVA::BinClip>(new ProjectBinClip(name));
}

void ProjectClipAccess::appendClip(TOVA::BinClip& bin, LazyClipPtr const& entry)
{
    bin.appendClips({entry});
}

BinViewSettings ProjectClipAccess::viewSettings(TOVA::BinClip const& bin)
{
    auto const* project = dynamic_cast<ProjectBinClip const*>(&bin);
    return project ? project->view : BinViewSettings();
}

void ProjectClipAccess::setViewSettings(TOVA::BinClip& bin, BinViewSettings const& settings)
{
    if (auto* project = dynamic_cast<ProjectBinClip*>(&bin))
        project->view = settings;
}

ProjectSettingsPtr ProjectClipAccess::projectSettings(TOVA::BinClip const& bin)
{
    auto const* project = dynamic_cast<ProjectBinClip const*>(&bin);
    return project ? project->settings : ProjectSettingsPtr();
}

void ProjectClipAccess::setProjectSettings(TOVA::BinClip& bin, ProjectSettingsPtr const& settings)
{
    if (auto* project = dynamic_cast<ProjectBinClip*>(&bin))
        project->settings = settings;
}

unsigned long ProjectClipAccess::audioMask(TOVA::Clip const& clip)
{
    auto const audio = boost::dynamic_pointer_cast<ClipBaseAudio>(clip.getBaseAudio());
    return audio ? audio->getPlaybackAudioChannelMask() : 0;
}

void ProjectClipAccess::setAudioMask(TOVA::Clip& clip, unsigned long mask)
{
    if (auto const audio = boost::dynamic_pointer_cast<ClipBaseAudio>(clip.getBaseAudio()))
        audio->setPlaybackAudioChannelMask(mask);
}

} // namespace ZarnProject
