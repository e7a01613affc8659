// The clip settings panel over the real browser, export, timeline and grading objects, offscreen, with
// stand-in clips of each kind for the availability rules.
#pragma once

#include "../colour/ColourTestSupport.h"

#include "camera/stream/Camera.h"
#include "clip/kinds/BlackClip.h"
#include "look/K7QClipLookSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "support/TempDir.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/PanelStateTracker.h"

#include <QDir>
#include <QPushButton>

#include <memory>

// What the tests read and drive of the panel's insides.
class ClipSettingsPanelProbe
{
public:
    // Keeps a reference, so a probe must not be used after the panel is reset. The fixture's
    // probe() makes a new one on each call, which avoids holding on to an old one.
    explicit ClipSettingsPanelProbe(ClipSettingsPanel& panel) : p(panel) {}

    ClipSettingsPanel::ResizableWidget const* body(QString const& name) const { return p.resizableBodyOf(name); }
    // Runs the availability rules directly, so a test can feed in a clip without a viewer or any
    // connection.
    void checkClipType(Clipptr_t const& clip) { p.checkClipType(clip); }
    void setChangingMode(bool changing) { p.changingMode = changing; }
    void stretchBottom() { p.stretchPanelFullHeightBottom(); }
    // Any side other than Left or Right yields the bottom list. The list is returned by value, so
    // changing it leaves the panel's own order alone, while the pointers in it are still the live
    // panels.
    QList<AccordionSidePanel*> side(AccordionSidePanel::PanelSide side) const
    {
        return side == AccordionSidePanel::Left ? p.leftPanels
                                                : side == AccordionSidePanel::Right ? p.rightPanels : p.bottomPanels;
    }
    QWidget* refreshButton() const { return p.refreshDirectoryButton; }
    int projectPage() const;
    ClipFramingWidget* framing() const { return p.framingWidget; }
    ColorCorrectionWidget* colorCorrectionWidget() const { return p.colorCorrectionWidget; }
    MarkerControlWidget* markerControl() const { return p.markerControlWidget; }
    HdrWidget* hdr() const { return p.hdrWidget; }
    QUndoView* history() const { return p.commandHistoryView; }
    EffectsManagerWidget* effectsList() const { return p.effectsManagerWidget; }

private:
    ClipSettingsPanel& p;
};

namespace paneltest {

// A loaded clip of any kind and colour version, with or without look settings.
class KindClip : public TOVA::ClipBase
{
public:
    KindClip(int kind, int colorVersion, bool withLook, bool advanced = false, HdrMode hdr = NoHdr)
        : ClipBase(QStringLiteral("/nonexistent/kind.clip")), m_kind(kind), m_version(colorVersion), m_hdr(hdr)
    {
        // Without a look, m_ownLook stays null, getLookSettings() returns null and the advanced
        // argument has no effect.
        if (withLook) {
            m_ownLook = boost::make_shared<K7QClipLookSettings>(nullptr);
            m_ownLook->Qlm2Advanced().set(advanced);
        }
    }
    int getClipType() const override { return m_kind; }
    int getColorVersion() const override { return m_version; }
    HdrMode getHdrMode() const override { return m_hdr; }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override { return m_ownLook; }

private:
    int m_kind;
    int m_version;
    HdrMode m_hdr;
    boost::shared_ptr<ClipLookSettings> m_ownLook;
};

// Keeps the order of the panels, so comparing the result with a list of names checks their order
// as well as their presence.
inline QStringList names(QList<AccordionSidePanel*> const& panels)
{
    QStringList result;
    for (AccordionSidePanel* panel : panels)
        result << panel->symbolicName();
    return result;
}

} // namespace paneltest

// Owns the objects the panel is built from and builds the panel itself on demand. A derived
// fixture that overrides SetUp() calls this one first, and one that overrides TearDown() calls
// this one last, after dropping whatever it lent to the panel.
class ClipSettingsPanelTestBase : public ColourPanelTest
{
protected:
    void SetUp() override
    {
        // The layout tabs are seeded into the data folder: a private one, or a tab saved by another run shows.
        m_home.redirectHome();
        ColourPanelTest::SetUp();
        // The order below follows the dependencies: the factory creates the project, and the
        // browser is given the project, the factory and the file browser.
        m_factory = std::make_unique<ZarnTovaProjectFactory>(
            ZarnTovaProjectSettingsPtr(new ZarnTovaProjectSettings),
            boost::shared_ptr<ZarnTovaGeneralSettings>(new ZarnTovaGeneralSettings),
            ProjectAutoSaveSettingsPtr(new ProjectAutoSaveSettings));
        m_project = m_factory->createProject();
        m_files = std::make_unique<FileBrowserWidget>(nullptr, nullptr, &m_names, nullptr);
        m_browser = std::make_unique<BrowserViewAggregate>(m_project, m_factory.get(), nullptr, &m_names, nullptr,
                                                           m_files.get(), nullptr, nullptr, nullptr,
                                                           [](auto&) { return true; });
        m_export = std::make_unique<ExportViewAggregate>(true, boost::shared_ptr<PluginManager>());
        m_timeline = new timeline_win(boost::make_shared<TimelineGuiSettings>(), nullptr);
    }

    void TearDown() override
    {
        // The panel was built from raw pointers to the browser, export and timeline widgets, so it
        // goes before them.
        m_panel.reset();
        m_export.reset();
        m_browser.reset();
        m_files.release(); // docked into the panel's File Browser body, which deleted it
        m_factory.reset();
        // No event loop runs between tests, so objects passed to deleteLater() would linger. This
        // destroys them now, before the base fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ColourPanelTest::TearDown();
    }

    ClipSettingsPanel& panel()
    {
        // Built on first use, so a test can prepare state beforehand. named() and probe() come
        // through here too, and the first of the three calls creates the panel. Later calls return
        // the same one until it is reset.
        if (!m_panel)
            m_panel = std::make_unique<ClipSettingsPanel>(m_browser.get(), m_export.get(), nullptr, m_timeline,
                                                          m_camera);
        return *m_panel;
    }

    AccordionSidePanel* named(char const* name) { return panel().panelByName(QLatin1String(name)); }
    ClipSettingsPanelProbe probe() { return ClipSettingsPanelProbe(panel()); }

    // Members are destroyed in reverse order, so with the home folder declared first it outlives
    // everything below that may still use files in it.
    pellix::test::TempDir m_home;
    // Passed by address to the file browser and the browser view, so it is declared ahead of both
    // and outlives them.
    QList<QString> m_names{QStringLiteral("motion_workspace")};
    std::unique_ptr<ZarnTovaProjectFactory> m_factory;
    ZarnTovaProjectPtr m_project;
    std::unique_ptr<FileBrowserWidget> m_files;
    std::unique_ptr<BrowserViewAggregate> m_browser;
    std::unique_ptr<ExportViewAggregate> m_export;
    timeline_win* m_timeline = nullptr; // docked into the Timeline panel
    // Empty until panel() is called. It is declared after the widgets it points to, so it would be
    // destroyed before them even without the explicit reset.
    std::unique_ptr<ClipSettingsPanel> m_panel;
    // Never asked to connect: the port is closed.
    boost::shared_ptr<K7QStreamServer::Camera> m_camera =
        boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.1", 1);
};
