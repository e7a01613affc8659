/*
 * Brings the application up on the EuCon runtime and takes it down again. Start-up runs in a fixed
 * order: the manager, a frozen node, its processors and soft-key layout, then thaw and
 * registration. A failed step that the node cannot do without is logged and ends start-up, leaving
 * the ready flag false. Teardown goes by which pointers were set, so it also copes with a start
 * that stopped halfway.
 */
#include "surfaces/eucon/EuphonixNode.h"

#include "core/Logger.h"
#include "surfaces/eucon/EuConDevice.h"
#include "surfaces/eucon/ZarnColorProcessor.h"
#include "surfaces/eucon/ZarnTransportProcessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace ZarnUiDevice {

// A node that ignores its own callbacks; the surface's input reaches the processors instead.
class ZarnNode : public EuNode
{
public:
    void OnCallback(tEVT, void*, void*, void*, int&) override {}
};

EuphonixNode::EuphonixNode(EuConDevice* device) : OSDevice(device) {}

// Reports failure only through the log and deviceReady(). Objects created before a failure stay in
// their members for the destructor to free.
void EuphonixNode::initialize()
{
    Logger& log = Logger::Instance();
    if (EuConManager::Initialize(2, 32) != 0) {
        log.log(Logger::LevelWarning, "EuCon Could not be initialized");
        return;
    }
    if (int const status = EuConManager::GetInitializationStatus(); status != 0) {
        log.log(Logger::LevelSevere, "Error retrieving initialization status for EuCon: %d", status);
        return;
    }
    tEuString version;
    int a = 0;
    unsigned int b = 0, c = 0, e = 0;
    if (int const result = EuConManager::GetVersionInfo(version, a, b, c, e); result != 0) {
        log.log(Logger::LevelSevere, "Error getting EuCon version info: %d", result);
        return;
    }
    // The temporary byte array lives until the end of this statement, so its pointer is valid for
    // the call.
    log.log(Logger::LevelInfo, "EuCon Version: \"%s\" %d %d.%d.%d",
            QString::fromStdWString(version.wide()).toLocal8Bit().constData(), a, int(b), int(c), int(e));

    m_node = new ZarnNode;
    // The processors and the layout are added while the node is frozen; Thaw below ends that
    // state.
    if (int const result = m_node->Freeze(); result != 0) {
        log.log(Logger::LevelSevere, "Error freezing the EuCon node: %d", result);
        return;
    }
    m_node->SetPersistenceID(tEuString(L"Pellix Pro"));
    m_node->SetAttribute(1, tEuString(L"PELLIX"), 0);

    auto* const served = dynamic_cast<EuConDevice*>(device);
    // Without the colour processor start-up ends, while the next two only log a failure and the
    // node goes on without them.
    m_color = new ZarnColorProcessor(served);
    if (int const result = m_node->RegisterProcessor(*m_color); result != 0) {
        log.log(Logger::LevelSevere, "Error adding Zarn Color Processor: %d", result);
        return;
    }
    m_transport = new ZarnTransportProcessor(served);
    if (int const result = m_node->RegisterProcessor(*m_transport); result != 0)
        log.log(Logger::LevelSevere, "Error adding Zarn Transport Processor: %d", result);
    m_edit = new ZarnEditProcessor(served);
    if (int const result = m_node->RegisterProcessor(*m_edit); result != 0)
        log.log(Logger::LevelSevere, "Error adding Zarn Edit Processor: %d", result);

    // Resolved from the executable's folder, one level up and into Resources, so the working
    // directory does not matter.
    QString const separator = QDir::separator();
    QString const path = QCoreApplication::applicationDirPath() + separator + ".." + separator + "Resources" +
                         separator + "Pellix Pro.xml";
    log.log(Logger::LevelInfo, "xml path: %s", path.toLocal8Bit().constData());
    if (QFile::exists(path)) {
        // The layout is optional: a missing file or a refused one is logged and start-up
        // continues.
        if (m_node->SetAppsetForSurface(tSurfaceID("Artist", ""), tEuString(path.toUtf8().constData())) != 0)
            log.log(Logger::LevelCaution, "Error loading default softkey mappings.");
    } else {
        log.log(Logger::LevelInfo, "Appset XML file does not exist");
    }

    if (int const result = m_node->Thaw(); result != 0) {
        log.log(Logger::LevelSevere, "Error thawing EuCon: %d", result);
        return;
    }
    if (int const result = EuCon::GetInstance()->RegisterNode(m_node, tEuString()); result != 0) {
        log.log(Logger::LevelSevere, "Error registering EuCon Node: %d", result);
        return;
    }
    // Set only after the registration succeeded; EuConDevice loads its labels and mapping on this
    // condition.
    m_ready = true;
}

// Mirrors initialize in reverse: the processors go before the node, and the manager is shut down
// last.
EuphonixNode::~EuphonixNode()
{
    if (m_node) {
        // A start that stopped between Freeze and Thaw leaves the node frozen already.
        if (!m_node->NodeIsFrozen())
            m_node->Freeze();
        if (m_color) {
            // Unregistered before being deleted, so the node does not keep a reference to a freed
            // processor.
            m_node->UnregisterProcessor(*m_color);
            delete m_color;
        }
        if (m_transport) {
            m_node->UnregisterProcessor(*m_transport);
            delete m_transport;
        }
        if (m_edit) {
            m_node->UnregisterProcessor(*m_edit);
            delete m_edit;
        }
        m_node->Thaw();
        EuCon::GetInstance()->UnregisterNode(*m_node);
        delete m_node;
    }
    EuConManager::Destroy();
}

} // namespace ZarnUiDevice
