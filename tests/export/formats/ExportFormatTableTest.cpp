/*
 * Checks the table that gives each export format its code, kind and display texts. One test walks
 * the rows and compares them in both directions with the name map that a default ExportFormat
 * carries; the other looks up chosen codes and compares the text that each column returns,
 * including the fallbacks.
 */
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportFormat.h"

#include <gtest/gtest.h>

#include <set>

// The places that name a format read one table: a type shows up once, and the format's own name map is
// exactly the table's name column.
TEST(ExportFormatTableTest, EachTypeHasOneRowAndTheNameMapIsItsNameColumn)
{
    std::set<std::int32_t> codes;
    ExportFormat const format;
    int named = 0;
    for (ExportFormatTable::Row const& row : ExportFormatTable::rows()) {
        // insert reports false in second when the code was already in the set, which is how a
        // repeated row is found.
        EXPECT_TRUE(codes.insert(row.code).second) << "type " << row.code << " has two rows";
        // Addresses are compared, so find must return the table's own row and not a copy, and
        // rows() must refer to the same storage on each call.
        EXPECT_EQ(ExportFormatTable::find(row.code), &row);
        // An empty name marks a type that the name map leaves out. The pointer itself must not be
        // null, as it is dereferenced here.
        if (*row.name) {
            ++named;
            EXPECT_EQ(format.formatNameMap.value(row.code), QString::fromLatin1(row.name)) << row.code;
        } else {
            EXPECT_FALSE(format.formatNameMap.contains(row.code)) << row.code;
        }
    }
    // The loop cannot see map entries that lack a row; comparing the sizes catches them.
    EXPECT_EQ(format.formatNameMap.size(), named);
}

// Where the places name one type differently, each keeps its own text.
TEST(ExportFormatTableTest, ColumnsKeepTheTextsOfTheirPlaces)
{
    struct Case
    {
        std::int32_t code;
        ExportFormatTable::Kind kind;
        char const* job;
        char const* preset;
        char const* setup;
    };
    // Without a text of its own, a type gives "Unknown" as job description but an empty preset or
    // setup text, as AVI and 9999 show. The blank that ends "Avid DNxHR " is part of the expected
    // text.
    Case const cases[] = {
        {ExportFormat::QuicktimeWrapper, ExportFormatTable::Kind::Wrapper, "QT Wrappers", "QT Wrapper",
         "QT Wrappers"},
        {ExportFormat::AppleProRes, ExportFormatTable::Kind::Movie, "Apple ProRes", "", "ProRes"},
        {ExportFormat::AvidDNX, ExportFormatTable::Kind::Movie, "Avid DNX", "Avid DNxHR ", "AVID DNX"},
        {ExportFormat::OS2Encode, ExportFormatTable::Kind::Movie, "OS2 Encode", "OS2Encode", "OS2 Encode"},
        {ExportFormat::ExternalThrummDPX, ExportFormatTable::Kind::Still, "DPX", "DPX", ""},
        {ExportFormat::None, ExportFormatTable::Kind::None, "Unknown", "None", "Speed Test"},
        {ExportFormat::AVI, ExportFormatTable::Kind::Movie, "Unknown", "AVI", ""},
        {9999, ExportFormatTable::Kind::None, "Unknown", "", ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ExportFormatTable::kind(c.code), c.kind) << c.code;
        EXPECT_EQ(ExportFormatTable::jobDescription(c.code), QString::fromLatin1(c.job)) << c.code;
        EXPECT_EQ(ExportFormatTable::presetColumn(c.code), QString::fromLatin1(c.preset)) << c.code;
        EXPECT_EQ(ExportFormatTable::setupSubject(c.code), QString::fromLatin1(c.setup)) << c.code;
    }
}
