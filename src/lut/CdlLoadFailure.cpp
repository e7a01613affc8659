/*
 * Turns a failed load into one translated sentence, where a refusal text takes precedence over the
 * code.
 */
#include "lut/CdlLoadFailure.h"

#include "lut/LUTLoader.h"

#include <QCoreApplication>

QString cdlLoadFailureText(QString const& path, int code, QString const& refusal)
{
    if (!refusal.isEmpty())
        return QCoreApplication::translate("CdlLoadFailure", "The CDL file %1 could not be loaded: %2.")
            .arg(path, refusal);
    // Stands for code 0 and for each code not tested below.
    char const* reason = "it holds no colour correction that can be read.";
    if (code == LUTLoader::LUTLoaderErrorFileDoesNotExist)
        reason = "the file does not exist.";
    else if (code == LUTLoader::LUTLoaderErrorUnsupportedFileType)
        reason = "only .cdl and .ccc files can be loaded.";
    else if (code == LUTLoader::LUTLoaderErrorCouldNotLoad)
        reason = "the file cannot be opened.";
    // Both arguments go into one arg call, so a "%2" inside the path is not replaced.
    return QCoreApplication::translate("CdlLoadFailure", "The CDL file %1 could not be loaded: %2")
        .arg(path, QCoreApplication::translate("CdlLoadFailure", reason));
}
