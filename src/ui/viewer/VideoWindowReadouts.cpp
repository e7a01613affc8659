// The time readouts under the slider, typed positions, the frame-rate and lens lines, the colour-transfer
// label, the view drop-downs, the scope feeds and the hold-to-compare looks.

#include "ui/viewer/VideoWindow.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/MetadataFormatter.h"
#include "frames/TovaZarnImage.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaPushButton.h"
#include "viewer/render/VideoQuadMetal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegExpValidator>

namespace {

// Looks the text up under the "VideoWindow" translation context, so the free functions in this
// file share their entries with the class. A text with no translation comes back unchanged.
QString trViewer(char const* text)
{
    return QCoreApplication::translate("VideoWindow", text);
}

// Fills with zeros to seven digits, so 42 reads 0000042. Seven is a minimum width: a longer number
// is shown whole.
QString padded(int64_t value)
{
    return QString("%1").arg(value, 7, 10, QChar('0'));
}

// The image the scopes and the lens line read. The timeline's frame lists carry no frame type per
// entry, so the first entry stands for the active one.
boost::shared_ptr<TOVA::TovaZarnImage> chooseImage(SCENE::FrameType, TOVA::FrameList const& frames)
{
    // An empty list gives a null pointer, which callers have to test before reading parameters
    // from the image.
    return frames.isEmpty() ? boost::shared_ptr<TOVA::TovaZarnImage>() : frames.first().image;
}

// A clip without a metadata store and a key without a valid value both give an empty string, so
// callers need a single isEmpty() test.
QString metadataText(TOVA::Clip const& clip, int key)
{
    boost::shared_ptr<ClipMetadataStore> const store = clip.getMetadata();
    if (!store)
        return QString();
    QVariant const value = store->getItem(ClipMetadata::Key(key)).value;
    return value.isValid() ? value.toString() : QString();
}

// The sub-clip kinds share the SDI source of their whole-clip counterparts. Frame counts and the
// record time code fall to the default, the timeline's code.
SDIOutputSystem::SdiTimecodeSource timecodeSourceOf(int kind)
{
    switch (kind) {
    case VideoWindow::EC:
    case VideoWindow::SEC:
        return SDIOutputSystem::TimecodeEdge;
    case VideoWindow::AC:
    case VideoWindow::SAC:
        return SDIOutputSystem::TimecodeAbsolute;
    case VideoWindow::EATC:
        return SDIOutputSystem::TimecodeNone;
    default:
        return SDIOutputSystem::TimecodeTimeline;
    }
}

// A time code's separators become literals of the readout's mask, so that a selected code typed over keeps
// them and the digits typed fill the digits' places; a separator the mask would take for a digit's place is
// cleared by the typing and the code no longer reads.
void showReadout(QLineEdit* edit, QString const& text)
{
    // Eleven characters is the length of a code such as 01:02:03:04, for which the loop builds
    // 99\:99\:99\:99. Shorter or empty texts leave the mask alone. The mask has to be in place
    // before setText, because the line edit fits its text to the current mask.
    if (!edit->inputMask().isEmpty() && text.size() == 11) {
        QString mask;
        for (QChar const c : text)
            mask += c.isDigit() ? QStringLiteral("9") : QStringLiteral("\\") + c;
        if (!edit->inputMask().startsWith(mask))
            edit->setInputMask(mask);
    }
    edit->setText(text);
}

// Parses and counts at the same rate, so two codes passed through here with one rate give frame
// numbers that can be subtracted from each other.
int32_t countTimeCode(TimeCode& code, float rate, QString const& text)
{
    code.parse(rate, text, true);
    return code.getFrameNum(rate);
}

} // namespace

