/*
 * Edits the current look as a whole: saving and restoring it on a stack, pasting presets,
 * switching colour version, setting CDL values, choosing or previewing a creative LUT, and
 * matching stereo eyes. User edits are mostly built as commands carrying the old and new value and
 * handed to run, while setters such as setColorVersion and setCreativeLut write straight into the
 * look and keep the clip or listeners in step. The LUT preview and the look stack bypass commands,
 * so they save the earlier state themselves and must be closed by their matching call. Many
 * handlers dereference m_currentLook directly and therefore need a look to be set first.
 */
#include "grading/ColorCorrection.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/ColorMatchResult.h"
#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/LutFunctions.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "grading/ColorCorrectionBatch.h"
#include "grading/GradingUndoCommands.h"
#include "grading/LutCreatorHooks.h"
#include "look/K7QClipLookSettings.h"
#include "look/LookPresetSidecar.h"
#include "lut/CDLSaver.h"
#include "lut/LUTLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <boost/make_shared.hpp>

// Whole looks, colour versions, CDL values and the LUT preview.

namespace {

// Without a clip the path is empty, so a preset can still be applied when a look has no clip
// behind it.
QString sidecarPathOf(Clipptr_t const& clip)
{
    return clip ? clip->getVmkPath(QString()) : QString();
}

// Member function pointers let one helper read the power, offset and slope triples. The result is
// a snapshot in red, green, blue order, unaffected by later changes to the look.
QVector<float> rgbOf(ClipLookSettings& look, ClipLookSettings::FloatProperty& (ClipLookSettings::*red)(),
                     ClipLookSettings::FloatProperty& (ClipLookSettings::*green)(),
                     ClipLookSettings::FloatProperty& (ClipLookSettings::*blue)())
{
    return {(look.*red)().get(), (look.*green)().get(), (look.*blue)().get()};
}

// Writes the chosen LUT as a new file in the chosen folder; the text tells the user the outcome.
QString writeCreativeLut(LutCreatorChoice const& choice)
{
    QDir const folder(choice.location);
    // The empty test is needed besides exists(): QDir treats an empty path as the current
    // directory, which exists, and the LUT would land there.
    if (choice.location.isEmpty() || !folder.exists()) {
        Logger::Instance().log(1, "Saving the 3D LUT failed: no folder %s",
                               choice.location.toLocal8Bit().constData());
        return ColorCorrection::tr("The 3D LUT could not be saved: the folder \"%1\" does not exist.")
            .arg(choice.location);
    }
    // The library writes a temporary file, which takes its name only once complete.
    QTemporaryFile part(folder.filePath(QStringLiteral(".lut-XXXXXX.cube")));
    if (!part.open()) {
        Logger::Instance().log(1, "Saving the 3D LUT into %s failed: %s",
                               choice.location.toLocal8Bit().constData(),
                               part.errorString().toLocal8Bit().constData());
        return ColorCorrection::tr("The 3D LUT could not be saved in \"%1\": %2")
            .arg(choice.location, part.errorString());
    }
    // Closing releases the handle so the library can write to the file by name. The QTemporaryFile
    // object keeps that name and deletes the file when it goes out of scope, so the error return
    // below leaves no partial LUT behind.
    part.close();
    int const status =
        TOVA::K7QClip::saveCreativeLut(choice.colorSpace, choice.gamma, choice.toneMap, choice.rollOff,
                                       choice.hdrPeakNits, choice.cubeSize, part.fileName());
    // Success is only claimed when the library wrote the file.
    if (status != 0) {
        Logger::Instance().log(1, "Saving the 3D LUT into %s failed: %d",
                               choice.location.toLocal8Bit().constData(), status);
        return ColorCorrection::tr("The 3D LUT could not be saved (error %1).").arg(status);
    }
    // Named from the transform and the cube size; an existing file is never replaced.
    QString const base = QStringLiteral("%1 %2 %3")
                             .arg(OutputTransformSettings::getColorSpaceName(choice.colorSpace),
                                  OutputTransformSettings::getGammaName(choice.gamma))
                             .arg(choice.cubeSize)
                             .replace(QLatin1Char('/'), QLatin1Char('-'));
    // Tries the plain name first, then numbered ones. With a base of "A B 33" the candidates are
    // "A B 33.cube", "A B 33 (2).cube" and so on up to "(999)"; a slash in a name has already
    // become a dash, since it would otherwise be read as a folder.
    for (int n = 1; n < 1000; ++n) {
        QString const name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        QString const path = folder.filePath(name + QStringLiteral(".cube"));
        if (QFileInfo::exists(path))
            continue;
        // QFile::rename refuses to overwrite, so a file created between the exists test and this
        // line is kept. After a successful rename the temporary name is gone and the automatic
        // removal finds nothing to delete.
        if (QFile::rename(part.fileName(), path))
            return ColorCorrection::tr("3D LUT saved successfully.") + QLatin1Char('\n') + path;
        // If the target now exists, another file took the name first and the next number is tried.
        // If it does not, the rename failed for some other reason that a new number would not
        // cure, so the loop ends.
        if (!QFileInfo::exists(path))
            break;
    }
    Logger::Instance().log(1, "Naming the 3D LUT in %s failed", choice.location.toLocal8Bit().constData());
    return ColorCorrection::tr("The 3D LUT could not be saved in \"%1\".").arg(choice.location);
}

} // namespace

