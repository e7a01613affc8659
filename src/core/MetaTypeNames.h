#pragma once
// Queued and string-spelled ties compare argument types by their registered id. A type that travels
// under several spellings (a typedef and its full name) must have every spelling under one id:
// registering each name with qRegisterMetaType would give each its own id.

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>

#include <initializer_list>

template <typename T>
int registerMetaTypeNames(std::initializer_list<char const*> names)
{
    int id = QMetaType::UnknownType;
    for (char const* name : names) {
        id = QMetaType::type(QMetaObject::normalizedType(name).constData());
        if (id != QMetaType::UnknownType)
            break;
    }
    if (id == QMetaType::UnknownType)
        id = qRegisterMetaType<T>(QMetaObject::normalizedType(*names.begin()).constData());
    for (char const* name : names) {
        QByteArray const normalized = QMetaObject::normalizedType(name);
        if (QMetaType::type(normalized.constData()) == QMetaType::UnknownType)
            QMetaType::registerNormalizedTypedef(normalized, id);
    }
    return id;
}
