#include "interchange/CameraClipName.h"

#include <QRegularExpression>

namespace import {

namespace {

QRegularExpression const& cameraClipNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[0-9A-Z]{4}_[0-9A-Z]{4}_[0-9A-Z]{6}"));
    return pattern;
}

} // namespace

QString cameraClipNameAtStart(QString const& text)
{
    const QRegularExpressionMatch match = cameraClipNamePattern().match(
        text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString findCameraClipName(QString const& text)
{
    const QRegularExpressionMatch match = cameraClipNamePattern().match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

} // namespace import
