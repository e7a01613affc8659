// Pulls from a camera whose files come through the stream (interface 2): the camera files panel, the real
// session and stream server, and the simulated camera pushing each file it is asked for, whole or with
// the faults a camera's push may have.
#include "CameraFilesRig.h"
#include "support/ModalScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

using namespace K7QStreamServer;

namespace {

// The card: folder A001 with three clips, each a clip folder holding its one segment.
struct Clip
{
    QString name;
    size_t size;
    QString fileName() const { return name + "_001.K7Q"; }
    QString cameraPath() const { return "/A001/" + name + ".VDF/" + fileName(); }
    std::string data() const { return pattern(size, unsigned(size % 251)); }
};

const std::vector<Clip>& card()
{
    static const std::vector<Clip> clips = {
        {"A001_C001_0101XY", 300000}, {"A001_C002_0101XY", 2277376}, {"A001_C003_0101XY", 150000}};
    return clips;
}

std::map<QString, std::string> cardFiles()
{
    std::map<QString, std::string> files;
    for (const Clip& c : card())
        files[c.cameraPath()] = c.data();
    return files;
}

// The pulled file of a clip below the folder the card was dropped on.
QString pulledFile(const QString& target, const Clip& clip)
{
    return target + "/A001/" + clip.name + ".VDF/" + clip.fileName();
}

struct PullCase
{
    const char* name;
    std::function<void(CameraSimScenario&)> fault;
    std::function<void(const QString& target)> before; // what the local folder holds first
    bool shortStall = false;                           // a retrieval that hears nothing for 1.5 s ends
    std::vector<QString> errors;                       // the reason of each clip's row; empty: complete
    QString message;                                   // what "Retrieval Incomplete" says; empty: no box
};

// "@" in a reason stands for the card's folder on this computer.
std::vector<PullCase> pullCases()
{
    const Clip& c1 = card()[0];
    const Clip& c2 = card()[1];
    const QString other = "the camera sent \"" + c1.fileName() + "\" in its place";
    return {
        {"EveryPushWhole", {}, {}, false, {"", "", ""}, ""},
        {"AShortPush",
         [=](CameraSimScenario& s) { s.transfers.pushedBytes[c2.cameraPath().toStdString()] = 1000000; },
         {},
         false,
         {"", "the camera sent 1000000 bytes of the 2277376 it stated", ""},
         "1 of 3 clips was not retrieved from the camera:\n\nA001_C002_0101XY: the camera sent 1000000 bytes "
         "of the 2277376 it stated"},
        {"AnotherClipsFile",
         [=](CameraSimScenario& s) {
             s.transfers.pushedInstead[c2.cameraPath().toStdString()] = c1.cameraPath().toStdString();
         },
         {},
         false,
         {"", other, ""},
         "1 of 3 clips was not retrieved from the camera:\n\nA001_C002_0101XY: " + other},
        {"ALatePushAfterATimeOut",
         [=](CameraSimScenario& s) { s.transfers.latePushes.insert(c1.cameraPath().toStdString()); },
         {},
         true,
         {"nothing came from the camera for 1 s", other, ""},
         "2 of 3 clips were not retrieved from the camera:\n\nA001_C001_0101XY: nothing came from the camera "
         "for 1 s\nA001_C002_0101XY: " +
             other},
        {"AFileWhereTheCardsFolderGoes",
         {},
         [](const QString& target) { writeFile(target + "/A001", "not a folder"); },
         false,
         {"@ is a file, not a folder", "@ is a file, not a folder", "@ is a file, not a folder"},
         "3 of 3 clips were not retrieved from the camera:\n\nA001_C001_0101XY: @ is a file, not a "
         "folder\nA001_C002_0101XY: @ is a file, not a folder\nA001_C003_0101XY: @ is a file, not a folder"},
    };
}

void PrintTo(const PullCase& c, std::ostream* out)
{
    *out << c.name;
}

class TetheredPull : public ::testing::TestWithParam<PullCase>
{
};

} // namespace

