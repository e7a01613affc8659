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

namespace {

// A line a reader follows: at most 500 pixels or half the screen.
int readableWidth(QRect const& area)
{
    return std::min(500, (area.isEmpty() ? 1024 : area.width()) / 2);
}

} // namespace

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
    if (findChild<QScrollArea*>(QStringLiteral("messageScrollArea")))
        setFixedSize(size());
    else
        fitTheText();
}

void TovaMessageBox::showEvent(QShowEvent* event)
{
    // The toolkit sizes the box again as it is shown, by its own limits and the screen under the mouse;
    // the box keeps the size its text was fitted to.
    QMessageBox::showEvent(event);
    fitTheText();
}

void TovaMessageBox::fitTheText()
{
    auto* const label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QLayout* const grid = layout();
    if (label == nullptr || grid == nullptr || findChild<QScrollArea*>(QStringLiteral("messageScrollArea")))
        return;
    QRect const area = ScreenFit::availableArea(this);
    int const screenWidth = area.isEmpty() ? 1024 : area.width();
    int const readable = readableWidth(area);
    label->setWordWrap(false);
    grid->activate();
    int width = grid->totalMinimumSize().width();
    if (width > readable) {
        label->setWordWrap(true);
        grid->activate();
        width = std::min(std::max(readable, grid->totalMinimumSize().width()), screenWidth);
    }
    int const height =
        grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : grid->totalMinimumSize().height();
    setFixedSize(width, height);
}

void TovaMessageBox::fitTheScreen()
{
    // A long list (every clip a load warns about) would make the box taller than any screen, its OK out of
    // reach: the text then scrolls in a part of the screen. A long sentence only wraps.
    QRect const area = ScreenFit::availableArea(this);
    auto* const label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (area.isEmpty() || label == nullptr)
        return;
    label->setWordWrap(true);
    int const wantedHeight = label->heightForWidth(std::min(label->sizeHint().width(), readableWidth(area)));
    label->setWordWrap(false);
    if (wantedHeight <= area.height() * 3 / 4)
        return;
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
