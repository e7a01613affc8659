#pragma once

#include "interchange/FileImporter.h"

#include <map>
#include <set>

class QDomDocument;
class QDomElement;
class QDomNode;

namespace import {

// Reads a Final Cut 7 interchange document ("xmeml") into a bin tree of bins, clips and sequences, with
// the edits of every track and the link groups of the clip items.
class XMLFileImporter : public FileImporter
{
public:
    XMLFileImporter(QStringList const& searchPaths, Progress const& progress);
    ~XMLFileImporter() override;

    void load(QString const& path, QString const& projectName) override;
    EditEntryList getEditEntryList() const override;
    EditEntryProject getEditEntryProject() const override;
    bool isSequenceOnly() const override { return false; }
    QStringList importNotes() const override { return notes; }

private:
    typedef std::map<QString, SlugGroup*> LinkTable;

    void parseDocument(QDomDocument const& document);
    void parseXmemlElement(QDomElement const& element, EditEntryBin& bin);
    void parseBin(QDomElement const& element, EditEntryBin& bin);
    void parseSequence(QDomElement const& element, EditEntrySequence& sequence);
    void parseRateElement(QDomElement const& element, EditEntrySequence& sequence);
    void parseSequenceTimecode(QDomElement const& element, EditEntrySequence& sequence);
    void parseMediaElement(QDomElement const& element, EditEntrySequence& sequence);
    void parseVideoElement(QDomElement const& element, EditEntrySequence& sequence);
    void parseAudioElement(QDomElement const& element, EditEntrySequence& sequence);
    void parseTracks(QDomElement const& element, EditEntrySequence& sequence, bool isVideo);
    void parseTrackElement(QDomElement const& element, EditEntrySequenceTrack& track, LinkTable* links);
    void parseTransitionitemElement(QDomElement const& element, EditEntry& entry);
    void compensateForTransitions();
    void compensateForTransitions(EditEntrySequenceTrack& track);
    QString cutAtEditPoint(EditEntry& transition, EditEntry* outgoing, EditEntry* incoming);
    void fillRemappedRecord(QDomElement const& element, EditEntry& entry);

    void parseClipitemElement(QDomElement const& element, EditEntry& entry, LinkTable* links);
    // Keeps the rate the item's in and out count at; countPointsAtFileRates makes them its file's frames.
    void noteItemRate(QDomElement const& element, EditEntry const& entry);
    void countPointsAtFileRates();
    void parseLoggingInfoElement(QDomElement const& element, EditEntry& entry);
    void parseCommentsElement(QDomElement const& element, EditEntry& entry);
    void parseFileElement(QDomElement const& element, EditEntry& entry);
    boost::shared_ptr<ImporterFileResource> createFile(QString const& id);
    void parseMetadataElement(QDomElement const& element, EditEntry& entry);

    // New members of the tree, entered where the readers look for them.
    boost::shared_ptr<EditEntry> addBinClip(QDomElement const& element, EditEntryBin& bin);
    void addSequence(QDomElement const& element, EditEntryBin& bin);

    void relinkFiles();
    void checkFiles();

    QStringList searchPaths;
    EditEntryList entryList;
    QList<boost::shared_ptr<EditEntrySequence>> sequences;
    boost::shared_ptr<EditEntryBin> rootBin;
    std::map<QString, boost::shared_ptr<ImporterFileResource>> files;
    // Items the file marks disabled: they are left out of their tracks.
    std::set<EditEntry const*> disabledItems;
    // Clip items whose range no timeline can hold (an end before its start, a frame past 32 bits).
    std::set<EditEntry const*> unplaceableItems;
    struct ItemRate
    {
        std::uint64_t numerator = 0;
        std::uint64_t denominator = 0;
        bool in = false;
        bool out = false;
    };
    // The rate of the element that gave each entry its in or out, where it names one.
    std::map<EditEntry const*, ItemRate> itemRates;
    // What the import changed of each item, said in track order once the tracks are cut.
    std::map<EditEntry const*, QStringList> itemNotes;
    // What the import changed or left out, one line each, for the closing message.
    QStringList notes;
    Progress const& progress;
};

} // namespace import