// ---- Look stack and loading ----

void ColorCorrection::pushLook()
{
    // Pairs with colorCorrectionFinished in popLook, so each push needs its own pop for listeners
    // to see the end of the correction.
    emit colorCorrectionStarted();
    // Keeps three things: a preset that can be applied to whichever look is current later, the
    // look itself for an identity test, and the raw property values, filled in below in the order
    // getProperties returns them.
    PushedLook pushed{boost::make_shared<ClipLookPreset>(m_currentLook), m_currentLook, {}};
    if (m_currentLook)
        for (ClipLookProperty::Property* property : m_currentLook->getProperties())
            pushed.values << property->getAsVariant();
    m_lookStack.append(pushed);
}

void ColorCorrection::popLook()
{
    // A pop without a push does nothing and emits no finished signal.
    if (m_lookStack.isEmpty())
        return;
    PushedLook const pushed = m_lookStack.takeLast();
    // The preset is applied first because the current look may have changed since the push. The
    // exact values then go on top when it is still the same look.
    pushed.preset->applyTo(m_currentLook, sidecarPathOf(m_currentClip));
    // The same look back, not another clip's: every value as it was pushed.
    if (m_currentLook && m_currentLook == pushed.look) {
        // Values are matched to properties by position, so they are written back only when the
        // count is the same as at the push.
        QList<ClipLookProperty::Property*> const properties = m_currentLook->getProperties();
        if (properties.size() == pushed.values.size())
            for (int i = 0; i < properties.size(); ++i)
                properties[i]->setFromVariant(pushed.values[i]);
    }
    setColorCorrection(m_currentLook);
    changed();
    emit colorCorrectionFinished();
}

// Pastes a preset as an undoable step. A null preset is valid and stands for the clip's own
// metadata look, which is why it is named "Meta" and skips the damage check.
void ColorCorrection::loadLook(ClipLookPresetPtr const& preset)
{
    QString const name = preset ? preset->getName() : QStringLiteral("Meta");
    // A damaged preset changes nothing and leaves nothing to undo.
    if (preset) {
        QString const damage = preset->documentError();
        if (!damage.isEmpty()) {
            Logger::Instance().log(Logger::LevelWarning, "Unable to paste look preset %s onto the viewer: %s",
                                   name.toUtf8().constData(), damage.toUtf8().constData());
            return;
        }
    }
    // The trailing space belongs to the quoted part, so a preset called Dusk gives: Paste Look
    // "Dusk" onto the Viewer, and an unnamed one gives: Paste Look onto the Viewer, with no double
    // space.
    QString const quoted = name.isEmpty() ? QString() : QStringLiteral("\"%1\" ").arg(name);
    run(makeLookPresetCommand(QStringLiteral("Paste Look %1onto the Viewer").arg(quoted), preset));
}

