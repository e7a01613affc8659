// Keyboard shortcuts kept in the actions themselves: their defaults in each action's data, their stored
// lists per group and action.
#include "prefs/KeyboardShortcutSettings.h"

#include "prefs/PreferencesTestSupport.h"

#include <QAction>

#include <optional>

namespace {

class KeyboardShortcutSettingsTest : public PreferencesTest
{
protected:
    KeyboardShortcutSettingsTest()
    {
        m_open.setObjectName("open");
        m_open.setShortcut(QKeySequence("Ctrl+O"));
        m_save.setObjectName("save");
        m_save.setShortcuts({QKeySequence("Ctrl+S"), QKeySequence("F2"), QKeySequence("Alt+S")});
        m_group.addAction(&m_open);
        m_group.addAction(&m_save);
        m_settings.addGroup(&m_group);
    }

    static QList<QKeySequence> keys(QStringList const& texts)
    {
        QList<QKeySequence> sequences;
        for (QString const& text : texts)
            sequences << QKeySequence(text);
        return sequences;
    }

    QAction m_open;
    QAction m_save;
    KeyboardShortcutGroup m_group{"application"};
    KeyboardShortcutSettings m_settings;
};

TEST_F(KeyboardShortcutSettingsTest, StoredListsReplaceTheShortcutsAndAbsentOnesLeaveThem)
{
    // An unparsable middle entry is dropped; an empty list clears the action's shortcuts.
    write({{"keyboard/shortcuts/application/open/shortcuts", QStringList{"Ctrl+P", "Frobnicate", "F5"}},
           {"keyboard/shortcuts/application/other/shortcuts", QStringList{"F9"}}});
    m_settings.loadSettings(*store());
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+P", "F5"}));
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "F2", "Alt+S"}));

    write({{"keyboard/shortcuts/application/save/shortcuts", QStringList()}});
    m_settings.loadSettings(*store());
    EXPECT_TRUE(m_save.shortcuts().isEmpty());
    KeyboardShortcutAction::resetToDefaultShortcuts(&m_save);
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "F2", "Alt+S"}));
}

TEST_F(KeyboardShortcutSettingsTest, SavedListsKeepTheirOrderAndAnEmptyOneIsWritten)
{
    m_open.setShortcuts({});
    m_settings.saveSettings(*store());
    EXPECT_TRUE(has("keyboard/shortcuts/application/open/shortcuts"));
    EXPECT_EQ(stored("keyboard/shortcuts/application/save/shortcuts").toStringList(),
              (QStringList{"Ctrl+S", "F2", "Alt+S"}));

    // The next start leaves the action without shortcuts although it has defaults.
    m_open.setShortcut(QKeySequence("Ctrl+O"));
    m_settings.loadSettings(*store());
    EXPECT_TRUE(m_open.shortcuts().isEmpty());
    KeyboardShortcutAction::resetToDefaultShortcuts(&m_open);
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+O"}));
}

TEST_F(KeyboardShortcutSettingsTest, DefaultsLiveInTheActionsDataMap)
{
    // A non-map data value gives way to a map holding only the defaults.
    QAction action;
    action.setData(42);
    action.setShortcut(QKeySequence("Ctrl+K"));
    KeyboardShortcutAction::setCurrentShortcutsAsDefault(&action);
    EXPECT_EQ(action.data().toMap().keys(), QStringList{"default_shortcuts"});
    KeyboardShortcutAction::setData(&action, "note", "kept");
    action.setShortcut(QKeySequence("Ctrl+J"));
    KeyboardShortcutAction::resetToDefaultShortcuts(&action);
    EXPECT_EQ(action.shortcuts(), keys({"Ctrl+K"}));
    EXPECT_EQ(KeyboardShortcutAction::getData(&action, "note").toString(), QStringLiteral("kept"));
    EXPECT_FALSE(KeyboardShortcutAction::getData(&action, "missing").isValid());

    // An action that was never registered has no defaults to go back to.
    QAction stray;
    stray.setShortcut(QKeySequence("Ctrl+T"));
    KeyboardShortcutAction::resetToDefaultShortcuts(&stray);
    EXPECT_TRUE(stray.shortcuts().isEmpty());
    EXPECT_EQ(m_settings.getGroups(), QList<KeyboardShortcutGroup*>{&m_group});
}

