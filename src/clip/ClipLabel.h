#pragma once

#include <QColor>
#include <QReadWriteLock>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>

// The colour label of a clip with its display, key, Final Cut XML and XMP text forms. Read from decode,
// export and GUI threads; every accessor holds the lock for its one access only.
class ClipLabel
{
public:
    enum LabelType : std::int32_t
    {
        None = 0,
        Orange = 1,
        Red = 2,
        Blue = 3,
        Purple = 4,
        Green = 5,
        Grey = 6
    };

    ClipLabel() = default;
    ClipLabel(ClipLabel const&) = delete;
    ClipLabel& operator=(ClipLabel const&) = delete;

    LabelType getType() const;
    bool isSet() const;
    QString getAsString() const { return toString(getType()); }
    QString getAsKeyString() const { return toKeyString(getType()); }
    QString getAsFCPXMLString() const { return toFCPXMLString(getType()); }
    QString getAsXMPString() const { return toXMPString(getType()); }
    QColor getAsColor() const { return toColor(getType()); }

    void setType(LabelType type);
    void setTypeIfNotSet(LabelType type);
    void setFromKeyString(QString const& text);
    // Texts outside the table change nothing.
    void setFromFCPXMLString(QString const& text);
    void setFromXMPString(QString const& text);
    boost::shared_ptr<ClipLabel> copy() const;

    static QString toString(LabelType type);
    static QString toKeyString(LabelType type);
    static QString toFCPXMLString(LabelType type);
    static QString toXMPString(LabelType type);
    // Values beyond the table are fully transparent.
    static QColor toColor(LabelType type);
    static LabelType fromKeyString(QString const& text);
    static LabelType fromFCPXMLString(QString const& text);
    static LabelType fromXMPString(QString const& text);

private:
    LabelType m_labelType = None;
    mutable QReadWriteLock m_lock;
    bool m_isSet = false;
};