// Applies a preset, or the clip's metadata look when the preset is null, directly and without
// creating a command. Returns whether the look took it; with no current look, or with neither
// preset nor clip, the answer is false.
bool ColorCorrection::loadLookInternal(ClipLookPresetPtr const& preset)
{
    if (!m_currentLook)
        return false;
    // Lives until the function returns, so it spans both the preset's changes and the
    // setColorCorrection call.
    BatchUpdate const batch(this);
    bool applied = false;
    if (preset) {
        applied = preset->applyTo(m_currentLook, sidecarPathOf(m_currentClip));
        // Called even if applyTo reported failure, so the rest of the object is set from whatever
        // state the look is now in.
        setColorCorrection(m_currentLook);
    } else if (m_currentClip) {
        ClipLookPreset meta(m_currentClip->getMetaLookSettings());
        applied = meta.applyTo(m_currentLook, sidecarPathOf(m_currentClip));
        setColorCorrection(m_currentLook);
    }
    return applied;
}

// ---- Colour versions ----

int ColorCorrection::colorVersionMode(int version)
{
    // Reduces a colour version to the mode kept in m_standAloneColorVersion: 0 stays 0, 1 and 2
    // give 1, and 3 or more gives 2. updateStandAloneClipsColorVersion maps modes back to
    // versions, so version 1 returns as 2.
    if (version == 0)
        return 0;
    return version > 2 ? 2 : 1;
}

// Writes the version into the look and also overwrites the stand-alone mode, so a caller that
// wants a different mode must set it afterwards.
void ColorCorrection::setColorVersion(ClipLookSettingsPtr look, int version)
{
    if (!look)
        return;
    look->ColorVersion().set(ClipLookTypes::ColorVersionType(version));
    m_standAloneColorVersion = colorVersionMode(version);
    changed();
    emit currentLookChanged(look);
}

void ColorCorrection::setStandAloneClipsColorVersion(int version)
{
    m_standAloneColorVersion = colorVersionMode(version);
}

void ColorCorrection::onColorVersionChanged(int version)
{
    m_standAloneColorVersion = colorVersionMode(version);
    run(makeColorVersionCommand(int(m_currentLook->ColorVersion().get()), version));
}

void ColorCorrection::onStandAloneClipsColorVersionSettingChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    // Zero means no override and leads to the clip's recorded version below; it is never written
    // to the look as such by this choice.
    int version = 0;
    if (value == OutputTransformSettings::LegacyColorVersionOverride)
        version = 2;
    else if (value == OutputTransformSettings::Qlm2ColorVersionOverride)
        version = 3;
    int const current = int(m_currentLook->ColorVersion().get());
    // "Follow the clip" means the version the clip was recorded with: 0 is no colour version a look can hold.
    int const target =
        version != 0 ? version : (m_currentClip ? m_currentClip->getOrigColorVersion() : current);
    run(makeColorVersionCommand(current, target));
    // Set after the command, whose look setter takes the mode from the version it writes.
    m_standAloneColorVersion = colorVersionMode(version);
}

// Brings a stand-alone raw clip to the version the current mode asks for. Returns true only if the
// clip was changed; other clip types, a null clip and clips already at the target return false.
bool ColorCorrection::updateStandAloneClipsColorVersion(Clipptr_t const& clip)
{
    auto* const raw = dynamic_cast<TOVA::K7QClip*>(clip.get());
    if (!raw || !raw->getStandAloneClip())
        return false;
    int target = 0;
    switch (m_standAloneColorVersion) {
    case 0:
        // Mode 0 has no fixed version: each clip goes back to the one it was recorded with.
        target = raw->getOrigColorVersion();
        break;
    case 1:
        target = 2;
        break;
    case 2:
        target = 3;
        break;
    default:
        break;
    }
    if (raw->getColorVersion() == target)
        return false;
    raw->setColorVersion(target);
    return true;
}

// A null clip counts as not being one.
bool ColorCorrection::isQLM2Clip(Clipptr_t const& clip)
{
    return clip && clip->getColorVersion() == 3;
}

// Looks that are not raw looks, and null, have no version of their own here, so the caller chooses
// what they report.
int ColorCorrection::getLookSettingsColorVersion(ClipLookSettingsPtr const& look, int fallback)
{
    auto const* const raw = dynamic_cast<K7QClipLookSettings const*>(look.get());
    return raw ? raw->getColorVersion() : fallback;
}

