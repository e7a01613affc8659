#include "interchange/EDLFileImporter.h"

#include "clip/ClipPath.h"
#include "core/Logger.h"
#include "interchange/CameraClipName.h"
#include "interchange/ClipNameRelinker.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FileImporterException.h"
#include "interchange/ListFileLines.h"
#include "time/FrameSampleRule.h"
#include "time/TimeCode.h"
#include "timeline/SlugGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>

namespace import {

namespace {

// Every occurrence of the prefix (any case) taken out, then trimmed.
QString valueAfter(QString line, QString const& prefix)
{
    return line.remove(prefix, Qt::CaseInsensitive).trimmed();
}

bool startsWith(QString const& line, QLatin1String prefix)
{
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

// A decimal edit number of any length within the 32-bit range; signs and other characters are refused.
bool readEditNumber(QString const& field, int& number)
{
    for (QChar c : field)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    number = field.toInt(&ok, 10);
    return ok;
}

// The frames field of a time code label, -1 when the label has none.
int framesOf(QString const& label)
{
    int const at = std::max(label.lastIndexOf(QLatin1Char(':')), label.lastIndexOf(QLatin1Char(';')));
    if (at < 0)
        return -1;
    bool ok = false;
    int const frames = label.mid(at + 1).toInt(&ok);
    return ok ? frames : -1;
}

// A label's hours, minutes, seconds and frames as one number that orders labels; -1 when it is no label.
qint64 labelOrder(QString const& label)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})[:;.](\\d{2})[:;.](\\d{2})[:;.](\\d{2,3})$"));
    const QRegularExpressionMatch match = pattern.match(label);
    if (!match.hasMatch())
        return -1;
    return ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60 +
            match.captured(3).toLongLong()) *
               1000 +
           match.captured(4).toLongLong();
}

// A day in the units of `labelOrder`.
constexpr qint64 LabelDay = qint64(24 * 3600) * 1000;

// The sound channels a channel field names: "A" the first, "A2" the second, "AA" both; at most 16.
std::vector<int> soundChannelsOf(QString const& field)
{
    if (field == QLatin1String("A") || field == QLatin1String("B"))
        return {1};
    if (field == QLatin1String("AA"))
        return {1, 2};
    static const QRegularExpression numbered(QStringLiteral("^A(\\d{1,2})$"));
    const QRegularExpressionMatch match = numbered.match(field);
    const int channel = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (channel >= 1 && channel <= 16)
        return {channel};
    return {1};
}

// The sound channels of a field that names picture too: "B" and "A/V" the first, "AA/V" both, "A2/V" the
// second.
std::vector<int> pictureSoundChannelsOf(QString field)
{
    field.remove(QLatin1String("/V")).remove(QLatin1String("V/")).remove(QLatin1Char('V'));
    return soundChannelsOf(field);
}

// The camera clip an edit names, else the reel or clip name the list gives it.
QString clipNameOf(EditEntry const& entry)
{
    return entry.name.isEmpty() ? entry.listName : entry.name;
}

std::uint64_t maskOf(std::vector<int> const& channels)
{
    std::uint64_t mask = 0;
    for (int channel : channels)
        mask |= std::uint64_t(1) << (channel - 1);
    return mask;
}

// A dissolve "D" or a wipe "W" with its pattern number.
bool isTransition(QString const& kind)
{
    return kind == QLatin1String("D") || (kind.startsWith(QLatin1Char('W')) && kind.size() > 1);
}

} // namespace

EDLFileImporter::EDLFileImporter(QStringList const& searchPaths, Progress const& progress)
    : searchPaths(searchPaths), progress(&progress)
{
}

void EDLFileImporter::load(QString const& path, QString const& projectName)
{
    (void)projectName;
    const QStringList lines = readListFileLines(path);
    for (int i = 0; i < lines.size(); ++i)
        processLine(lines[i], i + 1);
    nameLoneTransitions();
    noteUnreadNames();
    placeRecordsInDays();
    markFrameLabels();
    nameByReels();
    joinSoundToPicture();
    relinkFiles();
}

EditEntryList EDLFileImporter::getEditEntryList() const
{
    // Events of one number stay in list order.
    EditEntryList list;
    for (auto const& [key, entry] : edits)
        if (key.second != SoundOnly)
            list.append(entry);
    std::stable_sort(list.begin(), list.end(),
                     [](auto const& a, auto const& b) { return a->editNumber < b->editNumber; });
    return list + soundOnly;
}

