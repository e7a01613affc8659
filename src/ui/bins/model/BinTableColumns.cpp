/*
 * Builds the columns of the bin tables, each an object that reads one cell from a LazyClip under a
 * Qt item role and, where it can, writes it back. makeRow() maps a full-table number to a new
 * column, and the two prepare functions choose which numbers go in and in what order. The
 * resulting position, not the number, is what get() takes. Columns fetch their source anew on each
 * call: the lazy clip itself, the loaded clip, its metadata store, its look settings or its audio.
 * A missing link in that chain gives a blank cell or a refused write.
 */
#include "ui/bins/model/BinTableColumns.h"

#include "audio/AudioClipData.h"
#include "audio/ClipBaseAudio.h"
#include "audio/ClipExternalAudio.h"
#include "audio/Ixml.h"
#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"
#include "time/TimeCode.h"
#include "ui/bins/model/ClipZarnInfoKeys.h"

#include <QCoreApplication>

#include <boost/function.hpp>

#include <cmath>
#include <memory>

namespace {

// Each set builds on the one before, so the order of these definitions matters: within one source
// file, globals are initialised from top to bottom.
Qt::ItemFlags const readOnlyFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
Qt::ItemFlags const editableFlags = readOnlyFlags | Qt::ItemIsEditable;
Qt::ItemFlags const checkableFlags = editableFlags | Qt::ItemIsUserCheckable;

// The loaded clip, or empty.
boost::shared_ptr<TOVA::Clip> loadedClip(TOVA::LazyClip& lazy)
{
    // A clip that exists but is not loaded counts as missing, so callers have a single pointer to
    // test before they touch clip data.
    boost::shared_ptr<TOVA::Clip> const clip = lazy.getClip();
    return clip && clip->is_loaded() ? clip : boost::shared_ptr<TOVA::Clip>();
}

// Metadata cells fall back to an empty text, not to an invalid value.
QVariant getMetadata(ClipMetadata::Key key, TOVA::LazyClip& lazy)
{
    boost::shared_ptr<TOVA::Clip> const clip = loadedClip(lazy);
    boost::shared_ptr<ClipMetadataStore> const store = clip ? clip->getMetadata() : nullptr;
    if (!store || !store->items.contains(key))
        return QVariant(QString());
    return store->getItem(key).value;
}

// The defaults of a column that needs the loaded clip and cannot be edited; subclasses override
// just what differs. The false from setData() means that nothing was written, and SetDataCommand
// then reports no change.
class BinTableColumnBase : public BrowserTableColumn
{
public:
    explicit BinTableColumnBase(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool setData(TOVA::LazyClip&, QVariant const&, int) override { return false; }
    Qt::ItemFlags flags() const override { return readOnlyFlags; }
    // BinDuplicateFinder asks this before a walk: on true it loads the clips first, as the cells
    // would otherwise come out blank. A column that reads from the LazyClip alone should answer
    // false to spare that loading.
    bool requiresClip() const override { return true; }

private:
    QString const m_name;
    bool m_enabled = true;
};

// Changes the flags and nothing else. A subclass has to override setData() too, or edits end in
// the refusing version of the base.
class BinTableEditableColumnBase : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    Qt::ItemFlags flags() const override { return editableFlags; }
};

class NameColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    bool requiresClip() const override { return false; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        // Views draw a check box as soon as the check-state role yields a valid value, so text
        // columns answer that role with an invalid one. The columns below follow the same rule.
        return role == Qt::CheckStateRole ? QVariant() : QVariant(lazy.getName());
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int) override
    {
        QString const name = value.toString();
        // The name is held twice, by the lazy clip and by the loaded clip, and both have to change
        // together. The lazy clip is written in either case, so a rename works on a clip that is
        // not loaded.
        lazy.setName(name);
        // Asked first, so that getClip() is not called for a lazy clip that reports nothing
        // loaded.
        if (lazy.isClipLoaded())
            if (boost::shared_ptr<TOVA::Clip> const clip = loadedClip(lazy))
                clip->setName(name);
        return true;
    }
};

class FilenameColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    bool requiresClip() const override { return false; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        // Derived from the path on each call, so it follows a changed path with nothing to keep in
        // step.
        return role == Qt::CheckStateRole ? QVariant() : QVariant(TOVA::ClipPath::parseFileName(lazy.getPath()));
    }
};

class FilepathColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    bool requiresClip() const override { return false; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        return role == Qt::CheckStateRole ? QVariant() : QVariant(lazy.getPath());
    }
};

class MetadataColumn final : public BinTableColumnBase
{
public:
    MetadataColumn(QString name, ClipMetadata::Key key) : BinTableColumnBase(std::move(name)), m_key(key) {}
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        if (role == Qt::CheckStateRole)
            return QVariant();
        QVariant const value = getMetadata(m_key, lazy);
        // The two rates are stored with more digits than a cell should show and go through the
        // rounding; other keys pass their value on unchanged, type included.
        bool const rate = m_key == ClipMetadata::Framerate || m_key == ClipMetadata::RecordFramerate;
        return rate ? BinTableColumns::rateValue(value) : value;
    }

private:
    ClipMetadata::Key const m_key;
};

class ReelColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        if (role == Qt::CheckStateRole)
            return QVariant();
        // Pads to three digits: 7 becomes "007" and 42 "042", while 1234 keeps its four. Metadata
        // that is missing comes back as empty text, which converts to 0 and shows as "000".
        return QStringLiteral("%1").arg(getMetadata(ClipMetadata::ReelId, lazy).toInt(), 3, 10, QLatin1Char('0'));
    }
};

class DurationColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        // The check-state role is turned into an empty pointer here, so the single test below
        // handles that role and an unloaded clip alike. Several columns below use the same form.
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
        if (!clip)
            return QVariant();
        // In and out are both part of the clip, hence the + 1: in 10 and out 33 make 24 frames,
        // and equal points make one.
        auto const frames = std::int32_t(clip->getOut() - clip->getIn() + 1);
        TimeCode const code(QStringLiteral("00:00:00:00"), float(clip->frame_rate().fps), frames,
                            clip->getCameraSource() == 1);
        return code.toString();
    }
};

class ResolutionColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
        if (!clip)
            return QVariant();
        QSize const size = clip->source_size();
        // A sequence with nothing on it, or its black filler, has no picture size yet.
        if (size.width() <= 0 || size.height() <= 0)
            return QString();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
};

// Shows a stored number as the label at that position in the list, so the order of the labels
// passed in is part of the data format and not a matter of display.
class MetadataEnumColumn final : public BinTableColumnBase
{
public:
    MetadataEnumColumn(QString name, ClipMetadata::Key key, QStringList labels)
        : BinTableColumnBase(std::move(name)), m_key(key), m_labels(std::move(labels))
    {
    }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        if (role == Qt::CheckStateRole)
            return QVariant();
        QVariant const value = getMetadata(m_key, lazy);
        // Returned before the conversion, because empty text would convert to 0 and show the first
        // label for a clip that holds no value at all.
        if (value.toString().isEmpty())
            return value;
        int const i = value.toInt();
        // With the three HDR labels, 1 gives "Blendlite"; 3 or -1 lies outside the list and gives
        // an empty text in place of a failed lookup.
        return i >= 0 && i < m_labels.size() ? m_labels.at(i) : QString();
    }

private:
    ClipMetadata::Key const m_key;
    QStringList const m_labels;
};

class RatingColumn final : public BinTableEditableColumnBase
{
public:
    using BinTableEditableColumnBase::BinTableEditableColumnBase;
    int entryType() const override { return 5; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
        return clip ? QVariant(clip->getRating()) : QVariant();
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int role) override
    {
        // A role other than the edit role leaves the pointer empty and ends in false, so a stray
        // check-state write does not touch the rating.
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::EditRole ? loadedClip(lazy) : nullptr;
        if (!clip)
            return false;
        clip->setRating(value.toInt());
        return true;
    }
};

// Edits one keyed text of the clip's ClipZarnInfo. The value is stored as text together with its
// type name; the type name also fixes how the text is converted on reading and whether the cell
// has a check box.
class UserInfoColumn final : public BinTableEditableColumnBase
{
public:
    UserInfoColumn(QString name, QString key, QString type)
        : BinTableEditableColumnBase(std::move(name)), m_key(std::move(key)), m_type(std::move(type)),
          m_entryType(m_type == QLatin1String("int")     ? 1
                      : m_type == QLatin1String("float") ? 2
                      : m_type == QLatin1String("bool")  ? 3
                                                         : 0)
    {
    }
    Qt::ItemFlags flags() const override { return m_entryType == 3 ? checkableFlags : editableFlags; }
    int entryType() const override { return m_entryType; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        // A check state is answered for bool entries alone, since a valid value would put a check
        // box into text and number cells.
        if (role == Qt::CheckStateRole && m_entryType != 3)
            return QVariant();
        boost::shared_ptr<TOVA::Clip> const clip = loadedClip(lazy);
        // Reading goes through a const clip and so the const getZarnInfo(); setData() calls it on
        // the non-const clip because it is about to write.
        ClipZarnInfo const* info = clip ? static_cast<TOVA::Clip const&>(*clip).getZarnInfo() : nullptr;
        if (!info)
            return QVariant();
        QString const text = info->getString(m_key);
        switch (m_entryType) {
        case 1:
            // Text that is not a whole number converts to 0: "12" gives 12, "12a" gives 0. The
            // floating-point case below behaves in the same way.
            return text.toInt(nullptr, 10);
        case 2:
            return text.toDouble();
        case 3: {
            // The match is exact. "true" is on, while "True", "1" and an absent value are off, so
            // writers have to use the spelling that setData() uses.
            bool const on = text == QLatin1String("true");
            if (role == Qt::DisplayRole)
                return on ? QStringLiteral("Yes") : QStringLiteral("No");
            // Reached by the check-state role and by the other roles besides display, which get
            // the state as a number: 2 for checked, 0 for unchecked.
            return int(on ? Qt::Checked : Qt::Unchecked);
        }
        default:
            return text;
        }
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = loadedClip(lazy);
        ClipZarnInfo* info = clip ? clip->getZarnInfo() : nullptr;
        if (!info)
            return false;
        if (m_entryType == 3) {
            // A bool changes through its check box. Text typed into the cell arrives under the
            // edit role and is refused, so a word such as "Yes" does not end up in the entry.
            if (role != Qt::CheckStateRole)
                return false;
            // Anything other than fully checked is stored as "false", the partial state included.
            info->setValue(m_key, value.toInt() == Qt::Checked ? QStringLiteral("true") : QStringLiteral("false"),
                           m_type);
            return true;
        }
        info->setValue(m_key, value.toString(), m_type);
        return true;
    }

private:
    QString const m_key;
    // Has to stay declared before m_entryType: members are initialised in the order of
    // declaration, and the constructor works out the entry type from this one after the argument
    // has been moved away.
    QString const m_type;
    int const m_entryType;
};

