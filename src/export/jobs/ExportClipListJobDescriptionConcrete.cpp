#include "export/jobs/ExportClipListJobDescriptionConcrete.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportPathDialogs.h"
#include "export/jobs/ExportPathPrompts.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

using namespace ExportPathPrompts;

namespace {

enum EyeChoice
{
    NoEyeChoice,
    BothEyes,
    LeftEyeOnly,
    RightEyeOnly
};

QString fileTitle(ExportPreset const& preset)
{
    return preset.name + QStringLiteral(": Choose Output Filename");
}

ExportJobDescription::FilenamePtr record(QString const& name, QString const& folder, bool typed)
{
    auto filename = boost::make_shared<ExportJobDescription::Filename>();
    filename->name = name;
    filename->folder = folder;
    filename->marker = 7;
    filename->typed = typed;
    return filename;
}

} // namespace

ExportClipListJobDescriptionConcrete::ExportClipListJobDescriptionConcrete(
    boost::shared_ptr<ExportPreset> preset, QList<boost::shared_ptr<TOVA::Clip>> const& clips)
    : mPreset(std::move(preset)), mClipList(clips),
      mRecentPaths(QStringLiteral("transcode"), QStringLiteral("clip"))
{
}

bool ExportClipListJobDescriptionConcrete::promptForFilename()
{
    if (!mPreset || mClipList.isEmpty())
        return false;
    if (mPreset->outputFolderSelMode != 2) {
        for (auto const& clip : mClipList) {
            if (!promptForFilename(clip, folderTitle(*mPreset)))
                return false;
        }
        return true;
    }
    if (mClipList.size() == 1) {
        if (formatType(mPreset) == ExportFormat::QuicktimeWrapper || mPreset->useVoltrun) {
            mPreset->outputFolderSelMode = 1;
            mPreset->outputFolder.clear();
            bool const result = promptForFilename(mClipList.first(), folderTitle(*mPreset));
            mPreset->outputFolderSelMode = 2;
            return result;
        }
        return promptForFilename(mClipList.first(), fileTitle(*mPreset));
    }
    if (mPreset->generateVoltrunBatchScript)
        return promptForFilename(mClipList.first(), fileTitle(*mPreset));
    mPreset->outputFolderSelMode = 1;
    mPreset->outputFolder.clear();
    mPreset->dynamicOutputFolder.clear();
    for (auto const& clip : mClipList) {
        if (!promptForFilename(clip, folderTitle(*mPreset))) {
            mPreset->outputFolderSelMode = 2;
            return false;
        }
    }
    mPreset->outputFolderSelMode = 2;
    return true;
}

bool ExportClipListJobDescriptionConcrete::promptForFilename(boost::shared_ptr<TOVA::Clip> clip,
                                                             QString const& title)
{
    if (!mPreset || !clip)
        return false;
    int const clipType = clip->getClipType();
    bool const script = mPreset->generateVoltrunBatchScript;
    ExportFormatPtr const format = mPreset->formats.isEmpty() ? ExportFormatPtr() : mPreset->formats.first();
    bool const ale = format && format->avidAleOnly;
    int const mode3d = format ? int(format->export3dMode) : 0;
    auto const stereo =
        clipType == 3 ? boost::dynamic_pointer_cast<TOVA::Clip3d>(clip) : boost::shared_ptr<TOVA::Clip3d>();

    boost::shared_ptr<TOVA::Clip> const left =
        stereo ? stereo->getLeftClip() : boost::shared_ptr<TOVA::Clip>();
    boost::shared_ptr<TOVA::Clip> const right =
        stereo ? stereo->getRightClip() : boost::shared_ptr<TOVA::Clip>();
    EyeChoice eyes = NoEyeChoice;
    if (stereo && left && right && !script && !ale) {
        if (mode3d == 10)
            eyes = BothEyes;
        else if (mode3d == 11)
            eyes = LeftEyeOnly;
        else if (mode3d == 12)
            eyes = RightEyeOnly;
    }
    boost::shared_ptr<TOVA::Clip> const source = stereo && !script && left ? left : clip;
    QString const clipFolder = QFileInfo(source->path()).absoluteDir().absolutePath();
    int const type = formatType(mPreset);
    QString const subFolder = (type == ExportFormat::AVID || type == ExportFormat::ExternalAVID) && ale
                                  ? QString()
                                  : mPreset->dynamicOutputFolder;

    QString mainName;
    QString rightName;
    switch (eyes) {
    case BothEyes:
        mainName = eyeName(left->name(), false);
        rightName = eyeName(right->name(), true);
        break;
    case LeftEyeOnly:
        mainName = eyeName(left->name(), false);
        break;
    case RightEyeOnly:
        mainName = left->name();
        rightName = eyeName(right->name(), true);
        break;
    case NoEyeChoice:
        mainName = stereo && !script && left ? left->name() : clip->name();
        break;
    }

    QString folder;
    bool typed = false;
    switch (mPreset->outputFolderSelMode) {
    case 0:
        folder = ensureSlash(clipFolder);
        break;
    case 1: {
        folder = mPreset->outputFolder.trimmed();
        if (folder.isEmpty()) {
            folder = askForFolder(mPreset, mRecentPaths);
            if (folder.isEmpty())
                return false;
            mRecentPaths.setActivePath(folder);
            mPreset->outputFolder = folder;
        }
        folder = ensureSlash(ensureSlash(folder) + subFolder);
        if (script)
            mainName = QStringLiteral("Untitled");
        break;
    }
    case 2: {
        QString const suffix = getOutputSuffix(mPreset);
        ExportPathDialogs* dialogs = ExportPathDialogs::current();
        QString const answer = dialogs
                                   ? dialogs->getSaveFileName(title, mRecentPaths.getActivePath() +
                                                                         QLatin1Char('/') + mainName + suffix)
                                   : QString();
        if (answer.isEmpty())
            return false;
        QFileInfo const info(answer);
        mainName = info.fileName();
        if (!suffix.isEmpty() && mainName.endsWith(suffix, Qt::CaseSensitive))
            mainName.chop(suffix.size());
        folder = ensureSlash(info.absoluteDir().absolutePath());
        mRecentPaths.setActivePath(folder);
        if (eyes == BothEyes) {
            rightName = eyeName(mainName, true);
            mainName = eyeName(mainName, false);
        }
        mPreset->fileCreationMode = 1;
        typed = true;
        break;
    }
    default:
        folder = clipFolder;
        break;
    }

    switch (eyes) {
    case BothEyes:
        mFilenames.insert(left, record(mainName, folder, typed));
        mFilenames.insert(right, record(rightName, folder, typed));
        break;
    case LeftEyeOnly:
        mFilenames.insert(left, record(mainName, folder, typed));
        break;
    case RightEyeOnly:
        mFilenames.insert(right, record(rightName, folder, typed));
        break;
    case NoEyeChoice:
        mFilenames.insert(clip, record(mainName, folder, typed));
        break;
    }
    return true;
}

QString ExportClipListJobDescriptionConcrete::promptForFolder()
{
    if (!mPreset)
        return QString();
    QString folder = mPreset->outputFolder;
    if (folder.isEmpty()) {
        folder = askForFolder(mPreset, mRecentPaths);
        if (folder.isEmpty())
            return QString();
        mRecentPaths.setActivePath(folder);
        if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
            folder.chop(1);
        mPreset->outputFolder = folder;
    }
    folder = ensureSlash(folder);
    if (!makeFolder(folder))
        return QString();
    return folder;
}