// One start writes what the user set (or the store already holds a raw value); the next start, with the
// code's shortcuts again, reads it back.
TEST_F(KeyboardShortcutSettingsTest, ShortcutsWrittenAndReadBackByTheNextStart)
{
    struct Case
    {
        char const* what;
        QStringList userSet;         // what the action carries when the preferences are saved
        std::optional<QVariant> raw; // written straight into the store instead of saving
        QStringList loaded;
    };
    Case const cases[] = {
        {"a comma key", {"Ctrl+,"}, {}, {"Ctrl+,"}},
        {"primary and two alternates", {"F3", "Ctrl+Shift+G", "Alt+,"}, {}, {"F3", "Ctrl+Shift+G", "Alt+,"}},
        {"no shortcuts although defaults exist", {}, {}, {}},
        {"a single string", {}, QVariant(QStringLiteral("Ctrl+E")), {"Ctrl+E"}},
        {"a bad middle text", {}, QVariant(QStringList{"F7", "Ctrl+Frobnicate", "Meta+K"}), {"F7", "Meta+K"}},
        {"only bad texts", {}, QVariant(QStringList{"Hyper+Q", "???"}), {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        store()->clear();
        if (c.raw) {
            write({{"keyboard/shortcuts/application/open/shortcuts", *c.raw}});
        } else {
            m_open.setShortcuts(keys(c.userSet));
            m_settings.saveSettings(*store());
        }

        QAction open;
        open.setObjectName("open");
        open.setShortcut(QKeySequence("Ctrl+O"));
        KeyboardShortcutGroup group("application");
        group.addAction(&open);
        KeyboardShortcutSettings settings;
        settings.addGroup(&group);
        settings.loadSettings(*store());
        EXPECT_EQ(open.shortcuts(), keys(c.loaded));
        KeyboardShortcutAction::resetToDefaultShortcuts(&open);
        EXPECT_EQ(open.shortcuts(), keys({"Ctrl+O"}));
    }

    // An action the store knows nothing of keeps the code's shortcuts.
    store()->clear();
    m_settings.loadSettings(*store());
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "F2", "Alt+S"}));
}

TEST_F(KeyboardShortcutSettingsTest, ActionsSharingAnObjectNameShareOneStoredValue)
{
    QAction twin;
    twin.setObjectName("open");
    twin.setShortcut(QKeySequence("F11"));
    m_group.addAction(&twin);
    m_settings.saveSettings(*store());
    // The later one in the list is written last.
    EXPECT_EQ(stored("keyboard/shortcuts/application/open/shortcuts").toStringList(), QStringList{"F11"});
    m_settings.loadSettings(*store());
    EXPECT_EQ(m_open.shortcuts(), keys({"F11"}));
    EXPECT_EQ(twin.shortcuts(), keys({"F11"}));
}

TEST_F(KeyboardShortcutSettingsTest, RegisteringAgainTakesTheShortcutsOfThatMomentAsDefaults)
{
    m_open.setShortcuts(keys({"Ctrl+Alt+O", "F4"}));
    m_settings.addGroup(&m_group);
    m_open.setShortcuts({});
    KeyboardShortcutAction::resetToDefaultShortcuts(&m_open);
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+Alt+O", "F4"}));
    EXPECT_EQ(KeyboardShortcutAction::getData(&m_open, "default_shortcuts").toStringList(),
              (QStringList{"Ctrl+Alt+O", "F4"}));
    EXPECT_EQ(m_settings.getGroups().size(), 2);
}

} // namespace
