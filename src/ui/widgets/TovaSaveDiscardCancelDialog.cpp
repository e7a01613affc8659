/*
 * Asks whether to save, discard or cancel, and returns the choice from exec(). The texts are read
 * when exec() builds the labels, so both setters must run before it. Buttons and single-key
 * shortcuts lead to the same three endings: accept(), reject() and onDiscard().
 */
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"

#include "ui/widgets/TovaPlatformStyle.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TovaSaveDiscardCancelDialog::TovaSaveDiscardCancelDialog(QWidget* parent) : TovaDialog(parent) {}

void TovaSaveDiscardCancelDialog::onDiscard()
{
    done(Discarded);
}

int TovaSaveDiscardCancelDialog::exec()
{
    auto* title = new QLabel(m_text);
    QFont bold = title->font();
    bold.setWeight(75);
    title->setFont(bold);
    auto* informative = new QLabel(m_informativeText);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
    // Qt does not hand a widget's style down to its children, so this one steers how the box
    // arranges its buttons, not how they are drawn.
    if (QStyle* style = TovaPlatformStyle::get()) {
        buttons->setStyle(style);
    }
    for (QAbstractButton* button : buttons->buttons()) {
        TovaWidgetFactory::setFixedSizeFittingText(button, QSize(90, 28));
    }
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    QPushButton* discard = buttons->button(QDialogButtonBox::Discard);
    save->setDefault(true);
    // Discard has the destructive role, for which the box emits neither accepted nor rejected, so
    // its click needs its own connection.
    connect(discard, &QAbstractButton::clicked, this, &TovaSaveDiscardCancelDialog::onDiscard);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto shortcut = [this](QKeySequence const& keys) {
        return new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
    };
    // A shortcut takes Return before the focused button sees it, so Return saves even with the
    // focus on Discard.
    connect(shortcut(QKeySequence(Qt::Key_Return)), &QShortcut::activated, this, &QDialog::accept);
    connect(shortcut(QKeySequence(Qt::Key_S)), &QShortcut::activated, this, &QDialog::accept);
    connect(shortcut(QKeySequence(Qt::Key_D)), &QShortcut::activated, discard, &QAbstractButton::click);
    connect(shortcut(QKeySequence(Qt::Key_Escape)), &QShortcut::activated, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->addWidget(title);
    layout->addSpacing(10);
    layout->addWidget(informative);
    layout->addSpacing(20);
    layout->addWidget(buttons);
    setFixedSize();
    // Qualified, since a plain exec() would call this override again.
    return TovaDialog::exec();
}