EditEntryProject EDLFileImporter::getEditEntryProject() const
{
    // Record times place the events where every event carries one; number order stands otherwise.
    EditEntryList pictures = getEditEntryList();
    pictures = pictures.mid(0, pictures.size() - soundOnly.size());
    auto const byRecord = [](EditEntryList& entries) {
        // Each label is read once: a long list would read it at every comparison.
        std::vector<std::pair<qint64, int>> order;
        order.reserve(size_t(entries.size()));
        for (int i = 0; i < entries.size(); ++i) {
            qint64 const at = labelOrder(entries[i]->recordInTimecode);
            if (at < 0)
                return;
            order.emplace_back(at + entries[i]->recordInDay * LabelDay, i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](auto const& a, auto const& b) { return a.first < b.first; });
        EditEntryList sorted;
        sorted.reserve(entries.size());
        for (auto const& [at, index] : order)
            sorted.append(entries[index]);
        entries = sorted;
    };
    byRecord(pictures);
    EditEntryProject project = makeFlatListProject(title, pictures);
    // One sound track a channel, up to the highest channel a sound-only event names.
    std::int64_t channels = 0;
    for (auto const& entry : soundOnly)
        channels = std::max(channels, entry->sourceTrack);
    auto const sequence = boost::static_pointer_cast<EditEntrySequence>(project.root->items.first());
    if (rateDenominator != 0) {
        sequence->rateNumerator = rateNumerator;
        sequence->rateDenominator = rateDenominator;
        sequence->frameRate = float(double(rateNumerator) / double(rateDenominator));
        sequence->recordsAtRate = true;
    }
    for (std::int64_t channel = 1; channel <= channels; ++channel) {
        auto const track = boost::make_shared<EditEntrySequenceTrack>();
        track->isVideo = false;
        for (auto const& entry : soundOnly)
            if (entry->sourceTrack == channel)
                track->entries.append(entry);
        byRecord(track->entries);
        sequence->tracks.append(track);
    }
    for (auto const& entry : soundOnly)
        if (!entry->editId.isEmpty() && sequence->linkGroups.count(entry->editId) == 0)
            sequence->linkGroups[entry->editId] = new SlugGroup;
    return project;
}

void EDLFileImporter::processLine(QString const& line, int lineNumber)
{
    if (progress->checkCanceled())
        return;
    if (startsWith(line, QLatin1String("title:"))) {
        processTitle(line);
    } else if (startsWith(line, QLatin1String("fcm:"))) {
        processFrameCountMode(line);
    } else if (startsWith(line, QLatin1String("*fcm:"))) {
        // A commented-out mode line changes nothing.
    } else if (startsWith(line, QLatin1String("* FRAME COUNT:"))) {
        // Our own lists above 30 frames per second say how their labels count.
        const QString count = valueAfter(line, QStringLiteral("* FRAME COUNT:")).toUpper();
        singleFramesStated = singleFramesStated || count.startsWith(QLatin1String("SINGLE"));
        framePairsStated = framePairsStated || count.startsWith(QLatin1String("PAIR"));
    } else if (startsWith(line, QLatin1String("* FRAME RATE:"))) {
        processFrameRate(line, lineNumber);
    } else if (!line.isEmpty() && line.at(0) >= QLatin1Char('0') && line.at(0) <= QLatin1Char('9')) {
        inEdit = true;
        if (!processMainEditLine(line, lineNumber))
            inEdit = false;
    } else if (startsWith(line, QLatin1String("*")) || startsWith(line, QLatin1String("FINAL CUT PRO"))) {
        if (inEdit)
            processSupplementaryEditLine(line, lineNumber);
    } else if (line.isEmpty() || line.at(0).isSpace()) {
        inEdit = false;
    } else if (inEdit && line.size() > 2 && startsWith(line, QLatin1String("M2")) && line.at(2).isSpace()) {
        processSpeedLine(line);
    }
    // Any other line (a speed line "M2", "AUD", "SPLIT:" and the like) belongs to the open event and
    // is passed over: the comments after it still name the event's clip.
}

