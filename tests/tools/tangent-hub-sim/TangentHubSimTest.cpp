/*
 * Runs the hub simulator through the shell and checks its exit status and what it writes to each
 * stream. Help must end with 0 and print the usage on standard output; a bad argument must end
 * with 2 and put the reason and the usage on standard error, leaving the other stream empty.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome
{
    // Stays -1 when the program could not be run or did not exit by itself, so it matches no
    // expected status.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the simulator with its standard input closed, so a run that does start a hub would wait for ever
// on its client: the cases below all end before that.
Outcome simulator(std::string const& arguments, std::string const& errFile)
{
    char const* binary = std::getenv("TANGENT_HUB_SIM_BINARY");
    EXPECT_NE(binary, nullptr);
    Outcome run;
    if (!binary)
        return run;
    // The arguments go in unquoted for the shell to split: '' becomes one empty argument and "1000
    // 2000" becomes two. timeout ends a run that hangs, which then shows as a wrong status.
    std::string const command =
        std::string("timeout 60 '") + binary + "' " + arguments + " </dev/null 2>'" + errFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe))
        run.out += buffer.data();
    int const status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // popen carries one stream, so errors go through a file, read after pclose when the run has
    // ended. The shell empties that file at each start, so cases can share it.
    if (FILE* err = std::fopen(errFile.c_str(), "r")) {
        while (std::fgets(buffer.data(), int(buffer.size()), err))
            run.err += buffer.data();
        std::fclose(err);
    }
    return run;
}

void expectUsage(std::string const& text)
{
    EXPECT_NE(text.find("usage: tangent-hub-sim [PORT]"), std::string::npos) << text;
    for (char const* command : {"on ID", "off ID", "change ID INCREMENT", "reset ID", "mode ID", "jog VALUE",
                                "quit", "--help", "64246"})
        EXPECT_NE(text.find(command), std::string::npos) << command << "\n" << text;
}

TEST(TangentHubSim, HelpPrintsItsUsageAndCommands)
{
    std::string const errFile = ::testing::TempDir() + "tangent-hub-sim-help.err";
    for (char const* option : {"--help", "-h"}) {
        Outcome const run = simulator(option, errFile);
        EXPECT_EQ(run.status, 0) << option;
        expectUsage(run.out);
        EXPECT_EQ(run.err, "") << option;
    }
}

TEST(TangentHubSim, ABadArgumentSaysWhatIsWrongAndPrintsTheUsage)
{
    std::string const errFile = ::testing::TempDir() + "tangent-hub-sim-bad.err";
    struct Case
    {
        char const* arguments;
        char const* reason;
    };
    // The ports cover a word, a number above 65535, zero, digits followed by letters, and an empty
    // argument, whose message ends right after the colon.
    Case const cases[] = {
        {"--verbose", "not a port: --verbose"},
        {"70000", "not a port: 70000"},
        {"0", "not a port: 0"},
        {"12ab", "not a port: 12ab"},
        {"''", "not a port: "},
        {"1000 2000", "one port at most"},
    };
    for (Case const& c : cases) {
        Outcome const run = simulator(c.arguments, errFile);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(std::string("tangent-hub-sim: ") + c.reason), std::string::npos)
            << c.arguments << "\n"
            << run.err;
        expectUsage(run.err);
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

} // namespace
