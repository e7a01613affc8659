#pragma once

#include <QSplitter>

// A splitter whose first pane keeps its size while the window resizes; only a drag of the first handle
// changes it.
class FixedSizeSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit FixedSizeSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    // Called once, after the panes have been added.
    void init();

signals:
    void handleMoved(int firstSize);

public slots:
    void setFirstMinSize(int size);
    void setFirstSize(int size);

protected:
    QSplitterHandle* createHandle() override;
};

class FixedSizeSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    FixedSizeSplitterHandle(Qt::Orientation orientation, QSplitter* splitter);
    void setFirstMinSize(int size);
    void setFirstSize(int size);

signals:
    void handleMoved(int firstSize);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* firstPane() const;
    int firstPaneSize() const;

    int m_firstMinSize = 0;
};
