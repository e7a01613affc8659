#pragma once

#include "sidecar/VmkLoader.h"

#include "decode/sdk/k7qsdk_abi.h"
#include "look/ClipLookTypes.h"
#include "look/K7QClipLookSettings.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <initializer_list>
#include <utility>
#include <vector>

class ClipFramingSettings;
class ClipLookSettings;
class K7QMarker;
class QIODevice;
class StillSequenceClipLookSettings;

using VmkLookList = QList<boost::shared_ptr<ClipLookSettings>>;

// The loader's state and its section readers; each reader is entered on its start element and returns on
// its end element.
struct VmkLoader::Private
{
    QString errorMessage;
    // The first own sidecar that was there but did not read, and why.
    QString unreadSidecar;
    QString unreadSidecarReason;
    QXmlStreamReader reader;
    VmkClipPtr clip;
    QStringList warnings;
    K7QSDK::ImageProcessingSettings legacyCdlSettings;
    bool hasLegacyCdl = false;
    QByteArray sourcePath;
    QIODevice* device = nullptr;
    bool lookPresetMode = false;
    // How many times the document was read from its start, the pre-scan and the probes included.
    int parseCount = 0;
    // The entries of "audioclips" while it is read.
    QList<VmkAudioClip> audioClips;
    // The creative LUT of the look being read when it names one that could not be read.
    K7QClipLookSettings::UnreadCreativeLut unreadCreativeLut;

    // The document.
    bool loadVmk(QStringList const& paths, VmkClipPtr const& clip);
    bool loadVmk(QString const& path, VmkClipPtr const& clip);
    bool loadVmk(QByteArray const& bytes, VmkClipPtr const& clip);
    bool loadVmk(QIODevice& device, VmkClipPtr const& clip);
    bool loadTlq(QString const& path, VmkClipPtr const& clip);
    bool seekToNode(QString const& path, qint64 position, bool reset);
    // Why the document is more than one root element, empty when it is not.
    QString secondRootFault(qint64 position);
    void readSidecar(bool hasLooks2, bool noQlm2Marker, bool hasLooks2ColorVersion);
    void raiseUnexpectedElementError(QString const& parent);
    void raiseUnexpectedElementWarning(QString const& parent);
    void raiseUnexpectedWarning(QString const& text);
    // Notes `entry` as met in what `holder` names; met before, it raises the reader's error naming both,
    // since the later would win without a word. False then.
    bool heldOnce(QSet<QString>& seen, QString const& entry, QString const& holder);
    void printWarnings(QString const& title) const;
    bool readNextStartElementUntil(QString const& endName);
    void skipCurrentElement();

    // Looks.
    void readLooks(VmkLookList& looks, bool looks2, QString name, ClipLookTypes::ColorVersionType version,
                   QString& primary, bool findByPath);
    // The ids of the looks read go to `ids`; `anonymous` is set for a look without one.
    void readLookList(VmkLookList& looks, bool looks2, ClipLookTypes::ColorVersionType version,
                      QString& primary, QSet<QString>& ids, bool& anonymous);
    void readLook(boost::shared_ptr<ClipLookSettings> const& look, bool looks2,
                  ClipLookTypes::ColorVersionType version);
    void readLookModules(boost::shared_ptr<ClipLookSettings> const& look, bool looks2,
                         ClipLookTypes::ColorVersionType version);
    static boost::shared_ptr<ClipLookSettings> getLookById(VmkLookList& looks, QString const& id);
    void applyLookListToClip(VmkLookList& looks, QString const& primaryLooks, QString const& primaryLooks2,
                             bool hasLooks2, bool noQlm2Marker);
    void readLookModuleStillSequence(boost::shared_ptr<StillSequenceClipLookSettings> const& look);
    void readHdrManualPairing(QXmlStreamReader& reader);
    void setQLM1CDLIPS();