void EDLFileImporter::processSpeedLine(QString const& line)
{
    // "M2 reel speed source-in": the speed in frames per second of source, negative for reverse, 0 a
    // freeze frame. Read from the end: the reel may hold spaces. It speeds the clip of the reel it names,
    // which in a transition may be the outgoing one as well as the incoming one.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList fields = line.split(whiteSpace, Qt::SkipEmptyParts);
    bool ok = false;
    const double speed = fields.size() < 4 ? 0.0 : fields[fields.size() - 2].toDouble(&ok);
    if (!ok || !std::isfinite(speed)) {
        notes.append(
            QStringLiteral("Event %1: the speed line \"%2\" gives no speed that can be read; it is "
                           "not applied.")
                .arg(QStringLiteral("%1").arg(currentEdit, 3, 10, QLatin1Char('0')), line.trimmed()));
        return;
    }
    const QString reel = fields.mid(1, fields.size() - 3).join(QLatin1Char(' '));
    const QString& sourceIn = fields.last();
    EditEntry* named = nullptr;
    for (int role : {int(Cut), int(Incoming), int(SoundOnly)}) {
        auto const stored = edits.find(Key(currentEvent, role));
        auto const written = lineReels.find(Key(currentEvent, role));
        if (stored == edits.end() || written == lineReels.end() || written->second != reel)
            continue;
        // A dissolve from a clip to itself: the source in tells the two apart.
        if (!named || stored->second->sourceInTimecode == sourceIn)
            named = stored->second.get();
    }
    // The outgoing side of a dissolve from a clip to itself shows no frame: its line is not the incoming's.
    auto const outgoing = droppedOutgoing.find(currentEvent);
    const bool namesOutgoing = outgoing != droppedOutgoing.end() && outgoing->second.reel == reel &&
                               outgoing->second.sourceIn == sourceIn;
    if (named && namesOutgoing && named->sourceInTimecode != sourceIn)
        named = nullptr;
    if (named) {
        named->speed = speed;
        named->freezeFrame = speed == 0.0;
        return;
    }
    auto const number = QStringLiteral("%1").arg(currentEdit, 3, 10, QLatin1Char('0'));
    if (outgoing != droppedOutgoing.end() && outgoing->second.reel == reel)
        notes.append(QStringLiteral("Event %1 (%2): the speed line for the outgoing clip is not applied; its "
                                    "transition became a cut at its start, where no frame of it plays.")
                         .arg(number, reel));
    else
        notes.append(QStringLiteral("Event %1: the speed line names the reel \"%2\", which is none of the "
                                    "event's; it is not applied.")
                         .arg(number, reel));
}

void EDLFileImporter::processFrameCountMode(QString const& line)
{
    const QString mode = valueAfter(line, QStringLiteral("fcm:")).toUpper();
    if (mode.startsWith(QLatin1String("DROP"))) {
        dropFrame = true;
        modeStated = true;
    } else if (mode.startsWith(QLatin1String("NON"))) {
        dropFrame = false;
        modeStated = true;
    }
}

void EDLFileImporter::processFrameRate(QString const& line, int lineNumber)
{
    // Our own lists name the rate their records count at, which the first event's clip need not run at.
    const QString value = valueAfter(line, QStringLiteral("* FRAME RATE:"));
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}(?:\\.\\d{1,3})?$"));
    const TIMELINE::FrameRate rate = number.match(value).hasMatch()
                                         ? TIMELINE::FrameRate::fromFloat(value.toFloat())
                                         : TIMELINE::FrameRate{0, 1};
    if (!rate.isValid() || rate.toDouble() < 1.0) {
        notes.append(
            QStringLiteral("Line %1: the list's frame rate \"%2\" is no frame rate; its records count "
                           "at its first clip's.")
                .arg(lineNumber)
                .arg(value));
        return;
    }
    rateNumerator = rate.num;
    rateDenominator = rate.den;
}

void EDLFileImporter::processTitle(QString const& line)
{
    title = valueAfter(line, QStringLiteral("title:"));
}

