/*
 * Keeps one constant row per export format type and answers questions about a type by its code.
 * Each lookup goes through a search for the row; the text lookups share a helper that is told
 * which column to read. A code without a row gives an empty text or the kind None, just as a row
 * with an empty cell does, so only the row search itself tells the two apart.
 */
#include "export/formats/ExportFormatTable.h"

#include "export/formats/ExportFormat.h"

#include <algorithm>

namespace {

using Kind = ExportFormatTable::Kind;
using F = ExportFormat;

// code, kind, name, job description, preset column, not-set-up subject, format page entry, format page
// output transform row
constexpr ExportFormatTable::Row kRows[] = {
    {F::None, Kind::None, "None", "", "None", "Speed Test", "Decode Speed Test", ""},
    {F::DPX, Kind::Still, "DPX", "DPX", "DPX", "DPX", "DPX", "DPX"},
    {F::TIFF, Kind::Still, "TIFF", "TIFF", "TIFF", "TIFF", "TIFF", "TIFF"},
    {F::OpenEXR, Kind::Still, "OpenEXR", "OpenEXR", "OpenEXR", "OpenEXR", "OpenEXR", "OpenEXR"},
    {F::JPEG, Kind::Still, "JPEG", "JPEG", "JPEG", "JPEG", "JPEG", "JPEG"},
    {F::SGI, Kind::Still, "SGI", "SGI", "SGI", "SGI", "SGI", "SGI"},
    {F::PSD, Kind::Still, "", "PSD", "PSD", "PSD", "PSD", "PSD"},
    {F::QuicktimeWrapper, Kind::Wrapper, "Quicktime Wrapper", "QT Wrappers", "QT Wrapper", "QT Wrappers",
     "QuickTime Wrapper", "Wrapper"},
    {F::Quicktime, Kind::Movie, "Quicktime", "QuickTime", "QT ", "QuickTime", "QuickTime", "QuickTime"},
    {F::AVID, Kind::Movie, "AVID", "Avid", "Avid DNxHD ", "Avid", "", "AAF/MXF"},
    {F::ExternalDPX, Kind::Still, "External DPX", "DPX", "DPX", "DPX", "", ""},
    {F::ExternalThrummDPX, Kind::Still, "External Thrumm DPX", "DPX", "DPX", "", "", ""},
    {F::ExternalTIFF, Kind::Still, "External TIFF", "TIFF", "TIFF", "TIFF", "", ""},
    {F::ExternalQuicktime, Kind::Movie, "External Quicktime", "QuickTime", "QT ", "QuickTime", "",
     "QuickTime"},
    {F::ExternalAVID, Kind::Movie, "External AVID", "Avid", "Avid DNxHD ", "Avid", "", ""},
    {F::ExternalOpenEXR, Kind::Still, "External OpenEXR", "OpenEXR", "OpenEXR", "OpenEXR", "", ""},
    {F::ExternalJPEG, Kind::Still, "External JPEG", "JPEG", "JPEG", "JPEG", "", ""},
    {F::ExternalSGI, Kind::Still, "External SGI", "SGI", "SGI", "SGI", "", ""},
    {F::ExternalQuicktimeExperimental, Kind::Movie, "External Quicktime Experimental", "QuickTime (Exp)",
     "QT ", "QuickTime", "", "QuickTime"},
    {F::IntelMedia, Kind::Movie, "Intel Media", "Intel", "", "", "Intel Media", ""},
    {F::NvidiaH264, Kind::Movie, "Nvidia H264", "Nvidia H264", "", "", "Nvidia H264", ""},
    {F::Plugin, Kind::Plugin, "Plugin", "Plugin", "", "", "", ""},
    {F::ExternalPlugin, Kind::Plugin, "External Plugin", "Plugin", "", "", "", ""},
    {F::K7QTrim, Kind::Raw, "K7Q Trim", "K7Q Trim", "K7Q Trim", "K7Q Trim", "K7Q Trim", "K7QTrim"},
    {F::K7QCopy, Kind::Raw, "K7Q Copy", "K7Q Copy", "", "K7Q Copy", "K7Q Copy", ""},
    {F::Glimmet, Kind::Plugin, "Glimmet", "GLencode", "", "", "", ""},
    {F::AKBSnapshot, Kind::Snapshot, "AKB Snapshot", "", "AKB Snapshot", "", "", ""},
    {F::OS2Encode, Kind::Movie, "OS2 Encode", "OS2 Encode", "OS2Encode", "OS2 Encode", "", ""},
    {F::BWF, Kind::Audio, "BWF", "BWF", "BWF", "", "BWF", "BWF"},
    {F::AppleProRes, Kind::Movie, "Apple ProRes", "Apple ProRes", "", "ProRes", "Apple ProRes", "ProRes"},
    {F::AVI, Kind::Movie, "", "", "AVI", "", "AVI", ""},
    {F::ExternalAVI, Kind::Movie, "", "", "AVI", "", "", ""},
    {F::AvidDNX, Kind::Movie, "AvidDNX", "Avid DNX", "Avid DNxHR ", "AVID DNX", "Avid DNX", "DNX"},
    {F::ExternalQuicktimeEncodeTest, Kind::Movie, "External Quicktime Encode Test", "", "", "QuickTime", "",
     "QuickTime"},
};

// The column is a pointer to a member of Row, which lets one function serve every text column:
// code 11 with the preset column gives "QT ", and code 6, which has no row, gives an empty text.
QString cell(std::int32_t code, char const* ExportFormatTable::Row::*column)
{
    ExportFormatTable::Row const* row = ExportFormatTable::find(code);
    return row ? QString::fromLatin1(row->*column) : QString();
}

} // namespace

