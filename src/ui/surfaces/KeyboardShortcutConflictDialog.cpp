/*
 * Builds the question that names the actions already using a shortcut, with Assign and Cancel as
 * answers. The caller runs the dialog and, after Assign, fetches the conflicting rows from it; no
 * shortcut is changed here.
 */
#include "ui/surfaces/KeyboardShortcutConflictDialog.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KeyboardShortcutConflictDialog::KeyboardShortcutConflictDialog(QKeySequence const& sequence,
                                                               QList<ConflictingAction> const& conflicts,
                                                               QWidget* parent)
    : TovaDialog(parent), m_actions(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Keyboard Shortcut Conflict"));
    for (ConflictingAction const& conflict : conflicts) {
        // The drop-down only informs: choosing an entry does not narrow what Assign affects,
        // because m_rows collects every row as well. The action pointer is dereferenced and must
        // not be null.
        m_actions->addItem(conflict.action->text(), conflict.row);
        m_rows << conflict.row;
    }
    TovaPushButton* const assign = TovaWidgetFactory::newPushButton(QStringLiteral("Assign"), this);
    TovaPushButton* const cancel = TovaWidgetFactory::newPushButton(QStringLiteral("Cancel"), this);
    assign->setFixedSize(90, 20);
    cancel->setFixedSize(90, 20);
    // The answer travels as the dialog's result code, so the caller's exec() returns Accepted for
    // Assign and Rejected for Cancel.
    connect(assign, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->addWidget(new QLabel(QStringLiteral("The shortcut '%1' is already used by:")
                                     .arg(sequence.toString(QKeySequence::NativeText)),
                                 this));
    layout->addWidget(m_actions);
    layout->addWidget(new QLabel(QStringLiteral("Do you want to assign it to this command anyway?\n"
                                                "Shortcuts for the other commands will be cleared."),
                                 this));
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(assign);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setFixedSize();
}