// A check box over an entry that holds a number, where UserInfoColumn keeps its bools as the words
// "true" and "false". The two forms do not mix: each class reads the other's "on" text as off.
class CheckBoxIntColumn final : public BinTableEditableColumnBase
{
public:
    CheckBoxIntColumn(QString name, QString key) : BinTableEditableColumnBase(std::move(name)), m_key(std::move(key))
    {
    }
    Qt::ItemFlags flags() const override { return checkableFlags; }
    int entryType() const override { return 3; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = loadedClip(lazy);
        ClipZarnInfo const* info = clip ? static_cast<TOVA::Clip const&>(*clip).getZarnInfo() : nullptr;
        if (!info)
            return QVariant();
        // Exactly 1 counts as on; "0", "2", an empty text and text that is no number are off.
        bool const on = info->getString(m_key).toInt(nullptr, 10) == 1;
        if (role == Qt::CheckStateRole)
            return int(on ? Qt::Checked : Qt::Unchecked);
        if (role == Qt::DisplayRole)
            return on ? QStringLiteral("Yes") : QStringLiteral("No");
        // The remaining roles, the edit role among them, get an invalid value, so the state is
        // offered as a check box and as a word but not as editable text.
        return QVariant();
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? loadedClip(lazy) : nullptr;
        ClipZarnInfo* info = clip ? clip->getZarnInfo() : nullptr;
        if (!info)
            return false;
        // The type name is written along with the text and has to go on matching the numeric form
        // that data() parses.
        info->setValue(m_key, value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"),
                       QStringLiteral("int"));
        return true;
    }

private:
    QString const m_key;
};

// In, out and poster frame: frame numbers, clamped to the clip on write.
class FrameColumn : public BinTableEditableColumnBase
{
public:
    using BinTableEditableColumnBase::BinTableEditableColumnBase;
    int entryType() const override { return 1; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
        return clip ? QVariant(qulonglong(frame(*clip))) : QVariant();
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = loadedClip(lazy);
        if (!clip)
            return false;
        // Text that is no number converts to 0 and then goes through the limits of the subclass
        // like a typed 0. The write counts as done even when the limits changed the number, so the
        // cell is refreshed with the value actually kept.
        write(*clip, value.toLongLong());
        return true;
    }

protected:
    // The two steps that differ between the frame columns. The clip handed over is loaded, since
    // data() and setData() test that first; write() is responsible for keeping the frame within
    // range.
    virtual long frame(TOVA::Clip const& clip) const = 0;
    virtual void write(TOVA::Clip& clip, long long v) const = 0;
};

class ClipInColumn final : public FrameColumn
{
public:
    using FrameColumn::FrameColumn;

private:
    long frame(TOVA::Clip const& clip) const override { return clip.getIn(); }
    void write(TOVA::Clip& clip, long long v) const override
    {
        // The in point may not pass the out point. With first frame 10 and out 100, 150 becomes
        // 100 and 5 becomes 10. The first-frame limit comes second, so it wins should the two
        // disagree.
        if (v > clip.getOut())
            v = clip.getOut();
        if (v < clip.getFirstFrame())
            v = clip.getFirstFrame();
        clip.setIn((unsigned long)v);
        // Called once the new point is stored, so code that reacts to it reads the new range.
        clip.boundsChanged();
    }
};

class ClipOutColumn final : public FrameColumn
{
public:
    using FrameColumn::FrameColumn;

private:
    long frame(TOVA::Clip const& clip) const override { return clip.getOut(); }
    void write(TOVA::Clip& clip, long long v) const override
    {
        // The counterpart of the in point: with in 20 and last frame 200, 15 becomes 20 and 250
        // becomes 200. Together the two columns keep an edit from making the points cross.
        if (v < clip.getIn())
            v = clip.getIn();
        if (v > clip.getLastFrame())
            v = clip.getLastFrame();
        clip.setOut((unsigned long)v);
        clip.boundsChanged();
    }
};

class PosterFrameColumn final : public FrameColumn
{
public:
    using FrameColumn::FrameColumn;

private:
    long frame(TOVA::Clip const& clip) const override { return clip.getPosterFrame(); }
    void write(TOVA::Clip& clip, long long v) const override
    {
        // Limited by the whole clip and not by in and out: with frames 0 to 200 and out at 100, a
        // poster frame of 190 is kept. The range itself does not change, so boundsChanged() is not
        // called.
        if (v < clip.getFirstFrame())
            v = clip.getFirstFrame();
        if (v > clip.getLastFrame())
            v = clip.getLastFrame();
        clip.setPosterFrame(long(v));
    }
};

class ClipLabelColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    int entryType() const override { return 4; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
        boost::shared_ptr<ClipLabel> const label = clip ? clip->getLabel() : nullptr;
        if (!label)
            return QVariant();
        // An editor gets the number that setData() takes back, other roles get the text. Both
        // forms have to stay: a text handed to setData() would convert to 0 and pick the first
        // label type.
        return role == Qt::EditRole ? QVariant(int(label->getType())) : QVariant(label->getAsString());
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::EditRole ? loadedClip(lazy) : nullptr;
        boost::shared_ptr<ClipLabel> const label = clip ? clip->getLabel() : nullptr;
        if (!label)
            return false;
        label->setType(ClipLabel::LabelType(value.toInt()));
        return true;
    }
    QStringList enumNames() const override
    {
        QStringList names;
        // Runs over the same numbers as enumValues() below, so that entry i of one list belongs to
        // entry i of the other. A new label type means changing both limits.
        for (int type = 0; type <= 6; ++type)
            names << ClipLabel::toString(ClipLabel::LabelType(type));
        return names;
    }
    QList<QVariant> enumValues() const override
    {
        QList<QVariant> values;
        for (int type = 0; type <= 6; ++type)
            values << type;
        return values;
    }
};

