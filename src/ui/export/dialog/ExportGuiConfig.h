#pragma once

// Which export formats this build offers. "QuickTime" is offered, and its export ends with the reason this
// system cannot write it (the catcher's refusal); Apple ProRes writes QuickTime movies.
namespace ExportGuiConfig {
constexpr bool TiffEnabled = true;
constexpr bool OpenExrEnabled = true;
constexpr bool JpegEnabled = true;
constexpr bool SgiEnabled = true;
constexpr bool PsdEnabled = true;
constexpr bool QuicktimeWrapperEnabled = true;
constexpr bool IntelMediaEnabled = false;
constexpr bool NvidiaH264Enabled = false;
constexpr bool QuicktimeEnabled = true;
constexpr bool AviEnabled = false;
constexpr bool AvidDNXEnabled = true;
constexpr bool K7QTrimEnabled = true;
constexpr bool K7QCopyEnabled = false;
constexpr bool BwfEnabled = true;
constexpr bool PluginEnabled = true;
constexpr bool ProResEnabled = true;
constexpr bool AvidEnabled = true;
constexpr bool QuicktimeExpEnabled = false;
constexpr bool GlimmetEnabled = true;
} // namespace ExportGuiConfig
