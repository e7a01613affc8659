#pragma once
// A document whose nine levels of entities expand to a billion copies of one word, for the checks that
// must refuse it without expanding it.

#include <QByteArray>

inline QByteArray entityBomb(QByteArray const& rootName)
{
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE " + rootName + " [<!ENTITY lol \"lol\">";
    QByteArray previous = "lol";
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "lol" + QByteArray::number(i);
        bomb += "<!ENTITY " + name + " \"" + QByteArray("&" + previous + ";").repeated(10) + "\">";
        previous = name;
    }
    return bomb + "]><" + rootName + ">&" + previous + ";</" + rootName + ">";
}
