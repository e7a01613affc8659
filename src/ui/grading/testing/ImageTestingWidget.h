#pragma once

#include "frames/Frame.h"
#include "ui/tools/framing/ClipFramingSource.h"

#include <QSize>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <functional>

class QModelIndex;
class QProcess;

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// The dump kinds a test configuration can ask for.
enum ImageTestingFileType
{
    ImageTestingCsv = 0,
    ImageTestingBin = 1,
    ImageTestingJpeg = 2,
    ImageTestingPng = 3
};

// The "Testing" panel: a region of interest on the viewer clip as a testing crop, named crop presets, and
// external test programs run on the region as the viewer shows it. Crop edits leave as framing deltas;
// the framing synchronizer turns them into commands and sends the clip's framing back through update.
class ImageTestingWidget : public QWidget, public ClipFramingSource
{
    Q_OBJECT
public:
    enum InputSource
    {
        OriginX = 0,
        OriginY = 1,
        Width = 2,
        Height = 3
    };

    // Waits up to the given time for the program to end; true when it ended.
    using ProcessWait = std::function<bool(QProcess& process, int milliseconds)>;

    explicit ImageTestingWidget(QWidget* parent = nullptr);
    ~ImageTestingWidget() override;

    ClipFramingSettingsPtr getFramingSettings() const override;
    int getCropSetting() const;
    bool isCropEnabled() const;
    bool isNoCropSetting() const;
    int getOriginX() const;
    int getOriginY() const;
    int getWidth() const;
    int getHeight() const;
    int getCropSourceWidth() const;
    int getCropSourceHeight() const;
    bool updateCropControlsEnabled();
    void setControlsDisabled(bool disabled);
    void validateInputs(InputSource source, int previous);
    ClipFramingSettingsPtr loadPreset(QModelIndex const& index);
    ClipFramingSettingsPtr loadCurrentPreset();

    void setToolFolder(QString const& folder);
    void populateApplyToComboBox();
    bool parseTestCfgFile(QString const& path);
    bool createParameterLine(int x, int y, int width, int height, int xMax, int yMax);
    bool executeTestProgram();
    bool createScreenScrapedFile(int x, int y, int width, int height, int frames, ImageTestingFileType type,
                                 int xMax, int yMax);
    bool createRawFile(int x, int y, int width, int height, int frames, ImageTestingFileType type, int xMax,
                       int yMax);
    bool createDebayeredFile(int x, int y, int width, int height, int frames, ImageTestingFileType type,
                             int xMax, int yMax);

    // What the last parse and expansion produced.
    QString executable() const;
    QString parameterLine() const;
    QString workFolder() const;
    int frames() const;
    // Tests replace the wait for the program (the default is QProcess::waitForFinished).
    void setProcessWait(ProcessWait wait);

signals:
    void framingDelta(const QString& name, ClipFramingSettingsPtr oldSettings,
                      ClipFramingSettingsPtr newSettings, bool notify, bool undoredo);
    void applyToViewerRequested(const ClipFramingSettingsPtr& settings);
    void enableButtons(bool enabled);

public slots:
    void update(ClipFramingSettingsPtr settings, bool notifyObservers);
    void updateCrop(ClipFramingSettingsPtr settings);
    void setCropEnabled(bool enable);
    void updateActions(bool userAction, bool titleAction, bool frameGuide);
    // The frame type is spelt as the viewer's signal spells it, so the connection by name holds.
    void setStillImageTesting(bool is_still, bool is_mon_out, int activeFrameType, TOVA::FrameList frames,
                              QSize sourceSize);

private slots:
    void updateCropPreset(int index);
    void onOriginXDelta(int previous, int value);
    void onOriginYDelta(int previous, int value);
    void onWidthDelta(int previous, int value);
    void onHeightDelta(int previous, int value);
    void updateSourceWidth();
    void updateSourceHeight();
    void onFramingDelta(QString name, bool notify = true, bool undoredo = false);
    void addPreset();
    void removeSelectedPreset();
    void applyPreset();
    void executePreset();
    void onTargetActivated(int index);
    void onPresetSelected();
    void onReadOnlyPresetSelected();
    void onRowChanged(QModelIndex const& current, QModelIndex const& previous);
    void onModelReset();
    void updateExpandedNodes();

private:
    struct Private;
    QString dumpPath(QString const& kind, int x, int y, int width, int height,
                     ImageTestingFileType type) const;
    bool writeScreenRegion(QString const& path, ImageTestingFileType type, int rx, int ry, int rw, int rh);

    boost::shared_ptr<Private> d;
};
