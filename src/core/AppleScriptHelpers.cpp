/*
 * Composes AppleScript text in two styles. One asks the Finder for the application and opens each
 * file in it; the other wraps statements for the application's own script engine in a DoScript
 * literal, opened by folderImportHead and closed by folderImportTail. Paths and ids pass through
 * the escape functions on their way into a literal, and the openIn functions pick the style and
 * the application ids.
 */
#include "core/AppleScriptHelpers.h"

namespace AppleScriptHelpers {

QString escapeForAppleScript(QString const& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar const c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

// Escapes twice, for the inner literal first and the outer one last. The name it's becomes it\'s
// for the engine and it\\'s in the AppleScript, which strips one layer again; a single backslash
// ends up as four. Line breaks are escaped because they would end the engine's literal early.
QString escapeForEngineLiteral(QString const& value)
{
    QString engine;
    engine.reserve(value.size() + 8);
    for (QChar const c : value) {
        if (c == '\\')
            engine += "\\\\";
        else if (c == '\'')
            engine += "\\'";
        else if (c == '\n')
            engine += "\\n";
        else if (c == '\r')
            engine += "\\r";
        else
            engine += c;
    }
    // The engine text travels inside the AppleScript literal that follows DoScript.
    return escapeForAppleScript(engine);
}

// The Finder raises an error for an unknown id; the try block turns that into appExists being
// false.
QString testForApplicationExistence(QString const& id)
{
    return "try\n"
           "    tell application \"Finder\" to get application file id \"" +
           escapeForAppleScript(id) +
           "\"\n"
           "    set appExists to true\n"
           "on error\n"
           "    set appExists to false\n"
           "end try\n";
}

QString openFilesWithAppleScript(QString const& id, QStringList const& files)
{
    QString script = "tell application \"Finder\" to set appName to name of application file id \"" +
                     escapeForAppleScript(id) + "\" as string\n";
    // Replies are ignored so that the script does not wait for each file to finish opening.
    script += "tell application appName\n"
              "    if it is not running then\n"
              "        launch\n"
              "    end if\n"
              "    ignoring application responses\n";
    for (QString const& path : files) {
        script += "       set newFile to POSIX file \"" + escapeForAppleScript(path) + "\" as text\n";
        script += "       open file newFile\n";
    }
    script += "    end ignoring\n"
              "    activate\n"
              "end tell\n";
    return script;
}

// Uses the first of the three ids that is installed, in the order given.
QString openFilesWithAppleScript(QString const& id1, QString const& id2, QString const& id3,
                                 QStringList const& files)
{
    QString script = "set appExists to false\n";
    QString const ids[] = {id1, id2, id3};
    for (int i = 0; i < 3; ++i) {
        // Each further id is nested in the else branch of the one before, which is why three "end
        // if" lines close the script.
        if (i > 0)
            script += "else\n";
        script += testForApplicationExistence(ids[i]);
        script += "if appExists then\n";
        script += openFilesWithAppleScript(ids[i], files);
    }
    script += "end if\nend if\nend if\n";
    return script;
}

// Leaves the DoScript literal open. Text added before folderImportTail must be escaped for it, as
// a bare double quote would end it. The engine part runs only if the application is already
// running.
QString folderImportHead(QString const& id)
{
    return "tell application id \"" + escapeForAppleScript(id) +
           "\"\n"
           "   if it is running then\n"
           "      DoScript \"";
}

QString folderImportTail()
{
    return "\"\n"
           "       activate\n"
           "   end if\n"
           "end tell\n";
}

QString importFootageStatement(QString const& path)
{
    return "var footageItem = app.project.importFile(new ImportOptions(File('" +
           escapeForEngineLiteral(path) + "')));";
}

// Keeps six significant digits and uses a point as decimal sign in any locale, as the script
// engine expects: 29.97 stays "29.97".
QString formatNumber(float value)
{
    return QString::number(value, 'g', 6);
}

QString openFilesWithExtendScript(QString const& id, QStringList const& files)
{
    QString script = folderImportHead(id);
    for (QString const& path : files)
        script += "app.project.importFile(new ImportOptions(File('" + escapeForEngineLiteral(path) + "')));";
    return script + folderImportTail();
}

QString openInPhotoshop(QStringList const& files)
{
    return openFilesWithAppleScript("com.adobe.Photoshop", files);
}

QString openInLightroom(QStringList const& files)
{
    return openFilesWithAppleScript("com.adobe.Lightroom5", "com.adobe.Lightroom4", "com.adobe.Lightroom3",
                                    files);
}

QString openInAfterEffects(QStringList const& files)
{
    return openFilesWithExtendScript("com.adobe.AfterEffects", files);
}

QString openInPremiere(QStringList const& files)
{
    return openFilesWithAppleScript("com.adobe.AdobePremierePro", files);
}

} // namespace AppleScriptHelpers
