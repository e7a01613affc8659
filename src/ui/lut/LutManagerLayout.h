#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

// Stacks its items from the top of the managed widget, each at its size-hint height, without stretch.
class LutManagerLayout : public QLayout
{
    Q_OBJECT
public:
    enum SizeType { MinimumSize, SizeHint };

    explicit LutManagerLayout(QWidget* parent = nullptr);
    ~LutManagerLayout() override;

    void addItem(QLayoutItem* item) override;
    void add(QLayoutItem* item) { addItem(item); }
    int count() const override { return m_items.size(); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return false; }
    void setGeometry(QRect const& rect) override;
    QSize sizeHint() const override { return calculateSize(SizeHint); }
    QSize minimumSize() const override { return calculateSize(MinimumSize); }
    QSize calculateSize(SizeType type) const;

private:
    QList<QLayoutItem*> m_items;
};

// The LUT manager's lists container: as tall as its child widgets ask.
class LutManagerListsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LutManagerListsWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    QSize sizeHint() const override;
    void calculateSize();
};
