#include "ui/widgets/TovaMessageBox.h"

#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TovaMessageBox::TovaMessageBox(QString const& text, QString const& title, QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, parent)
{
    setWindowTitle(title);
    auto* ok = new TovaPushButton(QStringLiteral("OK"));
    TovaWidgetFactory::setFixedSizeFittingText(ok, QSize(90, 28));
    addButton(ok, QMessageBox::AcceptRole);
    m_ok = ok;
    adjustSize();
    fitTheScreen();
    QSize const natural = size();
    setMinimumSize(natural);
    setMaximumSize(natural);
}

void TovaMessageBox::fitTheScreen()
{
    // A long list (every clip a load warns about) would make the box taller than any screen, its OK out of
    // reach: the text then scrolls in a part of the screen.
    QRect const area = ScreenFit::availableArea(this);
    // What the text asks for: a window's own adjustment stops at two thirds of the screen.
    int const wantedHeight =
        std::max(sizeHint().height(),
                 layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : 0);
    if (area.isEmpty() ||
        (wantedHeight <= area.height() * 3 / 4 && sizeHint().width() <= area.width() * 3 / 4))
        return;
    auto* const label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* const grid = qobject_cast<QGridLayout*>(layout());
    int const index = grid && label ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    label->setWordWrap(true);
    auto* const scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("messageScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(label);
    int const bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int const width = std::min(std::max(label->sizeHint().width(), 400) + bar, area.width() / 2);
    // The toolkit sizes the box from its parts' minimum sizes each time it is shown.
    scroll->setMinimumSize(width, area.height() / 2);
    grid->addWidget(scroll, row, column, rows, columns);
    adjustSize();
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
