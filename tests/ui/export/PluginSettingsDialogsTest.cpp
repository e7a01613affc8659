/*
 * Loads small plug-in libraries into a PluginManager and opens settings dialogs on them. Accepting
 * a dialog turns the values of the plug-in's view into an ExportSettings document, and loading a
 * document sets the view's properties; readSettings breaks the document down for comparison.
 * Separate cases cover a plug-in without properties, one without a view and an id that isn't
 * loaded. The last case checks the text of the about dialog.
 */
#include "ExportUiTestSupport.h"

#include "prefs/PluginManager.h"
#include "ui/export/settings/AboutPluginDialog.h"
#include "ui/export/settings/PluginSettingsDialog.h"
#include "ui/widgets/QMLWidget.h"

#include <QDomDocument>
#include <QTextEdit>

#include <filesystem>

using exportuitest::ExportUiTest;

namespace {

// The plug-in's settings as the document gives them: named elements, then the fields in order.
struct Settings
{
    // Children of the root other than Fields, as tag name and text.
    std::vector<std::pair<QString, QString>> elements;
    // Name and value of each entry inside Fields, in document order.
    std::vector<std::pair<QString, QString>> fields;
    // Tells an empty Fields element from one that is absent, as both leave the list above empty.
    bool fieldsPresent = false;
};

Settings readSettings(QString const& text)
{
    QDomDocument document;
    // EXPECT is used because ASSERT returns without a value and so doesn't compile in a function
    // that returns one.
    EXPECT_TRUE(document.setContent(text)) << text.toStdString();
    QDomElement const root = document.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("ExportSettings"));
    Settings settings;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("Fields")) {
            settings.elements.emplace_back(e.tagName(), e.text());
            continue;
        }
        settings.fieldsPresent = true;
        // A missing Name or Value gives an empty text, since a null element's text is empty.
        for (QDomElement f = e.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            settings.fields.emplace_back(f.firstChildElement(QStringLiteral("Name")).text(),
                                         f.firstChildElement(QStringLiteral("Value")).text());
    }
    return settings;
}

class PluginSettingsDialogsTest : public ExportUiTest
{
protected:
    // Loads a plug-in library the build made, from a folder shaped as plug-ins are installed.
    std::shared_ptr<PluginManager> managerWith(std::string const& library)
    {
        // For "withProperties" this gives withProperties.zarnplugin, with the library at
        // MacOS/withProperties inside it.
        std::string const folder = exportuitest::home().file(library + ".zarnplugin");
        std::filesystem::create_directories(folder + "/MacOS");
        // The copy loses the .so ending. Overwriting lets the same library be installed again in a
        // folder that already has it.
        std::filesystem::copy_file(std::string(SETTINGS_PLUGIN_LIBRARIES) + "/" + library + ".so",
                                   folder + "/MacOS/" + library, std::filesystem::copy_options::overwrite_existing);
        auto manager = std::make_shared<PluginManager>();
        std::string error;
        bool newer = false;
        bool update = false;
        // Only the result is checked; error is printed on failure, and the two flags are there
        // because the call needs them.
        EXPECT_TRUE(manager->loadPlugin(folder, error, newer, update)) << error;
        return manager;
    }
};

