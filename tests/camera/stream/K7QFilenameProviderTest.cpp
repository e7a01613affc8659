/*
 * Checks how clip names are built from the folders already in the output path, the camera's letter
 * and position, and the running clip number. Setting a path scans it and picks the next number;
 * camera reports change the letters, and the provider sends its reel and clip numbers back through
 * CameraLink. The last part of a name is not predictable, so tests compare the leading characters
 * and match the rest against kBase. Two tests run the provider from several threads, for whole
 * names and for lock order.
 */
#include "camera/stream/K7QFilenameProvider.h"

#include "support/TempDir.h"

#include <boost/filesystem.hpp>
#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = boost::filesystem;
using K7QStreamServer::K7QFilenameProvider;

// Reel and clip take three or more digits, so A001_C1000_0101AB matches as well as
// A001_C001_0101AB.
const boost::regex kBase("^[A-Z]\\d{3,}_[LCR]\\d{3,}_\\d{4}[A-Z0-9]{2}$");

void folders(const std::string& root, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        fs::create_directories(root + "/" + n);
}

// In the second case the clip 9 on reel 2 is passed over, and reel 1 continues from 5 to 6. In the
// last one, a lower-case letter, a position X, a two-digit reel, a one-digit clip and a plain file
// are all ignored, so C002 is the highest and C003 follows.
TEST(K7QFilenameProvider, ContinuesTheClipNumbersOfTheFolder)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> clipFolders;
        std::vector<const char*> plainFiles;
        const char* reelAndClip;
    } const cases[] = {
        {"an empty folder", {}, {}, "A001_C001_"},
        {"clip 6 after 5 on the reel", {"A001_C005_0101AB.VDF", "A002_C009_0101CD.VDF"}, {}, "A001_C006_"},
        {"a full reel rolls over", {"A001_C999_0101AB.VDF"}, {}, "A002_C001_"},
        {"names that do not match",
         {"a001_C007_0101AB.VDF", "A001_X008_0101AB.VDF", "A01_C009_0101AB.VDF", "A001_C3_0101AB.VDF",
          "A001_C002_0101AB.VDF"},
         {"A001_C010_0101AB.VDF"},
         "A001_C003_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir temp;
        for (const char* f : c.clipFolders)
            folders(temp.path(), {f});
        for (const char* f : c.plainFiles)
            std::ofstream(temp.path() + "/" + f) << "x";
        K7QFilenameProvider provider;
        ASSERT_TRUE(provider.setOutputPath(temp.path()));
        const std::string base = provider.getBasename();
        // "A001_C006_" is ten characters long; the six after it are checked for shape alone.
        EXPECT_EQ(base.substr(0, 10), c.reelAndClip);
        EXPECT_TRUE(boost::regex_match(base, kBase)) << base;
        EXPECT_EQ(provider.getVdfName(), base + ".VDF");
    }
}

