/*
 * Declares the marker interface, its one implementation, and the static helpers that create
 * markers and turn their types into text. Callers get a marker from MarkerFactory and work with it
 * through a shared pointer to K7QMarker, so they need not name FrameMarker. A marker can carry
 * several types at once, held as a list.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <cstdint>

// The fixed 32-bit underlying type lets a MarkerType hold values that are no enumerator, such as
// the -1 that fromKeyString() answers for an unknown text.
enum MarkerType : std::int32_t
{
    MarkerGeneral = 0,
    MarkerK7qStill = 1
};

// A marker on one frame of a clip: name, comment, rating 0 to 5, types, identifier, thumbnail switch.
class K7QMarker
{
public:
    virtual ~K7QMarker() = default;
    virtual boost::shared_ptr<K7QMarker> copy() const = 0;
    virtual long getFrameNumber() const = 0;
    // In and out are the first and last frame covered; a FrameMarker answers its one frame for
    // both.
    virtual long getIn() const = 0;
    virtual long getOut() const = 0;
    virtual QString getName() const = 0;
    virtual QString getComment() const = 0;
    virtual int getRating() const = 0;
    virtual QList<MarkerType> getTypes() const = 0;
    virtual QString getId() const = 0;
    virtual void setFrameNumber(long frame) = 0;
    virtual void setName(QString const& name) = 0;
    virtual void setComment(QString const& comment) = 0;
    virtual void setRating(int rating) = 0;
    virtual void addType(MarkerType type) = 0;
    virtual bool containsType(MarkerType type) = 0;
    virtual void removeType(MarkerType type) = 0;
    virtual void setTypes(QList<MarkerType> const& types) = 0;
    virtual bool isThumbnailVisible() = 0;
    virtual void setThumbnailVisible(bool visible) = 0;
};

namespace MarkerNamespace {

// Holds its state by value and has no locking of its own. Moving it with setFrameNumber() moves in
// and out along with it, since all three read m_frame.
class FrameMarker : public K7QMarker
{
public:
    // Stores the rating as it comes; only setRating() limits it to 0 to 5.
    FrameMarker(long frame, int rating, QString name, QString comment, QString id);

    boost::shared_ptr<K7QMarker> copy() const override;
    long getFrameNumber() const override { return m_frame; }
    long getIn() const override { return m_frame; }
    long getOut() const override { return m_frame; }
    QString getName() const override { return m_name; }
    QString getComment() const override { return m_comment; }
    int getRating() const override { return m_rating; }
    QList<MarkerType> getTypes() const override { return m_types; }
    // Made on first request and kept for the marker's lifetime.
    QString getId() const override;
    void setFrameNumber(long frame) override { m_frame = frame; }
    void setName(QString const& name) override { m_name = name; }
    void setComment(QString const& comment) override { m_comment = comment; }
    void setRating(int rating) override;
    // Adding a type the marker already has changes nothing.
    void addType(MarkerType type) override;
    bool containsType(MarkerType type) override { return m_types.contains(type); }
    void removeType(MarkerType type) override { m_types.removeOne(type); }
    // Replaces the whole list as given, without the duplicate check addType() makes.
    void setTypes(QList<MarkerType> const& types) override { m_types = types; }
    bool isThumbnailVisible() override { return m_thumbnailVisible; }
    void setThumbnailVisible(bool visible) override { m_thumbnailVisible = visible; }

private:
    long m_frame;
    QList<MarkerType> m_types;
    QString m_name;
    QString m_comment;
    // Mutable because the const getId() fills it in when it is still empty.
    mutable QString m_id;
    int m_rating;
    bool m_thumbnailVisible = true;
};

} // namespace MarkerNamespace

class MarkerFactory
{
public:
    // The rating is kept as given, unclamped; an empty id is made on first request.
    static boost::shared_ptr<K7QMarker> makeMarker(long frame, int rating, QString const& name,
                                                   QString const& comment, QString const& id);
};

// Key strings are the form that can be read back; the descriptive ones are for people to read.
class MarkerConversions
{
public:
    static QString toDescriptiveString(MarkerType type);
    static QStringList toDescriptiveStrings(QList<MarkerType> const& types);
    // Empty for a type outside the table.
    static QString toKeyString(MarkerType type);
    static QStringList toKeyStrings(QList<MarkerType> const& types);
    // -1 for a text outside the table.
    static MarkerType fromKeyString(QString const& text);
    static QList<MarkerType> fromKeyStrings(QStringList const& texts);
};