bool EDLFileImporter::processMainEditLine(QString const& line, int lineNumber)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList fields = line.split(whiteSpace, Qt::SkipEmptyParts);
    if (fields.size() < 8)
        throw FileImporterParseException(
            QStringLiteral("Incorrect number of entries, expecting a minimum of 8"), lineNumber);
    int number = 0;
    if (!readEditNumber(fields[0], number))
        throw FileImporterParseException(QStringLiteral("Invalid edit number"), lineNumber);
    const int previousEdit = currentEdit;
    currentEdit = number;
    loneTransition = false;

    // Read from the line's end: the four time codes, a transition's length, the kind, the channel; what
    // stands before them is the reel, which may hold spaces.
    const int n = int(fields.size());
    int at = n - 5;
    int length = 0;
    if (at > 3 && readEditNumber(fields[at], length) &&
        (isTransition(fields[at - 1]) || fields[at - 1] == QLatin1String("K") ||
         fields[at - 1] == QLatin1String("B")))
        --at;
    bool keyBackground = false;
    if (at > 3 && fields[at] == QLatin1String("B") && fields[at - 1] == QLatin1String("K")) {
        keyBackground = true;
        --at;
    }
    const QString& kind = fields[at];
    const QString& channel = fields[at - 1];
    const QString reel = fields.mid(1, at - 2).join(QLatin1Char(' '));
    const QString event = QStringLiteral("Event %1 (%2)").arg(number, 3, 10, QLatin1Char('0')).arg(reel);

    auto entry = boost::make_shared<EditEntry>();
    const QString reelName = cameraClipNameAtStart(reel);
    if (!reelName.isEmpty())
        entry->name = reelName;
    else if (reel == QLatin1String("BL"))
        entry->isSlug = true;

    // "B" is picture and sound together; "A", "A2", "AA" and the like name sound.
    const bool both = channel == QLatin1String("B");
    const bool picture = both || channel.contains(QLatin1Char('V'));
    const bool sound = both || channel.contains(QLatin1Char('A'));
    const bool cut = kind == QLatin1String("C") || (kind == QLatin1String("K") && keyBackground);
    const bool transition = isTransition(kind);
    // A transition's or a key's second line repeats the number of the line before it and goes on with its
    // event; any other line is an event of its own, though its number was used before.
    if (cut || number != previousEdit || currentEvent < 0)
        currentEvent = eventCount++;
    const int index = currentEvent;
    if (!picture && !sound) {
        Logger::Instance().log(Logger::LevelCaution, "EDL - only video edits supported %d", lineNumber);
        notes.append(QStringLiteral("%1: its channel \"%2\" names neither picture nor sound; the event is "
                                    "left out.")
                         .arg(event, channel));
        return false;
    }
    if (!cut && !transition) {
        if (number != previousEdit) {
            Logger::Instance().log(Logger::LevelCaution, "EDL - only cut edits supported %d", lineNumber);
            notes.append(kind == QLatin1String("K")
                             ? QStringLiteral("%1: a key without its background (\"K B\") line; the event is "
                                              "left out.")
                                   .arg(event)
                             : QStringLiteral("%1: the edit kind \"%2\" is not taken; the event is left out.")
                                   .arg(event, kind));
            return false;
        }
        // The second line of a key pair: the edit stored under this number stays open, with its background.
        if (kind == QLatin1String("K"))
            notes.append(
                QStringLiteral("%1: a key; it is left out and only its background comes in.").arg(event));
        return true;
    }
    entry->sourceInTimecode = fields[n - 4];
    entry->sourceOutTimecode = fields[n - 3];
    entry->recordInTimecode = fields[n - 2];
    entry->recordOutTimecode = fields[n - 1];
    entry->useTimecodes = true;
    entry->withAudio = picture && sound;
    if (entry->withAudio)
        entry->soundChannels = maskOf(pictureSoundChannelsOf(channel));
    entry->editNumber = number;
    // Sources keep the camera's count, each label's separator saying which it is; records count as the
    // list's mode line says, and by their separators in a list without one.
    entry->dropFrame = TimeCode::listLabelDropsFrames(entry->sourceInTimecode, false, dropFrame);
    entry->recordDropFrame =
        modeStated ? dropFrame : TimeCode::listLabelDropsFrames(entry->recordInTimecode, false, dropFrame);
    entry->file = boost::make_shared<ImporterFileResource>();

    if (!picture) {
        currentRole = SoundOnly;
        edits[Key(index, SoundOnly)] = entry;
        lineReels[Key(index, SoundOnly)] = reel;
        reels[Key(index, SoundOnly)] = reelName.isEmpty() && !entry->isSlug ? reel : QString();
        soundChannels[Key(index, SoundOnly)] = soundChannelsOf(channel);
        return true;
    }
    if (transition) {
        // The incoming clip of a dissolve or wipe runs from the transition line's record in with its own
        // source range; an outgoing cut of no length (the previous event goes on into the transition)
        // holds no picture.
        auto const outgoing = edits.find(Key(index, Cut));
        if (number == previousEdit && outgoing != edits.end() &&
            outgoing->second->recordInTimecode == outgoing->second->recordOutTimecode) {
            droppedOutgoing[index] = {lineReels[Key(index, Cut)], outgoing->second->sourceInTimecode};
            lineReels.erase(Key(index, Cut));
            edits.erase(outgoing);
        }
        currentRole = Incoming;
        edits[Key(index, Incoming)] = entry;
        lineReels[Key(index, Incoming)] = reel;
        reels[Key(index, Incoming)] = reelName.isEmpty() && !entry->isSlug ? reel : QString();
        // On a number of its own no cut goes before it: the comments after it name its own clip.
        loneTransition = number != previousEdit;
        const QString what =
            kind == QLatin1String("D") ? QStringLiteral("dissolve") : QStringLiteral("wipe %1").arg(kind);
        notes.append(QStringLiteral("%1: the %2 of %3 became a cut at its start, %4.")
                         .arg(event, what, fileexport::framesText(length), entry->recordInTimecode));
        return true;
    }
    currentRole = Cut;
    edits[Key(index, Cut)] = entry;
    lineReels[Key(index, Cut)] = reel;
    reels[Key(index, Cut)] = reelName.isEmpty() && !entry->isSlug ? reel : QString();
    return true;
}

