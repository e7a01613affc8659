#pragma once

#include <QCheckBox>

class TovaCheckBoxEventFilter;

// The check box of the grading panels: set from code without signals, Alt-click reports optionClicked()
// instead of toggling, and the wheel can be left to a scrolling parent until the box has focus.
class TovaCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TovaCheckBox(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false);
    TovaCheckBox(QString const& text, QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false);

    void setIgnoreUnfocusedWheel(bool ignore);
    bool shouldIgnoreUnfocusedWheel() const { return m_ignoreUnfocusedWheel; }

signals:
    void optionClicked();

public slots:
    void setValue(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_ignoreUnfocusedWheel = false;
    TovaCheckBoxEventFilter* m_filter = nullptr;
};

class TovaCheckBoxEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit TovaCheckBoxEventFilter(TovaCheckBox* checkBox);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TovaCheckBox* m_checkBox;
};