TEST_F(PluginSettingsDialogsTest, ViewValuesBecomeTheSettingsDocument)
{
    auto manager = managerWith("withProperties");
    // The dialog's constructor reports through this variable, as a constructor has no return
    // value.
    bool failed = false;
    {
        PluginSettingsDialog dialog(failed, manager, QStringLiteral("Lab Encoder"), QStringLiteral("com.test.view"));
        EXPECT_FALSE(failed);
        EXPECT_TRUE(dialog.hasSettingsView());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lab Encoder Settings"));
        ASSERT_NE(dialog.settingsView(), nullptr);
        ASSERT_EQ(dialog.settingsView()->getValueMap().size(), 3);

        dialog.accept();
        Settings written = readSettings(dialog.getExporterData());
        // The view's three values all go into Fields, by name and as text, and no plain elements
        // are written.
        EXPECT_TRUE(written.elements.empty());
        EXPECT_EQ(written.fields, (std::vector<std::pair<QString, QString>>{
                                      {"bitrate", "10"}, {"codec", "dnx"}, {"quality", "Low"}}));

        // Loading sets each property; names the view does not declare do not stop it.
        QString const loaded = QStringLiteral(
            "<ExportSettings><FrameRate>24</FrameRate><Fields><Field><Name>nothere</Name><Value>x</Value></Field>"
            "<Field><Name>quality</Name><Value>High</Value></Field></Fields></ExportSettings>");
        dialog.setExporterData(loaded);
        // Until the next accept the dialog hands back the loaded text unchanged, including the
        // name the view lacks. Accepting then rebuilds the document from the view, and "nothere"
        // is gone.
        EXPECT_EQ(dialog.getExporterData(), loaded);
        dialog.accept();
        written = readSettings(dialog.getExporterData());
        EXPECT_EQ(written.fields, (std::vector<std::pair<QString, QString>>{
                                      {"bitrate", "10"}, {"codec", "dnx"}, {"quality", "High"}}));

        // Another root, or text that does not parse, changes neither the view nor the kept text.
        QString const kept = dialog.getExporterData();
        // The first text is well formed but has the wrong root; the second has the right root but
        // never closes it.
        dialog.setExporterData(QStringLiteral("<Settings><codec>prores</codec></Settings>"));
        dialog.setExporterData(QStringLiteral("<ExportSettings><codec>prores</codec>"));
        EXPECT_EQ(dialog.getExporterData(), kept);
        EXPECT_EQ(dialog.settingsView()->getValueMap().value("codec").toString(), QStringLiteral("dnx"));
        // A plain element sets the property of its name.
        dialog.setExporterData(QStringLiteral("<ExportSettings><codec>prores</codec><Fields/></ExportSettings>"));
        EXPECT_EQ(dialog.settingsView()->getValueMap().value("codec").toString(), QStringLiteral("prores"));
    }
}

TEST_F(PluginSettingsDialogsTest, ViewsWithoutPropertiesOrWithoutAView)
{
    auto bare = managerWith("noProperties");
    bool failed = false;
    PluginSettingsDialog empty(failed, bare, QStringLiteral("Bare"), QStringLiteral("com.test.bare"));
    EXPECT_FALSE(failed);
    empty.accept();
    Settings const written = readSettings(empty.getExporterData());
    EXPECT_TRUE(written.elements.empty());
    // A view without properties still produces the Fields element, only with nothing in it.
    EXPECT_TRUE(written.fieldsPresent);
    EXPECT_TRUE(written.fields.empty());

    auto noView = managerWith("noView");
    PluginSettingsDialog viewless(failed, noView, QStringLiteral("GL"), QStringLiteral("com.zarn.pellix.plugin.GLEncode"));
    // Having no settings view is a normal state and not a failure: the flag stays false and the
    // view pointer is null.
    EXPECT_FALSE(failed);
    EXPECT_FALSE(viewless.hasSettingsView());
    EXPECT_EQ(viewless.settingsView(), nullptr);

    // An id no loaded plug-in has: the failure flag, and no content.
    PluginSettingsDialog missing(failed, noView, QStringLiteral("Gone"), QStringLiteral("com.test.gone"));
    // The flag was still false after the two dialogs before, so this one must have set it.
    EXPECT_TRUE(failed);
    EXPECT_EQ(missing.settingsView(), nullptr);
}

TEST_F(PluginSettingsDialogsTest, AboutShowsNameVersionAuthorAndDescription)
{
    AboutPluginDialog about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Plugin About"));
    about.setData(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("V"));
    // setData takes name, author, description, version, but the version is shown right after the
    // name. The space before the line break is part of the expected text.
    EXPECT_EQ(about.textView()->toPlainText(), QStringLiteral("N version V \nA\nD"));
    EXPECT_TRUE(about.textView()->isReadOnly());
    EXPECT_EQ(about.textView()->objectName(), QStringLiteral("aboutTextEdit"));
}

} // namespace