void EDLFileImporter::processSupplementaryEditLine(QString const& line, int lineNumber)
{
    // A transition's "FROM" names its outgoing clip and its "TO" the incoming one.
    const bool to = startsWith(line, QLatin1String("* TO CLIP NAME:"));
    const bool lone = !to && currentRole == Incoming && loneTransition;
    const int role = to || lone ? int(Incoming) : currentRole == Incoming ? int(Cut) : currentRole;
    const bool naming = to || startsWith(line, QLatin1String("* FROM CLIP NAME:")) ||
                        startsWith(line, QLatin1String("* SOURCE FILE:")) ||
                        startsWith(line, QLatin1String("FINAL CUT PRO REEL:"));
    if (naming && line.size() > MaximumNameLineLength) {
        // No clip or path has such a name: it is not searched for, and the message says so.
        if (edits.count(Key(currentEvent, role)))
            unreadNames.push_back({lineNumber, int(line.size()), currentEvent, role});
        return;
    }
    if (lone) {
        noteLoneTransitionName(line);
        return;
    }
    auto stored = edits.find(Key(currentEvent, role));
    if (stored == edits.end())
        return;
    EditEntry& entry = *stored->second;
    const QString clipNamePrefix =
        to ? QStringLiteral("* TO CLIP NAME:") : QStringLiteral("* FROM CLIP NAME:");
    if (to || startsWith(line, QLatin1String("* FROM CLIP NAME:"))) {
        const QString value = valueAfter(line, clipNamePrefix);
        if (value == QLatin1String("SLUG") || value == QLatin1String("Black Video")) {
            entry.isSlug = true;
            entry.file->linked = true;
            if (entry.rightFile)
                entry.rightFile->linked = true;
        } else {
            setBaseName(value, currentEvent, role);
        }
    } else if (startsWith(line, QLatin1String("* SOURCE FILE:"))) {
        const QString value = valueAfter(line, QStringLiteral("* SOURCE FILE:"));
        // A full path says where the file is: it is looked for there first, and named by its file name.
        if (QDir::isAbsolutePath(value)) {
            sourcePaths[entry.file.get()] = QDir::cleanPath(value);
            setBaseName(QFileInfo(value).fileName(), currentEvent, role);
        } else {
            setBaseName(value, currentEvent, role);
        }
    } else if (startsWith(line, QLatin1String("FINAL CUT PRO REEL:"))) {
        setBaseName(valueAfter(line, QStringLiteral("FINAL CUT PRO REEL:")), currentEvent, role);
    }
}

