/*
 * Checks how an export filename pattern is examined and expanded: which names between bars count
 * as tokens, which tokens count as unique, which characters are replaced, and when expansion gives
 * an empty string instead of a name. The token and character checks need nothing but the provider.
 * Expansion also needs a clip, first a token test clip whose values are set by hand, then a real
 * clip written to a temporary folder and opened after the SDK has started.
 */
#include "export/formats/ExportFilenameProvider.h"

#include "clip/ClipZarnInfo.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"
#include "export/formats/tokens/TokenTestClip.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

using pellix::test::makeTokenClip;

TEST(ExportFilenameProvider, TokensAndUniqueTokens)
{
    struct Case
    {
        // The two answers are independent: timeline and batch frame numbers are tokens but not
        // unique ones. Matching is case-sensitive, so "|Frame #|" is no token.
        char const* pattern;
        bool hasToken;
        bool unique;
    };
    Case const cases[] = {
        {"render_", false, false},
        {"", false, false},
        {"|clip name|_v1", true, false},
        {"|clip name|", true, false},
        {"|clip name|_|frame #|", true, true},
        {"|left TOD timecode|", true, true},
        {"|right frame #|", true, true},
        {"|timeline frame #|", true, false},
        {"|export batch frame #|", true, false},
        {"|timeline timecode|", true, false},
        {"|clip name|frame #|", true, true}, // the closing bar opens the next wrapped name
        {"|Frame #|", false, false},
    };
    // Both orders of asking run on a provider that is reused for the whole table, so an answer
    // kept from an earlier pattern or from the other query would show as a mismatch.
    for (bool uniqueFirst : {false, true}) {
        ExportFilenameProvider provider;
        for (Case const& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.pattern << (uniqueFirst ? " unique first" : ""));
            QString const pattern = QString::fromUtf8(c.pattern);
            if (uniqueFirst) {
                EXPECT_EQ(provider.hasUniqueToken(pattern), c.unique);
                EXPECT_EQ(provider.tokenInFilename(pattern), c.hasToken);
            } else {
                EXPECT_EQ(provider.tokenInFilename(pattern), c.hasToken);
                EXPECT_EQ(provider.tokenInFilename(pattern), c.hasToken) << "asked again";
                EXPECT_EQ(provider.hasUniqueToken(pattern), c.unique);
            }
        }
    }
}

TEST(ExportFilenameProvider, StripIllegalChars)
{
    ExportFilenameProvider const provider;
    // The colon of a leading "C:/" stays as a drive prefix. Without the slash, or further along
    // the path, the same colon becomes a semicolon.
    EXPECT_EQ(provider.stripIllegalChars("C:/out/a:b"), "C:/out/a;b");
    EXPECT_EQ(provider.stripIllegalChars("out/C:/x"), "out/C;/x");
    EXPECT_EQ(provider.stripIllegalChars("a:b:c"), "a;b;c");
    EXPECT_EQ(provider.stripIllegalChars("01:00:00:00"), "01;00;00;00");
    EXPECT_EQ(provider.stripIllegalChars("C:x"), "C;x");
}

TEST(ExportFilenameProvider, ValuesCannotLeaveTheOutputFolder)
{
    auto const clip = makeTokenClip("A001");
    ExportFilenameProvider provider;
    clip->getZarnInfo()->setValue("scene", "../x", "string");
    clip->getZarnInfo()->setValue("take", "..", "string");
    // The zero character is joined in separately because a C string literal would end there. It
    // expands to an underscore, and the colon to a semicolon.
    clip->getZarnInfo()->setValue("shot", QString("a") + QChar(0) + "b:c", "string");

    QString const name = provider.expandFilename("out/|scene|/|clip name|_|frame #|", clip, 7);
    EXPECT_EQ(name, "out/.._x/A001_7");
    // cleanPath resolves any ".." before the comparison, and the added slash keeps a sibling such
    // as "/render2" from passing as inside "/render".
    QString const root = QDir::cleanPath("/render");
    EXPECT_TRUE(QDir::cleanPath(root + "/" + name).startsWith(root + "/"));

    EXPECT_EQ(provider.expandFilename("|shot|", clip, 0), "a_b;c");
    // ".._x" above is an ordinary folder name, but a bare ".." would climb out of "out", so the
    // whole expansion is given up.
    EXPECT_EQ(provider.expandFilename("out/|take|/f", clip, 0), "") << "a value that is a whole .. component";
    EXPECT_EQ(provider.expandFilename("../|clip name|", clip, 0), "") << "the pattern itself steps out";
    EXPECT_EQ(provider.expandFilename("a/|clip name|", clip, 0), "a/A001") << "the pattern's own slash stays";
    EXPECT_EQ(provider.expandFilename("|clip name|", nullptr, 0), "");
}

TEST(ExportFilenameProvider, TimeCodesInNamesUseSemicolons)
{
    pellix::test::TempDir dir;
    char const* folder = std::getenv("K7QSDKPATH");
    // The SDK has to be started before the clip is opened. getenv returns null for an unset
    // variable, so an empty string is passed in that case.
    ASSERT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));
    boost::shared_ptr<TOVA::K7QClip> const clip(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    ASSERT_TRUE(clip->is_loaded());
    ExportFilenameProvider provider;
    // Frame 2 lands two frames after 10:00:00:00, and the colons of the timecode turn into
    // semicolons.
    EXPECT_EQ(provider.expandFilename("|TOD timecode|", clip, 2), "10;00;00;02");
    // A value that is a whole path loses its slashes.
    EXPECT_EQ(provider.expandFilename("out/|filename|", clip, 0), "out/" + QString(path).replace('/', '_'));
}
