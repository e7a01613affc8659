/*
 * Implements the single-frame marker, the factory that hands it out behind the K7QMarker
 * interface, and the conversions between marker types and text. Key strings go both ways through
 * one table, while descriptive strings are for display and have no way back. The list conversions
 * work item by item and keep length and order.
 */
#include "clip/K7QMarker.h"

#include "core/ZarnUuid.h"

#include <algorithm>

namespace MarkerNamespace {

FrameMarker::FrameMarker(long frame, int rating, QString name, QString comment, QString id)
    : m_frame(frame), m_name(std::move(name)), m_comment(std::move(comment)), m_id(std::move(id)),
      m_rating(rating)
{
}

boost::shared_ptr<K7QMarker> FrameMarker::copy() const
{
    // The empty id makes getId() generate a new one for the copy, so original and copy are told
    // apart.
    boost::shared_ptr<FrameMarker> marker(new FrameMarker(m_frame, m_rating, m_name, m_comment, QString()));
    marker->m_types = m_types;
    return marker;
}

QString FrameMarker::getId() const
{
    if (m_id.isEmpty())
        m_id = ZarnUuid::generateUuid();
    return m_id;
}

void FrameMarker::setRating(int rating)
{
    // Out-of-range ratings move to the nearest end: 7 becomes 5 and -2 becomes 0.
    m_rating = std::clamp(rating, 0, 5);
}

void FrameMarker::addType(MarkerType type)
{
    if (!m_types.contains(type))
        m_types.append(type);
}

} // namespace MarkerNamespace

boost::shared_ptr<K7QMarker> MarkerFactory::makeMarker(long frame, int rating, QString const& name,
                                                       QString const& comment, QString const& id)
{
    return boost::shared_ptr<K7QMarker>(new MarkerNamespace::FrameMarker(frame, rating, name, comment, id));
}

namespace {

struct KeyEntry
{
    MarkerType type;
    char const* key;
};

// A type without an entry here gets an empty key and cannot be read back from text.
const KeyEntry kKeys[] = {{MarkerGeneral, "general"}, {MarkerK7qStill, "k7qstill"}};

} // namespace

QString MarkerConversions::toDescriptiveString(MarkerType type)
{
    switch (type) {
    case MarkerGeneral:
        return QStringLiteral("Marker");
    case MarkerK7qStill:
        return QStringLiteral("K7Q Marker");
    }
    return QStringLiteral("Unknown");
}

QStringList MarkerConversions::toDescriptiveStrings(QList<MarkerType> const& types)
{
    QStringList texts;
    for (MarkerType type : types)
        texts << toDescriptiveString(type);
    return texts;
}

QString MarkerConversions::toKeyString(MarkerType type)
{
    for (KeyEntry const& entry : kKeys) {
        if (entry.type == type)
            return QLatin1String(entry.key);
    }
    return QString();
}

QStringList MarkerConversions::toKeyStrings(QList<MarkerType> const& types)
{
    QStringList texts;
    for (MarkerType type : types)
        texts << toKeyString(type);
    return texts;
}

MarkerType MarkerConversions::fromKeyString(QString const& text)
{
    for (KeyEntry const& entry : kKeys) {
        if (text == QLatin1String(entry.key))
            return entry.type;
    }
    // Matches no enumerator, so toDescriptiveString() answers "Unknown" for it and toKeyString()
    // an empty string.
    return MarkerType(-1);
}

QList<MarkerType> MarkerConversions::fromKeyStrings(QStringList const& texts)
{
    QList<MarkerType> types;
    for (QString const& text : texts)
        types << fromKeyString(text);
    // Unknown texts stay in the list as -1: "general", "x" gives 0, -1.
    return types;
}