TEST(K7QFilenameProvider, FollowsTheCamerasLetterAndPosition)
{
    pellix::test::TempDir temp;
    folders(temp.path(), {"C001_L004_0101AB.VDF"});
    std::vector<std::pair<std::string, int>> sent;
    std::vector<std::string> asked;
    // The lambdas capture sent and asked by reference, so both are declared before the providers
    // and outlive them.
    K7QFilenameProvider::CameraLink link;
    link.isTetherSupported = [] { return true; };
    link.setIntValue = [&](const std::string& name, int value) { sent.emplace_back(name, value); };
    link.getValue = [&](const std::string& name) { asked.push_back(name); };
    K7QFilenameProvider provider(link);
    // Losing the connection asks the camera for nothing; gaining it requests the letter first,
    // then the position.
    provider.onConnection(false);
    EXPECT_TRUE(asked.empty());
    provider.onConnection(true);
    EXPECT_EQ(asked, (std::vector<std::string>{"MVN_PARAM_MEDIA_FORMAT_CAMERA_ID",
                                               "MVN_PARAM_MEDIA_FORMAT_CAMERA_POS"}));
    ASSERT_TRUE(provider.setOutputPath(temp.path()));

    // 0, 1 and 2 map to L, C and R, and an unknown value such as 7 falls back to C. The letter
    // sits at index 5, after "A001_".
    const std::pair<unsigned, char> positions[] = {{0, 'L'}, {1, 'C'}, {2, 'R'}, {7, 'C'}};
    for (auto [value, letter] : positions) {
        provider.onCameraIntValueChanged("MVN_PARAM_MEDIA_FORMAT_CAMERA_POS", value);
        EXPECT_EQ(provider.getBasename()[5], letter) << value;
    }
    // The loop ended on C, so the position is set back to L. Camera ID 2 then gives the letter C
    // (0 being A), and the folder C001_L004 makes the next clip 5.
    provider.onCameraIntValueChanged("MVN_PARAM_MEDIA_FORMAT_CAMERA_POS", 0);
    provider.onCameraIntValueChanged("MVN_PARAM_MEDIA_FORMAT_CAMERA_ID", 2);
    EXPECT_EQ(provider.getBasename().substr(0, 10), "C001_L005_") << "the rescan finds the camera's clips";
    // A parameter other than the two the provider follows leaves the name alone.
    provider.onCameraIntValueChanged("MVN_PARAM_ISO", 800);
    EXPECT_EQ(provider.getBasename()[0], 'C');
    ASSERT_FALSE(sent.empty());
    // The reel number goes out just before the clip number, so the last two entries are reel 1 and
    // clip 5.
    EXPECT_EQ(sent.back(), std::make_pair(std::string("MVN_PARAM_TETHERED_SERVER_CLIP_NO"), 5));
    EXPECT_EQ(sent[sent.size() - 2], std::make_pair(std::string("MVN_PARAM_TETHERED_SERVER_REEL_NO"), 1));

    // A camera that is not tether-ready is told nothing.
    link.isTetherSupported = [] { return false; };
    K7QFilenameProvider quiet(link);
    // Cleared so that what the first provider sent cannot hide a send from this one.
    sent.clear();
    quiet.setOutputPath(temp.path());
    quiet.incrementClipNumber();
    EXPECT_TRUE(sent.empty());
}

TEST(K7QFilenameProvider, NamesSegmentsAndClipsPastThreeDigits)
{
    pellix::test::TempDir temp;
    folders(temp.path(), {"A001_C998_0101AB.VDF"});
    K7QFilenameProvider provider;
    // A card's folder while the card is out: clip 1, and looking makes nothing on disk.
    ASSERT_TRUE(provider.setOutputPath(temp.path() + "/new/folder"));
    EXPECT_EQ(provider.getBasename().substr(0, 10), "A001_C001_");
    EXPECT_FALSE(fs::exists(temp.path() + "/new")) << "a missing folder is made";
    ASSERT_TRUE(provider.setOutputPath(temp.path()));
    const std::string base = provider.getBasename();
    EXPECT_EQ(provider.getFilename(1), base + "_001.K7Q");
    EXPECT_EQ(provider.getFilename(999), base + "_999.K7Q");
    // Segment numbers stop at 999, and the empty name is how a caller learns that none is left.
    EXPECT_EQ(provider.getFilename(1000), "");
    EXPECT_EQ(base.substr(0, 10), "A001_C999_");
    provider.incrementClipNumber();
    // Counting up from 999 stays on the reel and widens to four digits, hence eleven characters
    // here. A scan that finds C999 on disk starts the next reel instead.
    EXPECT_EQ(provider.getBasename().substr(0, 11), "A001_C1000_");
    EXPECT_NE(provider.getBasename(), base);
    EXPECT_TRUE(boost::regex_match(provider.getBasename(), kBase));
}

