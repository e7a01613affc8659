#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

// One bin as the older bin list kept it.
struct BinPersistedData
{
    QString id;
    QString name;
    QStringList fileNames;
    QStringList tableColumns;
    QStringList restrictedTableColumns;
    QString viewType;
};

// The older bin list, in its stored order.
class BinListPersistedData
{
public:
    BinListPersistedData() = default;
    void addBin(boost::shared_ptr<BinPersistedData> const& bin) { m_bins << bin; }
    QList<boost::shared_ptr<BinPersistedData>> const& bins() const { return m_bins; }

private:
    QList<boost::shared_ptr<BinPersistedData>> m_bins;
};
