#pragma once

#include <QListView>

class QAbstractItemModel;

// One LUT list of the LUT manager: as tall as its rows up to ten, nothing when collapsed.
class LutManagerListView : public QListView
{
    Q_OBJECT
public:
    LutManagerListView(int id, QWidget* parent = nullptr);

    int id() const { return m_id; }
    void setModel(QAbstractItemModel* model) override;
    // The row of the first selected index, or -1.
    int index() const;
    void collapse(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentLutChanged(int id, QModelIndex const& current, QModelIndex const& previous);

private:
    int m_id;
    QAbstractItemModel* m_model = nullptr;
    bool m_collapsed = false;
};
