/*
 * Exports the look held by the colour controller in one of two file forms, each started by its own
 * action. The camera route checks the look against the camera's limits, asks for a folder, numbers
 * the new file and hands over to CameraLookXmlExporter; an XmlProjectError thrown on the way ends
 * in one message box. The sidecar route makes no such checks, asks for a full path and learns of a
 * failure from the return value of VmkSaver. connectTo has to run first: without a controller both
 * routes return silently.
 */
#include "ui/tools/look/CameraLookExportController.h"

#include "core/ShowInFolder.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "sidecar/VmkSaver.h"
#include "ui/tools/look/CameraLookXmlExporter.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int ZarnColorSpace = 3;
constexpr int ZarnGammaCurve = 7;
constexpr float LiftGammaGainTolerance = 0.03f;

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace

CameraLookExportController::CameraLookExportController(QObject* parent) : QObject(parent) {}

// Either action may be null and is then left unconnected. The controller is kept as a plain
// pointer and not owned, so it must outlive its use here. Call this once: a second call with the
// same actions would connect them again, and one trigger would then save twice.
void CameraLookExportController::connectTo(ColorCorrection* controller, QAction* cameraFileAction,
                                           QAction* sidecarAction)
{
    m_controller = controller;
    if (cameraFileAction)
        connect(cameraFileAction, SIGNAL(triggered()), this, SLOT(saveToHalcyne()));
    if (sidecarAction)
        connect(sidecarAction, SIGNAL(triggered()), this, SLOT(saveToVmk()));
}

// The look must not be null, since it is dereferenced at once; saveToHalcyne tests it beforehand.
void CameraLookExportController::checkLookForCamera(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (int(look->ColorSpace().get()) != ZarnColorSpace || int(look->GammaCurve().get()) != ZarnGammaCurve)
        throw InvalidLookError(
            QStringLiteral("Color Space must be ZARNcolor and Gamma Space must be ZARNgamma to "
                           "export look to camera."));
    // The exporter writes none of these nine values, so a look that relied on them would reach the
    // camera without that part of its grade. GainRed, GainGreen and GainBlue are separate
    // properties that are written, hence only their range is checked below.
    ClipLookSettings::FloatProperty* const liftGammaGain[] = {
        &look->LiftRed(),   &look->LiftGreen(), &look->LiftBlue(),    &look->GammaRed(),  &look->GammaGreen(),
        &look->GammaBlue(), &look->LGGainRed(), &look->LGGainGreen(), &look->LGGainBlue()};
    for (ClipLookSettings::FloatProperty* property : liftGammaGain) {
        // In float, as the values are held: a value 0.03 away is then exactly at the tolerance.
        float const value = property->get();
        float const standard = property->getDefault();
        // Strict on both sides: with a default of 1, 1.02 passes (0.99 < 1 and 1.05 > 1) and 1.04
        // fails (1.01 is not below 1). The negated form also refuses NaN, for which both
        // comparisons are false.
        if (!(value - LiftGammaGainTolerance < standard && value + LiftGammaGainTolerance > standard))
            throw InvalidLookError(QStringLiteral("Lift Gamma Gain values must be at their default values to "
                                                  "export look to camera."));
    }
    CameraLookXmlExporter::checkFloatRange(look->Saturation().get(), 0, 2, QStringLiteral("Saturation"));
    CameraLookXmlExporter::checkFloatRange(look->Quarn().get(), -4, 4, QStringLiteral("Quarn"));
    CameraLookXmlExporter::checkFloatRange(look->Shadow().get(), -1, 1, QStringLiteral("Shadow"));
    CameraLookXmlExporter::checkFloatRange(look->GainRed().get(), 0, 4, QStringLiteral("Red"));
    CameraLookXmlExporter::checkFloatRange(look->GainGreen().get(), 0, 4, QStringLiteral("Green"));
    CameraLookXmlExporter::checkFloatRange(look->GainBlue().get(), 0, 4, QStringLiteral("Blue"));
}

QString CameraLookExportController::nextCameraLookPath(QString const& folder)
{
    QDir const dir(folder);
    int highest = 0;
    for (QFileInfo const& file : dir.entryInfoList({QStringLiteral("*.ZLK")}, QDir::Files, QDir::Unsorted)) {
        // Only the part before the first dot counts, and of that the last four characters:
        // CAMERA_0012.ZLK gives "0012" and so 12. A name whose last four characters are not a
        // number, such as LOOK.ZLK, is passed over.
        QString const base = file.fileName().section(QLatin1Char('.'), 0, 0);
        bool ok = false;
        int const number = base.right(4).toInt(&ok, 10);
        if (ok && number > highest)
            highest = number;
    }
    // Gaps are not filled: with 0001 and 0007 present the next file is CAMERA_0008.ZLK. A folder
    // without numbered files starts at CAMERA_0001.ZLK.
    return QStringLiteral("%1/CAMERA_%2.ZLK").arg(folder).arg(highest + 1, 4, 10, QLatin1Char('0'));
}

QString CameraLookExportController::vmkPath(QString const& path)
{
    return path.endsWith(QStringLiteral(".VMK"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".VMK");
}

void CameraLookExportController::saveToHalcyne()
{
    if (!m_controller)
        return;
    boost::shared_ptr<ClipLookSettings> const look = m_controller->getLookSettings();
    if (!look)
        return;
    try {
        // Checked before the dialog opens, so that nobody picks a folder for a look that will be
        // refused.
        checkLookForCamera(look);
        QString const folder = TovaWidgetFactory::getExistingDirectory(
            QStringLiteral("Choose Directory to Save Camera Look File"), desktopFolder(),
            QFileDialog::Options());
        // An empty string means that the dialog was cancelled, which is not reported as an error.
        if (folder.isEmpty())
            return;
        QString const path = nextCameraLookPath(folder);
        CameraLookXmlExporter::exportToFile(path, look);
        TovaMessageBox(QStringLiteral("Saved to ") + path, QStringLiteral("Camera ZLK Saved")).exec();
        ShowInFolder::showInFolder(QDir::toNativeSeparators(path));
    } catch (XmlProjectError const& error) {
        TovaMessageBox(error.getErrorMessage(), error.getErrorSubject()).exec();
    }
}

void CameraLookExportController::saveToVmk()
{
    if (!m_controller)
        return;
    boost::shared_ptr<ClipLookSettings> const look = m_controller->getLookSettings();
    if (!look)
        return;
    // The look's name is only a suggestion for the dialog; the fallback keeps the proposed path
    // from ending in a bare slash.
    QString name = look->Name().get();
    if (name.isEmpty())
        name = QStringLiteral("Look");
    QString const chosen = TovaWidgetFactory::getSaveFileName(QStringLiteral("Save VMK File"),
                                                              desktopFolder() + QLatin1Char('/') + name,
                                                              QStringLiteral("Look Files (*.VMK)"));
    if (chosen.isEmpty())
        return;
    QString const path = vmkPath(chosen);
    VmkSaver saver;
    if (!saver.saveVmkLookPreset(path, look))
        TovaWidgetFactory::showMessageBox(
            QStringLiteral("Unable to save an VMK to\n%1:\n\"%2\"").arg(path, saver.getErrorMessage()),
            QStringLiteral("VMK Save Error"));
}