    // Look and framing presets.
    bool loadVmkLookPreset(QIODevice& device, boost::shared_ptr<ClipLookSettings> const& look);
    bool readLookPresetById(boost::shared_ptr<ClipLookSettings> const& look, QString const& id,
                            bool looks2Form, QString const& path, QString const& listName,
                            ClipLookTypes::ColorVersionType version, qint64 position, bool reset);
    bool loadVmkFramingPreset(QIODevice& device, boost::shared_ptr<ClipFramingSettings> const& framing);
    bool findFramingPresetEdit(boost::shared_ptr<ClipFramingSettings> const& framing);

    // Image-processing settings.
    void readLookModuleK7QIPS(K7QSDK::ImageProcessingSettings& settings);
    void readFloat(float& value);
    template <typename E> void readEnum(E& value);
    // As readEnum, for a setting of the given codes only: another is damage, named.
    template <typename E, unsigned N> void readEnumOf(E& value, E const (&codes)[N]);
    bool readValueAsBool();
    int readValueAsInt();
    QString readValueAsString();
    float readValueAsFloat();
    // The element's value into `value` when it holds one; a value that is not a finite number raises the
    // reader's error. False when nothing was stored.
    bool readFiniteFloat(float& value);
    // The element's value as a whole number; one that does not read as one (a word, an empty text, beyond
    // 32 bits) raises the reader's error naming it, since 0 or a default in its place would be another
    // clip. False then.
    bool readWholeNumber(int& value);
    // The switch held in the current element's attribute (true, false, 1 or 0, in any case), `absent`
    // when it has none; one that reads as neither raises the reader's error naming it.
    bool readSwitchAttribute(QString const& attribute, bool absent);
    // Raises the reader's error for the value of the current element, which is not `kind`.
    void raiseUnreadValue(QString const& value, QString const& kind);
    void readSizeT(unsigned long& value, bool roundDecimal = true);
    void readRgb(QString const& name, float& red, float& green, float& blue, QXmlStreamReader& reader);
    void readCurve(QString const& name, float* curve);
    void readLiftGammaGain(K7QSDK::ImageProcessingSettings& settings);
    void readSlopeOffsetPowerSaturation(K7QSDK::ImageProcessingSettings& settings, QXmlStreamReader& reader);
    // The numbers of one CDL element (three, or one for the saturation) into values.
    void readCdlValues(QString const& name, QString const& text, std::vector<float*> const& targets);
    void readColorSpace(K7QSDK::ImageProcessingSettings& settings);
    void readGammaSpace(K7QSDK::ImageProcessingSettings& settings);
    void readCreative3DLut(K7QSDK::ImageProcessingSettings& settings);

    // Pixel mask, framing, colour match and HDR data.
    void readPixelMaskCamera();
    void readPixelMask();
    void readFraming(boost::shared_ptr<ClipFramingSettings> const& framing);
    void readColorMatch();
    void readHdrExtraData(QByteArray const& content);

    // The edit and the still-sequence commands.
    using VmkCommand = std::pair<int, TOVA::StillSequenceCmd>;
    void readEdits();
    // The id of the edit read goes to `id`; `sawEdit` is set once one is.
    void readEditList(QString& id, bool& sawEdit);
    void readEdit();
    void readStillSequenceCommands();
    void gobbleToEndElement(char const* name);
    std::vector<TOVA::StillSequenceFile> readCommandFrames(QString const& commandName,
                                                           char const* frameError);
    // The sequence's folder when its commands were written and where it stands now; empty when the file
    // does not say.
    struct CommandFolders
    {
        QString written;
        QString current;
        // A path in the written folder moved to the current one; any other path as it is.
        QString relocated(QString const& path) const;
    } commandFolders;
    VmkCommand readInsertCommand();
    VmkCommand readDeleteCommand();
    VmkCommand readMoveCommand();
    VmkCommand readReplaceCommand();
    VmkCommand readReverseCommand();

    // Markers, stills and external audio.
    void readMarkers();
    boost::shared_ptr<K7QMarker> readMarker();
    void readStills();
    void readAudioClips();
    void readAudioClipList();
    void readAudioClip();
    void applyAudioClips(QString const& primary);

    // User metadata.
    void readClipUserInfo();
    void readUserInfoList();
    void readUserInfoZARNINFO();
    void mergeCameraStillMarkers(QList<boost::shared_ptr<K7QMarker>> const& earlierMarkers);
};
