#include "lut/LUTLoader.h"

#include "LutTestFiles.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/GradingTestImages.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "support/FileOpenCounter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <latch>
#include <thread>

using namespace LUTLoader;
using ZarnImageProcessing::LUT1DCacheStore;

namespace {

class LUTLoaderTest : public ::testing::Test
{
protected:
    LUTLoaderError load(const std::string& path)
    {
        loaded.reset();
        return load1DLUT(loaded, &context, path);
    }
    // Pushes every 1D entry out of the table cache.
    void dropEntries()
    {
        for (int i = 0; i < 12; ++i)
            context.demosaicCache->get("filler " + std::to_string(i));
    }

    ZarnImageProcessing::Context context{2};
    luttest::LutFiles files;
    boost::shared_ptr<LUT1DCacheStore> loaded;
};

std::string oneChannelLut()
{
    return "LUT: 1 4\n0\n1\n2\n3\n";
}

TEST_F(LUTLoaderTest, ErrorStringsCoverEveryCode)
{
    const std::vector<std::pair<int, std::string>> cases = {{0, "None"},
                                                            {1, "File does not exist."},
                                                            {2, "Unsupported file type."},
                                                            {3, "Could not load."},
                                                            {4, "Invalid file."},
                                                            {5, "Invalid LUT size."},
                                                            {6, "Unknown Error."},
                                                            {-1, "Unknown Error."}};
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(getErrorString(static_cast<LUTLoaderError>(code)), text.c_str()) << code;
}

TEST_F(LUTLoaderTest, ExtensionPicksTheReaderWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        std::string text;
        LUTLoaderError code;
    };
    const std::vector<Case> cases = {
        {"upper.LUT", oneChannelLut(), LUTLoaderErrorNone},
        {"mixed.Cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", LUTLoaderErrorNone},
        {"noextension", oneChannelLut(), LUTLoaderErrorUnsupportedFileType},
        {"trailingdot.", oneChannelLut(), LUTLoaderErrorUnsupportedFileType},
        {"other.csv", oneChannelLut(), LUTLoaderErrorUnsupportedFileType},
        {".lut", oneChannelLut(), LUTLoaderErrorUnsupportedFileType},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(files.write(c.name, c.text)), c.code) << c.name;
        EXPECT_EQ(static_cast<bool>(loaded), c.code == LUTLoaderErrorNone) << c.name;
    }
    EXPECT_EQ(load(files.folder()), LUTLoaderErrorUnsupportedFileType);
}

TEST_F(LUTLoaderTest, OnlyRegularFilesAreRead)
{
    const std::string fifo = files.path("pipe.cube");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader opening the FIFO would block here for ever.
    EXPECT_EQ(load(fifo), LUTLoaderErrorUnsupportedFileType);
    boost::shared_ptr<void> none = load3DLUT(&context, fifo, 17, false);
    EXPECT_FALSE(none);
}

