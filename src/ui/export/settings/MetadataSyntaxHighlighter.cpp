/*
 * Colours the known tokens in each text block and leaves their ranges in the block's user data for
 * the editor to use.
 */
#include "ui/export/settings/MetadataSyntaxHighlighter.h"

#include <QPlainTextEdit>

MetadataSyntaxHighlighter::MetadataSyntaxHighlighter(QPlainTextEdit* edit, MetadataProviderPtr provider,
                                                     QTextDocument* document)
    : QSyntaxHighlighter(document), m_edit(edit), m_provider(std::move(provider))
{
    // Read once, so later changes to the provider's table are not seen.
    if (m_provider)
        m_tokens = m_provider->getAllTokenStrings(true);
}

void MetadataSyntaxHighlighter::highlightBlock(QString const& text)
{
    if (m_tokens.isEmpty())
        return;
    QTextCharFormat format;
    format.setForeground(m_edit && !m_edit->isEnabled() ? QColor(127, 0, 0) : QColor(255, 0, 0));

    // The block owns its user data. Rehighlighting reuses it and must clear it first, or old
    // ranges would pile up.
    auto* block = static_cast<HighlightBlock*>(currentBlockUserData());
    if (block) {
        block->ranges.clear();
    } else {
        block = new HighlightBlock;
        setCurrentBlockUserData(block);
    }
    for (QString const& token : m_tokens) {
        // An empty token would match without advancing and loop forever.
        if (token.isEmpty())
            continue;
        int from = 0;
        while (true) {
            int const hit = text.indexOf(token, from, Qt::CaseSensitive);
            if (hit < 0)
                break;
            setFormat(hit, token.size(), format);
            // The end is exclusive: a 5-character token found at 2 gives {2, 7}.
            block->ranges.push_back({hit, hit + static_cast<int>(token.size())});
            from = hit + token.size();
        }
    }
}
