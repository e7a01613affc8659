// Finds the clips of a bin tree that repeat a value of one column: the first clip with a value is kept, every
// later one with an equal value is reported. A one-shot object: it reports once from start() and deletes itself.
#pragma once

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <boost/shared_ptr.hpp>

class BinTreeModel;
class BrowserTableColumn;
namespace TOVA {
class LazyClip;
}

class BinDuplicateFinder : public QObject
{
    Q_OBJECT
public:
    // The distinct values met so far, grouped by type. A value is looked up by its text among seen values of
    // its own type where that text decides equality, and compared one by one with the rest, so the answers
    // are those of comparing with every seen value in turn while a column of one type costs a hash lookup.
    class SeenValues
    {
    public:
        // True when a value equal to this one was seen before; otherwise it is remembered.
        bool seenBefore(QVariant const& value);

    private:
        struct OfType
        {
            QSet<QString> texts;
            QList<QVariant> values;
        };
        QHash<int, OfType> m_byType;
    };

    BinDuplicateFinder(BinTreeModel* model, int column, QModelIndex const& root, QObject* parent);

    void start();
    void findDuplicates();

signals:
    void duplicatesFound(QList<QModelIndex> const& duplicates, QString const& fieldName);

private:
    void findDuplicates(QModelIndex const& index);

    BinTreeModel* const m_model;
    int const m_columnNumber;
    QPersistentModelIndex const m_root;
    QList<boost::shared_ptr<TOVA::LazyClip>> m_clips;
    boost::shared_ptr<BrowserTableColumn> m_column;
    SeenValues m_seenValues;
    QList<QModelIndex> m_duplicates;
};
