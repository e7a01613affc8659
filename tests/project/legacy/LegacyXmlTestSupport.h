#pragma once

#include <QDomDocument>
#include <QString>

#include <gtest/gtest.h>

// A legacy document parsed from the text that a test writes; a failed parse fails the test.
inline QDomDocument legacyDocument(QString const& body)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PlxProject version=\"2\">") + body +
        QStringLiteral("</PlxProject>");
    EXPECT_TRUE(document.setContent(text, true, &message, &line, &column))
        << message.toStdString() << " at " << line << ":" << column;
    return document;
}

// An empty legacy document for the writers.
inline QDomDocument emptyLegacyDocument()
{
    return legacyDocument(QString());
}

// The tag names of the element's direct children, in order.
inline QStringList childTags(QDomElement const& element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}
