#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QMessageBox>

class QLabel;

// An information box with one OK button; built, not shown.
class TovaMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    TovaMessageBox(QString const& text, QString const& title, QWidget* parent = nullptr);
    // 1 when OK closed the box.
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts a text of more lines than the screen holds into a scrolling part at once, without laying it out
    // in the label; false when it is not so long.
    bool scrollManyLines(QString const& text);
    // Puts a text too long for the screen into a scrolling part that fits it.
    void fitTheScreen();
    // Wraps a text wider than a readable line and fixes the box to what the wrapped text needs.
    void fitTheText();
    // True once the text is in its scrolling part.
    bool scrolls() const;
    // Shows the label's text in a scrolling view in the label's place, `textWidth` wide where it fits.
    void showScrolling(QLabel& label, int textWidth, QRect const& area);

    QAbstractButton* m_ok = nullptr;
};

// A question: exec() gives 1 for Yes (or Return) and 0 for No (or Escape).
class TovaYesNoMessageBox : public TovaDialog
{
    Q_OBJECT
public:
    TovaYesNoMessageBox(QString const& text, QString const& title, QWidget* parent = nullptr);

protected:
    TovaYesNoMessageBox(QString const& text, QString const& title, QString const& acceptCaption,
                        QString const& rejectCaption, QWidget* parent);
};

// A question with two given captions: exec() gives 1 for the first button and 0 for the second.
class TovaTwoButtonMessageBox : public TovaYesNoMessageBox
{
    Q_OBJECT
public:
    TovaTwoButtonMessageBox(QString const& text, QString const& title, QString const& acceptCaption,
                            QString const& rejectCaption, QWidget* parent = nullptr);
    // The second button is the default: Return gives it, as Escape does.
    void makeSecondDefault();
};

// A question with a third answer beside its two: exec() gives 1 for the first button, 2 for the third
// and 0 for the second (or Escape).
class TovaThreeButtonMessageBox : public TovaYesNoMessageBox
{
    Q_OBJECT
public:
    TovaThreeButtonMessageBox(QString const& text, QString const& title, QString const& acceptCaption,
                              QString const& rejectCaption, QString const& thirdCaption,
                              QWidget* parent = nullptr);
};