// The clip metadata text of the source label's tool tip.
QString getClipMetadataText(boost::shared_ptr<TOVA::Clip> const& clip)
{
    QString text = QString("%1%2").arg(trViewer("Name: "), clip->name());
    QString type = metadataText(*clip, 62);
    // The type line is never left blank: a clip without this item is listed as K7Q.
    if (type.isEmpty())
        type = "K7Q";
    text += QString("\n%1%2").arg(trViewer("Type: "), type);
    QString const sensor = metadataText(*clip, 10);
    QSize const size = clip->source_size();
    text += QString("\n%1%2 x %3 %4")
                .arg(trViewer("Resolution: "))
                .arg(size.width())
                .arg(size.height())
                .arg(sensor.isEmpty() ? QString() : "(" + sensor + ")");
    // Versions of 3 and above share one name, 2 has its own, and anything lower counts as the
    // oldest.
    int const version = clip->getOrigColorVersion();
    QString const science = version >= 3   ? trViewer("QLM2")
                            : version == 2 ? trViewer("Legacy")
                                           : trViewer("Pre-Legacy");
    text += QString("\n%1%2").arg(trViewer("Color Science: "), science);
    text += QString("\n%1%2").arg(trViewer("Frame Count: ")).arg(clip->frame_count());
    // Six significant digits with trailing zeros dropped: 24 prints as 24 and 23.976024 as 23.976.
    text += QString("\n%1%2 fps").arg(trViewer("Project Time Base: ")).arg(clip->frame_rate().fps, 0, 'g', 6);
    // A clip with no audio channels gets no audio line at all. The rate is given in kHz with one
    // decimal, so 48000 reads 48.0.
    if (unsigned long const channels = clip->audio_channel_count())
        text += QString("\n%1%2%3%4 kHz")
                    .arg(trViewer("Audio: "))
                    .arg(channels)
                    .arg(trViewer(" channel "))
                    .arg(double(clip->audio_sample_rate()) / 1000.0, 0, 'f', 1);

    QStringList const paths = TOVA::LazyClip::getPaths(clip->path());
    qint64 bytes = 0;
    // A clip can be spread over several files, so their sizes are added up. The loop takes each
    // path by value because a .still entry is replaced by the path of the file behind it before
    // the size is read. QFileInfo reports 0 for a file that does not exist, so such a file adds
    // nothing.
    for (QString path : paths) {
        if (path.endsWith(".still"))
            path = TOVA::ClipPath::getStillPathK7qPath(path);
        bytes += QFileInfo(path).size();
    }
    // The division is between integers and drops the remainder: 3000000 bytes show as 2 MB. The L
    // in the placeholder adds the locale's digit grouping.
    text += QString("\n%1%L2 MB").arg(trViewer("File Size: ")).arg(bytes / 1048576);
    if (paths.size() >= 2)
        text += QString("%1%2%3").arg(trViewer(" in ")).arg(paths.size()).arg(trViewer(" segments"));
    return text;
}

void VideoWindow::onSetLeftMetaDisplay(int index)
{
    mLeftDisplayType = mLeftMetaBox->currentData().toInt();
    setMetaDisplay(ClipPositionType(mLeftDisplayType), mLeftMetaEdit);
    // Only the left readout steers the time code sent over SDI. The right one can change kind
    // without affecting the output.
    if (mSdiOutputSystem)
        mSdiOutputSystem->timecodeSource = timecodeSourceOf(mLeftMetaBox->itemData(index).toInt());
}

void VideoWindow::onSetRightMetaDisplay(int)
{
    mRightDisplayType = mRightMetaBox->currentData().toInt();
    setMetaDisplay(ClipPositionType(mRightDisplayType), mRightMetaEdit);
}

// The kind is set first, so the new text meets the mask and validator that belong to it. Passing
// the edit on as the rekinded one makes it refresh even while it has the focus, where the old
// kind's text would otherwise stay.
void VideoWindow::setMetaDisplay(ClipPositionType type, QLineEdit* edit)
{
    setReadoutKind(type, edit);
    updateTimeDisplay(sceneFrame(), edit);
}

// The comparisons rely on the order of the enumerators: the time code kinds have to lie from EC to
// EATC, and those after TC get a disabled edit that cannot be typed into. A kind outside both
// branches leaves the edit as it was.
void VideoWindow::setReadoutKind(ClipPositionType type, QLineEdit* edit)
{
    if (type >= EC && type <= EATC) {
        // X accepts any non-blank character, so this mask takes whatever separator the first code
        // brings. showReadout then replaces it with one that holds the actual separators as
        // literals.
        edit->setInputMask("99X99X99X99");
        edit->setMaxLength(11);
        edit->setValidator(mTimecodeValidator);
        edit->setEnabled(type <= TC);
    } else if (type == CF || type == TF) {
        // No mask: a fixed seven places would take a shorter number typed over the shown one as the
        // digits left beside it, and cut a longer one.
        edit->setInputMask(QString());
        edit->setMaxLength(10);
        edit->setValidator(mFrameNumberValidator);
        edit->setEnabled(true);
    }
}

