/*
 * Creates UUID text with libuuid and turns UUID text into bytes with Boost.
 */
#include "core/ZarnUuid.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <uuid/uuid.h>

#include <algorithm>

QString ZarnUuid::generateUuid()
{
    uuid_t id;
    uuid_generate(id);
    // 36 characters and the terminating zero that uuid_unparse writes.
    char text[37];
    uuid_unparse(id, text);
    return QString::fromLatin1(text, 36);
}

// The caller's buffer must hold 16 bytes.
void ZarnUuid::stringToUuid(QString const& text, unsigned char* bytes)
{
    QByteArray const utf8 = text.toUtf8();
    boost::uuids::uuid const id =
        boost::uuids::string_generator()(utf8.constData(), utf8.constData() + utf8.size());
    std::copy(id.begin(), id.end(), bytes);
}
