#pragma once

#include "ui/export/settings/MetadataProvider.h"

#include <QSyntaxHighlighter>
#include <QTextBlockUserData>
#include <QVector>

#include <utility>

class QPlainTextEdit;

// The token ranges of one line, [start, end) with both bars, in the order the highlighter finds them
// (by table index, then by position). The editor's caret rules walk them.
class HighlightBlock : public QTextBlockUserData
{
public:
    QVector<std::pair<int, int>> ranges;
};

// Colours every table token of a line and records its range; the colour is dimmer while the edit is
// disabled.
class MetadataSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    MetadataSyntaxHighlighter(QPlainTextEdit* edit, MetadataProviderPtr provider, QTextDocument* document);

protected:
    void highlightBlock(QString const& text) override;

private:
    QPlainTextEdit* m_edit;
    MetadataProviderPtr m_provider;
    QStringList m_tokens;
};