void VideoWindow::updateTimeDisplay(TIMELINE::frame_t const& frame, QLineEdit const* rekinded)
{
    // A frame without a timeline leaves the readouts, the rate label and the clip name as they
    // were.
    if (!frame.source)
        return;
    // The starting kinds take their masks with the first frame shown: a code typed before any change of
    // kind is checked too.
    if (!mLeftMetaEdit->validator())
        setReadoutKind(ClipPositionType(mLeftDisplayType), mLeftMetaEdit);
    if (!mRightMetaEdit->validator())
        setReadoutKind(ClipPositionType(mRightDisplayType), mRightMetaEdit);
    // A frame shown while the user types or selects in a readout leaves the readout's text as the user has
    // it; both are still computed, so that a position typed there counts from the frame on screen.
    auto const show = [rekinded](QLineEdit* edit, QString const& text) {
        if (edit == rekinded || !edit->hasFocus() || edit->isReadOnly())
            showReadout(edit, text);
    };
    show(mLeftMetaEdit, calculateMetaDisplay(frame, ClipPositionType(mLeftDisplayType)));
    show(mRightMetaEdit, calculateMetaDisplay(frame, ClipPositionType(mRightDisplayType)));

    float const display = mSceneWidget->getDisplayFramerate();
    float const adjusted = mSceneWidget->getAutoAdjustFramerate();
    // With automatic adjustment on and a rate known, the label shows the adjusted rate, the
    // display rate and the seconds it has been stable, for example 23.976 : 24.000 (1.500).
    // Otherwise it shows the display rate alone.
    if (mSceneWidget->isAutoAdjustFramerateEnabled() && adjusted != 0)
        mFpsLabel->setText(QString("%1 : %2 (%3)")
                               .arg(double(adjusted), 0, 'f', 3)
                               .arg(double(display), 0, 'f', 3)
                               .arg(double(mSceneWidget->getAutoAdjustFramerateStableSeconds()), 0, 'f', 3));
    else
        mFpsLabel->setText(QString("%1").arg(double(display), 0, 'f', 3));
    updateClipName(frame);
}

// Besides returning the text, this stores the clip frame, clip rate and last clip time code in
// members. updateFromMetaEdit measures typed positions from them, so skipping the call for a
// hidden or focused readout would leave those values stale.
QString VideoWindow::calculateMetaDisplay(TIMELINE::frame_t const& frame, ClipPositionType type)
{
    TimelinePtr const& timeline = frame.source;
    // An empty timeline, a position with no slug and a slug with no clip all give a blank readout
    // and leave the stored values unchanged.
    if (!timeline || timeline->totalSlugCount() == 0)
        return QString();
    TIMELINE::SlugPtr const slug = timeline->findSlug(frame.frame);
    if (!slug || !slug->getClip())
        return QString();
    Clipptr_t const clip = slug->getClip();

    CLIP::frame_t const clipFrame = timeline->getClipFrame(long(frame.frame));
    mLastClipFrame = clipFrame.clipFrame;
    // A rate of 0 stands for a clip frame that has no source.
    mLastClipFrameRate = clipFrame.source ? float(clipFrame.source->frame_rate().fps) : 0.0f;

    TimeCode code;
    switch (type) {
    case CF:
        return padded(mLastClipFrame);
    case TF:
        return padded(int64_t(frame.frame));
    case EC:
        clip->getEdgeTimeCode(code, long(mLastClipFrame));
        break;
    case AC:
        clip->getAbsoluteTimeCode(code, long(mLastClipFrame));
        break;
    case SEC:
        clip->getSubClipEdgeTimeCode(code, long(mLastClipFrame));
        break;
    case SAC:
        clip->getSubClipAbsoluteTimeCode(code, long(mLastClipFrame));
        break;
    case TC:
        // The record code belongs to the timeline, so it is built from the timeline frame and not
        // from the clip frame as the other codes are.
        return timeline->recordTimeCode((unsigned long)frame.frame).toString();
    case EATC: {
        boost::shared_ptr<ClipBaseAudio> const audio = clip->getBaseAudio();
        // A clip without base audio has no such code and reads blank.
        return audio ? audio->getFrameAudioTimeCode(long(mLastClipFrame)) : QString();
    }
    default:
        return QString();
    }
    // Just the four edge and absolute kinds get here; the other kinds have already returned
    // without replacing the stored code.
    mLastTimeCodeText = code.toString();
    return mLastTimeCodeText;
}

