#pragma once

#include "clip/kinds/ClipBase.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ZarnProject {
class ProjectSettings;
} // namespace ZarnProject

namespace TOVA {

class LazyClip;

// A bin of the project tree: a name, its entries in order, the view the bin window last showed, and the
// project settings when it is a project's root. Known by its name followed by ".binclip". Entries are not
// told when they move: whoever moves them sets their parent.
class BinClip : public ClipBase
{
public:
    struct BinViewSettings
    {
        QStringList tableColumns;
        QStringList restrictedTableColumns;
        QString viewType;
        bool expanded = false;
    };

    explicit BinClip(QString const& name);
    ~BinClip() override;

    QString name() const override { return m_name; }
    void setName(QString const& name) override { m_name = name; }
    QString path() const override;
    int getClipType() const override { return 5; }
    // A new bin with copies of the entries (loaded entries copy their clips), the view settings and the
    // same project settings object.
    boost::shared_ptr<Clip> copy(bool first, bool second) override;

    QList<boost::shared_ptr<LazyClip>> getContents() const { return m_contents; }
    // Empty for a position outside the entries.
    boost::shared_ptr<LazyClip> getContentAt(int index) const;
    int getContentCount() const { return m_contents.size(); }
    void appendClip(boost::shared_ptr<LazyClip> const& clip) { m_contents.append(clip); }
    void appendClips(QList<boost::shared_ptr<LazyClip>> const& clips) { m_contents.append(clips); }
    // The position must lie between 0 and the number of entries.
    void insertClip(int index, boost::shared_ptr<LazyClip> const& clip) { m_contents.insert(index, clip); }
    // The first entry that is the same node.
    void removeClip(boost::shared_ptr<LazyClip> const& clip) { m_contents.removeOne(clip); }
    void removeClipAt(int index);
    void removeAllClips() { m_contents.clear(); }
    int indexOfClip(boost::shared_ptr<LazyClip> const& clip) const { return m_contents.indexOf(clip); }

    BinViewSettings const& getViewSettings() const { return m_viewSettings; }
    BinViewSettings& viewSettings() { return m_viewSettings; }

    boost::shared_ptr<ZarnProject::ProjectSettings> getProjectSettings() const { return m_projectSettings; }
    void setProjectSettings(boost::shared_ptr<ZarnProject::ProjectSettings> const& settings)
    {
        m_projectSettings = settings;
    }
    // The project's colour version; 2 for a bin without project settings.
    int getBinsColorVersion() const;

protected:
    // Steps every bin copy shares: a new bin of `bin`'s kind gets copies of this bin's entries.
    void copyContentsInto(BinClip& bin, bool first) const;

private:
    QString m_name;
    QList<boost::shared_ptr<LazyClip>> m_contents;
    BinViewSettings m_viewSettings;
    boost::shared_ptr<ZarnProject::ProjectSettings> m_projectSettings;
};

} // namespace TOVA
