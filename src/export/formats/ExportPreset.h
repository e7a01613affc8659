#pragma once

#include "export/formats/ExportFormat.h"
#include "export/formats/OpenInMode.h"
#include "look/OutputTransformSettings.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <array>

// A named export recipe: where output goes and how files are named, how raw frames are decoded and
// scaled, the processing options, and its output formats (jobs use the first). A copy owns copies of the
// formats, so a job may change its copy without touching the user's preset.
class ExportPreset
{
public:
    // The image size classes that pick a debayer setting, in the order of the preset file.
    enum ResolutionClass : int
    {
        ONE_K = 0,
        TWO_K = 1,
        THREE_K = 2,
        FOUR_K = 3,
        ResolutionClassCount = 4
    };

    ExportPreset() = default;
    ExportPreset(ExportPreset const& other);
    ExportPreset& operator=(ExportPreset const& other);

    QString name = QStringLiteral("Unnamed Preset");
    QString outputFolder = QStringLiteral("");
    QString dynamicOutputFolder;
    int outputFolderSelMode = 0;
    int subFolderCreationMode = 0;
    std::array<int, ResolutionClassCount> debayerSettings{1, 1, 1, 1};
    bool renumberEnabled = false;
    int renumberOffset = 0;
    int fileCreationMode = 0;
    bool useVoltrun = false;
    bool generateVoltrunBatchScript = false;
    QString voltrunVmkPath;
    bool useVoltrunFrameOnly = false;
    bool enablePPPScalar = true;
    bool enableSoftClamp = false;
    int softwareZoomFilterType = 6;
    int reelIdFormat = 0;
    int useEdgeCode = 0;
    int restrictColorRange = 0;
    bool ignoreInOutPoints = false;
    bool useDefaultHandles = true;
    int handlesSize = 0;
    bool markersOnly = false;
    bool stillsOnly = false;
    OpenInMode openInMode = OpenInNone;
    QString imagePipeline = QStringLiteral("Full");
    OutputTransformSettings outputTransform;
    QList<ExportFormatPtr> formats;
};

using ExportPresetPtr = boost::shared_ptr<ExportPreset>;
Q_DECLARE_METATYPE(ExportPresetPtr)

// The names of the image size classes as the preset file writes them, by ExportPreset::ResolutionClass.
extern char const* const g_sResolutionNames[ExportPreset::ResolutionClassCount];
