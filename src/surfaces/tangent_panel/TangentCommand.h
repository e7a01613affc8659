#pragma once

#include "surfaces/OSDevice.h"

#include <array>
#include <cstdint>
#include <string>

namespace ZarnUiDevice {

// One output report of the panel: command, display, line, position, 0x20, then the text padded with
// spaces to 40 bytes.
class TangentCommand : public DeviceCommand
{
public:
    static constexpr int ReportSize = 40;
    static constexpr int MaxText = 35;

    TangentCommand(uint8_t command, uint8_t display, uint8_t line, uint8_t position, std::string data);

    // Builds the report; the bytes live as long as the command.
    unsigned char const* getCommand() override;
    int getLength() const override { return 37; }

    uint8_t getTangentCommand() const { return m_command; }
    uint8_t getDisplay() const { return m_display; }
    uint8_t getLineNumber() const { return m_line; }
    uint8_t getPosition() const { return m_position; }
    std::string getData() const { return m_data; }
    void zeroBuffer() { m_report.fill(0); }

private:
    uint8_t m_command;
    uint8_t m_display;
    uint8_t m_line;
    uint8_t m_position;
    std::string m_data;
    std::array<unsigned char, ReportSize> m_report{};
};

} // namespace ZarnUiDevice