bool ColorCorrection::clipsColorVersionMatchesLooksColorVersion(
    Clipptr_t const& clip, boost::shared_ptr<K7QClipLookSettings> const& look)
{
    if (!clip)
        return true;
    // A fallback of 0 marks a clip whose look carries no version, and such a clip matches
    // anything.
    int const clipVersion = getLookSettingsColorVersion(clip->getLookSettings(), 0);
    if (clipVersion == 0)
        return true;
    // The clip's own version is the fallback, so a null look compares equal and counts as a match.
    return getLookSettingsColorVersion(look, clipVersion) == clipVersion;
}

// Finds a preset's version by loading it into a copy of the clip's look and comparing the result,
// leaving the clip's settings out of the trial. Whenever the comparison cannot be made, because
// the clip is not raw, the preset is empty, no sidecar is registered or loading fails, the answer
// is true, so callers see a mismatch only when one was really found.
bool ColorCorrection::clipsColorVersionMatchesPresetsColorVersion(Clipptr_t const& clip,
                                                                  ClipLookPresetPtr const& preset)
{
    auto* const raw = dynamic_cast<TOVA::K7QClip*>(clip.get());
    if (!raw || !preset || preset->getXml().isEmpty())
        return true;
    boost::shared_ptr<K7QClipLookSettings> const own = raw->getK7QLookSettings();
    auto const copy = own ? boost::dynamic_pointer_cast<K7QClipLookSettings>(own->copy())
                          : boost::shared_ptr<K7QClipLookSettings>();
    boost::shared_ptr<LookPresetSidecar> const sidecar = LookPresetSidecar::registered();
    if (!copy || !sidecar || !sidecar->loadVmkLookPreset(preset->getXml(), copy, clip->getVmkPath(QString())))
        return true;
    return clipsColorVersionMatchesLooksColorVersion(clip, copy);
}

// ---- CDL ----

void ColorCorrection::onCdlChanged(QVector<float>& power, QVector<float>& offset, QVector<float>& slope,
                                   float saturation)
{
    ClipLookSettings& look = *m_currentLook;
    // The four changes below are attached to this one parent, so a CDL edit is undone in a single
    // step. Their return values are dropped because the batch holds them.
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(QStringLiteral("CDL Changed"), this);
    // The old values are read before run applies the new ones; read later, undo would restore the
    // edited values.
    QVector<float> const oldPower =
        rgbOf(look, &ClipLookSettings::PowerRed, &ClipLookSettings::PowerGreen, &ClipLookSettings::PowerBlue);
    QVector<float> const oldOffset = rgbOf(look, &ClipLookSettings::OffsetRed, &ClipLookSettings::OffsetGreen,
                                           &ClipLookSettings::OffsetBlue);
    QVector<float> const oldSlope =
        rgbOf(look, &ClipLookSettings::SlopeRed, &ClipLookSettings::SlopeGreen, &ClipLookSettings::SlopeBlue);
    // All three triples have the same type, so a swapped pair would compile without complaint.
    // Keep each old value beside its own new one.
    makePowerRgbCommand(oldPower, power, batch);
    makeOffsetRgbCommand(oldOffset, offset, batch);
    makeSlopeRgbCommand(oldSlope, slope, batch);
    makeCdlSaturationCommand(look.SaturationCDL().get(), saturation, batch);
    run(batch);
}

void ColorCorrection::onCdlEnabledChanged(bool enabled)
{
    run(makeCdlEnabledCommand(m_currentLook->CdlEnabled().get(), enabled));
}

// Reads the values from the current look and writes them to a file, changing nothing in the look.
// Index 0 is red, 1 green and 2 blue in each triple.
bool ColorCorrection::exportCdl(QString const& path)
{
    ClipLookSettings& look = *m_currentLook;
    ZarnImageProcessing::CDLColorCorrection cdl;
    cdl.slope[0] = look.SlopeRed().get();
    cdl.slope[1] = look.SlopeGreen().get();
    cdl.slope[2] = look.SlopeBlue().get();
    cdl.power[0] = look.PowerRed().get();
    cdl.power[1] = look.PowerGreen().get();
    cdl.power[2] = look.PowerBlue().get();
    cdl.offset[0] = look.OffsetRed().get();
    cdl.offset[1] = look.OffsetGreen().get();
    cdl.offset[2] = look.OffsetBlue().get();
    cdl.saturation = look.SaturationCDL().get();
    // The saver logs why; the user learns that the file was not written.
    if (CDLSaver().saveCDL(cdl, path))
        return true;
    if (LutCreatorHooks::ShowMessage const showMessage = LutCreatorHooks::showMessage())
        showMessage(tr("The CDL could not be saved to %1.").arg(path), tr("Export CDL"));
    return false;
}