// Every 1D format is refused by its size before it is opened, and at a line longer than any LUT's without
// reading on; a refused file is answered unread in another context while it is unchanged. The large files
// are sparse: a header, then zero bytes.
TEST_F(LUTLoaderTest, FilesAndLinesTooLongForAnyTableAreRefusedUnread)
{
    const std::string tooLarge = "the file is 300.0 MB; files over 16.0 MB are not read";
    struct Case
    {
        const char* name;
        const char* head;
        unsigned long long size;
        std::string fault;
        int opens;
    } const cases[] = {
        {"huge.cube", "LUT_1D_SIZE 2\n", 300ull * 1024 * 1024, tooLarge, 0},
        {"huge.ilut", "0,0,0\n", 300ull * 1024 * 1024, tooLarge, 0},
        {"huge.txt", "<lut>\n", 300ull * 1024 * 1024, tooLarge, 0},
        {"huge.lut", "LUT: 1 4\n", 300ull * 1024 * 1024, tooLarge, 0},
        {"long.cube", "LUT_1D_SIZE 2\n", 2ull * 1024 * 1024,
         "line 2 is longer than 4 KB, longer than any line of a LUT file", 1},
        {"long.lut", "# made by hand\nLUT: 1 4\n", 2ull * 1024 * 1024,
         "line 3 is longer than 4 KB, longer than any line of a LUT file", 1},
        {"worded.cube", "LUT_1D_SIZE 2\n0 0 0\nhalf 1 1\n", 0,
         "line 3 holds the word \"half\" where an entry's three numbers belong", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.write(c.name, c.head);
        if (c.size)
            std::filesystem::resize_file(path, c.size);
        pellix::test::FileOpenCounter counter(path);
        const long long before = pellix::test::bytesReadByProcess();
        ZarnImageProcessing::Context fresh{2};
        std::string fault;
        EXPECT_EQ(load1DLUT(loaded, &fresh, path, &fault), LUTLoaderErrorInvalidFile);
        EXPECT_EQ(fault, c.fault);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(counter.opens(), c.opens);
        EXPECT_LT(pellix::test::bytesReadByProcess() - before, 256 * 1024);
        ZarnImageProcessing::Context other{2};
        EXPECT_EQ(load1DLUT(loaded, &other, path, &fault), LUTLoaderErrorInvalidFile);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(counter.opens(), c.opens) << "read again for another context";
    }
}

// Answers stand while the file is unchanged: a missing file is examined again, a mended one is read again,
// a revised one gives a new table while the old one stays as its holders read it, and one moved away keeps
// the table read last.
TEST_F(LUTLoaderTest, AnswersStandWhileTheFileIsUnchangedAndATableOutlivesItsFile)
{
    const std::string path = files.path("late.lut");
    EXPECT_EQ(load(path), LUTLoaderErrorFileDoesNotExist);
    EXPECT_EQ(load(path), LUTLoaderErrorFileDoesNotExist);
    files.write("late.lut", oneChannelLut());
    EXPECT_EQ(load(path), LUTLoaderErrorNone);
    const boost::shared_ptr<LUT1DCacheStore> first = loaded;
    EXPECT_EQ(load(path), LUTLoaderErrorNone);
    EXPECT_EQ(loaded, first);
    files.write("late.lut", "LUT: 1 4\n3\n2\n1\n0\n");
    ASSERT_EQ(load(path), LUTLoaderErrorNone);
    EXPECT_NE(loaded, first);
    EXPECT_GT(loaded->table.get()[0], 0.7f);
    EXPECT_NEAR(first->table.get()[0], 0.0f, 1e-4f) << "a graph's table changed under it";
    const boost::shared_ptr<LUT1DCacheStore> revised = loaded;
    std::filesystem::rename(path, files.path("moved.lut"));
    EXPECT_EQ(load(path), LUTLoaderErrorNone);
    EXPECT_EQ(loaded, revised);

    const std::string broken = files.write("broken.lut", "LUT: 1 4\n0\n1\n");
    EXPECT_EQ(load(broken), LUTLoaderErrorInvalidFile);
    EXPECT_EQ(load(broken), LUTLoaderErrorInvalidFile);
    EXPECT_FALSE(loaded);
    files.write("broken.lut", oneChannelLut());
    EXPECT_EQ(load(broken), LUTLoaderErrorNone);
    ASSERT_TRUE(loaded);
    // The identity 0 1 2 3, in the components' spacing.
    ASSERT_EQ(loaded->entryCount, 65536);
    EXPECT_NEAR(loaded->table.get()[32768], 0.5f, 1e-4f);
}

TEST_F(LUTLoaderTest, TextFilesTryXmlThenShakeStyle)
{
    LogCapture log;
    std::string shake;
    for (int k = 0; k < 4096; ++k)
        shake += std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k) + "\n";
    const std::string path = files.write("shake.txt", shake);
    ASSERT_EQ(load(path), LUTLoaderErrorNone);
    EXPECT_EQ(loaded->entryCount, 4096);
    EXPECT_FLOAT_EQ(loaded->table.get()[4096 + 100], 100.0f / 4096);
    EXPECT_EQ(log.count("Error loading LUT xml from file '" + path + "'. "), 1);

    // An XML table is stored raw (entry k for input k / 1023) and handed on in the components' spacing.
    std::string xml = "<lut><data>";
    for (int k = 0; k < 1024; ++k) {
        const std::string v = std::to_string(k / 1023.0);
        xml += "<elem r=\"" + v + "\" g=\"" + v + "\" b=\"" + v + "\"/>";
    }
    ASSERT_EQ(load(files.write("identity.txt", xml + "</data></lut>")), LUTLoaderErrorNone);
    const int n = loaded->entryCount;
    for (int j : {0, 1000, n / 2, n - 2})
        EXPECT_NEAR(loaded->table.get()[2 * n + j], static_cast<float>(j) / n, 1e-6) << j;

    std::string thousand = "<lut><data>";
    for (int k = 0; k < 1000; ++k)
        thousand += "<elem r=\"0\" g=\"0\" b=\"0\"/>";
    EXPECT_EQ(load(files.write("thousand.txt", thousand + "</data></lut>")), LUTLoaderErrorInvalidFile);
}