// The clip's base audio, or empty; audio columns answer nothing under the check-state role.
boost::shared_ptr<ClipBaseAudio> baseAudio(TOVA::LazyClip& lazy, int role)
{
    boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
    return clip ? clip->getBaseAudio() : nullptr;
}

class AudioTimeCodeColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<ClipBaseAudio> const audio = baseAudio(lazy, role);
        // Asked without audioDataExists(), unlike the file name and slate columns, so a time code
        // can show where those two stay blank.
        return audio ? QVariant(audio->getAudioTimeCode()) : QVariant();
    }
};

class MatchedAudioColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<ClipBaseAudio> const audio = baseAudio(lazy, role);
        return audio && audio->audioDataExists() ? QVariant(audio->getFileName()) : QVariant();
    }
};

class AudioSlateColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<ClipBaseAudio> const audio = baseAudio(lazy, role);
        if (!audio || !audio->audioDataExists())
            return QVariant();
        // The slate position belongs to external audio. For another kind of base audio the cast
        // gives an empty pointer and the cell stays blank.
        auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(audio);
        if (!external || !external->audioDataExists())
            return QVariant();
        return qlonglong(external->getAudioSlatePosition());
    }
};

class VideoSlateColumn final : public BinTableColumnBase
{
public:
    using BinTableColumnBase::BinTableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<ClipBaseAudio> const audio = baseAudio(lazy, role);
        return audio ? QVariant(int(audio->getVideoSlateFrame())) : QVariant();
    }
};

// Serves several iXML fields with one class: the constructor takes a pointer to the text member to
// show, and data() applies it to the record of the clip at hand.
class BwfIxmlColumn final : public BinTableColumnBase
{
public:
    BwfIxmlColumn(QString name, QString bwf::ixml::*member) : BinTableColumnBase(std::move(name)), m_member(member)
    {
    }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<ClipBaseAudio> const audio = baseAudio(lazy, role);
        if (!audio || !audio->isExternalAudio() || !audio->audioDataExists())
            return QVariant();
        // Audio clip and iXML record are each tested on the way, since external audio may lack
        // either; the first missing one leaves the cell blank.
        auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(audio);
        boost::shared_ptr<AudioClipData> const file = external ? external->getAudioClip() : nullptr;
        boost::shared_ptr<bwf::ixml> const record = file ? file->GetiXml() : nullptr;
        // Dereferenced by hand because boost::shared_ptr offers no ->* operator. The text is
        // copied into the QVariant, so it outlives the record.
        return record ? QVariant((*record).*m_member) : QVariant();
    }

private:
    QString bwf::ixml::*const m_member;
};

class Clip3dOffsetColumn final : public BinTableEditableColumnBase
{
public:
    using BinTableEditableColumnBase::BinTableEditableColumnBase;
    int entryType() const override { return 1; }
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        if (role == Qt::CheckStateRole)
            return QVariant();
        // The cast doubles as the test: an absent clip and a clip that is not a Clip3d both give
        // an empty pointer and a blank cell.
        auto const clip = boost::dynamic_pointer_cast<TOVA::Clip3d>(lazy.getClip());
        return clip ? QVariant(clip->getOffsetBetweenEyes()) : QVariant();
    }
    bool setData(TOVA::LazyClip& lazy, QVariant const& value, int) override
    {
        auto const clip = boost::dynamic_pointer_cast<TOVA::Clip3d>(lazy.getClip());
        if (!clip)
            return false;
        // Stored before the two notifications, so that listeners read the new offset. Unlike the
        // frame columns, the number is passed on without limits.
        clip->setOffsetBetweenEyes(value.toInt());
        clip->boundsChanged();
        clip->colorCorrectionChanged();
        return true;
    }
};

class Clip3dXORColumn final : public BinTableEditableColumnBase
{
public:
    using BinTableEditableColumnBase::BinTableEditableColumnBase;
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        if (role == Qt::CheckStateRole)
            return QVariant();
        auto const clip = boost::dynamic_pointer_cast<TOVA::Clip3d>(lazy.getClip());
        // A clip without two eyes counts 0 frames here, where the offset column leaves its cell
        // blank.
        if (!clip || !clip->getLeftClip() || !clip->getRightClip())
            return QVariant(quint32(0));
        // Counts the frames that one eye has and the other lacks, taking the 3d clip's own length
        // as the shared part. With 100 left, 90 right and 80 shared, 20 + 10 = 30 frames stand
        // alone, the same as 100 + 90 - 160.
        long const only = clip->getLeftClip()->frame_count() + clip->getRightClip()->frame_count() -
                          2 * clip->frame_count();
        return QVariant(quint32(only));
    }
};