// ---- Creative LUT and its preview ----

QString ColorCorrection::currentCreativeLutPath() const
{
    QString const path = m_currentLook ? m_currentLook->CreativeLutPath().get() : QString();
    // A raw look can have an empty path while remembering a LUT it was unable to read. Reporting
    // that path lets commands record it as the old value, so undo returns to it rather than to no
    // LUT.
    if (auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(m_currentLook))
        if (path.isEmpty())
            return raw->unreadCreativeLut().path;
    return path;
}

// Checks a chosen LUT and puts it on the look as an undoable step. An empty path removes the LUT
// and skips the checks. A file can be refused at two points: by the decoder before the command,
// for raw looks, or by the look itself after it.
void ColorCorrection::creativeLutChanged(QString const& path)
{
    // A raw clip's decoder is asked first: a LUT it refuses never becomes the look, so no save names it.
    auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(m_currentLook);
    if (raw && !path.isEmpty()) {
        K7QSDK::Clip* const sdkClip = raw->clip();
        QByteArray const file = path.toUtf8();
        // The clip's own loader is used when the look has an SDK clip; otherwise the free function
        // gives the verdict without one.
        void* const handle =
            sdkClip ? sdkClip->Load3DLut(file.constData()) : K7QSDK::Load3DLut(file.constData(), nullptr);
        if (!handle) {
            QString const current = currentCreativeLutPath();
            // The clip is shown without a creative LUT, as the LUT chosen cannot be shown; Undo puts back
            // the one it had.
            if (!current.isEmpty())
                run(makeCreativeLutCommand(current, QString()));
            refuseCreativeLut(path);
            return;
        }
    }
    run(makeCreativeLutCommand(currentCreativeLutPath(), path));
    // A look that keeps only a LUT it could read: the line must not name one it dropped.
    if (path.isEmpty() || !m_currentLook || !m_currentLook->CreativeLutPath().get().isEmpty())
        return;
    refuseCreativeLut(path);
}

// Reports a refused LUT to the log, to listeners and, if a message hook is registered, to the
// user. It does not touch the look, so the caller must have removed the LUT beforehand for the
// message to be true.
void ColorCorrection::refuseCreativeLut(QString const& path)
{
    std::string reason = LUTLoader::describe3DCubeProblem(path.toStdString());
    // The cube check can find nothing wrong with a file the decoder still rejects, so a general
    // reason fills the gap.
    if (reason.empty())
        reason = "the decoder refused it";
    QString const why = QString::fromStdString(reason);
    Logger::Instance().log(4, "3D LUT %s refused: %s", path.toLocal8Bit().constData(), reason.c_str());
    // This is the one-argument signal, not the setter that takes a look; the empty path clears the
    // name shown by listeners.
    emit setCreativeLut(QString());
    emit creativeLutUnreadable(path);
    if (LutCreatorHooks::ShowMessage const showMessage = LutCreatorHooks::showMessage())
        showMessage(tr("%1 could not be read as a 3D LUT: %2. The clip is shown without a creative LUT; "
                       "Undo puts back the LUT it had.")
                        .arg(QDir::toNativeSeparators(path), why),
                    tr("3D LUT"));
}

void ColorCorrection::createCreativeLut()
{
    LutCreatorHooks::RunDialog const runDialog = LutCreatorHooks::runDialog();
    if (!runDialog) {
        Logger::Instance().log(4, "No LUT creator dialog registered");
        return;
    }
    LutCreatorChoice choice;
    // The dialog starts from the look's colour space and gamma, or from the defaults of a fresh
    // choice when there is no look.
    auto const colorSpace = m_currentLook ? m_currentLook->ColorSpace().get() : choice.colorSpace;
    auto const gamma = m_currentLook ? m_currentLook->GammaCurve().get() : choice.gamma;
    // A false result ends here, before any file is written.
    if (!runDialog(colorSpace, gamma, choice))
        return;
    QString const text = writeCreativeLut(choice);
    if (LutCreatorHooks::ShowMessage const showMessage = LutCreatorHooks::showMessage())
        showMessage(text, choice.title);
}

