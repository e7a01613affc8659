/*
 * Shows a progress dialog only when a task looks long, with a text area whose marked lines a
 * double-click can start. setValue drives it: a call at the minimum restarts the clock, and later
 * calls estimate the time still needed and show the dialog if that is long enough. A timer shows
 * it when no call has done so. The button, its Escape shortcut and closing the window meet in the
 * canceled signal, which runs cancel and through it reset. Children are placed by hand in layout,
 * and a label, button or bar handed over belongs to the dialog.
 */
#include "ui/widgets/ScrollingProgressDialog.h"

#include "core/DetachedProcess.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <climits>

struct ScrollingProgressDialog::Private
{
    QTextEdit* label = nullptr;
    QPushButton* cancel = nullptr;
    QProgressBar* bar = nullptr;
    QTimer* forceTimer = nullptr;
    // Set when setValue or forceShow has shown the dialog, not when a caller shows it directly;
    // reset clears it.
    bool shownOnce = false;
    // Stays set after cancel until the next reset, which also runs when the value reaches the
    // maximum with autoReset on.
    bool cancellationFlag = false;
    bool setValueCalled = false;
    QElapsedTimer startTime;
    QCursor parentCursor;
    // Milliseconds, used both as the timer's delay and as the threshold for the estimate in
    // setValue.
    int showTime = 4000;
    bool autoClose = true;
    bool autoReset = true;
    // True only while cancel runs, so that reset hides the dialog even with autoClose off.
    bool forceHide = false;
    QShortcut* escapeShortcut = nullptr;
    // True while the button carries the translated default, so that a language change may replace
    // its text.
    bool useDefaultCancelText = false;
    // Lines taken from EXECUTE tags: only these may be started.
    QStringList executable;
};

namespace {

QString defaultCancelText()
{
    return ScrollingProgressDialog::tr("Cancel");
}

} // namespace

ScrollingProgressDialog::ScrollingProgressDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(std::make_unique<Private>())
{
    // Must be set before init, which chooses the button's text by it and then ignores the null
    // text passed here.
    d->useDefaultCancelText = true;
    init(QString(), QString(), 0, 100);
}

