#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QHash>
#include <QStringList>

class QCheckBox;
class QLabel;

// The modal error box. A message of a given kind comes with "Show messages like this again"; unchecked,
// that kind stays hidden for as long as this dialog object lives.
class TovaErrorDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit TovaErrorDialog(QWidget* parent = nullptr);

public slots:
    void showMessage(QString const& message);
    void showMessage(QString const& message, QString const& type);

protected:
    QLabel* m_message;
    QCheckBox* m_showAgain;

private:
    QHash<QString, bool> m_suppressed;
};

// The error box of the main window: messages posted while it is open wait in a queue, and the user's
// don't-show-again choices are kept in the preferences file (group "ignoredErrorMessages").
class TovaNonModalErrorDialog : public TovaErrorDialog
{
    Q_OBJECT
public:
    TovaNonModalErrorDialog(QWidget* parent, bool modal);
    static TovaNonModalErrorDialog* dialogFactory(QWidget* parent, bool modal);
    // The key under which a text's choice is stored: the same in every run of every build.
    static QString messageKey(QString const& message);
    QStringList pendingMessages() const { return m_pending; }

public slots:
    void postMessage(QString const& message);
    void showMessage(QString const& message);
    void showMessage(QString const& message, QString const& messageHash);
    void accept() override;

private:
    QString m_currentKey;
    bool m_modal;
    QStringList m_pending;
};