// The largest difference, in 16-bit codes, between the loaded file applied through the component to every
// 16-bit code of each channel and the library's linear application of the same file.
int worstCodeAgainstTheLibrary(const std::string& path, const boost::shared_ptr<LUT1DCacheStore>& loaded,
                               ZarnImageProcessing::Context& context)
{
    std::vector<unsigned short> samples;
    std::vector<float> normalised;
    for (int i = 0; i < 65536; ++i)
        for (int c = 0; c < 3; ++c) {
            const auto code = static_cast<unsigned short>((i + c * 21845) % 65536);
            samples.push_back(code);
            normalised.push_back(code / 65535.0f);
        }
    const std::vector<float> expected = luttest::applyFiles({path}, normalised, luttest::OCIO::INTERP_LINEAR);

    auto component = boost::make_shared<ZarnImageProcessing::LUT1D_Component>(&context);
    component->setup(loaded);
    auto out = gradingtest::run(*component,
                                gradingtest::image(ZarnImageProcessing::PixelType_RB6I, 256, 256, samples));
    if (!out)
        return 65536;
    const std::vector<unsigned short> got = gradingtest::samplesOf<unsigned short>(*out);
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const int reference = static_cast<int>(std::lround(std::clamp(expected[i], 0.0f, 1.0f) * 65535.0f));
        worst = std::max(worst, std::abs(reference - got[i]));
    }
    return worst;
}

// The landed component reads entry i as input i / N; a cube means i / (N - 1). Handed the loader's table,
// the component must apply a 17-entry cube as the library does.
TEST_F(LUTLoaderTest, CubeAppliesThroughTheComponentAsTheLibraryApplies)
{
    std::string text = "LUT_1D_SIZE 17\n";
    for (int i = 0; i < 17; ++i) {
        const double x = i / 16.0;
        text += std::to_string(0.05 + 0.9 * std::pow(x, 1 / 2.2)) + " " + std::to_string(x * x) + " " +
                std::to_string(1.0 - 0.8 * x) + "\n";
    }
    const std::string path = files.write("curve.CUBE", text);
    ASSERT_EQ(load(path), LUTLoaderErrorNone);
    EXPECT_LE(worstCodeAgainstTheLibrary(path, loaded, context), 1);
}

// A discrete file's entry i stands for input i / (N - 1) and its codes run to N - 1, as the library and
// the other readers of the format take them: an identity file is the identity, up to the top code.
TEST_F(LUTLoaderTest, DiscreteLutAppliesAsTheLibraryApplies)
{
    const auto discrete = [](int channels, int n, const std::function<double(int, double)>& curve) {
        std::string text = "LUT: " + std::to_string(channels) + " " + std::to_string(n) + "\n";
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                text += std::to_string(std::lround(curve(c, i / double(n - 1)) * (n - 1))) + "\n";
        return text;
    };
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"identity.lut", discrete(1, 4096, [](int, double x) { return x; })},
        {"curves.lut", discrete(3, 1024,
                                [](int c, double x) {
                                    return c == 0 ? std::pow(x, 1 / 2.2) : c == 1 ? x * x : 1.0 - 0.8 * x;
                                })},
        {"eight-bit.lut", discrete(1, 256, [](int, double x) { return x; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.write(c.name, c.text);
        ASSERT_EQ(load(path), LUTLoaderErrorNone);
        EXPECT_LE(worstCodeAgainstTheLibrary(path, loaded, context), 1);
    }
}

TEST_F(LUTLoaderTest, EightThreadsReadOneFileOnce)
{
    LogCapture log;
    const std::string curve = files.write("shared.lut", oneChannelLut());
    const std::string lattice = files.write("shared.cube", luttest::cube3D(17, luttest::warmGrade));
    std::latch start(8);
    std::vector<boost::shared_ptr<LUT1DCacheStore>> curves(8);
    std::vector<boost::shared_ptr<void>> lattices(8);
    std::vector<LUTLoaderError> codes(8, LUTLoaderErrorCouldNotLoad);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            codes[t] = load1DLUT(curves[t], &context, curve);
            lattices[t] = load3DLUT(&context, lattice, 17, t % 2 == 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(codes[t], LUTLoaderErrorNone);
        EXPECT_EQ(curves[t], curves[0]);
        EXPECT_EQ(lattices[t], lattices[t % 2]);
        ASSERT_TRUE(lattices[t]);
    }
    EXPECT_NEAR(curves[0]->table.get()[32768], 0.5f, 1e-4f);
    EXPECT_NE(lattices[0], lattices[1]);
    EXPECT_EQ(log.count("Reading 1D LUT '" + curve + "'"), 1);
    EXPECT_EQ(log.count("Reading 3D LUT '" + lattice + "' at edge 17"), 2);
}

} // namespace