std::span<ExportFormatTable::Row const> ExportFormatTable::rows()
{
    // The rows are constants of static lifetime, so the span and the row pointers from find stay
    // valid for the whole run.
    return kRows;
}

ExportFormatTable::Row const* ExportFormatTable::find(std::int32_t code)
{
    // The codes have gaps, such as 5 to 10 and 204 to 300, so a code cannot serve as an index and
    // the rows are searched in order.
    auto const it =
        std::find_if(std::begin(kRows), std::end(kRows), [code](Row const& row) { return row.code == code; });
    return it == std::end(kRows) ? nullptr : &*it;
}

ExportFormatTable::Kind ExportFormatTable::kind(std::int32_t code)
{
    Row const* row = find(code);
    // Kind::None has two sources: the row of code -1 and a code without a row.
    return row ? row->kind : Kind::None;
}

QString ExportFormatTable::name(std::int32_t code)
{
    return cell(code, &Row::name);
}

QString ExportFormatTable::jobDescription(std::int32_t code)
{
    QString const text = cell(code, &Row::job);
    // Covers a code without a row and also rows with an empty job cell: both 6 and 202 (AVI) give
    // "Unknown".
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

QString ExportFormatTable::presetColumn(std::int32_t code)
{
    // Some cells end in a blank, such as "QT " and "Avid DNxHD ", ready for a codec name to
    // follow; trimming them would run the two words together.
    return cell(code, &Row::preset);
}

QString ExportFormatTable::setupSubject(std::int32_t code)
{
    return cell(code, &Row::setup);
}

QString ExportFormatTable::choice(std::int32_t code)
{
    // Empty for types without a list entry, such as the external variants. The type None does have
    // one, "Decode Speed Test".
    return cell(code, &Row::choice);
}

QString ExportFormatTable::transformRow(std::int32_t code)
{
    // Not interchangeable with the list entry: code 102 is "K7QTrim" here but "K7Q Trim" there,
    // and code 12 has a row name, "AAF/MXF", but no list entry.
    return cell(code, &Row::transform);
}
