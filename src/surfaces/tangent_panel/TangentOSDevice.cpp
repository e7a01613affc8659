/*
 * Reads the panel's input reports from a hidraw node, turns them into key and encoder calls on the
 * served device, and writes display commands back. Opening the node hands its descriptor to a
 * socket notifier, which wakes the read loop, and that loop passes each report to the decoders.
 * The descriptor m_fd is the shared state: -1 means no panel, and writing then does nothing.
 */
#include "surfaces/tangent_panel/TangentOSDevice.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "surfaces/UserInterfaceDevice.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ZarnUiDevice {

void TangentOSDevice::processReport(unsigned char const* report, std::size_t size)
{
    if (size < MinReportSize)
        return;
    processKeys(report);
    // Six key bytes and nineteen encoder bytes make up the 25 of MinReportSize, so neither decoder
    // reads past the report.
    processEncoders(report + 6);
}

void TangentOSDevice::processKeys(unsigned char const* report)
{
    for (int byte = 0; byte < 6; ++byte) {
        // XOR leaves the bits that differ from the last report, so a held key is not repeated.
        // When byte 1 goes from 0x00 to 0x04, bit 2 has changed and key 8 * 1 + 2 = 10 goes down.
        unsigned char const changed = report[byte] ^ m_previousKeys[std::size_t(byte)];
        m_previousKeys[std::size_t(byte)] = report[byte];
        int const bits = byte == 5 ? 1 : 8; // byte 5 carries key 40 only
        for (int bit = 0; bit < bits; ++bit) {
            if (changed & (1u << bit))
                device->updateKey(8 * byte + bit, (report[byte] & (1u << bit)) ? KeyDown : KeyUp);
        }
    }
}

void TangentOSDevice::processEncoders(unsigned char const* encoders)
{
    for (int encoder = 0; encoder < 19; ++encoder) {
        // Zero means no movement. The signed cast turns 0xFF into a step of -1 instead of 255.
        if (encoders[encoder] != 0)
            device->updateAnalog(encoder, double(static_cast<signed char>(encoders[encoder])));
    }
}

char const LinuxTangentOSDevice::SysfsRootKey[] = "external_ui/tangent_wave/sysfs_root";
char const LinuxTangentOSDevice::PanelHidId[] = "HID_ID=0003:000004D8:0000FDCF";

LinuxTangentOSDevice::LinuxTangentOSDevice(UserInterfaceDevice* device) : TangentOSDevice(device) {}

LinuxTangentOSDevice::~LinuxTangentOSDevice()
{
    close();
}

std::string LinuxTangentOSDevice::findPanelNode(std::string const& sysfsRoot)
{
    QDir const classDir(QString::fromStdString(sysfsRoot) + QStringLiteral("/class/hidraw"));
    // Names sort as text, so hidraw10 is tried before hidraw2.
    for (QString const& entry : classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile uevent(classDir.filePath(entry + QStringLiteral("/device/uevent")));
        if (!uevent.open(QIODevice::ReadOnly))
            continue;
        for (QByteArray const& line : uevent.readAll().split('\n')) {
            if (line.trimmed() == PanelHidId)
                return "/dev/" + entry.toStdString();
        }
    }
    return {};
}

void LinuxTangentOSDevice::initialize()
{
    if (m_fd >= 0)
        return;
    std::string root;
    {
        TovaSettings settings;
        root = settings.value(QLatin1String(SysfsRootKey), QStringLiteral("/sys")).toString().toStdString();
    }
    std::string const node = findPanelNode(root);
    if (node.empty())
        return; // no panel attached
    int const fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Most often the udev rule that gives the user access is missing.
        Logger::Instance().log(Logger::LevelWarning, "Cannot open the Tangent panel at %s: %s", node.c_str(),
                               std::strerror(errno));
        return;
    }
    attach(fd);
}

void LinuxTangentOSDevice::attach(int fd)
{
    // An earlier node is released first, so the object owns one descriptor at a time. It owns the
    // notifier too, so the callback's captured pointer cannot outlive it.
    close();
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readReports(); });
}

void LinuxTangentOSDevice::readReports()
{
    // Drains the waiting reports in one wake-up and stops at EAGAIN. On a blocking descriptor the
    // last read would stall the event loop.
    for (;;) {
        m_inputBuffer.fill(0);
        ssize_t const got = ::read(m_fd, m_inputBuffer.data(), m_inputBuffer.size());
        if (got > 0) {
            processReport(m_inputBuffer.data(), std::size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Unplugged or failed: a node at its end stays readable, so stop watching it.
        Logger::Instance().log(Logger::LevelWarning, "The Tangent panel stopped sending: %s",
                               got == 0 ? "end of input" : std::strerror(errno));
        m_notifier->setEnabled(false);
        return;
    }
}

void LinuxTangentOSDevice::write(DeviceCommand& command)
{
    if (m_fd < 0)
        return;
    // The command must supply at least 40 bytes, which follow the leading report id.
    unsigned char report[1 + 40];
    report[0] = 0; // report id
    std::memcpy(report + 1, command.getCommand(), 40);
    // Best effort, as the panel gives no answer to a display line.
    ssize_t const sent = ::write(m_fd, report, sizeof report);
    (void)sent;
}

void LinuxTangentOSDevice::close()
{
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number. The -1 makes a second call do nothing.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.reset();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::shared_ptr<OSDevice> deviceWriterFactory(UserInterfaceDevice* device)
{
    return std::make_shared<LinuxTangentOSDevice>(device);
}

} // namespace ZarnUiDevice
