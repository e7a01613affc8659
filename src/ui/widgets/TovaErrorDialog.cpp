/*
 * Shows error messages with a check box that can silence them. The base dialog blocks in exec()
 * and remembers silenced types in memory. The derived one finds the choice in the settings under a
 * hash of the text; accept() stores a refusal there and then passes on the oldest message that
 * postMessage() queued.
 */
#include "ui/widgets/TovaErrorDialog.h"

#include "core/TovaSettings.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

namespace {

QString const IgnoredGroup = QStringLiteral("ignoredErrorMessages");

} // namespace

TovaErrorDialog::TovaErrorDialog(QWidget* parent)
    : TovaDialog(parent), m_message(new QLabel),
      m_showAgain(new QCheckBox(QStringLiteral("Show messages like this again")))
{
    setWindowTitle(QStringLiteral("Error"));
    auto* ok = new TovaPushButton(QStringLiteral("OK"));
    TovaWidgetFactory::setFixedSizeFittingText(ok, QSize(90, 28));
    // accept() is virtual, so in TovaNonModalErrorDialog this button runs the override that stores
    // the choice.
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addStretch(1);
    TovaWidgetFactory::newOkCancelShortcuts(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addSpacing(5);
    layout->addWidget(m_showAgain);
    layout->addSpacing(5);
    layout->addLayout(row);
    layout->addSpacing(10);
    setFixedSize();
}

void TovaErrorDialog::showMessage(QString const& message)
{
    m_message->setText(message);
    m_showAgain->hide();
    exec();
}

void TovaErrorDialog::showMessage(QString const& message, QString const& type)
{
    // A type not seen before is inserted as false, so its first message is shown.
    if (m_suppressed[type]) {
        return;
    }
    m_message->setText(message);
    m_showAgain->setChecked(true);
    m_showAgain->show();
    exec();
    // exec() returns only after the dialog closes, so the check box now holds the user's answer.
    m_suppressed[type] = !m_showAgain->isChecked();
}

TovaNonModalErrorDialog::TovaNonModalErrorDialog(QWidget* parent, bool modal)
    : TovaErrorDialog(parent), m_modal(modal)
{
    setWindowModality(Qt::NonModal);
    setFixedSize();
}

TovaNonModalErrorDialog* TovaNonModalErrorDialog::dialogFactory(QWidget* parent, bool modal)
{
    return new TovaNonModalErrorDialog(parent, modal);
}

QString TovaNonModalErrorDialog::messageKey(QString const& message)
{
    std::uint64_t h = 0;
    for (char const byte : message.toUtf8()) {
        // Each byte counts as a signed 8-bit number, sign-extended: stored keys depend on it.
        auto const b = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(byte)));
        // The order of the bytes matters, since each step mixes in the hash so far. An empty text
        // gives "0"; "A" is byte 65 and gives 0x9E3779B9 + 65, stored as "2654435834".
        h ^= b + 0x9E3779B9ULL + (h << 6) + (h >> 2);
    }
    return QString::number(static_cast<qulonglong>(h));
}

void TovaNonModalErrorDialog::postMessage(QString const& message)
{
    if (isVisible()) {
        m_pending.append(message);
    } else {
        showMessage(message);
    }
}

void TovaNonModalErrorDialog::showMessage(QString const& message)
{
    showMessage(message, messageKey(message));
}

void TovaNonModalErrorDialog::showMessage(QString const& message, QString const& messageHash)
{
    TovaSettings settings;
    settings.beginGroup(IgnoredGroup);
    m_currentKey = messageHash;
    // Only refusals are stored, so a missing key means that the message is shown.
    if (settings.value(messageHash, true).toBool()) {
        m_message->setText(message);
        m_showAgain->setChecked(true);
        m_showAgain->show();
        if (m_modal) {
            exec();
        } else {
            show();
        }
    }
    activateWindow();
    settings.endGroup();
}

void TovaNonModalErrorDialog::accept()
{
    {
        // The inner block ends this settings object before showMessage() below creates its own.
        TovaSettings settings;
        settings.beginGroup(IgnoredGroup);
        if (!m_showAgain->isChecked() && !m_currentKey.isEmpty()) {
            settings.setValue(m_currentKey, false);
        }
        settings.endGroup();
    }
    // The dialog must be hidden before the next message is shown in it.
    QDialog::accept();
    if (!m_pending.isEmpty()) {
        showMessage(m_pending.takeFirst());
    }
}
