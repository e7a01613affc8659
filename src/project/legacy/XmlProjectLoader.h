#pragma once

#include "project/PresetTreeData.h"
#include "project/RelinkItem.h"
#include "project/legacy/LegacyXmlMaps.h"
#include "project/legacy/LookSettings.h"
#include "project/legacy/TimelineWindowSettings.h"

#include <QObject>

class ClipFramingSettings;
class ExternalFileResource;
class HdrBlendSettings;
class QDomDocument;

// What one legacy document held, section by section, keyed by the document's ids (ordered as strings).
// Filled by one load and then only read; the objects are shared with whoever takes them.
class XmlProjectLoader : public QObject
{
    Q_OBJECT

public:
    XmlProjectLoader();
    ~XmlProjectLoader() override;

    // Reads the sections in their fixed order; each section resolves its references against the maps of
    // the sections before it.
    void load(QDomDocument const& document);

    QMap<QString, boost::shared_ptr<ExternalFileResource>> getFileMap() const { return m_files; }
    QMap<QString, boost::shared_ptr<LookSettings>> getLookMap() const { return m_looks; }
    QMap<QString, boost::shared_ptr<HdrBlendSettings>> getHdrBlendMap() const { return m_hdrBlends; }
    QMap<QString, boost::shared_ptr<ClipFramingSettings>> getFramingMap() const { return m_framings; }
    LegacyXml::ClipMap getClipMap() const { return m_clips; }
    LegacyXml::TimelineMap getTimelineMap() const { return m_timelines; }
    boost::shared_ptr<PresetTreeData> getLookPresetTree() const { return m_lookPresets; }
    boost::shared_ptr<PresetTreeData> getFramingPresetTree() const { return m_framingPresets; }
    boost::shared_ptr<TOVA::LazyClip> getBinRoot() const { return m_binRoot; }
    boost::shared_ptr<TimelineWindowSettings> getTimelineWindowSettings() const { return m_windowSettings; }

signals:
    // Once per load, after the files and before the clips open them: receivers may relink the files.
    void projectOnLoadFileMap(const ZarnProject::RelinkItemList& items);

private:
    QMap<QString, boost::shared_ptr<ExternalFileResource>> m_files;
    QMap<QString, boost::shared_ptr<LookSettings>> m_looks;
    QMap<QString, boost::shared_ptr<HdrBlendSettings>> m_hdrBlends;
    boost::shared_ptr<PresetTreeData> m_lookPresets;
    QMap<QString, boost::shared_ptr<ClipFramingSettings>> m_framings;
    boost::shared_ptr<PresetTreeData> m_framingPresets;
    LegacyXml::ClipMap m_clips;
    boost::shared_ptr<TOVA::LazyClip> m_binRoot;
    LegacyXml::TimelineMap m_timelines;
    boost::shared_ptr<TimelineWindowSettings> m_windowSettings;
};
