/*
 * Copies export presets so that the copy and its source share no format object. The copy
 * constructor starts from the member defaults and leaves the work to the assignment, which lists
 * every field by hand. A field added to the class has to be added there too, or copies silently
 * lose it.
 */
#include "export/formats/ExportPreset.h"

// Indexed by ResolutionClass, so the order has to follow the enum: FOUR_K is 3 and names the
// fourth entry. A class added without a name would leave a null pointer here.
char const* const g_sResolutionNames[ExportPreset::ResolutionClassCount] = {"ONE_K", "TWO_K", "THREE_K",
                                                                            "FOUR_K"};

ExportPreset::ExportPreset(ExportPreset const& other)
{
    *this = other;
}

ExportPreset& ExportPreset::operator=(ExportPreset const& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    outputFolder = other.outputFolder;
    dynamicOutputFolder = other.dynamicOutputFolder;
    outputFolderSelMode = other.outputFolderSelMode;
    subFolderCreationMode = other.subFolderCreationMode;
    debayerSettings = other.debayerSettings;
    renumberEnabled = other.renumberEnabled;
    renumberOffset = other.renumberOffset;
    fileCreationMode = other.fileCreationMode;
    useVoltrun = other.useVoltrun;
    generateVoltrunBatchScript = other.generateVoltrunBatchScript;
    voltrunVmkPath = other.voltrunVmkPath;
    useVoltrunFrameOnly = other.useVoltrunFrameOnly;
    enablePPPScalar = other.enablePPPScalar;
    enableSoftClamp = other.enableSoftClamp;
    softwareZoomFilterType = other.softwareZoomFilterType;
    reelIdFormat = other.reelIdFormat;
    useEdgeCode = other.useEdgeCode;
    restrictColorRange = other.restrictColorRange;
    ignoreInOutPoints = other.ignoreInOutPoints;
    useDefaultHandles = other.useDefaultHandles;
    handlesSize = other.handlesSize;
    markersOnly = other.markersOnly;
    stillsOnly = other.stillsOnly;
    openInMode = other.openInMode;
    imagePipeline = other.imagePipeline;
    outputTransform = other.outputTransform;
    // Built in a local list, so the old formats stay until all copies exist. Null entries are kept
    // as null, which preserves the positions.
    QList<ExportFormatPtr> copies;
    for (ExportFormatPtr const& format : other.formats)
        copies.append(format ? ExportFormatPtr(new ExportFormat(*format)) : ExportFormatPtr());
    formats = copies;
    return *this;
}
