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

// A bin read from a project keeps the colour version the project gave it.
class ProjectBinClip : public TOVA::BinClip
{
public:
    using BinClip::BinClip;
    int getColorVersion() const override { return m_colorVersion; }
    void setColorVersion(int const& version) override { m_colorVersion = version; }

private:
    int m_colorVersion = 2;
};

// Loading a lazy clip changes it; the project reads entries through const references.
ClipPtr loadedClip(TOVA::LazyClip const& lazy)
{
    return const_cast<TOVA::LazyClip&>(lazy).getClip();
}

} // namespace

bool ProjectClipAccess::isTranscodeBinPath(QString const& path)
{
    return path.endsWith(QLatin1String(".transcodebinclip"), Qt::CaseInsensitive);
}

ClipPtr ProjectClipAccess::clip(TOVA::LazyClip const& lazy)
{
    return loadedClip(lazy);
}

QString ProjectClipAccess::path(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = loadedClip(lazy);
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
    ClipPtr const c = loadedClip(lazy);
    return c ? c->getId() : QString();
}

QString ProjectClipAccess::name(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = loadedClip(lazy);
    return c ? c->name() : QString();
}

int ProjectClipAccess::colorVersion(TOVA::LazyClip const& lazy)
{
    ClipPtr const c = loadedClip(lazy);
    return c ? c->getColorVersion() : 0;
}

bool ProjectClipAccess::heldSidecar(TOVA::LazyClip const& lazy, QByteArray& bytes)
{
    auto const entry = boost::dynamic_pointer_cast<ProjectEntryClip>(loadedClip(lazy));
    if (!entry || entry->sidecar().isEmpty())
        return false;
    bytes = entry->sidecar();
    return true;
}

boost::shared_ptr<TOVA::BinClip> ProjectClipAccess::toBinClip(TOVA::LazyClip const& lazy)
{
    auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(loadedClip(lazy));
    return bin && bin->getClipType() == 5 ? bin : boost::shared_ptr<TOVA::BinClip>();
}

boost::shared_ptr<TOVA::SequenceClip> ProjectClipAccess::toSequenceClip(TOVA::LazyClip const& lazy)
{
    return boost::dynamic_pointer_cast<TOVA::SequenceClip>(loadedClip(lazy));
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
    if (ClipPtr const c = loadedClip(lazy))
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
    auto const& view = bin.getViewSettings();
    BinViewSettings settings;
    settings.visibleColumns = view.tableColumns;
    settings.visibleColumnsRestricted = view.restrictedTableColumns;
    settings.viewType = view.viewType;
    settings.expanded = view.expanded;
    return settings;
}

void ProjectClipAccess::setViewSettings(TOVA::BinClip& bin, BinViewSettings const& settings)
{
    auto& view = bin.viewSettings();
    view.tableColumns = settings.visibleColumns;
    view.restrictedTableColumns = settings.visibleColumnsRestricted;
    view.viewType = settings.viewType;
    view.expanded = settings.expanded;
}

ProjectSettingsPtr ProjectClipAccess::projectSettings(TOVA::BinClip const& bin)
{
    return bin.getProjectSettings();
}

void ProjectClipAccess::setProjectSettings(TOVA::BinClip& bin, ProjectSettingsPtr const& settings)
{
    bin.setProjectSettings(settings);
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
