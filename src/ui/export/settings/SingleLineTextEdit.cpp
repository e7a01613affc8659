/*
 * Makes a plain text editor act as a one-line field in which marked ranges of text, the tokens,
 * are handled as units. The ranges are read from the text block's user data each time the caret is
 * checked. keyPressEvent() steps over or removes a whole token and otherwise leaves most keys to
 * the base class. A caret that lands inside a token another way, such as by a mouse click, is
 * moved out afterwards by snapCaret(), which two signals trigger. Text passed to the set, append
 * and insert methods loses its line feeds.
 */
#include "ui/export/settings/SingleLineTextEdit.h"

#include "core/Logger.h"
#include "ui/export/settings/MetadataSyntaxHighlighter.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace {

QVector<std::pair<int, int>> rangesOf(QTextBlock const& block)
{
    // The cast gives null both for a block without user data and for data of another type; either
    // way there are no tokens.
    auto const* data = dynamic_cast<HighlightBlock const*>(block.userData());
    return data ? data->ranges : QVector<std::pair<int, int>>();
}

QString withoutLineFeeds(QString text)
{
    return text.remove(QChar(0x0A));
}

} // namespace

SingleLineTextEdit::SingleLineTextEdit(MetadataProviderPtr provider, QWidget* parent)
    : QPlainTextEdit(parent), m_provider(std::move(provider))
{
    setUp();
}

SingleLineTextEdit::SingleLineTextEdit(MetadataProviderPtr provider, QString const& text, QWidget* parent)
    : QPlainTextEdit(parent), m_provider(std::move(provider))
{
    setUp();
    setPlainText(text);
}

void SingleLineTextEdit::setUp()
{
    setFixedHeight(fontMetrics().lineSpacing() + 6);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::NoWrap);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    m_highlighter = new MetadataSyntaxHighlighter(this, m_provider, document());
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SingleLineTextEdit::handleCursorPositionChanged);
    connect(this, &QPlainTextEdit::selectionChanged, this, &SingleLineTextEdit::handleSelectionChanged);
}

void SingleLineTextEdit::appendHtml(QString const&)
{
    Logger::Instance().log(Logger::LevelError, "appendHtml() is disabled");
}

void SingleLineTextEdit::appendPlainText(QString const& text)
{
    // At the end of the line, not as a new paragraph.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(withoutLineFeeds(text));
}

void SingleLineTextEdit::insertPlainText(QString const& text)
{
    QPlainTextEdit::insertPlainText(withoutLineFeeds(text));
}

void SingleLineTextEdit::setPlainText(QString const& text)
{
    QPlainTextEdit::setPlainText(withoutLineFeeds(text));
}

void SingleLineTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::MoveToNextLine) ||
        event->matches(QKeySequence::InsertLineSeparator) ||
        event->matches(QKeySequence::InsertParagraphSeparator)) {
        // An ignored key event goes on to the parent widget. Down and Page Down take this way too.
        event->ignore();
        return;
    }
    // Stays false when no token lies on the wanted side of the caret, and the base class then
    // moves or deletes as usual.
    bool handled = false;
    if (event->matches(QKeySequence::Delete)) {
        handled = removeToken(Side::After);
    } else if (event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)) {
        // Deleting by word is swallowed, since the base could cut a token in two. This test must
        // stay ahead of the Backspace one, which looks only at the key and would take
        // Ctrl+Backspace as a plain Backspace.
        return;
    } else if (event->matches(QKeySequence::MoveToNextChar) || event->matches(QKeySequence::MoveToNextWord)) {
        handled = moveOverToken(Side::After, false);
    } else if (event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::SelectNextWord)) {
        handled = moveOverToken(Side::After, true);
    } else if (event->matches(QKeySequence::MoveToPreviousChar) ||
               event->matches(QKeySequence::MoveToPreviousWord)) {
        handled = moveOverToken(Side::Before, false);
    } else if (event->matches(QKeySequence::SelectPreviousChar) ||
               event->matches(QKeySequence::SelectPreviousWord)) {
        handled = moveOverToken(Side::Before, true);
    } else if (event->key() == Qt::Key_Backspace) {
        handled = removeToken(Side::Before);
    }
    if (!handled)
        QPlainTextEdit::keyPressEvent(event);
}

std::optional<std::pair<int, int>> SingleLineTextEdit::tokenAtCaret(Side side, bool lastFirst) const
{
    QTextCursor const cursor = textCursor();
    int const p = cursor.positionInBlock();
    auto const ranges = rangesOf(cursor.block());
    auto const holds = [side, p](std::pair<int, int> const& range) {
        // For a token from 4 to 10, a caret at 4 has it After and a caret at 10 has it Before.
        // Between two touching tokens each side therefore finds a different one.
        return side == Side::After ? range.first <= p && p < range.second : range.first < p && p <= range.second;
    };
    // The direction matters only when ranges overlap: with 2 to 12 and then 2 to 6 listed and the
    // caret at 2, After searched from the end gives 2 to 6.
    if (lastFirst) {
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            if (holds(*it))
                return *it;
        }
    } else {
        for (auto const& range : ranges) {
            if (holds(range))
                return range;
        }
    }
    return std::nullopt;
}

bool SingleLineTextEdit::removeToken(Side side)
{
    auto const range = tokenAtCaret(side, true);
    if (!range)
        return false;
    QTextCursor cursor = textCursor();
    // Ranges count from the start of the block, cursor positions from the start of the document.
    int const base = cursor.block().position();
    cursor.setPosition(base + range->first);
    cursor.setPosition(base + range->second, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

bool SingleLineTextEdit::moveOverToken(Side side, bool select)
{
    auto const range = tokenAtCaret(side, side == Side::Before);
    if (!range)
        return false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.block().position() + (side == Side::After ? range->second : range->first),
                       select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    return true;
}

void SingleLineTextEdit::snapCaret()
{
    QTextCursor cursor = textCursor();
    int const p = cursor.positionInBlock();
    int const base = cursor.block().position();
    for (auto const& range : rangesOf(cursor.block())) {
        // Both comparisons are strict, so a caret on a token's edge stays. That also ends the
        // recursion: setTextCursor() emits the signals again, and the next call finds the caret on
        // an edge.
        if (range.first < p && p < range.second) {
            int target;
            // A selection grows in its own direction to take the token whole: for a token from 4
            // to 10, a caret at 6 goes to 10 with the anchor at 2, and to 4 with the anchor at 12.
            // Without a selection the nearer edge wins: 6 goes to 4, and 7, the midpoint, to 10.
            if (cursor.hasSelection())
                target = cursor.position() < cursor.anchor() ? range.first : range.second;
            else
                target = p < (range.first + range.second) / 2 ? range.first : range.second;
            cursor.setPosition(base + target,
                               cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            return;
        }
    }
}

void SingleLineTextEdit::handleCursorPositionChanged()
{
    snapCaret();
}

void SingleLineTextEdit::handleSelectionChanged()
{
    snapCaret();
}

void SingleLineTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_highlighter)
        m_highlighter->rehighlight();
}
