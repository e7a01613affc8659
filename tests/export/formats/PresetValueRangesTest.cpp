/*
 * Checks that PresetValueRanges::fault names the one field of an export preset that holds a value
 * outside its range, and returns an empty text when nothing is wrong. A table pairs an edit with
 * the sentence expected for it. For each row the loop builds a new preset with one format, applies
 * the edit to both and compares the result, so no edit carries over into the next row.
 */
#include "export/formats/PresetValueRanges.h"

#include "export/formats/ExportPreset.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <limits>

namespace {

// A fresh preset holds what every field can; each value edited past what its field can hold is named, at
// both ends of the field's values; the edges themselves pass.
TEST(PresetValueRangesTest, AValueAFieldCannotHoldIsNamed)
{
    // The edit gets the preset and its only format, so one table covers the fields of both. The
    // expected text is the whole sentence, so a change of wording or of a range in fault must be
    // repeated here.
    struct Case
    {
        char const* what;
        std::function<void(ExportPreset&, ExportFormat&)> edit;
        char const* said; // empty: it passes
    };
    // The lambda of the renumber case captures this by value. Its digits are also spelled out in
    // the expected text, which therefore takes int to be 32 bits wide.
    int const lowest = std::numeric_limits<int>::min();
    Case const cases[] = {
        {"fresh", [](ExportPreset&, ExportFormat&) {}, ""},
        {"modes at their ends",
         [](ExportPreset& p, ExportFormat& f) {
             p.outputFolderSelMode = 2;
             p.subFolderCreationMode = 1;
             p.fileCreationMode = 2;
             p.softwareZoomFilterType = 11;
             p.reelIdFormat = 1;
             p.useEdgeCode = 1;
             p.restrictColorRange = 1;
             // The one field here set to its lower end; the numeric modes around it sit at their
             // upper ends. The renumber case below goes under this value.
             p.renumberOffset = -3;
             // Lower case passes although the message lists the name as Primary, so the match does
             // not depend on that capital.
             p.imagePipeline = QStringLiteral("primary");
             f.fitStyle = 15;
             f.imagePipeline = QStringLiteral("ACES");
         },
         ""},
        {"folder", [](ExportPreset& p, ExportFormat&) { p.outputFolderSelMode = 9999; },
         "its OutputFolderSelMode is 9999, which is none of 0 to 2"},
        {"sub-folder", [](ExportPreset& p, ExportFormat&) { p.subFolderCreationMode = 9999; },
         "its SubFolderCreationMode is 9999, which is none of 0 to 1"},
        {"files", [](ExportPreset& p, ExportFormat&) { p.fileCreationMode = -1; },
         "its FileCreationMode is -1, which is none of 0 to 2"},
        {"filter", [](ExportPreset& p, ExportFormat&) { p.softwareZoomFilterType = 12; },
         "its SoftwareZoomFilterType is 12, which is none of 0 to 11"},
        {"reel", [](ExportPreset& p, ExportFormat&) { p.reelIdFormat = 9999; },
         "its ReelIdFormat is 9999, which is none of 0 to 1"},
        {"edge code", [](ExportPreset& p, ExportFormat&) { p.useEdgeCode = 9999; },
         "its UseEdgeCode is 9999, which is none of 0 to 1"},
        {"range", [](ExportPreset& p, ExportFormat&) { p.restrictColorRange = 9999; },
         "its RestrictColorRange is 9999, which is none of 0 to 1"},
        // An offset below the numberings by time code would number frames below zero.
        {"renumber", [lowest](ExportPreset& p, ExportFormat&) { p.renumberOffset = lowest; },
         "its RenumberOffset is -2147483648, which is none of -3 to 2147483647"},
        {"pipeline", [](ExportPreset& p, ExportFormat&) { p.imagePipeline = QStringLiteral("9999"); },
         "its ImagePipeline is \"9999\", which is none of Primary, Full and ACES"},
        {"format's pipeline", [](ExportPreset&, ExportFormat& f) { f.imagePipeline = QStringLiteral("-7"); },
         "its format 1's ImagePipeline is \"-7\", which is none of Primary, Full and ACES"},
        {"fit", [](ExportPreset&, ExportFormat& f) { f.fitStyle = 99; },
         "its format 1's FitStyle is 99, which is none of 0 to 15"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ExportPreset preset;
        auto const format = boost::make_shared<ExportFormat>();
        // The list and the local pointer share one format, so the edit made through *format below
        // is seen by fault. Being first in the list, it is called format 1 in the texts: they
        // count from one.
        preset.formats.append(format);
        c.edit(preset, *format);
        EXPECT_EQ(PresetValueRanges::fault(preset).toStdString(), c.said);
    }
}

} // namespace
