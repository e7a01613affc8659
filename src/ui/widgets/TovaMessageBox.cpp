#include "ui/widgets/TovaMessageBox.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TovaMessageBox::TovaMessageBox(QString const& text, QString const& title, QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, parent)
{
    setWindowTitle(title);
    auto* ok = new TovaPushButton(QStringLiteral("OK"));
    TovaWidgetFactory::setFixedSizeFittingText(ok, QSize(90, 28));
    addButton(ok, QMessageBox::AcceptRole);
    m_ok = ok;
    adjustSize();
    QSize const natural = size();
    setMinimumSize(natural);
    setMaximumSize(natural);
}

int TovaMessageBox::exec()
{
    int const result = QMessageBox::exec();
    // The toolkit reports a custom button by its index (0 for OK); callers expect the accepted result.
    return clickedButton() == m_ok ? int(QDialog::Accepted) : result;
}

TovaYesNoMessageBox::TovaYesNoMessageBox(QString const& text, QString const& title, QWidget* parent)
    : TovaYesNoMessageBox(text, title, QStringLiteral("Yes"), QStringLiteral("No"), parent)
{
}

TovaYesNoMessageBox::TovaYesNoMessageBox(QString const& text, QString const& title,
                                         QString const& acceptCaption, QString const& rejectCaption,
                                         QWidget* parent)
    : TovaDialog(parent)
{
    setWindowTitle(title);
    setEnabled(true);
    setAutoFillBackground(false);
    auto* label = new QLabel(text);
    auto* accept = new TovaPushButton(acceptCaption);
    TovaWidgetFactory::setFixedSizeFittingText(accept, QSize(90, 28));
    accept->setDefault(true);
    auto* reject = new TovaPushButton(rejectCaption);
    TovaWidgetFactory::setFixedSizeFittingText(reject, QSize(90, 28));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(accept, QDialogButtonBox::AcceptRole);
    buttons->addButton(reject, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TovaWidgetFactory::newOkCancelShortcuts(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addSpacing(5);
    layout->addWidget(buttons);
    layout->addSpacing(10);
    setFixedSize();
}

TovaTwoButtonMessageBox::TovaTwoButtonMessageBox(QString const& text, QString const& title,
                                                 QString const& acceptCaption, QString const& rejectCaption,
                                                 QWidget* parent)
    : TovaYesNoMessageBox(text, title, acceptCaption, rejectCaption, parent)
{
}