// Shows one property of the clip's look settings. P is the property type; the getter picks the
// property from the settings, and convertData() is the hook through which subclasses turn the raw
// value into text.
template <typename P> class LookColumn : public BinTableColumnBase
{
public:
    using Getter = boost::function<P&(ClipLookSettings*)>;
    LookColumn(QString name, Getter getter) : BinTableColumnBase(std::move(name)), m_getter(std::move(getter)) {}
    QVariant data(TOVA::LazyClip& lazy, int role) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = role == Qt::CheckStateRole ? nullptr : loadedClip(lazy);
        boost::shared_ptr<ClipLookSettings> const look = clip ? clip->getLookSettings() : nullptr;
        if (!look)
            return QVariant();
        // The getter returns a reference into the settings object, which the local shared pointer
        // keeps alive until the value has been taken out.
        return convertData(m_getter(look.get()).getAsVariant());
    }
    virtual QVariant convertData(QVariant const& value) { return value; }

private:
    Getter const m_getter;
};

template <typename E> class EnumLookColumn final : public LookColumn<ClipLookProperty::EnumPrimitiveProperty<E>>
{
public:
    using Base = LookColumn<ClipLookProperty::EnumPrimitiveProperty<E>>;
    EnumLookColumn(QString name, typename Base::Getter getter, boost::function<QString(E)> text)
        : Base(std::move(name), std::move(getter)), m_text(std::move(text))
    {
    }
    // The property delivers its value as a number; it is cast back to the enum so that the
    // matching text function can name it.
    QVariant convertData(QVariant const& value) override { return m_text(E(value.toInt())); }

private:
    boost::function<QString(E)> const m_text;
};

class CurveLookColumn final : public LookColumn<ClipLookProperty::CurveProperty>
{
public:
    using LookColumn::LookColumn;
    // A curve arrives as a list of texts, which a cell cannot show as such: the entries "a" and
    // "b" become "a,b". A value that holds no list gives an empty text.
    QVariant convertData(QVariant const& value) override { return value.toStringList().join(QLatin1Char(',')); }
};

} // namespace

// Rounds a rate to three decimals: 29.97003 becomes 29970 after scaling and rounding, and then
// 29.97. Values of other types are handed back untouched, which keeps the empty text of missing
// metadata from turning into a rate of 0.
QVariant BinTableColumns::rateValue(QVariant const& value)
{
    if (value.userType() != QMetaType::Float && value.userType() != QMetaType::Double)
        return value;
    // Rounded as a number: the bins ask this for every cell they paint.
    return std::round(value.toDouble() * 1000.0) / 1000.0;
}

BinTableColumns::BinTableColumns(bool restricted)
{
    if (restricted)
        prepareRestrictedTable();
    else
        prepareNonRestrictedTable();
}

boost::shared_ptr<BrowserTableColumn> BinTableColumns::get(int index) const
{
    // A position outside the table gives an empty pointer, which callers have to test, as
    // BinDuplicateFinder does before it starts.
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : nullptr;
}

// Takes ownership of the new object. The order of the calls fixes the positions that get() answers
// to, so a column added in the middle moves those after it.
void BinTableColumns::addColumn(BrowserTableColumn* column)
{
    std::unique_ptr<BrowserTableColumn> owned(column);
    m_columns.append(boost::shared_ptr<BrowserTableColumn>(owned.get()));
    owned.release();
}

