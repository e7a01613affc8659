/*
 * Fills the loader's members from one legacy document by calling a reader per section and storing
 * what it returns. Results flow forward as arguments: clips are built from the looks, HDR blends,
 * framings and files, timelines from the clips, the bin tree from clips and timelines, and the
 * window settings from the bin tree and timelines. A call moved ahead of one that fills its
 * arguments would get empty or stale maps.
 */
#include "project/legacy/XmlProjectLoader.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "project/ExternalFileResource.h"
#include "project/RelinkItemFactory.h"
#include "project/legacy/BinXml.h"
#include "project/legacy/ClipXml.h"
#include "project/legacy/DocXml.h"
#include "project/legacy/FileXml.h"
#include "project/legacy/FramingPresetXml.h"
#include "project/legacy/FramingXml.h"
#include "project/legacy/HdrBlendXml.h"
#include "project/legacy/LookPresetXml.h"
#include "project/legacy/LookXml.h"
#include "project/legacy/TimelineWindowSettingsXml.h"
#include "project/legacy/TimelineXml.h"
#include "timeline/TimeLine_Core.h"

#include <QDomDocument>

XmlProjectLoader::XmlProjectLoader() = default;

XmlProjectLoader::~XmlProjectLoader() = default;

void XmlProjectLoader::load(QDomDocument const& document)
{
    DocXml::load(document);
    m_files = FileXml::load(document);
    // A directly connected receiver runs to its end before emit returns, so its relinking is done
    // when ClipXml gets m_files below.
    emit projectOnLoadFileMap(ZarnProject::RelinkItemFactory::makeLegacyRelinkList(m_files.values()));
    m_looks = LookXml::load(document);
    m_lookPresets = LookPresetXml::load(document);
    m_hdrBlends = HdrBlendXml::load(document);
    m_framings = FramingXml::load(document);
    m_framingPresets = FramingPresetXml::load(document);
    m_clips = ClipXml::load(document, m_looks, m_hdrBlends, m_framings, m_files);
    m_timelines = TimelineXml::load(document, m_clips);
    m_binRoot = BinXml::load(document, m_clips, m_timelines);
    m_windowSettings = TimelineWindowSettingsXml::load(document, m_binRoot, m_timelines);
}
