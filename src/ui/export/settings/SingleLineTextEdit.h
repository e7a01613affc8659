#pragma once

#include "ui/export/settings/MetadataProvider.h"

#include <QPlainTextEdit>

#include <optional>
#include <utility>

class MetadataSyntaxHighlighter;

// A one-line pattern field in which a token behaves as one character: the caret never rests inside it and
// Delete, Backspace and the arrow keys take it whole. Return and Enter pass on to the window around it.
class SingleLineTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    SingleLineTextEdit(MetadataProviderPtr provider, QWidget* parent = nullptr);
    SingleLineTextEdit(MetadataProviderPtr provider, QString const& text, QWidget* parent = nullptr);

public slots:
    void appendHtml(QString const& html);
    void appendPlainText(QString const& text);
    void insertPlainText(QString const& text);
    void setPlainText(QString const& text);
    void handleCursorPositionChanged();
    void handleSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Which side of the caret a token must lie on: After for Delete and the forward keys, Before for
    // Backspace and the backward keys.
    enum class Side
    {
        After,
        Before
    };

    void setUp();
    // The first token range holding the caret on that side, searched from the last range when asked.
    std::optional<std::pair<int, int>> tokenAtCaret(Side side, bool lastFirst) const;
    bool removeToken(Side side);
    bool moveOverToken(Side side, bool select);
    void snapCaret();

    MetadataProviderPtr m_provider;
    MetadataSyntaxHighlighter* m_highlighter = nullptr;
};
