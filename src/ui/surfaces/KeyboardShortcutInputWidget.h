#pragma once

#include <QKeySequence>
#include <QWidget>

class QLineEdit;

// Captures one key combination from the keyboard; the field never holds more than one chord. A reset
// button beside it asks for the action's default shortcuts.
class KeyboardShortcutInputWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardShortcutInputWidget(QWidget* parent = nullptr);

    // Shows the sequence and forgets what was captured; emits nothing.
    void setKeySequence(QKeySequence const& sequence);
    QKeySequence getKeySequence() const;

public slots:
    void clear();

signals:
    void shortcutChanged(QKeySequence const& sequence);
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void keyPressed(QKeyEvent* event);

    QLineEdit* m_lineEdit;
    int m_keyCombination = 0;
};