void EDLFileImporter::noteLoneTransitionName(QString const& line)
{
    // A transition without its cut: the outgoing clip it names went before under another number, so a
    // "FROM" or a source file names the incoming clip only where no "TO" does (a "FROM" of black names
    // the outgoing black). It is taken once the list is read.
    QString name;
    if (startsWith(line, QLatin1String("* FROM CLIP NAME:")))
        name = valueAfter(line, QStringLiteral("* FROM CLIP NAME:"));
    else if (startsWith(line, QLatin1String("* SOURCE FILE:")))
        name = valueAfter(line, QStringLiteral("* SOURCE FILE:"));
    else if (startsWith(line, QLatin1String("FINAL CUT PRO REEL:")))
        name = valueAfter(line, QStringLiteral("FINAL CUT PRO REEL:"));
    if (name.isEmpty() || name == QLatin1String("SLUG") || name == QLatin1String("Black Video"))
        return;
    loneTransitionNames.emplace(currentEvent, name);
}

void EDLFileImporter::nameLoneTransitions()
{
    for (auto const& [event, name] : loneTransitionNames) {
        auto const stored = edits.find(Key(event, Incoming));
        if (stored != edits.end() && stored->second->name.isEmpty() && !stored->second->isSlug)
            setBaseName(name, event, Incoming);
    }
}

void EDLFileImporter::noteUnreadNames()
{
    for (UnreadName const& unread : unreadNames) {
        auto const stored = edits.find(Key(unread.event, unread.role));
        if (stored == edits.end())
            continue;
        const double megabytes = unread.length / (1024.0 * 1024.0);
        const QString size = megabytes >= 1.0 ? QStringLiteral("%1 MB").arg(std::lround(megabytes))
                                              : QStringLiteral("%1 KB").arg((unread.length + 1023) / 1024);
        EditEntry const& entry = *stored->second;
        const QString event = QStringLiteral("%1").arg(entry.editNumber, 3, 10, QLatin1Char('0'));
        notes.append(
            entry.name.isEmpty() && !entry.isSlug
                ? QStringLiteral("line %1: a clip name of %2 is not read; event %3 came in without its clip.")
                      .arg(unread.line)
                      .arg(size, event)
                : QStringLiteral(
                      "line %1: a clip name of %2 is not read; event %3 is found by its other name "
                      "%4.")
                      .arg(unread.line)
                      .arg(size, event, entry.isSlug ? QStringLiteral("BL") : entry.name));
    }
}

void EDLFileImporter::setBaseName(QString const& name, int event, int role)
{
    auto stored = edits.find(Key(event, role));
    if (stored == edits.end())
        return;
    EditEntry& entry = *stored->second;
    const QStringList parts = TOVA::ClipPath::parseShort3dPath(name);
    if (parts.size() >= 2) {
        const QString left = cameraClipNameAtStart(parts[0]);
        const QString right = cameraClipNameAtStart(parts[1]);
        if (!left.isEmpty() && !right.isEmpty()) {
            entry.name = left;
            entry.rightName = right;
            entry.is3d = true;
            entry.rightFile = boost::make_shared<ImporterFileResource>();
            return;
        }
    }
    if (!entry.name.isEmpty())
        return;
    const QString cameraName = cameraClipNameAtStart(name);
    if (!cameraName.isEmpty()) {
        entry.name = cameraName;
        return;
    }
    Logger::Instance().log(Logger::LevelCaution, "EDL - edit %d unknown clip name type: %s.",
                           entry.editNumber, name.toLocal8Bit().constData());
    // The first clip name the list gives names the edit better than its reel.
    if (entry.listName.isEmpty() && !entry.isSlug)
        entry.listName = name;
}

void EDLFileImporter::nameByReels()
{
    // An edit that names no camera clip keeps its reel, so that it comes in named as the list names it.
    for (auto const& [key, entry] : edits) {
        auto const reel = reels.find(key);
        if (entry->name.isEmpty() && entry->listName.isEmpty() && !entry->isSlug && reel != reels.end())
            entry->listName = reel->second;
    }
}

