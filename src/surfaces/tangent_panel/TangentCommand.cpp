/*
 * Lays out one display text as a fixed-size report in a buffer the command owns.
 */
#include "surfaces/tangent_panel/TangentCommand.h"

#include <algorithm>
#include <cstring>

namespace ZarnUiDevice {

TangentCommand::TangentCommand(uint8_t command, uint8_t display, uint8_t line, uint8_t position, std::string data)
    : m_command(command), m_display(display), m_line(line), m_position(position), m_data(std::move(data))
{
}

// Filling with spaces first erases earlier contents, so repeated calls give the same bytes. Text
// beyond 35 bytes is cut.
unsigned char const* TangentCommand::getCommand()
{
    m_report.fill(' ');
    m_report[0] = m_command;
    m_report[1] = m_display;
    m_report[2] = m_line;
    m_report[3] = m_position;
    m_report[4] = 0x20;
    std::size_t const n = std::min<std::size_t>(m_data.size(), MaxText);
    std::memcpy(m_report.data() + 5, m_data.data(), n);
    return m_report.data();
}

} // namespace ZarnUiDevice
