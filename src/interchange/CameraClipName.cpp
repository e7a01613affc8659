/*
 * Recognises camera clip names by shape, three groups of 4, 4 and 6 letters or digits joined by
 * underscores, through two patterns that differ in whether letter case counts.
 */
#include "interchange/CameraClipName.h"

#include <QRegularExpression>

namespace import {

namespace {

QRegularExpression const& cameraClipNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[0-9A-Z]{4}_[0-9A-Z]{4}_[0-9A-Z]{6}"));
    return pattern;
}

// Edit lists written on case-insensitive disks name a clip in either case.
QRegularExpression const& anyCaseCameraClipNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[0-9A-Z]{4}_[0-9A-Z]{4}_[0-9A-Z]{6}"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString cameraClipNameAtStart(QString const& text)
{
    // Anchored at offset 0, so "xA001_C002_0102XY" gives an empty string, while text after the
    // 16th character is ignored.
    const QRegularExpressionMatch match = anyCaseCameraClipNamePattern().match(
        text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    return match.hasMatch() ? match.captured(0).toUpper() : QString();
}

QString findCameraClipName(QString const& text)
{
    // Letter case counts here: "a001_c002_0102xy" is not found.
    const QRegularExpressionMatch match = cameraClipNamePattern().match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

} // namespace import
