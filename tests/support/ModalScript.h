// Answers the real modal dialogs of a test from a timer, one script step per dialog, as a user would.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace pellix::test {
// Every label and message text of a dialog, joined by new lines.
inline QString dialogText(QWidget* dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        return box->text();
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

inline QAbstractButton* findButton(QWidget* dialog, QString const& caption)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == caption)
            return button;
    }
    return nullptr;
}

// Answers the modal dialogs one after the other, as they become the active modal widget. A step sees
// each new modal widget and tells whether it handled it; progress dialogs are passed over. A modal widget
// that no step takes is rejected after 20 s so that a failing test cannot hang.
class ModalScript
{
public:
    struct Seen
    {
        QString title;
        QString text;
    };
    using Step = std::function<bool(QWidget*)>;

    ModalScript()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    // A dialog that no step took is a failure of the test that ran it.
    ~ModalScript()
    {
        for (QString const& text : m_unexpected)
            ADD_FAILURE() << "unexpected dialog " << text.toStdString();
    }

    ModalScript& then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // A box or question with this title; the button with this caption is clicked.
    ModalScript& answer(QString const& title, QString const& button)
    {
        return then([this, title, button](QWidget* dialog) {
            if (dialog->windowTitle() != title)
                return false;
            QAbstractButton* target = findButton(dialog, button);
            if (!target)
                return false;
            m_seen.push_back({dialog->windowTitle(), dialogText(dialog)});
            target->click();
            return true;
        });
    }
    // A file dialog: the path is chosen, or the dialog cancelled when the path is empty.
    ModalScript& chooseFile(QString const& path, QString* caption = nullptr, QString* start = nullptr)
    {
        return then([path, caption, start](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog)
                return false;
            if (caption)
                *caption = dialog->windowTitle();
            if (start)
                *start = dialog->directory().absolutePath();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the name field, as a user would (selectFile drops a trailing dot).
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(path);
                else
                    dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
            }
            return true;
        });
    }

    bool done() const { return m_steps.empty(); }
    std::vector<Seen> const& seen() const { return m_seen; }
    std::vector<QString> const& unexpected() const { return m_unexpected; }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The same dialog is offered again once another modal widget came and went in between.
        if (modal == m_last)
            return;
        if (qobject_cast<QProgressDialog*>(modal))
            return;
        if (m_last && modal != m_last)
            m_last = nullptr;
        if (!m_steps.empty() && m_steps.front()(modal)) {
            m_steps.pop_front();
            m_last = modal;
            m_waiting.invalidate();
            return;
        }
        if (m_waitingFor != modal) {
            m_waitingFor = modal;
            m_waiting.start();
        } else if (m_waiting.isValid() && m_waiting.elapsed() > 20000) {
            m_unexpected.push_back(modal->windowTitle() + QStringLiteral(": ") + dialogText(modal));
            m_last = modal;
            QMetaObject::invokeMethod(modal, "reject");
        }
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
    QPointer<QWidget> m_waitingFor;
    QElapsedTimer m_waiting;
    std::vector<Seen> m_seen;
    std::vector<QString> m_unexpected;
};

} // namespace pellix::test
