#pragma once

#include "frames/Mode.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FileExporter.h"

#include <QList>
#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <boost/smart_ptr/owner_less.hpp>

#include <map>
#include <set>

class ClipFramingSettings;
class QDomDocument;
class QDomElement;

namespace TIMELINE {
class Slug;
class TimeLine_Core;
class Track;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

namespace fileexport {

// Writes sequences and bin items as a Final Cut 7 interchange document ("xmeml") and can hand the
// written text to a running Final Cut Pro. One exporter writes one document: the file table and the
// slug file counter live as long as it does.
class XMLFileExporter : public FileExporter
{
public:
    typedef boost::shared_ptr<TIMELINE::TimeLine_Core> TimelinePtr;
    typedef boost::shared_ptr<TIMELINE::Slug> SlugPtr;
    typedef boost::shared_ptr<TOVA::Clip> ClipPtr;
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;
    // One clip is one key, whichever copy of its pointer is used.
    typedef std::map<ClipPtr, QString, boost::owner_less<ClipPtr>> SubstitutionMap;

    enum FilterType
    {
        Flop = 0,
        Rotation = 1,
        Crop = 2
    };

    XMLFileExporter(QList<TimelinePtr> const& sequences, QList<LazyClipPtr> const& binItems);
    ~XMLFileExporter() override;

    void setBasePath(QString const& path);
    void encodeQTProxies(std::map<ClipPtr, QString> const& map, int proxyOption);
    void encodeQuicktimes(std::map<ClipPtr, QString> const& map, QSize const& size);
    void includeFraming(bool on);
    void sendToFcp(bool on);
    void setColorCompatible(bool on);
    void setFcpXmlVersion(int version);

    // Refuses, writing nothing, a document holding a frame rate the format cannot state.
    bool save(QString const& path) override;
    QString refusal() const override { return m_refusal; }
    // The sound of clips of another rate than their sequence's, left out of it.
    QStringList leftOut() const override { return m_leftOut; }

    // The paths of the project documents a running Final Cut Pro has open.
    static QList<QString> requestFCPProjectList();

    // Document frame.
    QDomElement convertTimelineToSequenceNode(QDomDocument& doc, TimelinePtr timeline);
    QDomElement convertBinToNode(QDomDocument& doc, LazyClipPtr const& item, QString const& elementName);
    QDomElement createClipNode(QDomDocument& doc, ClipPtr const& clip, QString const& name);
    // `frames` is the length the item holds on the track, fewer than its slug's when the next item cuts into
    // it; -1 for the slug's own.
    QDomElement createClipitemNode(QDomDocument& doc, SlugPtr slug, QString const& name, TimelinePtr timeline,
                                   std::int64_t frames = -1);
    static QDomElement createRateNode(QDomDocument& doc, TOVA::framerate_t& rate);
    static QDomElement createTimecodeNode(QDomDocument& doc, TOVA::framerate_t& rate, unsigned long frame);
    QDomElement createFormatNode(QDomDocument& doc, TimelinePtr timeline);
    QDomElement createSampleCharacteristicsNode(QDomDocument& doc, TimelinePtr timeline);
    QDomElement createTrackNode(QDomDocument& doc, boost::shared_ptr<TIMELINE::Track> track,
                                TimelinePtr timeline);
    static void sendtoFCPviaAE(QString const& text);

    // Clip items and their files.
    // `timeline` is the sequence a clip item lies in, none for a bin's clip.
    void buildClipLikeNode(QDomDocument& doc, QDomElement& element, QString const& name, SlugPtr slug,
                           TOVA::framerate_t rate, bool isClipItem, std::int64_t frames = -1,
                           TimelinePtr const& timeline = {});
    QDomElement createFileNode(QDomDocument& doc, SlugPtr slug);
    QDomElement createFileTimecodeNode(QDomDocument& doc, ClipPtr clip);
    QDomElement createFileMediaNode(QDomDocument& doc, ClipPtr clip);

    // Framing filters; they read nothing of the exporter.
    static QDomElement createFilterNode(QDomDocument& doc, boost::shared_ptr<ClipFramingSettings> framing,
                                        FilterType type, bool enabled);
    static QDomElement createFlopEffectNode(QDomDocument& doc,
                                            boost::shared_ptr<ClipFramingSettings> framing);
    static QDomElement createRotationEffectNode(QDomDocument& doc,
                                                boost::shared_ptr<ClipFramingSettings> framing);
    static QDomElement createCropEffectNode(QDomDocument& doc,
                                            boost::shared_ptr<ClipFramingSettings> framing);
    static QDomElement createFlopParameterNode(QDomDocument& doc,
                                               boost::shared_ptr<ClipFramingSettings> framing);
    static QDomElement createRotationParameterNode(QDomDocument& doc,
                                                   boost::shared_ptr<ClipFramingSettings> framing);
    static QDomElement createFilterParameterNode(QDomDocument& doc);
    static QDomElement createCropParameterNode(QDomDocument& doc, QString const& side, float percent);
    static QDomElement createValueEntryNode(QDomDocument& doc, int value, QString const& text);

private:
    // The rate element of `owner` (a timeline or clip, named in the refusal), noting a rate that cannot
    // be written.
    QDomElement rateNode(QDomDocument& doc, TOVA::framerate_t& rate, QString const& owner);
    QString mediaFileName(TOVA::Clip const& clip, ClipPtr const& key) const;
    // The highest channel the sound edits of an offline medium play; 0 for one that is there or has none.
    std::uint64_t offlineChannelCount(TOVA::Clip const& clip) const;
    // Whether the slug is sound of a clip of another rate than the timeline's, which is left out and named.
    bool soundLeftOut(TIMELINE::Slug const& slug, TIMELINE::TimeLine_Core const& timeline);

    QList<TimelinePtr> m_sequences;
    QList<LazyClipPtr> m_binItems;
    QString m_basePath;
    QSize m_quicktimeSize;
    SubstitutionMap m_substitutions;
    bool m_useQuicktimes = false;
    bool m_useProxies = false;
    int m_proxyOption = 0;
    bool m_includeFraming = false;
    bool m_sendToFcp = false;
    int m_clipItemCounter = 0;
    int m_slugFileCounter = 0;
    int m_sequenceCounter = 0;
    int m_version = 5;
    bool m_colorCompatible = false;
    // Each medium's file id (by `mediaKey`, or by folder when files share their folder), and the ids taken.
    std::map<QString, QString> m_fileTable;
    std::set<QString> m_fileIds;
    OfflineMediaUses m_offlineUses;
    TimelineRates m_timelineRates;
    std::map<TIMELINE::TimeLine_Core const*, OtherRateSound> m_otherRateSound;
    QString m_refusal;
    QStringList m_leftOut;
};

} // namespace fileexport