// A look is refused before a render when its LUT effect's file would not load: the check answers what the
// render's own loaders answer, a file they refuse with the reason, every file they load with nothing.
TEST_F(LUTLoaderTest, AProblemIsDescribedExactlyWhenTheRendersLoaderRefusesTheFile)
{
    const std::string cube2 = luttest::cube3D(2, luttest::warmGrade);
    // As a grading system writes one: a 10-bit shaper line of the edge's inputs, 12-bit entries, blue
    // fastest; cut after its first `lines` entries, then a word.
    auto flame = [](int lines) {
        std::string text = "0 255 511 767 1023\n";
        for (int i = 0; i < 125 && i < lines; ++i)
            text += std::to_string(i / 25 * 1023) + " " + std::to_string(i / 5 % 5 * 1023) + " " +
                    std::to_string(i % 5 * 1023) + "\n";
        return lines < 125 ? text + "2047 zero 0\n" : text;
    };
    struct Case
    {
        const char* name;
        std::string text; // empty: no file
        bool threeD;
        unsigned long edge;
        const char* reason; // empty: it loads
    };
    const Case cases[] = {
        {"ramp.cube", "TITLE \"ramp\"\nLUT_1D_SIZE 3\n0 0 0\n0.5 0.5 0.5\n1 1 1\n", false, 0, ""},
        {"words.cube", "this is a shot list, not a LUT\n", false, 0, "line 1 holds"},
        {"short.cube", "LUT_1D_SIZE 4\n0 0 0\n0.3 0.3 0.3\n", false, 0,
         "it holds 2 entries where its LUT_1D_SIZE gives 4"},
        {"ramp.csv", "0,0,0\n1,1,1\n", false, 0, "Unsupported file type"},
        {"gone.cube", "", false, 0, "the file does not exist"},
        {"grade.cube", cube2, true, 17, ""},
        {"grade2.cube", cube2, true, 1, "its edge length 1 is outside 2 to 256"},
        // The library reads these as 0 and as the largest float.
        {"nan.cube", "LUT_3D_SIZE 2\n0 0 0\nnan 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n", true, 17,
         "line 3 holds a NaN where an entry's three numbers belong"},
        {"inf.cube", "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 -inf\n", true, 17,
         "line 9 holds an infinite number"},
        // The library maps every input of a domain of no width to one entry: every frame one colour.
        {"flat.cube",
         "DOMAIN_MIN 0.5 0.5 0.5\nDOMAIN_MAX 0.5 0.5 0.5\nLUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n"
         "1 0 1\n1 1 0\n1 1 1\n",
         true, 17, "line 2 gives a domain of no width: DOMAIN_MIN 0.5 0.5 0.5 and DOMAIN_MAX 0.5 0.5 0.5"},
        {"reversed.cube",
         "LUT_3D_INPUT_RANGE 1 0\nLUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n",
         true, 17, "line 1 gives a domain of no width: DOMAIN_MIN 1 1 1 and DOMAIN_MAX 0 0 0"},
        {"one channel flat.cube",
         "DOMAIN_MIN 0 0.2 0\nDOMAIN_MAX 1 0.2 1\nLUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n"
         "1 0 1\n1 1 0\n1 1 1\n",
         true, 17, "gives a domain of no width"},
        {"wide domain.cube",
         "DOMAIN_MIN -0.5 -0.5 -0.5\nDOMAIN_MAX 2 2 2\nLUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n"
         "1 0 1\n1 1 0\n1 1 1\n",
         true, 17, ""},
        // As a grading system writes them: a 10-bit shaper line and 12-bit entries; a SPI header.
        {"grade.3dl", flame(125), true, 17, ""},
        {"damaged.3dl", flame(9), true, 17, "no 3D LUT format it may be in reads it: "},
        {"grade.spi3d",
         "SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 1 0 0\n0 1 0 0 1 0\n1 1 0 1 1 0\n"
         "0 0 1 0 0 1\n1 0 1 1 0 1\n0 1 1 0 1 1\n1 1 1 1 1 1\n",
         true, 17, ""},
        {"damaged.spi3d", "SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 one 0 0\n", true, 17,
         "(one 0 0) that cannot be parsed"},
        {"short.spi3d", "SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 1 0 0\n", true, 17, "Not enough entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.text.empty() ? files.path(c.name) : files.write(c.name, c.text);
        const std::string said = c.threeD ? describe3DLUTProblem(path, c.edge) : describe1DLUTProblem(path);
        EXPECT_EQ(said.empty(), std::string(c.reason).empty()) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        const bool loads = c.threeD ? bool(load3DLUT(&context, path, c.edge, false)) : load(path) == 0;
        EXPECT_EQ(loads, said.empty()) << said;
        // Asked again, from the file's remembered refusal, the same.
        EXPECT_EQ(c.threeD ? describe3DLUTProblem(path, c.edge) : describe1DLUTProblem(path), said);
    }
}
