#pragma once

#include <QWidget>

class QPushButton;

// "Show Log File..." and "Clear" for the status panel.
class StatusPanelToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPanelToolbar(QWidget* parent = nullptr);

    QPushButton* showLogFileButton() const { return m_showLogFile; }
    QPushButton* clearButton() const { return m_clear; }

signals:
    void showLogFile();
    void clearClicked();

private:
    QPushButton* m_showLogFile;
    QPushButton* m_clear;
};
