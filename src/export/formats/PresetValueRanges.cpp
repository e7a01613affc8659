/*
 * Checks a preset's fields against the values they can hold and words the first failure for the
 * user. A table of member pointers covers the preset's integer fields; its pipeline name comes
 * next, then its formats in list order. The check ends at the first fault, so a later one shows
 * only when the earlier is gone.
 */
#include "export/formats/PresetValueRanges.h"

#include "export/formats/ExportPreset.h"

#include <QStringList>

#include <limits>

namespace PresetValueRanges {

namespace {

struct Range
{
    char const* element;
    // A pointer to member lets one loop in fault() read every listed field; both bounds below are
    // inclusive.
    int ExportPreset::*field;
    int low;
    int high;
};

// -1, -2 and -3 number frames by source time code, edge time code and time-code text; other values are an
// offset added to the frame number, which a negative one would take below zero.
constexpr Range kPresetRanges[] = {
    {"OutputFolderSelMode", &ExportPreset::outputFolderSelMode, 0, 2},
    {"SubFolderCreationMode", &ExportPreset::subFolderCreationMode, 0, 1},
    {"RenumberOffset", &ExportPreset::renumberOffset, -3, std::numeric_limits<int>::max()},
    {"FileCreationMode", &ExportPreset::fileCreationMode, 0, 2},
    {"SoftwareZoomFilterType", &ExportPreset::softwareZoomFilterType, 0, 11},
    {"ReelIdFormat", &ExportPreset::reelIdFormat, 0, 1},
    {"UseEdgeCode", &ExportPreset::useEdgeCode, 0, 1},
    {"RestrictColorRange", &ExportPreset::restrictColorRange, 0, 1},
};

constexpr int kLastFitStyle = 15;

QString outside(char const* element, int value, int low, int high)
{
    return QStringLiteral("its %1 is %2, which is none of %3 to %4")
        .arg(QLatin1String(element))
        .arg(value)
        .arg(low)
        .arg(high);
}

// The export dialogs write "Primary", "Full" or "ACES" (older presets 0 to 2), or nothing.
QString pipelineFault(QString const& pipeline, QString const& whose)
{
    static QStringList const names = {QStringLiteral("Primary"), QStringLiteral("Full"),
                                      QStringLiteral("ACES"),    QStringLiteral("0"),
                                      QStringLiteral("1"),       QStringLiteral("2")};
    // Case is ignored, so "full" passes, while "3" does not.
    if (pipeline.isEmpty() || names.contains(pipeline, Qt::CaseInsensitive))
        return {};
    // One arg call fills both places in a single pass, so a "%2" inside the pipeline text is not
    // taken for a place marker.
    return QStringLiteral("%1ImagePipeline is \"%2\", which is none of Primary, Full and ACES")
        .arg(whose, pipeline);
}

} // namespace

QString fault(ExportPreset const& preset)
{
    for (Range const& range : kPresetRanges) {
        int const value = preset.*(range.field);
        if (value < range.low || value > range.high)
            return outside(range.element, value, range.low, range.high);
    }
    if (QString const why = pipelineFault(preset.imagePipeline, QStringLiteral("its ")); !why.isEmpty())
        return why;
    for (int i = 0; i < preset.formats.size(); ++i) {
        ExportFormat const* const format = preset.formats.at(i).get();
        // A null entry is skipped but still counts in the numbering of the formats after it.
        if (!format)
            continue;
        QString const whose = QStringLiteral("its format %1's ").arg(i + 1);
        // mid(4) cuts the leading "its " from the sentence, since `whose` already brings one: "its
        // format 1's FitStyle is 20, which is none of 0 to 15".
        if (format->fitStyle < 0 || format->fitStyle > kLastFitStyle)
            return whose + outside("FitStyle", format->fitStyle, 0, kLastFitStyle).mid(4);
        if (QString const why = pipelineFault(format->imagePipeline, whose); !why.isEmpty())
            return why;
    }
    return {};
}

} // namespace PresetValueRanges