ScrollingProgressDialog::ScrollingProgressDialog(QString const& labelText, QString const& cancelButtonText,
                                                 int minimum, int maximum, QWidget* parent,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags), d(std::make_unique<Private>())
{
    init(labelText, cancelButtonText, minimum, maximum);
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
ScrollingProgressDialog::~ScrollingProgressDialog() = default;

void ScrollingProgressDialog::init(QString const& labelText, QString const& cancelText, int minimum,
                                   int maximum)
{
    d->label = new QTextEdit(this);
    d->label->setReadOnly(true);
    // The bar has to exist before the texts are set below: both setters end in sizeHint, which
    // reads the bar without a null check.
    d->bar = new QProgressBar(this);
    d->bar->setRange(minimum, maximum);
    d->label->setAlignment(
        Qt::Alignment(style()->styleHint(QStyle::SH_ProgressDialog_TextLabelAlignment, nullptr, this)));
    d->autoClose = true;
    d->autoReset = true;
    d->forceHide = false;
    // Connected before a caller can connect its own slot, so with direct connections wasCanceled
    // is already true when that slot runs.
    connect(this, &ScrollingProgressDialog::canceled, this, &ScrollingProgressDialog::cancel);
    d->forceTimer = new QTimer(this);
    connect(d->forceTimer, &QTimer::timeout, this, &ScrollingProgressDialog::forceShow);
    if (d->useDefaultCancelText) {
        setCancelButtonText(defaultCancelText());
        // setCancelButtonText has just cleared the flag, as it does for any caller's text, so it
        // is raised again.
        d->useDefaultCancelText = true;
    } else {
        setCancelButtonText(cancelText);
    }
    setLabelText(labelText);
    d->startTime.start();
    d->forceTimer->start(d->showTime);
    // Mouse events of a text edit arrive at its viewport, so the filter goes there and not on the
    // label itself.
    d->label->viewport()->installEventFilter(this);
}

// Keeps the widget hidden until the dialog has grown to make room for it. setParent hides a widget
// too, and the empty flags turn a former window into an embedded child, so show is needed in both
// cases. A null widget only updates the size.
void ScrollingProgressDialog::adoptChildWidget(QWidget* widget)
{
    if (widget) {
        if (widget->parentWidget() == this) {
            widget->hide();
        } else {
            widget->setParent(this, Qt::WindowFlags());
        }
    }
    ensureSizeIsAtLeastSizeHint();
    if (widget) {
        widget->show();
    }
}

// A visible dialog never shrinks here, so a size the user has chosen survives; a hidden one takes
// the hint exactly. The resize leads to layout through resizeEvent.
void ScrollingProgressDialog::ensureSizeIsAtLeastSizeHint()
{
    QSize size = sizeHint();
    if (isVisible()) {
        size = size.expandedTo(this->size());
    }
    resize(size);
}

// Takes ownership and deletes the previous label. Null is allowed: labelText is then empty and
// setLabelText does nothing.
void ScrollingProgressDialog::setLabel(QTextEdit* label)
{
    if (label == d->label) {
        if (label) {
            qWarning("ScrollingProgressDialog::setLabel: Attempt to set the same label again");
        }
        return;
    }
    delete d->label;
    d->label = label;
    // The commands belonged to the old label's text; kept, they could still be started from the
    // new one.
    d->executable.clear();
    adoptChildWidget(label);
    if (label) {
        label->viewport()->installEventFilter(this);
    }
}

void ScrollingProgressDialog::setCancelButton(QPushButton* button)
{
    if (button == d->cancel) {
        if (button) {
            qWarning("ScrollingProgressDialog::setCancelButton: Attempt to set the same button again");
        }
        return;
    }
    delete d->cancel;
    d->cancel = button;
    if (button) {
        connect(button, &QPushButton::clicked, this, &ScrollingProgressDialog::canceled);
        // One shortcut serves successive buttons and is removed with the last one, so without a
        // button Escape no longer emits canceled from here.
        if (!d->escapeShortcut) {
            d->escapeShortcut = new QShortcut(QKeySequence::Cancel, this);
            connect(d->escapeShortcut, &QShortcut::activated, this, &ScrollingProgressDialog::canceled);
        }
    } else {
        delete d->escapeShortcut;
        d->escapeShortcut = nullptr;
    }
    adoptChildWidget(button);
}

// Null is refused because the range, value and size methods use the bar unchecked. The old bar's
// range and value are not carried over.
void ScrollingProgressDialog::setBar(QProgressBar* bar)
{
    if (!bar) {
        qWarning("ScrollingProgressDialog::setBar: Cannot set a null progress bar");
        return;
    }
    if (bar == d->bar) {
        qWarning("ScrollingProgressDialog::setBar: Attempt to set the same progress bar again");
        return;
    }
    delete d->bar;
    d->bar = bar;
    adoptChildWidget(bar);
}

// A null string removes the button, while an empty but non-null one keeps a button without text.
// The text counts as the caller's own from here on and is not retranslated.
void ScrollingProgressDialog::setCancelButtonText(QString const& text)
{
    d->useDefaultCancelText = false;
    if (!text.isNull()) {
        if (d->cancel) {
            d->cancel->setText(text);
        } else {
            setCancelButton(new QPushButton(text, this));
        }
    } else {
        setCancelButton(nullptr);
    }
    ensureSizeIsAtLeastSizeHint();
}

QString ScrollingProgressDialog::labelText() const
{
    return d->label ? d->label->toPlainText() : QString();
}

QStringList ScrollingProgressDialog::executableLines() const
{
    return d->executable;
}

// Splits the text at the tags and switches the format at each one. For "a", a line break and
// "<EXECUTE>ls -l</EXECUTE>", "a" and the break go in plain, then "ls -l" goes in underlined and
// is recorded. Tags do not nest: the first closing tag ends the runnable part, and one left open
// runs to the end of the text.
void ScrollingProgressDialog::setLabelText(QString const& text)
{
    if (!d->label) {
        return;
    }
    static QRegularExpression const tag(QStringLiteral("</?EXECUTE>"),
                                        QRegularExpression::CaseInsensitiveOption);
    d->label->clear();
    d->executable.clear();
    QTextCursor cursor(d->label->document());
    QTextCharFormat plain;
    QTextCharFormat runnable;
    runnable.setFontUnderline(true);
    runnable.setFontItalic(true);
    // Every part is inserted as plain text; only the parts inside tags get the runnable format, so no
    // markup in the task's own output can make a line runnable.
    bool inside = false;
    int from = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(text);
    auto insertPart = [&](QString const& part) {
        if (part.isEmpty()) {
            return;
        }
        cursor.insertText(part, inside ? runnable : plain);
        if (inside) {
            for (QString const& line : part.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // Trimmed as eventFilter trims the clicked line, since the two are compared for
                // equality.
                d->executable.append(line.trimmed());
            }
        }
    };
    while (it.hasNext()) {
        QRegularExpressionMatch const match = it.next();
        insertPart(text.mid(from, match.capturedStart() - from));
        inside = !match.captured().startsWith(QLatin1String("</"));
        from = match.capturedEnd();
    }
    insertPart(text.mid(from));
    // Otherwise text added after a closing run could inherit the runnable look.
    cursor.setCharFormat(plain);
    d->label->setCurrentCharFormat(plain);
    ensureSizeIsAtLeastSizeHint();
}

// Starts a command only if the clicked text has the runnable format and its whole line is in the
// recorded list. The format alone does not suffice, and a command that shares its line with other
// text does not match. The event is passed on in every case, so the text edit still handles the
// double-click.
bool ScrollingProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (d->label && watched == d->label->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTextCursor const cursor = d->label->cursorForPosition(mouse->pos());
        QTextCharFormat const format = cursor.charFormat();
        if (format.fontUnderline() && format.fontItalic()) {
            QString const line = cursor.block().text().trimmed();
            if (d->executable.contains(line)) {
                // Splits at spaces and honours double quotes, so a quoted file name with a space
                // stays one argument. Pipes and redirections are passed as ordinary arguments.
                QStringList arguments = QProcess::splitCommand(line);
                if (!arguments.isEmpty()) {
                    QString const program = arguments.takeFirst();
                    // Left running on its own; a program that cannot start is not reported.
                    DetachedProcess::start(program, arguments);
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ScrollingProgressDialog::wasCanceled() const
{
    return d->cancellationFlag;
}

int ScrollingProgressDialog::minimum() const
{
    return d->bar->minimum();
}

int ScrollingProgressDialog::maximum() const
{
    return d->bar->maximum();
}

int ScrollingProgressDialog::value() const
{
    return d->bar->value();
}

void ScrollingProgressDialog::setMaximum(int maximum)
{
    d->bar->setMaximum(maximum);
}

void ScrollingProgressDialog::setMinimum(int minimum)
{
    d->bar->setMinimum(minimum);
}

void ScrollingProgressDialog::setRange(int minimum, int maximum)
{
    d->bar->setRange(minimum, maximum);
}

int ScrollingProgressDialog::minimumDuration() const
{
    return d->showTime;
}

void ScrollingProgressDialog::setMinimumDuration(int ms)
{
    d->showTime = ms;
    // Only a bar standing at its minimum gets its timer restarted; later on the new duration
    // counts in setValue's checks.
    if (d->bar->value() == d->bar->minimum()) {
        d->forceTimer->stop();
        d->forceTimer->start(ms);
    }
}

void ScrollingProgressDialog::setAutoReset(bool reset)
{
    d->autoReset = reset;
}

bool ScrollingProgressDialog::autoReset() const
{
    return d->autoReset;
}

void ScrollingProgressDialog::setAutoClose(bool close)
{
    d->autoClose = close;
}

bool ScrollingProgressDialog::autoClose() const
{
    return d->autoClose;
}

// Updates the bar, then decides whether the dialog should appear, and finally resets at the
// maximum. A task that finishes before either the estimate or the timer shows the dialog stays
// without one.
void ScrollingProgressDialog::setValue(int progress)
{
    // The first call after a reset goes through even with an unchanged value, because it has to
    // start the clock.
    if (d->setValueCalled && progress == d->bar->value()) {
        return;
    }
    d->bar->setValue(progress);

    if (d->shownOnce) {
        // Lets a modal dialog repaint and take a click on its button while the task loops. Slots
        // can therefore run inside this call, cancel among them.
        if (isModal()) {
            QCoreApplication::processEvents();
        }
    } else {
        if ((!d->setValueCalled && progress == 0) || progress == minimum()) {
            d->startTime.start();
            d->forceTimer->start(d->showTime);
            d->setValueCalled = true;
            return;
        }
        d->setValueCalled = true;
        bool needShow = false;
        qint64 const elapsed = d->startTime.elapsed();
        if (elapsed >= d->showTime) {
            needShow = true;
        } else if (elapsed > 50) {
            // Nothing is estimated in the first 50 ms, which also keeps the divisor below from
            // being zero.
            int const totalSteps = maximum() - minimum();
            int done = progress - minimum();
            if (done == 0) {
                done = 1;
            }
            int const myTimer = static_cast<int>(elapsed);
            int estimate;
            if (totalSteps - done >= INT_MAX / myTimer) {
                estimate = (totalSteps - done) / done * myTimer;
            } else {
                // Elapsed time scaled by the steps left. With a range of 0 to 100 and 500 ms gone,
                // value 10 gives 500 * 90 / 10 = 4500, which reaches the default 4000 and shows
                // the dialog; value 20 gives 2000 and does not.
                estimate = myTimer * (totalSteps - done) / done;
            }
            needShow = estimate >= d->showTime;
        }
        if (needShow) {
            ensureSizeIsAtLeastSizeHint();
            show();
            d->shownOnce = true;
        }
    }

    if (progress == d->bar->maximum() && d->autoReset) {
        reset();
    }
}

// Makes the dialog ready for another run. It clears the cancel flag too, which is why cancel sets
// that flag afterwards.
void ScrollingProgressDialog::reset()
{
    // Read before the bar is reset, which puts the value one below the minimum, so -1 for a range
    // from 0.
    if (d->bar->value() >= 0 && parentWidget()) {
        parentWidget()->setCursor(d->parentCursor);
    }
    if (d->autoClose || d->forceHide) {
        hide();
    }
    d->bar->reset();
    d->cancellationFlag = false;
    d->shownOnce = false;
    d->setValueCalled = false;
    d->forceTimer->stop();
}

void ScrollingProgressDialog::cancel()
{
    d->forceHide = true;
    reset();
    d->forceHide = false;
    d->cancellationFlag = true;
}

void ScrollingProgressDialog::forceShow()
{
    // The timer repeats, so it is stopped by hand after its first shot.
    d->forceTimer->stop();
    if (d->shownOnce || d->cancellationFlag) {
        return;
    }
    show();
    d->shownOnce = true;
}

// The member is a string made with the SLOT or SIGNAL macro, as the string form of connect
// expects.
void ScrollingProgressDialog::open(QObject* receiver, char const* member)
{
    connect(this, SIGNAL(canceled()), receiver, member);
    QDialog::open();
}

QSize ScrollingProgressDialog::sizeHint() const
{
    int const margin = style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    int const spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    QSize const labelHint = d->label ? d->label->sizeHint() : QSize(0, 0);
    QSize const barHint = d->bar->sizeHint();
    int height = margin * 2 + barHint.height() + labelHint.height() + spacing;
    if (d->cancel) {
        height += d->cancel->sizeHint().height() + spacing;
    }
    return {qMax(200, labelHint.width() + 2 * margin), height};
}

void ScrollingProgressDialog::resizeEvent(QResizeEvent*)
{
    layout();
}

void ScrollingProgressDialog::layout()
{
    int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    int margin = style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    // Taken before the loop halves the margin, so the sides keep their width when height is short.
    int const sideMargin = qMin(width() / 10, margin);
    QSize cancelSize = d->cancel ? d->cancel->sizeHint() : QSize(0, 0);
    QSize barSize = d->bar->sizeHint();
    int labelHeight = 0;
    // Squeezes margins, bar and button until the label has a quarter of the height, in at most
    // five rounds. With height 80, margin 8, spacing 6, bar 20 and button 30, the label gets 10,
    // less than 20; after one round these are 4, 3, 16 and 25, and it gets 29.
    for (int attempt = 0; attempt < 5; ++attempt) {
        labelHeight = qMax(0, height() - margin - barSize.height() - spacing -
                                  (d->cancel ? cancelSize.height() + spacing : 0));
        if (labelHeight >= height() / 4) {
            break;
        }
        spacing /= 2;
        margin /= 2;
        if (d->cancel) {
            cancelSize.setHeight(qMax(4, cancelSize.height() - spacing - 2));
        }
        barSize.setHeight(qMax(4, barSize.height() - spacing - 1));
    }
    if (d->cancel) {
        bool const centered = style()->styleHint(QStyle::SH_ProgressDialog_CenterCancelButton, nullptr, this);
        int const x =
            centered ? width() / 2 - cancelSize.width() / 2 : width() - sideMargin - cancelSize.width();
        d->cancel->setGeometry(x, height() - margin - cancelSize.height(), cancelSize.width(),
                               cancelSize.height());
    }
    if (d->label) {
        d->label->setGeometry(sideMargin, 0, width() - sideMargin * 2, labelHeight);
    }
    d->bar->setGeometry(sideMargin, labelHeight + spacing, width() - sideMargin * 2, barSize.height());
}

void ScrollingProgressDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as cancelling, even when there is no button.
    emit canceled();
    QDialog::closeEvent(event);
}

void ScrollingProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ensureSizeIsAtLeastSizeHint();
    // Once visible, by whatever call, the dialog no longer needs the delayed show.
    d->forceTimer->stop();
}

void ScrollingProgressDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (d->useDefaultCancelText) {
            setCancelButtonText(defaultCancelText());
            d->useDefaultCancelText = true;
        }
    } else if (event->type() == QEvent::StyleChange) {
        // The margins and size hints come from the style, so the children are placed afresh.
        layout();
    }
    QDialog::changeEvent(event);
}