void VideoWindow::onLeftMetaReturnPressed()
{
    updateFromMetaEdit(ClipPositionType(mLeftDisplayType), mLeftMetaEdit->text());
    // Taking the focus off the readout lets later frames write to it again, since
    // updateTimeDisplay leaves a focused edit alone.
    setFocus(Qt::OtherFocusReason);
}

void VideoWindow::onRightMetaReturnPressed()
{
    updateFromMetaEdit(ClipPositionType(mRightDisplayType), mRightMetaEdit->text());
    setFocus(Qt::OtherFocusReason);
}

// Turns the typed text into a timeline frame according to the readout's kind, limits it to the
// timeline and moves there. Clip-based kinds are relative to the frame on screen, while TF and TC
// give the timeline position directly.
void VideoWindow::updateFromMetaEdit(ClipPositionType type, QString const& text)
{
    TIMELINE::frame_t const current = sceneFrame();
    auto const t = int64_t(current.frame);
    int64_t target = 0;
    switch (type) {
    case CF:
        // Moves by the distance between the typed and the shown clip frame. At timeline frame 500
        // showing clip frame 120, typing 130 gives 500 + 130 - 120 = 510.
        target = t + text.toLongLong(nullptr, 10) - mLastClipFrame;
        break;
    case TF:
        // Text that does not read as an unsigned number converts to 0, the first frame.
        target = int64_t(text.toULongLong(nullptr, 10));
        break;
    case EC:
    case AC: {
        TimeCode code;
        int32_t const shown = countTimeCode(code, mLastClipFrameRate, mLastTimeCodeText);
        int32_t const typed = countTimeCode(code, mLastClipFrameRate, text);
        // Only the difference between the codes counts, so the clip's starting code cancels out.
        // At 24 fps, with 01:00:00:00 shown at timeline frame 500, typing 01:00:02:00 adds 48 and
        // gives 548.
        target = t + int32_t(typed - shown);
        break;
    }
    case TC: {
        TimeCode code;
        // A record code is counted at the timeline's rate, which can differ from the clip rate
        // used for EC and AC.
        float const rate = current.source ? current.source->getFrameRate() : 0.0f;
        target = countTimeCode(code, rate, text);
        break;
    }
    default:
        target = 0;
        break;
    }
    auto const total = int64_t(getTimelineTotal(current));
    if (target < 0)
        target = 0;
    // Frames count from zero, so the last one is total - 1: in a timeline of 1000 frames, 5000
    // becomes 999.
    if (target >= total)
        target = total - 1;
    setTimelineAndFrame(TIMELINE::frame_t(current.source, (unsigned long)target));
}

void VideoWindow::setFrameRateDisplay(bool instant)
{
    Logger::Instance().log(11, "VideoWindow::setFrameRateDisplay(%d)", int(instant));
    mInstantFrameRate = instant;
}

// Builds the lens line from the image's metadata. Without an image or metadata the label keeps its
// previous text; with metadata whose values are all zero it is emptied.
void VideoWindow::updatePerFrameMetadata(SCENE::FrameType activeFrameType, TOVA::FrameList const& frames)
{
    boost::shared_ptr<TOVA::TovaZarnImage> const image = chooseImage(activeFrameType, frames);
    if (!image)
        return;
    auto const metadata = boost::dynamic_pointer_cast<ZarnImageProcessing::HostMetadataParameter>(
        image->getParam(TOVA::HostBufferType{1}));
    if (!metadata)
        return;
    std::string line;
    // Zero marks a lens value as not given, here and in the two tests below, and that part is left
    // out of the line.
    if (metadata->focalLength != 0)
        line += MetadataFormatter::format_focal_length(metadata->focalLength);
    if (metadata->lensAperture != 0)
        line += "  " + MetadataFormatter::format_aperture(metadata->lensAperture, metadata->apertureInTStops);
    if (metadata->focusDistance != 0)
        line += "  " + MetadataFormatter::format_focus_distance(metadata->distanceInImperial,
                                                                metadata->focusDistance);
    mFrameInfoLabel->setText(QString::fromStdString(line));
}

