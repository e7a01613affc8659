/*
 * Throws each exporter exception and checks the text and title it yields when caught through the
 * common base class. A table pairs a throwing callable with the expected strings, and one loop
 * raises, catches and compares them all.
 */
#include "interchange/FileExporterException.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fileexport;

namespace {

struct ExceptionCase
{
    char const* label;
    // Throwing inside a callable lets one table hold cases of different exception types, each
    // thrown as its own concrete type.
    std::function<void()> raise;
    char const* message;
    char const* subject;
};

TEST(FileExporterExceptionTest, EveryMemberCaughtAsTheRootGivesItsTextAndTitle)
{
    const ExceptionCase cases[] = {
        {"timeline", [] { throw FileExporterTimelineException(); },
         "Invalid Timeline. Please set a timeline in the Timeline window.",
         "No Timeline to Export"},
        {"open, empty path", [] { throw FileExporterOpenException(QString()); },
         "File Exporter Error: failed to open file ", "File Exporter Open Error"},
        {"open", [] { throw FileExporterOpenException(QStringLiteral("/x/My Cut.xml")); },
         "File Exporter Error: failed to open file /x/My Cut.xml", "File Exporter Open Error"},
        {"write", [] { throw FileExporterWriteException(QStringLiteral("bad"), 0); },
         "File Exporter Error: bad at line 0", "File Exporter Parse Error"},
        {"write, negative line", [] { throw FileExporterWriteException(QStringLiteral("bad"), -3); },
         "File Exporter Error: bad at line -3", "File Exporter Parse Error"},
        {"file", [] { throw FileExporterFileException(QStringLiteral("a"), QStringLiteral("b"), 12); },
         "File Exporter Error: a b at line 12", "File Exporter File Exception"},
        // Texts go in unchanged, even when they look like placeholders.
        {"file, placeholder-like texts",
         [] { throw FileExporterFileException(QStringLiteral("%2"), QStringLiteral("%1"), -1); },
         "File Exporter Error: %2 %1 at line -1", "File Exporter File Exception"},
    };
    for (ExceptionCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this flag a case that throws nothing would skip the checks in the handler and
        // pass unnoticed.
        bool caught = false;
        try {
            c.raise();
        } catch (FileExporterException const& error) {
            caught = true;
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(error.subject(), QString::fromUtf8(c.subject));
            EXPECT_EQ(error.message(), error.message()); // no side effects
        }
        EXPECT_TRUE(caught);
    }
}

} // namespace
