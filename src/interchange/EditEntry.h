#pragma once

#include "clip/ClipZarnInfo.h"
#include "project/ExternalFileResource.h"

#include <QList>
#include <QSize>
#include <QString>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>

class K7QMarker;
class SlugGroup;

// The neutral model every edit-list reader fills, relinking changes and the builders consume.
namespace import {

class ImporterFileResource : public ExternalFileResource
{
public:
    bool linked = false;
    // Every file found of the edit's clip name, in the order found (the path is the last): of one name on
    // two cards, the builders take the one whose time codes hold the edit.
    QList<QString> foundPaths;
    // A file found by name whose size differs from the recorded one, taken until a better one turns up.
    bool sizeMismatch = false;
    QString startTimecode;
    // Where the list says the file is, whether or not it is there: an offline clip keeps it for the lists
    // written of it.
    QString listPath;
    // The time code the list gives the file's first frame where the file's own is not read (an FCPXML
    // asset's start): only an offline clip counts from it.
    QString listStartTimecode;
    // The picture size the list gives the file (invalid for none).
    QSize listFrameSize;
    // The frame rate the list gives the file, zero for none: an offline clip runs at it, not at its
    // sequence's.
    std::uint64_t listRateNumerator = 0;
    std::uint64_t listRateDenominator = 0;
    // The channels of sound the list gives the file, zero for none: an offline clip's whole sound has them.
    int listChannels = 0;
};

struct EditEntry
{
    boost::shared_ptr<ImporterFileResource> file;
    boost::shared_ptr<ImporterFileResource> rightFile;
    QString name;
    // The reel or clip name an edit list gives where it names no camera clip: never searched for, it names
    // the offline clip that stands for the edit.
    QString listName;
    QString rightName;
    bool isSlug = false;
    bool isTransition = false;
    // A transition's alignment as the file writes it ("center", "start", "end-black", ...).
    QString transitionAlignment;
    bool is3d = false;
    bool useTimecodes = false;
    std::int64_t sourceIn = 0;
    std::int64_t sourceOut = 0;
    QString sourceInTimecode;
    QString sourceOutTimecode;
    // The source time codes are drop-frame labels (counted so at 29.97 and 59.94 frames per second).
    bool dropFrame = false;
    // An edit list's record time codes as written; the builders place the edit at its record in, counted
    // from the list's first record in.
    QString recordInTimecode;
    QString recordOutTimecode;
    // The days after the list's first by which each record label lies: read in list order, records that
    // go back past midnight are on the next day.
    std::int32_t recordInDay = 0;
    std::int32_t recordOutDay = 0;
    bool recordDropFrame = false;
    // Above 30 frames per second the list's labels count single frames (a label ";50"), not frame pairs.
    bool frameLabels = false;
    // Nothing in the list says how its labels count: no "." and no frame above 29. It is read in frame
    // pairs, which halves a list counted in single frames above 30 frames per second.
    bool framePairsAssumed = false;
    // Above 30 frames per second the list's frame-pair labels are marked as a time code's display marks
    // them (a log's): "." between the fields names the first frame of its pair, ":" the second. An edit
    // list's "." before the frames names the second.
    bool displayPairMarks = false;
    // The edit's channels name sound as well as picture: the clip's own audio comes with it.
    bool withAudio = false;
    // An edit list's event number, -1 where the list has none; messages name the event by it.
    std::int32_t editNumber = -1;
    // A speed change ("M2") in frames per second of source, 0 for none.
    double speed = 0.0;
    // A freeze frame ("M2 … 000.0"): the source in held for the record's length.
    bool freezeFrame = false;
    std::int32_t recordIn = -1;
    std::int32_t recordOut = 0;
    QList<boost::shared_ptr<K7QMarker>> markers;
    QString clipId;
    QString editId;
    std::int32_t rating = -1;
    std::int64_t sourceTrack = 0;
    // The source channels the edit's sound takes, one bit each from channel 1 (bit 0). 0 where the list
    // names none: a sound edit then takes `sourceTrack`'s channel, a picture edit with audio all its clip's.
    std::uint64_t soundChannels = 0;
    // The sound a picture edit brings (`withAudio`) starts this many frames after its picture, at its record
    // and at its source (before it, negative: a split edit), for `soundLength` frames (0: the picture's).
    std::int64_t soundLead = 0;
    std::int64_t soundLength = 0;
    // A sound edit of its clip's every channel (`file->listChannels` of them): the reader lays one edit a
    // channel, each on a track of its own, as a clip dropped from the bin lays them.
    bool wholeSound = false;
    ClipZarnInfo info;
};

typedef QList<boost::shared_ptr<EditEntry>> EditEntryList;

class EditEntryBinItem
{
public:
    virtual ~EditEntryBinItem() = default;
};

class EditEntryClip : public EditEntryBinItem
{
public:
    boost::shared_ptr<EditEntry> entry;
};

class EditEntryBin : public EditEntryBinItem
{
public:
    QString name;
    QString id;
    QList<boost::shared_ptr<EditEntryBinItem>> items;
};

class EditEntrySequenceTrack
{
public:
    bool disabled = false;
    EditEntryList entries;
    bool isVideo = true;
};

class EditEntrySequence : public EditEntryBinItem
{
public:
    EditEntrySequence() = default;
    // Frees every link group once, though one group usually stands under several edit ids.
    ~EditEntrySequence() override;
    EditEntrySequence(EditEntrySequence const&) = delete;
    EditEntrySequence& operator=(EditEntrySequence const&) = delete;

    QString name;
    QString id;
    float frameRate = 0.0f;
    std::uint64_t rateNumerator = 0;
    std::uint64_t rateDenominator = 0;
    // The frame, counted at the sequence's rate from 00:00:00:00, its first frame's time code names.
    std::int64_t recordStart = 0;
    // The list says its records count at the sequence's rate, whatever rate its first clip runs at.
    bool recordsAtRate = false;
    QList<boost::shared_ptr<EditEntrySequenceTrack>> tracks;
    std::map<QString, SlugGroup*> linkGroups;
    std::map<int, boost::shared_ptr<EditEntrySequenceTrack>> videoLanes;
    std::map<int, boost::shared_ptr<EditEntrySequenceTrack>> audioLanes;
    // The main edit, where the list names one (its primary storyline).
    boost::shared_ptr<EditEntrySequenceTrack> mainTrack;

    // `mainTrack` when it is one of `tracks`, else the first picture track (V1), else the first track.
    boost::shared_ptr<EditEntrySequenceTrack> mainEdit() const;
};

struct EditEntryProject
{
    boost::shared_ptr<EditEntryBin> root;
};

// The progress dialog of an import; readers call every member without testing it.
struct Progress
{
    boost::function<void()> valueInc;
    boost::function<void(int)> setValue;
    boost::function<void(int, int)> setRange;
    boost::function<void(QString const&)> setLabelText;
    boost::function<bool()> checkCanceled;
};

// The project of a flat list: a root bin without name or id holding one sequence with one video track.
EditEntryProject makeFlatListProject(QString const& sequenceName, EditEntryList const& entries);

} // namespace import
