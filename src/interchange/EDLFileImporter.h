#pragma once

#include "interchange/FileImporter.h"

#include <map>
#include <utility>
#include <vector>

namespace import {

// Reads a CMX 3600 style edit decision list: one entry per picture event, in edit-number order (a
// transition's incoming clip after the event it ends), with its source and record time codes and the camera
// clip name its media is found by. Every event line is an event of its own, whatever number it repeats; only
// a transition's or a key's second line belongs to the event before it.
class EDLFileImporter : public FileImporter
{
public:
    EDLFileImporter(QStringList const& searchPaths, Progress const& progress);
    ~EDLFileImporter() override = default;

    void load(QString const& path, QString const& projectName) override;
    EditEntryList getEditEntryList() const override;
    EditEntryProject getEditEntryProject() const override;
    QStringList importNotes() const override { return notes; }

private:
    void processLine(QString const& line, int lineNumber);
    void processTitle(QString const& line);
    void processFrameCountMode(QString const& line);
    void processFrameRate(QString const& line, int lineNumber);
    void processSpeedLine(QString const& line);
    bool processMainEditLine(QString const& line, int lineNumber);
    void processSupplementaryEditLine(QString const& line, int lineNumber);
    void noteLoneTransitionName(QString const& line);
    void nameLoneTransitions();
    void noteUnreadNames();
    void setBaseName(QString const& name, int event, int role);
    void placeRecordsInDays();
    void markFrameLabels();
    void nameByReels();
    void joinSoundToPicture();
    void relinkFiles();

    // What a main edit line stored under its event (the events counted in list order): the cut, a
    // transition's incoming clip, or the sound of an event without picture.
    enum Role
    {
        Cut = 0,
        Incoming = 1,
        SoundOnly = 2
    };
    typedef std::pair<int, int> Key;
    // A comment line longer than any path is no clip's name.
    static constexpr int MaximumNameLineLength = 4096;
    // A naming comment too long to be read: its line, its length and the event it would have named.
    struct UnreadName
    {
        int line;
        int length;
        int event;
        int role;
    };

    QStringList searchPaths;
    QString title;
    bool inEdit = false;
    // The frame count mode of the last "FCM:" line; it holds for the events after it.
    bool dropFrame = false;
    // A mode line was read: records then count as it says.
    bool modeStated = false;
    // A "* FRAME COUNT:" line said the labels count single frames (true) or frame pairs.
    bool singleFramesStated = false;
    bool framePairsStated = false;
    // The rate a "* FRAME RATE:" line says the records count at, zero for none.
    std::uint64_t rateNumerator = 0;
    std::uint64_t rateDenominator = 0;
    // The edit number of the last main edit line, and the event it opened or went on with.
    int currentEdit = 0;
    int currentEvent = -1;
    int eventCount = 0;
    int currentRole = Cut;
    // The open event is a transition on a number of its own, without the cut it would end.
    bool loneTransition = false;
    // The clip a lone transition's comments name, by event, where neither its reel nor a "TO" does.
    std::map<int, QString> loneTransitionNames;
    std::vector<UnreadName> unreadNames;
    std::map<Key, boost::shared_ptr<EditEntry>> edits;
    // The channels of each event that names sound only.
    std::map<Key, std::vector<int>> soundChannels;
    // The reel of each edit that names no camera clip there.
    std::map<Key, QString> reels;
    // The reel field of each edit's line as written, which its speed line names.
    std::map<Key, QString> lineReels;
    // The reel and source in of each event's outgoing cut of no length, erased as it shows no frame.
    struct DroppedOutgoing
    {
        QString reel;
        QString sourceIn;
    };
    std::map<int, DroppedOutgoing> droppedOutgoing;
    // The full path a "* SOURCE FILE:" line gives an edit's file, by the file: looked at before the search
    // folders. An offline clip does not stand there, since its points count from its source in, not the
    // file's start.
    std::map<ImporterFileResource const*, QString> sourcePaths;
    // Sound events without picture at their record, one entry a channel.
    EditEntryList soundOnly;
    // The events left out, one line each, for the import's message.
    QStringList notes;
    Progress const* progress;
};

} // namespace import