// The card's folder dropped onto an empty local folder. A row is complete only with its own file on disk,
// byte for byte the camera's; any other push is refused, its row ends in error saying why, the user is
// told, and the clip's folder holds nothing that is not its own.
TEST_P(TetheredPull, EachClipIsCompleteOnlyWithItsOwnWholeFile)
{
    const PullCase& c = GetParam();
    SessionLogOnFailure logOnFailure;
    PanelRig rig(cardFiles(), [&](CameraSimScenario& s) {
        s.cameraInterface = 2;
        if (c.fault)
            c.fault(s);
    });
    rig.receiveStream();
    if (c.shortStall)
        rig.camera->setFileTransferStallTimeout(std::chrono::milliseconds(1500));
    ASSERT_TRUE(rig.connectAndWalk());
    ASSERT_EQ(rig.camera->connectionInterface(), 2);
    const QString target = rig.local("pulled");
    QDir().mkpath(target);
    if (c.before)
        c.before(target);
    const auto expanded = [&](QString text) { return text.replace("@", target + "/A001"); };
    pellix::test::ModalScript script;
    if (!c.message.isEmpty())
        script.answer("Retrieval Incomplete", "OK");
    rig.pressTreeItem("/A001");
    rig.panel->onDropEventFromCameraDirectoryTreeOccurred(rig.panel->directoryTree(), target);
    // Every row has ended, as the transfers list shows it.
    ASSERT_TRUE(spin([&] {
        for (const Clip& clip : card()) {
            const QString status = rig.rowStatus(clip.fileName());
            if (status != "Complete" && !status.startsWith("Error"))
                return false;
        }
        return true;
    })) << "the pull did not end";
    for (size_t i = 0; i < card().size(); ++i) {
        const Clip& clip = card()[i];
        SCOPED_TRACE(clip.name.toStdString());
        if (c.errors[i].isEmpty()) {
            EXPECT_EQ(rig.rowStatus(clip.fileName()), "Complete");
            const std::string pulled = readFile(pulledFile(target, clip));
            EXPECT_TRUE(pulled == rig.sim->file(clip.cameraPath().toStdString()))
                << "not the camera's file: " << pulled.size() << " bytes";
            continue;
        }
        EXPECT_EQ(rig.rowStatus(clip.fileName()), "Error: " + expanded(c.errors[i]));
        // Nothing in the clip's folder, not even another clip's file.
        const QStringList held = QDir(QFileInfo(pulledFile(target, clip)).absolutePath())
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(held.isEmpty()) << held.join(", ").toStdString();
    }
    if (c.message.isEmpty()) {
        spin([] { return false; }, 100);
        EXPECT_TRUE(script.seen().empty()) << "a whole pull says nothing";
    } else {
        ASSERT_TRUE(spin([&] { return script.done(); })) << "the user was not told";
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, expanded(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, TetheredPull, ::testing::ValuesIn(pullCases()),
                         [](const ::testing::TestParamInfo<PullCase>& info) {
                             return std::string(info.param.name);
                         });

// A retrieval canceled in the transfers list before the camera pushes its file ends Canceled at the
// camera's answer, and the next clip comes whole.
TEST(TetheredPullCancel, ARetrievalCanceledBeforeItsPushEndsAtTheCamerasWord)
{
    const Clip& c1 = card()[0];
    PanelRig rig(cardFiles(), [&](CameraSimScenario& s) {
        s.cameraInterface = 2;
        s.transfers.silentRetrieves.insert(c1.cameraPath().toStdString());
    });
    rig.receiveStream();
    ASSERT_TRUE(rig.connectAndWalk());
    const QString target = rig.local("pulled");
    QDir().mkpath(target);
    rig.pressTreeItem("/A001");
    rig.panel->onDropEventFromCameraDirectoryTreeOccurred(rig.panel->directoryTree(), target);
    // The camera has answered; its push never comes.
    ASSERT_TRUE(spin([&] {
        generic_file_transfer_info running;
        return rig.camera->activeTetheredRetrieval(running) &&
               running.fileName == c1.fileName().toStdString() && running.statedSize >= 0;
    }));
    rig.panel->transfersWidget()->cancelTransferAtRow(0);
    ASSERT_TRUE(spin([&] { return rig.rowStatus(c1.fileName()) == "Canceled"; }, 10000))
        << rig.rowStatus(c1.fileName()).toStdString();
    for (const Clip& clip : {card()[1], card()[2]}) {
        ASSERT_TRUE(spin([&] { return rig.rowStatus(clip.fileName()) == "Complete"; }))
            << rig.rowStatus(clip.fileName()).toStdString();
        EXPECT_TRUE(readFile(pulledFile(target, clip)) == clip.data()) << clip.name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pulledFile(target, c1)));
}
