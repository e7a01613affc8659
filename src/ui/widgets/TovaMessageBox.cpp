#include "ui/widgets/TovaMessageBox.h"

#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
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
    // A text of more lines than the screen holds is never laid out in the label: measuring a few hundred
    // lines there holds the window's thread for a tenth of a second, each time the box is sized.
    if (!scrollManyLines(text)) {
        adjustSize();
        fitTheScreen();
    }
    if (scrolls())
        setFixedSize(size());
    else
        fitTheText();
}

bool TovaMessageBox::scrolls() const
{
    return findChild<QWidget*>(QStringLiteral("messageScrollArea")) != nullptr;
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
    if (label == nullptr || grid == nullptr || scrolls())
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

bool TovaMessageBox::scrollManyLines(QString const& text)
{
    auto* const label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QRect const area = ScreenFit::availableArea(this);
    if (!label || area.isEmpty())
        return false;
    QFontMetrics const metrics(label->font());
    int const lines = int(text.count(QLatin1Char('\n'))) + 1;
    if (lines * metrics.lineSpacing() <= area.height() * 3 / 4)
        return false;
    // The widest of the first lines gives the width; the others wrap.
    int widest = 0;
    int from = 0;
    for (int line = 0; line < 200 && from <= text.size(); ++line) {
        int end = int(text.indexOf(QLatin1Char('\n'), from));
        if (end < 0)
            end = int(text.size());
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(from, end - from)));
        from = end + 1;
    }
    showScrolling(*label, widest, area);
    adjustSize();
    return true;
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
    showScrolling(*label, label->sizeHint().width(), area);
    adjustSize();
}

void TovaMessageBox::showScrolling(QLabel& label, int textWidth, QRect const& area)
{
    auto* const grid = qobject_cast<QGridLayout*>(layout());
    int const index = grid ? grid->indexOf(&label) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(&label);
    // The label keeps the text the box answers with, out of sight; the view lays out only what it shows.
    label.hide();
    auto* const view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("messageScrollArea"));
    view->setFrameShape(QFrame::NoFrame);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->viewport()->setAutoFillBackground(false);
    view->setFont(label.font());
    view->setPlainText(label.text());
    int const bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int const margin = 2 * int(view->document()->documentMargin()) + 2;
    int const width = std::min(std::max(textWidth, 400) + bar + margin, area.width() / 2);
    // The toolkit sizes the box from its parts' minimum sizes each time it is shown.
    view->setMinimumSize(width, area.height() / 2);
    grid->addWidget(view, row, column, rows, columns);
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

void TovaTwoButtonMessageBox::makeSecondDefault()
{
    auto* const buttons = findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons->buttons())
        if (auto* const push = qobject_cast<QPushButton*>(button))
            push->setDefault(buttons->buttonRole(button) == QDialogButtonBox::RejectRole);
    for (QShortcut* shortcut : findChildren<QShortcut*>()) {
        if (shortcut->key() != QKeySequence(Qt::Key_Return))
            continue;
        disconnect(shortcut, &QShortcut::activated, nullptr, nullptr);
        connect(shortcut, &QShortcut::activated, this, &QDialog::reject);
    }
}

TovaThreeButtonMessageBox::TovaThreeButtonMessageBox(QString const& text, QString const& title,
                                                     QString const& acceptCaption,
                                                     QString const& rejectCaption,
                                                     QString const& thirdCaption, QWidget* parent)
    : TovaYesNoMessageBox(text, title, acceptCaption, rejectCaption, parent)
{
    auto* buttons = findChild<QDialogButtonBox*>();
    auto* third = new TovaPushButton(thirdCaption);
    TovaWidgetFactory::setFixedSizeFittingText(third, QSize(90, 28));
    buttons->addButton(third, QDialogButtonBox::ActionRole);
    connect(third, &QPushButton::clicked, this, [this] { done(2); });
    // Fixed again to the size the third button needs.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize();
}