void EDLFileImporter::placeRecordsInDays()
{
    // Read in list order, each record on the day that puts it nearest the one before it: a record in that
    // goes back more than half a day went past midnight and lies on the next day (after a leader from
    // 23:59:5x), one that goes back less is an event placed earlier, before midnight too. A record out
    // before its record in is on the day after it.
    qint64 previous = -1;
    std::int32_t day = 0;
    for (auto const& [key, entry] : edits) {
        qint64 const in = labelOrder(entry->recordInTimecode);
        if (in < 0)
            continue;
        while (previous >= 0 && in + day * LabelDay < previous - LabelDay / 2)
            ++day;
        while (previous >= 0 && in + day * LabelDay > previous + LabelDay / 2)
            --day;
        previous = in + day * LabelDay;
        entry->recordInDay = day;
        qint64 const out = labelOrder(entry->recordOutTimecode);
        entry->recordOutDay = out >= 0 && out < in ? day + 1 : day;
    }
}

void EDLFileImporter::markFrameLabels()
{
    // Frame pairs never count past 29: a label beyond it counts single frames, and so does the whole list,
    // unless the list says how it counts. A list with neither such a label nor a "." reads either way.
    bool single = singleFramesStated;
    bool marked = single || framePairsStated;
    for (auto const& [key, entry] : edits)
        for (QString const* label : {&entry->sourceInTimecode, &entry->sourceOutTimecode,
                                     &entry->recordInTimecode, &entry->recordOutTimecode}) {
            single = single || (!framePairsStated && framesOf(*label) > 29);
            marked = marked || single || label->contains(QLatin1Char('.'));
        }
    for (auto const& [key, entry] : edits) {
        entry->frameLabels = single;
        entry->framePairsAssumed = !marked;
    }
}

void EDLFileImporter::joinSoundToPicture()
{
    // A sound event goes with the picture event of the same clip at the same record in.
    std::map<std::tuple<QString, QString, std::int32_t>, EditEntry*> pictures;
    for (auto const& [key, entry] : edits)
        if (key.second != SoundOnly && !entry->isSlug && !clipNameOf(*entry).isEmpty())
            pictures.emplace(std::make_tuple(clipNameOf(*entry), entry->recordInTimecode, entry->recordInDay),
                             entry.get());
    for (auto const& [key, channels] : soundChannels) {
        auto const& sound = edits.at(key);
        auto const picture =
            pictures.find(std::make_tuple(clipNameOf(*sound), sound->recordInTimecode, sound->recordInDay));
        // Sound the list gives a source of its own keeps it.
        if (picture != pictures.end() && picture->second->sourceInTimecode == sound->sourceInTimecode &&
            picture->second->sourceOutTimecode == sound->sourceOutTimecode) {
            // The picture brings the channels the sound event names, and those it names itself.
            picture->second->withAudio = true;
            picture->second->soundChannels |= maskOf(channels);
            continue;
        }
        // Sound without picture at its record: a sound slug on each channel's track, the channels of one
        // event linked as the one clip's sound they are.
        for (int channel : channels) {
            auto const one = boost::make_shared<EditEntry>(*sound);
            one->sourceTrack = channel;
            if (channels.size() > 1)
                one->editId = QStringLiteral("sound of event %1").arg(key.first);
            soundOnly.append(one);
        }
    }
}

void EDLFileImporter::relinkFiles()
{
    // A camera file at the path the list gives is the event's; the search folders are walked for the others.
    EditEntryList unfound;
    for (auto const& entry : getEditEntryList()) {
        ImporterFileResource& file = *entry->file;
        auto const named = sourcePaths.find(&file);
        const QFileInfo listed(named == sourcePaths.end() ? QString() : named->second);
        if (!entry->isSlug && !entry->is3d && !file.linked && !entry->name.isEmpty() &&
            named != sourcePaths.end() && listed.isFile() &&
            listed.suffix().compare(QLatin1String("K7Q"), Qt::CaseInsensitive) == 0 &&
            cameraClipNameAtStart(listed.fileName()) == entry->name) {
            file.setPath(listed.absoluteFilePath());
            file.linked = true;
            file.foundPaths.append(file.getPath());
            continue;
        }
        unfound.append(entry);
    }
    ClipNameRelinker(unfound, ClipNameRelinker::Match::LastFileWins, *progress).relinkFiles(searchPaths);
}

} // namespace import