TEST(K7QFilenameProvider, RefusesAFolderItCannotExamine)
{
    pellix::test::TempDir temp;
    std::ofstream(temp.path() + "/file") << "x";
    K7QFilenameProvider provider;
    // The path runs through a plain file, so it can never become a folder. That is refused, unlike
    // a folder that is merely missing, and no name is offered.
    EXPECT_FALSE(provider.setOutputPath(temp.path() + "/file/below"));
    EXPECT_EQ(provider.getBasename(), "");
}

// The camera's reports, the writer's queries and a new folder come from different threads.
TEST(K7QFilenameProvider, KeepsNamesWholeUnderSeveralThreads)
{
    pellix::test::TempDir temp;
    K7QFilenameProvider provider;
    ASSERT_TRUE(provider.setOutputPath(temp.path()));
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread camera([&] {
        for (unsigned i = 0; !stop; ++i) {
            provider.onCameraIntValueChanged("MVN_PARAM_MEDIA_FORMAT_CAMERA_POS", i % 3);
            // 0 to 25 runs through the letters A to Z, while the position above cycles through L,
            // C and R.
            provider.onCameraIntValueChanged("MVN_PARAM_MEDIA_FORMAT_CAMERA_ID", i % 26);
        }
    });
    std::thread folder([&] {
        while (!stop)
            provider.setOutputPath(temp.path());
    });
    for (int i = 0; i < 2000; ++i) {
        // i % 999 + 1 stays within 1 to 999, so the name is never empty and taking 8 from its size
        // cannot wrap. Those 8 characters are the "_001.K7Q" ending.
        const std::string name = provider.getFilename(i % 999 + 1);
        if (!boost::regex_match(name.substr(0, name.size() - 8), kBase))
            ++bad;
        if (!boost::regex_match(provider.getBasename(), kBase))
            ++bad;
        // The folder thread may rescan at any moment and change the number, so the test checks the
        // shape of names and not their sequence.
        if (i % 100 == 0)
            provider.incrementClipNumber();
    }
    // Both threads loop until this is set, so it must come before the joins.
    stop = true;
    camera.join();
    folder.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace

namespace {

// A plain function: GCC takes the empty functor of a captureless lambda in a boost::function for
// uninitialised bytes once the unity batch inlines it.
bool tetherSupported()
{
    return true;
}

// The session holds its own (recursive) lock while it reports a camera value to the provider, and the
// provider tells the session its numbers while a clip is named: the two must never wait for each other.
TEST(K7QFilenameProvider, NamingAClipWhileTheSessionReportsValuesNeverDeadlocks)
{
    pellix::test::TempDir temp;
    std::recursive_mutex sessionLock;
    std::atomic<int> numbersSent{0};
    K7QFilenameProvider::CameraLink link;
    link.isTetherSupported = &tetherSupported;
    // Takes the same lock the session thread holds while reporting. If the provider called this
    // with its own lock held, the main thread could wait for sessionLock while the session waits
    // for the provider. The lock is recursive so that a send from within a report does not block
    // its own thread.
    link.setIntValue = [&](const std::string&, int) {
        std::lock_guard<std::recursive_mutex> guard(sessionLock);
        ++numbersSent;
    };
    K7QFilenameProvider provider(link);
    ASSERT_TRUE(provider.setOutputPath(temp.path()));
    std::thread session([&] {
        for (int i = 0; i < 300; ++i) {
            std::lock_guard<std::recursive_mutex> guard(sessionLock);
            provider.onCameraIntValueChanged("MVN_PARAM_MEDIA_FORMAT_CAMERA_POS", unsigned(i % 3));
        }
    });
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(provider.getFilename(1).empty());
        provider.incrementClipNumber();
    }
    // A deadlock shows up as a hang in the loop above or here, not as a failed expectation.
    session.join();
    // Reel and clip number for 300 increments come to 600, so passing that bound takes at least
    // one more send, such as from setOutputPath.
    EXPECT_GT(numbersSent, 600);
}

} // namespace