void ColorCorrection::enableCreativeLut(bool enabled)
{
    run(makeEnableCreativeLutCommand(m_currentLook->EnableCreativeLUT().get(), enabled));
}

// Writes the path to the look and loads the LUT into the clip, without a command. When there is no
// current clip, the edit clip is used instead.
void ColorCorrection::setCreativeLut(ClipLookSettingsPtr look, QString const& path)
{
    if (!look)
        return;
    look->CreativeLutPath().set(path);
    Clipptr_t const clip = m_currentClip ? m_currentClip : m_editClip;
    // The path is read back from the look rather than taken from the argument, so the clip loads
    // what the look actually kept.
    if (clip)
        clip->loadCreativeLut(look->CreativeLutPath().get().toUtf8().toStdString());
}

// ---- Colour match of stereo eyes ----

void ColorCorrection::handleColorMatch(std::size_t frame, QPointF const& leftPoint, QPointF const& rightPoint)
{
    auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(m_currentClip);
    if (!stereo)
        return;
    auto const result = boost::make_shared<TOVA::ColorMatchResult>();
    stereo->getColorMatch(result, long(frame), leftPoint, rightPoint);
    // A match the library refused leaves the new pair empty; the step then clears the eyes' data.
    run(makeColorMatchCommand(QStringLiteral("Color Match"), result));
}

void ColorCorrection::clearColorMatch()
{
    auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(m_currentClip);
    if (!stereo)
        return;
    // The new match data is left unset, so running the command removes the match, while the copies
    // stored below let undo bring it back.
    auto const result = boost::make_shared<TOVA::ColorMatchResult>();
    TOVA::Clip3d::MatchDataPtr left;
    TOVA::Clip3d::MatchDataPtr right;
    stereo->getCurrentMatchData(left, right);
    // Copies: the undo step must restore the data as it is now.
    auto const copyOf = [](TOVA::Clip3d::MatchDataPtr const& data) {
        return data ? boost::make_shared<K7QSDK::ClipMatchData>(*data) : TOVA::Clip3d::MatchDataPtr();
    };
    result->leftBefore = copyOf(left);
    result->rightBefore = copyOf(right);
    run(makeColorMatchCommand(QStringLiteral("Clear Color Match"), result));
}

// Shows a LUT temporarily, outside the undo history. Call endPreviewLut before starting another
// preview: a second start would save the previewed LUT as the one to restore. Use changePreviewLut
// to move between LUTs in the meantime.
void ColorCorrection::startPreviewLut(QString const& path)
{
    // The path comes from the clip and the switch from the look. Both must be saved before the
    // lines below overwrite them.
    m_previewSavedLutPath =
        m_currentClip ? QString::fromUtf8(m_currentClip->getCreativeLut().c_str()) : QString();
    m_previewSavedLutEnabled = m_currentLook->EnableCreativeLUT().get();
    emit setCreativeLut(path);
    setCreativeLut(m_currentLook, path);
    emit setEnableCreativeLut(true);
    // A preview has to be visible even if the user had creative LUTs switched off; the saved
    // switch puts that back at the end.
    m_currentLook->EnableCreativeLUT().set(true);
    emitColorCorrectionChanged();
}

// Leaves the saved path and switch alone, so any number of changes still end at the state from
// before the preview.
void ColorCorrection::changePreviewLut(QString const& path)
{
    emit setCreativeLut(path);
    setCreativeLut(m_currentLook, path);
    emitColorCorrectionChanged();
}

// Restores the switch and then the LUT saved by startPreviewLut, informing listeners through the
// signals and updating the look and clip directly. An empty saved path takes the preview LUT off
// again.
void ColorCorrection::endPreviewLut()
{
    emit setEnableCreativeLut(m_previewSavedLutEnabled);
    m_currentLook->EnableCreativeLUT().set(m_previewSavedLutEnabled);
    emit setCreativeLut(m_previewSavedLutPath);
    setCreativeLut(m_currentLook, m_previewSavedLutPath);
    emitColorCorrectionChanged();
}
