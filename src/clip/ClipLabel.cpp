/*
 * Keeps a clip's colour label under a read-write lock and translates it to and from text through
 * one table. The instance setters parse text first and then go through `setType`, which takes the
 * lock and marks the label as set. The static conversions touch only constant data and need no
 * lock. Table rows, colours and enum values share the same indexes, so they must change together.
 */
#include "clip/ClipLabel.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <array>

namespace {

struct LabelForms
{
    char const* display;
    char const* key;
    char const* fcpxml;
    char const* xmp;
};

// Indexed by label value 0 to 6.
constexpr std::array<LabelForms, 7> kForms = {{{"None", "none", "", ""},
                                               {"Orange", "orange", "Good Take", "Yellow"},
                                               {"Red", "red", "Best Take", "Red"},
                                               {"Blue", "blue", "Alternate Shots", "Blue"},
                                               {"Purple", "purple", "Interviews", "Purple"},
                                               {"Green", "green", "B Roll", "Green"},
                                               {"None", "none", "", ""}}};

LabelForms const& formsOf(ClipLabel::LabelType type)
{
    // The negative test comes before the cast, since a negative value would turn into a huge
    // index. Out-of-range values use the row of None.
    return type >= 0 && std::size_t(type) < kForms.size() ? kForms[std::size_t(type)] : kForms[0];
}

// Only the five named colours (1 to 5) parse; everything else is 0.
template <typename Field> ClipLabel::LabelType parse(QString const& text, Field field)
{
    // Matching is exact and case-sensitive: the XMP text "Yellow" matches row 1 and gives Orange.
    // Rows 0 and 6 are skipped because their texts are identical and could not tell None from
    // Grey.
    for (int value = ClipLabel::Orange; value <= ClipLabel::Green; ++value) {
        if (text == QLatin1String(kForms[std::size_t(value)].*field))
            return ClipLabel::LabelType(value);
    }
    return ClipLabel::None;
}

} // namespace

ClipLabel::LabelType ClipLabel::getType() const
{
    QReadLocker lock(&m_lock);
    return m_labelType;
}

bool ClipLabel::isSet() const
{
    QReadLocker lock(&m_lock);
    return m_isSet;
}

void ClipLabel::setType(LabelType type)
{
    QWriteLocker lock(&m_lock);
    m_labelType = type;
    // Choosing None also counts as set, so a later `setTypeIfNotSet` leaves it alone.
    m_isSet = true;
}

void ClipLabel::setTypeIfNotSet(LabelType type)
{
    // The test and the write share one write lock; otherwise two threads could both find the label
    // unset and the second would overwrite the first.
    QWriteLocker lock(&m_lock);
    if (m_isSet)
        return;
    m_labelType = type;
    m_isSet = true;
}

void ClipLabel::setFromKeyString(QString const& text)
{
    // Unlike the two setters below, unknown text here stores None and marks the label as set.
    setType(fromKeyString(text));
}

void ClipLabel::setFromFCPXMLString(QString const& text)
{
    // None is 0 and so tests false, which leaves both the label and its set flag as they were.
    if (LabelType type = fromFCPXMLString(text))
        setType(type);
}

void ClipLabel::setFromXMPString(QString const& text)
{
    if (LabelType type = fromXMPString(text))
        setType(type);
}

boost::shared_ptr<ClipLabel> ClipLabel::copy() const
{
    boost::shared_ptr<ClipLabel> label(new ClipLabel);
    // Only the source needs the lock, as no other thread can reach the new label yet. Both fields
    // are read under it so they belong together.
    QReadLocker lock(&m_lock);
    label->m_labelType = m_labelType;
    label->m_isSet = m_isSet;
    return label;
}

QString ClipLabel::toString(LabelType type)
{
    return QLatin1String(formsOf(type).display);
}

QString ClipLabel::toKeyString(LabelType type)
{
    return QLatin1String(formsOf(type).key);
}

QString ClipLabel::toFCPXMLString(LabelType type)
{
    return QLatin1String(formsOf(type).fcpxml);
}

QString ClipLabel::toXMPString(LabelType type)
{
    return QLatin1String(formsOf(type).xmp);
}

QColor ClipLabel::toColor(LabelType type)
{
    // A function-local static: built once, safely, whichever thread asks first.
    static const std::array<QColor, 7> colors = {
        {QColor(0, 0, 0, 0), QColor(255, 165, 0, 80), QColor(255, 0, 0, 80), QColor(0, 0, 255, 80),
         QColor(160, 32, 240, 80), QColor(0, 255, 0, 80), QColor(70, 70, 70, 175)}};
    if (type < 0 || std::size_t(type) >= colors.size())
        return QColor(0, 0, 0, 0);
    return colors[std::size_t(type)];
}

ClipLabel::LabelType ClipLabel::fromKeyString(QString const& text)
{
    return parse(text, &LabelForms::key);
}

ClipLabel::LabelType ClipLabel::fromFCPXMLString(QString const& text)
{
    return parse(text, &LabelForms::fcpxml);
}

ClipLabel::LabelType ClipLabel::fromXMPString(QString const& text)
{
    return parse(text, &LabelForms::xmp);
}