void VideoWindow::updateHistogramAndImageTesting(SCENE::FrameType activeFrameType,
                                                 TOVA::FrameList const& frames, QSize const& sourceSize,
                                                 Clipptr_t, int)
{
    // The shown frame is stored before the signals go out, so a directly connected slot that reads
    // these members finds the new frame and not the one before.
    mShownFrameType = activeFrameType;
    mShownFrames = frames;
    mShownSourceSize = sourceSize;
    emit stillHistogram(mStillMode, false, activeFrameType, frames, sourceSize);
    emit stillImageTesting(mStillMode, false, activeFrameType, frames, sourceSize);
    boost::shared_ptr<TOVA::TovaZarnImage> const image = chooseImage(activeFrameType, frames);
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> host;
    if (image)
        host = boost::dynamic_pointer_cast<ZarnImageProcessing::HostImageParameter>(
            image->getParam(TOVA::HostBufferType{0}));
    // The levels signal is sent even when there is no host image, with a null buffer, so receivers
    // must be ready for one.
    emit updateLevels(mStillMode, host ? host->buffer : boost::shared_ptr<void>());
}

void VideoWindow::setTimeLineSrcColorTransferLabel()
{
    // Other player types leave the label untouched. For the main player the label is always
    // written, and is cleared when mQlm2Active is false.
    if (mPlayerType != PlayerTypeMain)
        return;
    QString text;
    if (mQlm2Active) {
        if (mGradeSelection == 1 || mQlm2Advanced) {
            text = "(ZWG / LogM4P)";
        } else {
            // This colour space is shown by its short name, matching the fixed label above; the
            // others use the name the transform supplies.
            QString const space = int(mMonitorTransform.getColorSpace()) == 1003
                                      ? QStringLiteral("ZWG")
                                      : mMonitorTransform.getColorSpaceName();
            text = QString("(%1 / %2)").arg(space, mMonitorTransform.getGammaName());
        }
    }
    mColorTransferLabel->setFullText(text);
}

void VideoWindow::onMonitorTransformSettingsChanged(OutputTransformSettings const* settings)
{
    if (!settings)
        return;
    // The caller may pass the stored preferences themselves to have them applied again, in which
    // case copying them onto themselves is skipped.
    if (settings != &mPrefsMonitorTransform)
        mPrefsMonitorTransform.copy(settings);
    mMonitorTransform.copy(settings);
    mGradeBox->setEnabled(mQlm2Active);
    // The forced values go only into the working transform. The preferences keep what the user
    // chose, so applying them again with another grade selection brings those choices back.
    if (mQlm2Active && mGradeSelection == 1) {
        mMonitorTransform.setOutputTransformEnabled(false);
        mMonitorTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(1003));
        mMonitorTransform.setGamma(OutputTransformSettings::OtsGamma(1007));
    }
    // The label reads mMonitorTransform, so it is updated only after the forced values are in.
    setTimeLineSrcColorTransferLabel();
    if (boost::shared_ptr<SCENE::VideoQuadMetal> const quad = mSceneWidget->videoQuad())
        quad->setOutputMonitorTransformSettings(&mMonitorTransform);
}

void VideoWindow::onSetViewZoom(int index)
{
    int const mode = mZoomBox->itemData(index).toInt();
    float factor = 1.0f;
    if (mode == SCENE::ZoomCustom) {
        bool ok = false;
        // The mode number doubles as the row here, so the custom entry has to sit at the row equal
        // to ZoomCustom. Its text supplies the factor: 150% gives 1.5, and text that is not a
        // number gives 1.0.
        float const percent = mZoomBox->itemText(SCENE::ZoomCustom).remove('%').toFloat(&ok);
        factor = (ok ? percent : 100.0f) / 100.0f;
    }
    mSceneWidget->setZoom(SCENE::ZoomMode(mode), factor);
}

