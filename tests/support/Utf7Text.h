#pragma once
// Text in UTF-7 as a mail gateway or a legacy tool writes it: one run of base64 over the text's UTF-16, so
// that no byte of the markup it carries reads as markup.

#include <QByteArray>
#include <QString>

namespace pellix::test {

inline QByteArray utf7Run(QByteArray const& text)
{
    QByteArray big;
    for (QChar const c : QString::fromUtf8(text)) {
        big.append(char(c.unicode() >> 8));
        big.append(char(c.unicode() & 0xFF));
    }
    QByteArray run = big.toBase64();
    while (run.endsWith('='))
        run.chop(1);
    return "+" + run + "-";
}

// A document whose root `root` holds `content` hidden in UTF-7 (and `doctype` before it); `name` is the
// encoding as declared ("UTF-7 " is a name the stream reader refuses and the DOM parser takes), `attributes`
// the root's (a repeated one stops the stream reader).
inline QByteArray utf7Document(QByteArray const& name, QByteArray const& root, QByteArray const& attributes,
                               QByteArray const& content, QByteArray const& doctype = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>\n" + (doctype.isEmpty() ? "" : utf7Run(doctype)) +
           "<" + root + attributes + ">" + utf7Run(content) + "</" + root + ">";
}

} // namespace pellix::test
