#pragma once

#include <QList>
#include <QMimeData>
#include <QModelIndex>
#include <QString>

// Drag payload of preset items inside the application: the dragged indexes and the payload's type.
class PresetInternalMimeData
{
public:
    PresetInternalMimeData(QList<QModelIndex> const& indexes, QString const& mimeType)
        : m_indexes(indexes), m_mimeType(mimeType)
    {
    }
    virtual ~PresetInternalMimeData() = default;

    virtual QList<QModelIndex> indexList() const { return m_indexes; }
    virtual void setIndexList(QList<QModelIndex> const& indexes) { m_indexes = indexes; }
    virtual QString getMimeType() const { return m_mimeType; }

private:
    QList<QModelIndex> m_indexes;
    QString m_mimeType;
};

// The payload a preset tree makes unless its panel gives its own; it reports its type with empty data.
class DefaultPresetInternalMimeData : public QMimeData, public PresetInternalMimeData
{
    Q_OBJECT
public:
    DefaultPresetInternalMimeData(QList<QModelIndex> const& indexes, QString const& mimeType)
        : PresetInternalMimeData(indexes, mimeType)
    {
        setData(mimeType, QByteArray());
    }
};