namespace {

// The rows both tables share, by full-table number; each call makes new column objects.
BrowserTableColumn* makeRow(int row)
{
    using namespace ClipMetadata;
    using S = ClipLookSettings;
    // These helpers spare the switch below its repeated class names. The title goes in as Latin-1,
    // so a literal passed here has to stay within that character set.
    auto meta = [](char const* title, Key key) { return new MetadataColumn(QLatin1String(title), key); };
    auto metaEnum = [](char const* title, Key key, QStringList labels) {
        return new MetadataEnumColumn(QLatin1String(title), key, std::move(labels));
    };
    // The columns made here have the type "string", so aperture, focal length and the like are
    // edited and stored as plain text even where they look like numbers.
    auto user = [](char const* title, QString const& key) {
        return new UserInfoColumn(QLatin1String(title), key, QStringLiteral("string"));
    };
    // A pointer to a member function converts to the column's boost::function getter, with the
    // settings object as its first argument.
    auto floatLook = [](char const* title, S::FloatProperty& (S::*getter)()) {
        return new LookColumn<S::FloatProperty>(QLatin1String(title), getter);
    };
    // Takes a QString where floatLook takes a plain literal, because some of these titles come out
    // of the translator.
    auto boolLook = [](QString const& title, S::BoolProperty& (S::*getter)()) {
        return new LookColumn<S::BoolProperty>(title, getter);
    };
    auto textLook = [](QString const& title, S::TextProperty& (S::*getter)()) {
        return new LookColumn<S::TextProperty>(title, getter);
    };
    auto curve = [](char const* title, ClipLookProperty::CurveProperty& (S::*getter)()) {
        return new CurveLookColumn(QLatin1String(title), getter);
    };
    using namespace ClipLookTypes;
    using namespace ClipLookTypeConversions;
    namespace K = ClipZarnInfoKeys;
    // The numbers are an interface of their own: the ranges of the restricted table refer to them.
    // Inserting or renumbering a row here without adjusting those ranges puts other columns into
    // that table.
    switch (row) {
    case 1: return new NameColumn(QStringLiteral("Name"));
    case 2: return new FilenameColumn(QStringLiteral("Filename"));
    case 3: return new FilepathColumn(QStringLiteral("Path"));
    case 4: return meta("Camera", CameraId);
    case 5: return meta("Clip", ClipId);
    case 6: return meta("UUID", ClipUuid);
    case 7: return new ReelColumn(QStringLiteral("Reel"));
    case 8: return meta("Date", LocalDate);
    case 9: return meta("Abs TC", AbsoluteTimecodeStart);
    case 10: return meta("End Abs TC", AbsoluteTimecodeEnd);
    case 11: return new DurationColumn(QStringLiteral("Duration"));
    case 12: return meta("Frames", VideoFrameCount);
    case 13: return new ResolutionColumn(QStringLiteral("Resolution"));
    case 14: return meta("Project Time Base", Framerate);
    case 15: return meta("Record Frame Rate", RecordFramerate);
    case 16:
        // The labels stand in the order of the stored numbers: 0 is "Unused" and 3 is "QLM2". A
        // label may be reworded, but moving one changes what existing clips show.
        return metaEnum("Clip Original Image Pipeline", ClipDefaultColorVersion,
                        {QStringLiteral("Unused"), QStringLiteral("Legacy(Old)"), QStringLiteral("Legacy"),
                         QStringLiteral("QLM2")});
    case 17:
        // Reads the look settings, while the row before reads the clip's metadata, so the two
        // pipelines can differ for one clip.
        return new EnumLookColumn<ColorVersionType>(QStringLiteral("Clip Current Image Pipeline"), &S::ColorVersion,
                                                    &getColorVersionText);
    case 18: return new RatingColumn(QStringLiteral("Rating"));
    case 19: return meta("OSTREL", Ostrel);
    case 20:
        return metaEnum("HDR Mode", HdrMode,
                        {QStringLiteral("No HDR"), QStringLiteral("Blendlite"), QStringLiteral("Duospan")});
    case 21: return meta("HDR Stops Over", HdrStopsOver);
    case 22: return meta("Shutter(deg)", ShutterDegrees);
    case 23: return meta("Camera Model", CameraModel);
    case 24: return meta("Camera Model ID", CameraModelId);
    case 25: return meta("Camera Network Name", CameraNetworkName);
    case 26: return meta("Camera PIN", CameraPin);
    case 27: return meta("Camera Position", CameraPosition);
    case 28: return meta("Dropped Frame Count", DroppedFrameCount);
    case 29: return meta("Media Serial #", MediaSerialNumber);
    case 30: return meta("Sensor Name", SensorName);
    case 31: return meta("Sensor ID", SensorId);
    case 32:
        return metaEnum("Sensor OLPF Interchangeable", SensorOlpfInterchangeable,
                        {QStringLiteral("No"), QStringLiteral("Yes")});
    case 33: return meta("Sensor OLPF Name", SensorOlpfName);
    case 34: return meta("Sensor Sensitivity Id", SensorSensitivityId);
    case 35: return meta("Sensor Sensitivity Name", SensorSensitivityName);
    case 36: return meta("Monitor Sharpness", MonitorSharpness);
    case 37: return user("Aperture", K::aperture);
    case 38: return user("Focal Length", K::focal_length);
    case 39: return user("Focus Distance", K::focus_distance);
    case 40: return user("Lens", K::lens);
    case 41: return meta("Lens Mount", LensMount);
    case 42: return meta("Lens Brand", LensBrand);
    case 43: return meta("Lens Name", LensName);
    case 44: return meta("Lens Owner", LensOwner);
    case 45: return meta("Lens Serial Number", LensSerialNumber);
    case 46: return meta("Lens Focus Distance", LensFocusDistance);
    case 47: return meta("Lens Focus Distance Near", LensFocusDistanceNear);
    case 48: return meta("Lens Focus Distance Far", LensFocusDistanceFar);
    case 49: return user("Lens Height", K::lens_height);
    case 50: return meta("Vantrel ND Stops", VantrelNdStops);
    case 51:
        // The number in each label repeats its place in the list and has to be kept in step with
        // it by hand.
        return metaEnum("Vantrel Shutter Type", VantrelShutterType,
                        {QStringLiteral("ND Only (0)"), QStringLiteral("Soft Shutter (1)"),
                         QStringLiteral("Square Shutter (2)")});
    case 52: return meta("Timestamp", LocalTime);
    case 53: return meta("Edge TC", EdgeTimecodeStart);
    case 54: return meta("End Edge TC", EdgeTimecodeEnd);
    case 55: return meta("Media Duration", DurationTimecode);
    // Shown as the bare number, which is why the title carries the key to it.
    case 56: return meta("Timecode Pref (0=edge, 1=abs)", UserTimecodePreference);
    case 57: return new ClipInColumn(QStringLiteral("Clip In"));
    case 58: return new ClipOutColumn(QStringLiteral("Clip Out"));
    case 59: return new PosterFrameColumn(QStringLiteral("Poster Frame"));
    case 60: return user("Notes", K::notes);
    case 61: return user("Owner", K::owner);
    case 62: return user("Project", K::project);
    case 63: return user("Scene", K::scene);
    case 64: return user("Shot", K::shot);
    case 65: return user("Take", K::take);
    // Kept as "1" or "0" and not as text like the notes around it, hence a class of its own.
    case 66: return new CheckBoxIntColumn(QStringLiteral("Circle"), K::circle);
    case 67: return user("Copyright", K::copyright);
    case 68: return user("Script Notes", K::script_notes);
    case 69: return user("Camera Notes", K::cam_notes);
    case 70: return user("Edit Notes", K::edit_notes);
    case 71: return user("Post Notes", K::post_notes);
    case 72: return user("Filter", K::filter);
    case 73: return user("Scene Description", K::scene_description);
    case 74: return user("Unit", K::unit);
    case 75: return user("Production Name", K::production_name);
    case 76: return user("Location", K::location);
    case 77: return user("Director Of Photography", K::director_of_photography);
    case 78: return user("Director", K::director);
    case 79: return user("Camera Operator", K::camera_operator);
    case 80: return new AudioTimeCodeColumn(QStringLiteral("Audio Timecode"));
    case 81: return new MatchedAudioColumn(QStringLiteral("Audio"));
    case 82: return new AudioSlateColumn(QStringLiteral("Audio Slate"));
    case 83: return new VideoSlateColumn(QStringLiteral("Video Slate"));
    // The four iXML rows differ just in the member they point to; another text field of the record
    // needs no new class.
    case 84: return new BwfIxmlColumn(QStringLiteral("Audio Scene"), &bwf::ixml::scene);
    case 85: return new BwfIxmlColumn(QStringLiteral("Audio Take"), &bwf::ixml::take);
    case 86: return new BwfIxmlColumn(QStringLiteral("Audio Tape"), &bwf::ixml::tape);
    case 87: return new BwfIxmlColumn(QStringLiteral("Audio Note"), &bwf::ixml::note);
    case 88: return meta("Frame Guide X", FrameGuideTopleftX);
    case 89: return meta("Frame Guide Y", FrameGuideTopleftY);
    case 90: return meta("Frame Guide Width", FrameGuideWidth);
    case 91: return meta("Frame Guide Height", FrameGuideHeight);
    case 92: return meta("Flip Horizontal", FlipHorizontal);
    case 93: return meta("Flip Vertical", FlipVertical);
    case 94: return meta("Aspect Ratio", ClipAspectRatio);
    case 95: return meta("Aspect Ratio Numerator", ClipAspectRatioNumerator);
    case 96: return meta("Aspect Ratio Denominator", ClipAspectRatioDenominator);
    // This row and the next concern clips with two eyes and are left out of the restricted table.
    case 97: return new Clip3dOffsetColumn(QStringLiteral("3d Offset"));
    case 98: return new Clip3dXORColumn(QStringLiteral("3d XOR"));
    case 99: return meta("Frame Guide Name", FrameGuideName);
    case 100:
        return metaEnum("Genlock Setting", GenlockSetting,
                        {QStringLiteral("Not Genlocked"), QStringLiteral("Genlocked To External")});
    case 101:
        return metaEnum("Jamsync Setting", JamsyncSetting,
                        {QStringLiteral("Internal Clock"), QStringLiteral("External Clock")});
    case 102:
        return metaEnum("Linked Camera Setup", LinkedCameraSetup,
                        {QStringLiteral("Not Linked"), QStringLiteral("Slave")});
    case 103: return meta("Pixel Aspect Ratio", PixelAspectRatio);
    case 104:
        return metaEnum("Stereo Setup", StereoSetup,
                        {QStringLiteral("Not Stereo"), QStringLiteral("Left Eye"), QStringLiteral("Right Eye")});
    case 105: return meta("Firmware Version", CameraFirmwareVersion);
    case 106: return meta("Firmware Revision", CameraFirmwareRevision);
    case 107: return meta("Camera Audio Channels", AudioChannelCount);
    case 108: return meta("File Segments", ClipFileCount);
    case 109: return meta("Shutter(ms)", ShutterMs);
    case 110: return meta("Shutter(1/sec)", ShutterOneOverSeconds);
    case 111: return meta("Camera 3D Lut", Lut3d);
    // The translation is looked up under the context "QObject", which has to match the translation
    // files. It happens when the column is made, so a later change of language does not reach an
    // existing table.
    case 112: return textLook(QCoreApplication::translate("QObject", "Clip 3D Lut"), &S::CreativeLutPath);
    case 113: return boolLook(QCoreApplication::translate("QObject", "3D Lut Enabled"), &S::EnableCreativeLUT);
    case 114: return textLook(QStringLiteral("Look Name"), &S::Name);
    case 115: return floatLook("Kelvin", &S::Kelvin);
    case 116: return floatLook("Tint", &S::Tint);
    // ISO has a property type of its own and so names the template directly instead of going
    // through a helper.
    case 117: return new LookColumn<ClipLookProperty::ISOProperty>(QStringLiteral("ISO"), &S::ISO);
    case 118: return meta("ISO Calibration Version", IsoCalibrationVersion);
    case 119: return floatLook("Exposure", &S::ExposureCompensation);
    case 120: return floatLook("Exposure Adjust", &S::ExposureAdjust);
    case 121: return floatLook("Quarn", &S::Quarn);
    case 122:
        return new EnumLookColumn<ToneMapType>(QStringLiteral("Output Tone Map"), &S::OutputToneMap, &getToneMapText);
    case 123:
        return new EnumLookColumn<RollOffType>(QStringLiteral("Highlight Roll-Off"), &S::RollOff, &getRollOffText);
    case 124: return floatLook("HLQ", &S::HLQ);
    case 125: return boolLook(QStringLiteral("B.E.B."), &S::BEB);
    case 126:
        return new EnumLookColumn<FlashingPixelAdjustmentType>(QStringLiteral("Flashing Pixels Adjustment"),
                                                               &S::FlashingPixelAdjustment,
                                                               &getFlashingPixelAdjustmentText);
    case 127: return new EnumLookColumn<DetailType>(QStringLiteral("Detail"), &S::Detail, &getDetailText);
    case 128:
        return new EnumLookColumn<OLPFCompensationType>(QStringLiteral("OLPFCompensation"), &S::OLPFCompensation,
                                                        &getOLPFCompensationText);
    case 129: return new EnumLookColumn<DenoiseType>(QStringLiteral("Denoise"), &S::Denoise, &getDenoiseText);
    // The gains here and the LGG gains further down are separate properties with similar titles,
    // GainRed against LGGainRed; mixing them up compiles without complaint, as both are float
    // properties.
    case 130: return floatLook("Red Gain", &S::GainRed);
    case 131: return floatLook("Green Gain", &S::GainGreen);
    case 132: return floatLook("Blue Gain", &S::GainBlue);
    case 133: return floatLook("Saturation", &S::Saturation);
    case 134: return floatLook("Contrast", &S::Contrast);
    case 135: return floatLook("Brightness", &S::Brightness);
    case 136: return floatLook("Shadow", &S::Shadow);
    case 137:
        return new EnumLookColumn<GammaCurveType>(QStringLiteral("Gamma Space"), &S::GammaCurve, &getGammaSpaceText);
    case 138:
        return new EnumLookColumn<ColorSpaceType>(QStringLiteral("Color Space"), &S::ColorSpace, &getColorSpaceText);
    case 139: return floatLook("LGG: Lift: Red", &S::LiftRed);
    case 140: return floatLook("LGG: Lift: Green", &S::LiftGreen);
    case 141: return floatLook("LGG: Lift: Blue", &S::LiftBlue);
    case 142: return floatLook("LGG: Gamma: Red", &S::GammaRed);
    case 143: return floatLook("LGG: Gamma: Green", &S::GammaGreen);
    case 144: return floatLook("LGG: Gamma: Blue", &S::GammaBlue);
    case 145: return floatLook("LGG: Gain: Red", &S::LGGainRed);
    case 146: return floatLook("LGG: Gain: Green", &S::LGGainGreen);
    case 147: return floatLook("LGG: Gain: Blue", &S::LGGainBlue);
    // The file name comes from the clip's metadata, while the switch and the numbers that follow
    // come from the look settings.
    case 148: return meta("CDL: Filename", CdlFilename);
    case 149: return boolLook(QCoreApplication::translate("QObject", "CDL: Enabled"), &S::CdlEnabled);
    case 150: return floatLook("CDL: Power: Red", &S::PowerRed);
    case 151: return floatLook("CDL: Power: Green", &S::PowerGreen);
    case 152: return floatLook("CDL: Power: Blue", &S::PowerBlue);
    case 153: return floatLook("CDL: Slope: Red", &S::SlopeRed);
    case 154: return floatLook("CDL: Slope: Green", &S::SlopeGreen);
    case 155: return floatLook("CDL: Slope: Blue", &S::SlopeBlue);
    case 156: return floatLook("CDL: Offset: Red", &S::OffsetRed);
    case 157: return floatLook("CDL: Offset: Green", &S::OffsetGreen);
    case 158: return floatLook("CDL: Offset: Blue", &S::OffsetBlue);
    // SaturationCDL is a separate property from the Saturation that row 133 shows.
    case 159: return floatLook("CDL: Saturation", &S::SaturationCDL);
    case 160: return curve("Curve: Luma", &S::LumaCurve);
    case 161: return curve("Curve: Red", &S::RedCurve);
    case 162: return curve("Curve: Green", &S::GreenCurve);
    case 163: return curve("Curve: Blue", &S::BlueCurve);
    case 164: return new ClipLabelColumn(QStringLiteral("Label"));
    case 165: return meta("Reel ID Full", ReelIdFull);
    case 166: return meta("Reel ID 8 Character", ReelId8Character);
    // The name held in the metadata, whereas row 2 takes the name from the clip's present path;
    // the two can differ once a file has been renamed.
    case 167: return meta("Original Filename", RecordedFilename);
    default: return nullptr;
    }
}

} // namespace

void BinTableColumns::prepareNonRestrictedTable()
{
    // The upper limit has to follow the last case of makeRow(): a higher one would add empty
    // entries, a lower one would drop columns. Row n ends up at position n - 1.
    for (int row = 1; row <= 167; ++row)
        addColumn(makeRow(row));
}

void BinTableColumns::prepareRestrictedTable()
{
    // Full-table rows; the look rows come in an order of their own.
    static int const ranges[][2] = {{1, 8},     {13, 13},   {18, 33},   {37, 41},   {49, 49},   {52, 52},
                                    {60, 79},   {88, 96},   {99, 103},  {105, 106}, {109, 110}, {114, 116},
                                    {119, 119}, {130, 135}, {124, 124}, {121, 121}, {136, 136}, {117, 117},
                                    {137, 138}, {125, 125}, {160, 163}, {127, 129}, {164, 167}};
    // Both ends of a range belong to it, so {13, 13} adds a single row. Rows 1 to 8 take positions
    // 0 to 7, row 13 takes 8 and row 18 takes 9, against 12 and 17 in the full table. A stored
    // column position therefore holds just for the kind of table it came from.
    for (auto const& range : ranges)
        for (int row = range[0]; row <= range[1]; ++row)
            addColumn(makeRow(row));
}
