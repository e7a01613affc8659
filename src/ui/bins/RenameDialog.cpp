/*
 * Asks for a new name in a one-field form. getName builds the dialog, runs it modally and returns
 * the field's text together with whether it was accepted; Restore Default only fills the field, so
 * the name still has to be accepted.
 */
#include "ui/bins/RenameDialog.h"

#include "ui/bins/BinDialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

RenameDialog::RenameDialog(QString const& title, QString const& current, QString const& defaultName,
                           QWidget* parent)
    : TovaDialog(parent), m_current(new QLabel(current)), m_name(new QLineEdit(current)),
      m_defaultName(defaultName), m_restore(new QPushButton(tr("Restore Default")))
{
    setWindowTitle(title);
    auto* layout = new QFormLayout(this);
    layout->setVerticalSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    // 100 px, or wider where the house style's font needs it to show its caption whole.
    m_restore->ensurePolished();
    m_restore->setFixedWidth(std::max(100, m_restore->sizeHint().width()));
    // A push button in a dialog is otherwise an auto-default button, which Enter could press and
    // so replace the typed name.
    m_restore->setAutoDefault(false);
    connect(m_restore, &QPushButton::clicked, this, &RenameDialog::restoreDefaultFilename);
    layout->addRow(m_restore);
    layout->addRow(tr("Current: "), m_current);
    m_name->setFixedWidth(200);
    // Selected, so typing replaces the current name at once.
    m_name->selectAll();
    layout->addRow(tr("New: "), m_name);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(createButton(tr("Cancel")), QDialogButtonBox::RejectRole);
    buttons->addButton(createButton(tr("Accept")), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    createOkCancelShortcuts(this);
    m_name->setFocus();
    setFixedSize();
}

QString RenameDialog::getName(QString const& title, QString const& current, QString const& defaultName,
                              bool& accepted, QWidget* parent)
{
    RenameDialog dialog(title, current, defaultName, parent);
    accepted = dialog.exec() == QDialog::Accepted;
    // The text comes back after a cancel too, so callers must look at accepted before using it.
    return dialog.value();
}

QString RenameDialog::value() const
{
    // As typed: neither trimmed nor checked for being empty.
    return m_name->text();
}

void RenameDialog::restoreDefaultFilename()
{
    m_name->setText(m_defaultName);
}
