#pragma once
// How GoogleTest prints Qt texts in its failure messages.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringList const& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
