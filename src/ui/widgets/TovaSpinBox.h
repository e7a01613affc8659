#pragma once

#include <QSpinBox>

class QAbstractSpinBox;
class QKeyEvent;
class QTimer;

// The text a field showed when code last gave it a value, the user last committed one, or the field was
// entered: a field left with that text was not edited, whatever its value would round to.
class SettledText
{
public:
    void settle(QAbstractSpinBox const& box);
    // True when the text changed since it settled (or it never did); it settles on the text now.
    bool takeEdit(QAbstractSpinBox const& box);

private:
    QString m_text;
    bool m_settled = false;
};

// The integer spin box: besides every value change it reports a finished change as an old/new delta,
// 500 ms after the last change and only for at least one step; values set from code report nothing.
class TovaSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit TovaSpinBox(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false,
                         bool showButtons = false);

    void setRange(int minimum, int maximum);
    void forceTimeout();
    // Reports a change whose report is still to come now, as leaving the field does.
    void endPendingDelta();
    void setIgnoreUnfocusedWheel(bool ignore);
    bool shouldIgnoreUnfocusedWheel() const { return m_ignoreUnfocusedWheel; }
    void setBlockUpdate(bool block) { m_blockUpdate = block; }
    QString textFromValue(int value) const override { return QSpinBox::textFromValue(value); }
    // A number past the range is typed whole and, committed, held at the range's end.
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    // Whether the text was edited since code set it, the user committed it or the field was entered; the
    // text it holds now counts as committed.
    bool takeTextEdit() { return m_settled.takeEdit(*this); }
    // The text it holds now counts as committed: the value it shows is the one the model holds.
    void settleText() { m_settled.settle(*this); }

signals:
    void valueDelta();
    void valueDelta(int oldValue, int newValue);
    void wheelMoved(int value);

public slots:
    // Sets the value and makes it the delta base, so no delta follows.
    void setSpinValue(int value);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void onValueChanged(int value);
    void onChangeTimeout();

private:
    int m_deltaBase = 0;
    int m_current = 0;
    bool m_blockUpdate = false;
    bool m_deltaTracking = true;
    QTimer* m_deltaTimer;
    bool m_ignoreUnfocusedWheel;
    SettledText m_settled;
};

// Gives every spin box the same keys: Up and Down step and commit, no single-key shortcut of the
// application fires while the box receives keys, and Ctrl and Alt keys never type. Those keys reach the
// menus unless the box's text field edits with them, committing first what was typed; undo and redo are
// the field's only while it holds typed text or an edit to take back. The wheel reaches the box only while
// it has focus.
class SpinBoxEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit SpinBoxEventFilter(QObject* parent = nullptr);
    void setSpinBox(QAbstractSpinBox* spinBox);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Steps on Up or Down (when the box has focus) and posts a commit; true for those two keys.
    bool onKeyPress(QKeyEvent* event);
    // Whether the box's text differs from what its value shows: typed and not yet committed.
    static bool holdsTypedText(QAbstractSpinBox const* box);
    // Takes the typed text as the box's value, as Return does, with the change's delta at once.
    static void commitTypedText(QAbstractSpinBox* box);
    // Commits what was typed into the field that holds the keyboard, as leaving it does: called before the
    // program, a window or a project decides whether anything is unsaved, on roads that take no focus.
    static void commitFocusedField();
    // Whether a field would type the key: printable text without Ctrl, Alt or Meta.
    static bool typesText(QKeyEvent const* event);
    // Clears the text field's own undo history after a commit, keeping its text, cursor and selection.
    static void forgetTypedEdits(QAbstractSpinBox* box);

private:
    QAbstractSpinBox* m_spinBox = nullptr;
};

// The numeric text box: a spin box without buttons, styled by the application style sheet.
class TovaTextBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit TovaTextBox(QWidget* parent = nullptr);
};
