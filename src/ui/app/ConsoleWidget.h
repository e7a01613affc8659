/*
 * A read-only view whose scroll bar counts in lines, not pixels, fed by a model that may log from
 * another thread.
 */
#pragma once

#include "core/BoostConnectionList.h"

#include <QAbstractScrollArea>
#include <QPen>

class ConsoleWindowModel;
class QTimer;

// Draws the console model's lines, newest at the bottom, repainting at most every 250 ms.
class ConsoleWidget : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ConsoleWidget(QWidget* parent = nullptr);
    ~ConsoleWidget() override;

    int visibleLines() const { return m_visibleLines; }

signals:
    // Carries the news of a log line from the logging thread to scheduleUpdate() on the GUI
    // thread.
    void internalScheduleUpdate();

public slots:
    void scheduleUpdate();
    void doUpdate();
    void setLogEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void setupViewport(QWidget* viewport) override;

private:
    void onLogAdded();

    ConsoleWindowModel* m_model;
    QTimer* m_updateTimer;
    int m_lineHeight;
    int m_ascent;
    // Whole rows that fit the viewport; 0 until the first resize event.
    int m_visibleLines = 0;
    QPen m_pen;
    BoostConnectionList m_connections;
};
