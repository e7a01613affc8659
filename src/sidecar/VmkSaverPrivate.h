#pragma once

#include "sidecar/VmkSaver.h"

#include "decode/sdk/k7qsdk_abi.h"
#include "look/K7QClipLookSettings.h"

#include <QList>
#include <QStringList>
#include <QXmlStreamWriter>

#include <boost/optional.hpp>

#include <functional>
#include <vector>

class ClipFramingSettings;
class K7QMarker;
class QIODevice;
class QXmlStreamReader;
class StillSequenceClipLookSettings;
class ZarnImageEffect;

// The saver's state and its section writers.
struct VmkSaver::Private
{
    QXmlStreamWriter writer;
    QString errorMessage;
    VmkClipPtr clip;
    QString editId;
    QString audioClipId;
    QList<QByteArray> preservedUserInfo;
    QList<QByteArray> preservedTopLevelElements;
    bool lookPresetMode = false;
    // Set when a write to the device failed; the save then fails.
    bool deviceFailed = false;
    // The creative LUT the look being written names but could not read.
    K7QClipLookSettings::UnreadCreativeLut unreadCreativeLut;
    // The sidecar file being written; empty for a document in memory.
    QString documentPath;
    // The LUT copies this document's writing put beside the clip: taken away again when the file is not
    // written.
    QStringList lutCopiesMade;

    // The document.
    bool saveVmk(QString const& path, VmkClipPtr const& clip);
    bool saveVmk(QByteArray& bytes, VmkClipPtr const& clip);
    bool saveVmk(QIODevice& device, VmkClipPtr const& clip);
    // True when the file is a readable sidecar of this version, whose data the rewrite carries over.
    bool loadToPreserveData(QString const& path);
    bool loadToPreserveSidecar(QXmlStreamReader& reader);
    void loadToPreserveUnknownTopLevelElement(QXmlStreamReader& reader);
    void writeStartDocument();
    void writeSidecar();
    void writeSidecarAttributes();
    void writeOldTopLevelElements();
    // Bytes straight to the device, past the XML writer.
    void writeRaw(QByteArray const& bytes);

    // Looks.
    void writeLooks();
    void writePrimary(QString const& id);
    void writeLookList(QList<boost::shared_ptr<ClipLookSettings>> const& looks, bool looks2);
    void writeLook(boost::shared_ptr<ClipLookSettings> const& look, bool looks2);
    void writeLookModules(boost::shared_ptr<ClipLookSettings> const& look, bool looks2);
    bool writeLookModule(boost::shared_ptr<ZarnImageEffect> const& effect, int order);
    void writeLookModuleStillSequence(boost::shared_ptr<StillSequenceClipLookSettings> const& look);

    // Look and framing presets.
    bool saveVmkLookPreset(QIODevice& device, boost::shared_ptr<ClipLookSettings> const& look);
    bool saveVmkFramingPreset(QIODevice& device, boost::shared_ptr<ClipFramingSettings> const& framing);
    // Writes a preset document to the file through a backup copy, removed once the write succeeded.
    bool savePresetFile(QString const& path, std::function<bool(QIODevice&)> const& write);
    bool finishDocument(QIODevice& device);

    // Image-processing settings.
    void writeLookModuleK7QIPS(K7QSDK::ImageProcessingSettings& settings, bool looks2);
    void writeLookModuleK7QIPSProperties(K7QSDK::ImageProcessingSettings& settings, bool looks2);
    void writeProperty(QString const& name, QString const& value, QString const& type);
    void writeIntProperty(QString const& name, int value);
    void writeFloatProperty(QString const& name, float value);
    void writeBoolProperty(QString const& name, bool value);
    void writeStringProperty(QString const& name, QString const& value);
    void writeRgbProperty(QString const& name, float red, float green, float blue);
    void writeCurveProperty(QString const& name, float const* curve, QString const& id = QString(),
                            QString const& curveName = QString());
    void writeLiftGammaGainProperty(QString const& name, K7QSDK::ImageProcessingSettings& settings);
    void writeCdlProperty(QString const& name, K7QSDK::ImageProcessingSettings& settings);
    void writeSlopeOffsetPowerProperty(K7QSDK::ImageProcessingSettings& settings);
    void writeFloatElement(QString const& name, float value);
    void write3FloatElement(QString const& name, float a, float b, float c);
    void writeColorSpaceProperty(QString const& name, K7QSDK::ImageProcessingSettings& settings);
    void writeGammaSpaceProperty(QString const& name, K7QSDK::ImageProcessingSettings& settings);
    void writeCreative3DLUTProperty(QString const& name, K7QSDK::ImageProcessingSettings& settings);

    // Pixel mask, framing and colour match.
    void writeUserPixelMask();
    void writeFraming(boost::shared_ptr<ClipFramingSettings> const& framing);
    void writeColorMatchData();

    // The edit and the still-sequence commands.
    class CmdWriter;
    void writeEdits();
    void writeEditList();
    void writeEdit();
    void writeStillSequenceCommands(std::vector<TOVA::StillSequenceCmd> const& commands);

    // Markers, stills and external audio.
    void writeMarkers(QList<boost::shared_ptr<K7QMarker>> const& markers);
    void writeStills();
    void writeAudioClips();
    void writeAudioClipList(VmkAudioClip const& audio);
    void writeAudioClip(VmkAudioClip const& audio);

    // User metadata.
    void writeClipUserInfo();
    void writeUserInfoList();
    void writeUserInfoZARNINFO();
    void loadToPreserveClipUserInfo(QXmlStreamReader& reader);
    void loadToPreserveUserInfoList(QXmlStreamReader& reader);
    void loadToPreserveUserInfo(QXmlStreamReader& reader);
};