void VideoWindow::onSetChannelSelection(int index)
{
    int const channel = mChannelBox->itemData(index).toInt();
    mSceneWidget->setChannelMode(channel);
    // Channels 1 to 3 also switch the histogram to the matching single channel. Any other choice
    // turns that off and returns it to the parade.
    switch (channel) {
    case 1:
        emit setHistogramViewMode(true, ModeR);
        break;
    case 2:
        emit setHistogramViewMode(true, ModeG);
        break;
    case 3:
        emit setHistogramViewMode(true, ModeB);
        break;
    default:
        emit setHistogramViewMode(false, ModeParade);
        break;
    }
}

void VideoWindow::onSetAspectRatio(int index)
{
    // Entries 1 and 2 use the same mode and differ only in the factor; every other entry goes back
    // to mode 0 with a factor of 1.
    switch (mAspectBox->itemData(index).toInt()) {
    case 1:
        mSceneWidget->setAspectRatioMode(1, 0.5f);
        break;
    case 2:
        mSceneWidget->setAspectRatioMode(1, 0.7692308f);
        break;
    default:
        mSceneWidget->setAspectRatioMode(0, 1.0f);
        break;
    }
}

void VideoWindow::startMetaReset()
{
    // The two comparisons exclude each other, so at most one look is pushed at a time and each end
    // call pops the look its own start pushed.
    if (mInMetaReset || mInDefaultReset)
        return;
    mInMetaReset = true;
    // The current look is pushed before the reset is requested, since it is what endMetaReset
    // brings back.
    emit requestPushLook();
    emit requestResetColorCorrectionToMeta();
}

void VideoWindow::endMetaReset()
{
    // An end without a matching start is ignored; otherwise it would pop a look that was never
    // pushed here.
    if (!mInMetaReset)
        return;
    emit requestPopLook();
    // The flag is cleared only after the pop request, so a start arriving from a slot during it is
    // still refused.
    mInMetaReset = false;
}

void VideoWindow::startDefaultReset()
{
    if (mInMetaReset || mInDefaultReset)
        return;
    // Set before the signals, so a slot that calls back into either start function returns at once
    // and no second look is pushed.
    mInDefaultReset = true;
    emit requestPushLook();
    emit requestResetColorCorrectionToDefault();
}

void VideoWindow::endDefaultReset()
{
    if (!mInDefaultReset)
        return;
    emit requestPopLook();
    mInDefaultReset = false;
}

void VideoWindow::enableMetaResetButton()
{
    mResetToMetaButton->setEnabled(true);
}

void VideoWindow::disableMetaResetButton()
{
    mResetToMetaButton->setEnabled(false);
}

void VideoWindow::enableDefaultResetButton()
{
    mResetToDefaultButton->setEnabled(true);
}

void VideoWindow::disableDefaultResetButton()
{
    mResetToDefaultButton->setEnabled(false);
}

// Pauses playback and marks the window as scrubbing. The mark stays until
// onColorCorrectionFinished clears it, so the two calls belong in pairs.
void VideoWindow::onColorCorrectionStarted()
{
    pause();
    framestore_showLive();
    mIsScrubbing = true;
}

void VideoWindow::onColorCorrectionFinished()
{
    framestore_showLive();
    mIsScrubbing = false;
}

void VideoWindow::onColorCorrectionChanged()
{
    bool const available = getNewGpuDecodeButtonEnableableState();
    // The call takes the present state and returns the one now in force, which the tool tip and
    // button below must reflect; they are therefore set after it.
    mGpuDecodeOn = updateGpuDecode(mGpuDecodeOn);
    setGpuDecodeButtonToolTip(mGpuDecodeOn);
    mGpuDecodeButton->setEnabled(available);
    // The button is flat only while GPU decoding is both available and on.
    mGpuDecodeButton->setFlat(available && mGpuDecodeOn);
    framestore_showLive();
    // Redraws the frame on screen, so the change shows without waiting for playback to deliver
    // another one.
    mSceneWidget->redrawCurrentFrame();
}

void VideoWindow::onColorCorrectionBatchStarted() {}

void VideoWindow::onColorCorrectionBatchFinished() {}

// This and the project-clip slot below only record the setting; neither triggers a redraw itself.
void VideoWindow::onStandAloneClipsColorVersionSettingChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    mStandAloneColorVersion = value;
}

void VideoWindow::onProjectClipsColorVersionSettingChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    mProjectColorVersion = value;
}
