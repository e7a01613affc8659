/*
 * Runs still-sequence commands through VmkSaver and VmkLoader without a real sequence behind them.
 * CommandClip stands at both ends: the saver takes its applied list through getStillSequenceCmds,
 * and the loader hands back what it read through applyStillSequenceCmd, which appends to the same
 * kind of list. A test therefore fills the list and saves, or loads a document and looks at the
 * list. Three outcomes are kept apart: a missing attribute drops the whole group but not the load,
 * a refused or undefined command drops only itself, and an unreadable number fails the load.
 */
#include "SidecarTestSupport.h"

#include "core/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

using namespace SidecarTest;

namespace {

// A still-sequence record of `count` frames: records what it applies and refuses a move whose destination
// lies outside the sequence, as the clip does.
class CommandClip : public VmkClipRecord
{
public:
    explicit CommandClip(int count = 10, QString const& path = QStringLiteral("/media/seq/f_0000.tif"))
        : VmkClipRecord(path), m_count(count)
    {
    }
    bool isStillSequence() const override { return true; }
    // Saving and replaying share this one list, so a test can assign it directly and skip the
    // checks of applyStillSequenceCmd.
    std::vector<TOVA::StillSequenceCmd> getStillSequenceCmds() const override { return applied; }
    bool applyStillSequenceCmd(TOVA::StillSequenceCmd const& cmd) override
    {
        // Only moves are checked. A destination equal to the count is accepted, as the place after
        // the last frame: with 10 frames, 0 to 10 pass and 99 is refused. A refused command is not
        // recorded.
        if (auto const* move = boost::get<TOVA::MoveCmd>(&cmd))
            if (move->dest < 0 || move->dest > m_count)
                return false;
        applied.push_back(cmd);
        return true;
    }
    std::vector<TOVA::StillSequenceCmd> applied;

private:
    int m_count;
};

// The edit runs from 0 to 9 and its commands come after both ends, so a test can check the out
// point to see that the range applied whatever became of the commands.
QByteArray commandsDocument(QByteArray const& commands)
{
    return document("<edits><primary type=\"guid\" value=\"x\"/><editlist><edit id=\"x\">"
                    "<in type=\"int\" value=\"0\"/><out type=\"int\" value=\"9\"/><commands>" +
                    commands + "</commands></edit></editlist></edits>");
}

boost::shared_ptr<CommandClip> loadCommands(QByteArray const& commands)
{
    auto const clip = boost::make_shared<CommandClip>();
    VmkLoader loader;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns the clip.
    EXPECT_TRUE(loader.loadVmk(commandsDocument(commands), clip)) << loader.getErrorMessage().toStdString();
    return clip;
}

TOVA::StillSequenceFile file(int pos, char const* path)
{
    return TOVA::StillSequenceFile(pos, QString::fromLatin1(path));
}

} // namespace

TEST(VmkCommands, SavedCommandsReplayInOrderWithTheirFiles)
{
    auto const saved = boost::make_shared<CommandClip>();
    // Both files of the insert lie in /a, so it is written with a base path and bare names. The
    // replace mixes /a and /b, has no folder in common, and keeps full paths. The order attributes
    // count from 0 in list order, which makes the replace number 4.
    saved->applied = {TOVA::InsertCmd{2, {file(0, "/a/x.tif"), file(1, "/a/y.tif")}, true},
                      TOVA::MoveCmd{1, 3, 6}, TOVA::ReverseCmd{0, 4}, TOVA::DeleteCmd{5, 7},
                      TOVA::ReplaceCmd{3, {file(0, "/a/z.tif"), file(1, "/b/w.tif")}, true}};
    QByteArray const bytes = saveBytes(saved);
    EXPECT_TRUE(bytes.contains("<insert order=\"0\" insertion_point=\"2\" base_path=\"/a\">"));
    EXPECT_TRUE(bytes.contains("<frame order=\"1\" file=\"y.tif\"/>"));
    EXPECT_TRUE(bytes.contains("<replace order=\"4\" begin=\"3\">"));
    EXPECT_TRUE(bytes.contains("<frame order=\"1\" file=\"/b/w.tif\"/>"));
    EXPECT_TRUE(bytes.contains("<move order=\"1\" src_begin=\"1\" src_end=\"3\" dest=\"6\"/>"));
    // The commands close the edit.
    EXPECT_LT(bytes.indexOf("<out "), bytes.indexOf("<commands"));

    auto const loaded = boost::make_shared<CommandClip>();
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(bytes, loaded));
    ASSERT_EQ(loaded->applied.size(), 5u);
    auto const& insert = boost::get<TOVA::InsertCmd>(loaded->applied[0]);
    EXPECT_EQ(insert.position, 2);
    // The command was saved with true here, so the false shows that the flag does not come back
    // from the file; the same holds for the replace below.
    EXPECT_FALSE(insert.checkIntegrity);
    ASSERT_EQ(insert.files.size(), 2u);
    EXPECT_EQ(insert.files[1].fullPath, QStringLiteral("/a/y.tif"));
    EXPECT_EQ(boost::get<TOVA::MoveCmd>(loaded->applied[1]).dest, 6);
    EXPECT_EQ(boost::get<TOVA::ReverseCmd>(loaded->applied[2]).last, 4);
    EXPECT_EQ(boost::get<TOVA::DeleteCmd>(loaded->applied[3]).first, 5);
    auto const& replace = boost::get<TOVA::ReplaceCmd>(loaded->applied[4]);
    EXPECT_FALSE(replace.checkIntegrity);
    EXPECT_EQ(replace.files[0].fullPath, QStringLiteral("/a/z.tif"));
    EXPECT_EQ(replace.files[1].fullPath, QStringLiteral("/b/w.tif"));

    // A clip with no commands still writes the element.
    EXPECT_TRUE(saveBytes(boost::make_shared<CommandClip>()).contains("<commands/>"));
}

TEST(VmkCommands, OrderNumbersDecideTheReplayAndRepeatsKeepTheFirst)
{
    // The document lists the orders 2, 0, 1, 1, 3 and the replay runs 0, 1, 2, 3. The second
    // command numbered 1, which begins at 7, is dropped. Frames follow the same rule inside the
    // insert: 1, 0, 0 becomes a.tif then b.tif, and c.tif is left out.
    auto const clip =
        loadCommands("<delete order=\"2\" begin=\"2\" end=\"3\"/>"
                     "<reverse order=\"0\" begin=\"0\" end=\"5\"/>"
                     "<delete order=\"1\" begin=\"1\" end=\"2\"/>"
                     "<delete order=\"1\" begin=\"7\" end=\"8\"/>"
                     "<insert order=\"3\" insertion_point=\"1\">"
                     "<frame order=\"1\" file=\"/s/b.tif\"/><frame order=\"0\" file=\"/s/a.tif\"/>"
                     "<frame order=\"0\" file=\"/s/c.tif\"/></insert>");
    ASSERT_EQ(clip->applied.size(), 4u);
    // The variant's index tells the type without unpacking it: 4 is the reverse command, which
    // came second in the document but has order 0.
    EXPECT_EQ(clip->applied[0].which(), 4);
    EXPECT_EQ(boost::get<TOVA::DeleteCmd>(clip->applied[1]).first, 1);
    EXPECT_EQ(boost::get<TOVA::DeleteCmd>(clip->applied[2]).first, 2);
    auto const& insert = boost::get<TOVA::InsertCmd>(clip->applied[3]);
    ASSERT_EQ(insert.files.size(), 2u);
    EXPECT_EQ(insert.files[0].fullPath, QStringLiteral("/s/a.tif"));
    EXPECT_EQ(insert.files[1].fullPath, QStringLiteral("/s/b.tif"));
}

TEST(VmkCommands, AMissingAttributeAppliesNothingAndLogsTheReason)
{
    struct Case
    {
        QByteArray commands;
        char const* message;
    };
    Case const cases[] = {
        {"<delete order=\"1\" begin=\"0\"/>", "Delete command is missing required attribute(s)."},
        {"<move order=\"1\" src_begin=\"0\" src_end=\"1\"/>",
         "Move command is missing required attribute(s)."},
        {"<reverse order=\"1\" end=\"1\"/>", "Reverse command is missing required attribute(s)."},
        {"<replace order=\"1\"/>", "Replace command is missing required attribute(s)."},
        {"<replace order=\"1\" begin=\"0\"><frame order=\"0\"/></replace>",
         "Replace command file element is missing required attribute(s)."},
        {"<insert><frame file=\"/s/a.tif\"/></insert>", "Insert command is missing required attribute(s)."},
        // Frame paths must stay clean and absolute, and a bare name inside its base path.
        {"<insert><frame order=\"0\" file=\"s/a.tif\"/></insert>", "Command frame path is not"},
        {"<insert><frame order=\"0\" file=\"/s/../../etc/a.tif\"/></insert>", "Command frame path is not"},
        {"<insert base_path=\"/s\"><frame order=\"0\" file=\"../a.tif\"/></insert>",
         "Command frame file is not a file name."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.commands.constData());
        CapturedLog const log;
        auto const clip = boost::make_shared<CommandClip>();
        VmkLoader loader;
        // Each faulty command stands between a good reverse and a good delete. That neither is
        // applied shows that the group is read in full before the first command reaches the clip,
        // so a sequence is not left half edited. The load itself still succeeds.
        ASSERT_TRUE(
            loader.loadVmk(commandsDocument("<reverse order=\"0\" begin=\"0\" end=\"2\"/>" + c.commands +
                                            "<delete order=\"5\" begin=\"0\" end=\"1\"/>"),
                           clip));
        EXPECT_TRUE(clip->applied.empty());
        // The expected text opens with the quote that the log puts before the reason, so the
        // message has to start there; it may be longer than the part given in the table.
        EXPECT_TRUE(log.contains(std::string("VmkLoader::readStillSequenceCommands failed: \"") + c.message));
        // Reading goes on after the commands: the in and out of the edit still apply.
        EXPECT_EQ(clip->getOut(), 9);
    }
}

TEST(VmkCommands, RefusedAndUndefinedCommandsLeaveTheOthers)
{
    CapturedLog const log;
    // The move asks for 99 in a sequence of 10 frames and the clip refuses it, and twist is no
    // known command. Both are passed over and the reverse after them still applies, unlike a
    // missing attribute, which would take the reverse along.
    auto const clip = loadCommands("<move order=\"0\" src_begin=\"0\" src_end=\"1\" dest=\"99\"/>"
                                   "<twist order=\"1\"/>"
                                   "<reverse order=\"2\" begin=\"0\" end=\"2\"/>");
    ASSERT_EQ(clip->applied.size(), 1u);
    EXPECT_EQ(clip->applied[0].which(), 4);
    EXPECT_TRUE(
        log.contains("VmkLoader::readStillSequenceCommands: Error. attempting to read undefined command"));
}

// A command's number that is there and does not read is damage: the load fails naming it, rather than the
// command taking frame 0 or every command going.
TEST(VmkCommands, ANumberThatDoesNotReadFailsTheLoadNamingIt)
{
    // Three ways not to be a whole number: a word, an empty value and digits with a trailing
    // letter. The empty order is present, so it counts as unreadable and not as missing, which
    // would only have been logged.
    for (QByteArray const& command : {QByteArray("<delete order=\"0\" begin=\"one\" end=\"2\"/>"),
                                      QByteArray("<reverse order=\"\" begin=\"0\" end=\"2\"/>"),
                                      QByteArray("<insert order=\"0\" insertion_point=\"2x\"><frame "
                                                 "order=\"0\" file=\"/s/a.tif\"/></insert>")}) {
        SCOPED_TRACE(command.constData());
        auto const clip = boost::make_shared<CommandClip>();
        VmkLoader loader;
        EXPECT_FALSE(loader.loadVmk(commandsDocument(command), clip));
        EXPECT_TRUE(loader.getErrorMessage().contains(
            QStringLiteral("in a still-sequence command is not a whole number")))
            << loader.getErrorMessage().toStdString();
        EXPECT_TRUE(clip->applied.empty());
    }
}

TEST(VmkCommands, OtherClipKindsReadNoCommands)
{
    CapturedLog const log;
    auto const clip = makeClip();
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(commandsDocument("<delete order=\"0\" begin=\"0\" end=\"1\"/>"), clip));
    EXPECT_TRUE(log.contains("Attempting to read still sequence commands into a non-StillSequence clip."));
    // The warning names edit as the parent although the delete stands inside commands. A clip of
    // this kind also saves no commands element, whereas a still sequence writes an empty one even
    // with nothing to replay.
    EXPECT_TRUE(loader.getWarnings()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Unexpected element delete within the element edit")));
    EXPECT_FALSE(saveBytes(clip).contains("<commands"));
}

// The sequence's folder copied or renamed with its sidecar: frames its commands name from that folder are
// read from the folder the clip stands in now, by base path or by full path; frames of other folders, and
// every frame of a file that does not say where it was written, keep their paths.
TEST(VmkCommands, FramesOfTheSequencesOwnFolderFollowItWhereverItGoes)
{
    // The default path puts this clip in /media/seq. The four commands cover a list wholly in that
    // folder, one wholly outside it, a mixed list that needs full paths, and a subfolder.
    auto const saved = boost::make_shared<CommandClip>();
    saved->applied = {
        TOVA::InsertCmd{2, {file(0, "/media/seq/f_0001.tif"), file(1, "/media/seq/f_0002.tif")}, true},
        TOVA::ReplaceCmd{0, {file(0, "/media/other/o_1.tif")}, true},
        TOVA::InsertCmd{1, {file(0, "/media/seq/f_0003.tif"), file(1, "/media/other/o_2.tif")}, true},
        TOVA::ReplaceCmd{4, {file(0, "/media/seq/sub/s_1.tif")}, true}};
    QByteArray const written = saveBytes(saved);
    // What readers of the base path rely on stays: the folder's full path and bare names.
    EXPECT_TRUE(written.contains("<insert order=\"0\" insertion_point=\"2\" base_path=\"/media/seq\">"))
        << written.constData();
    QByteArray stored = written;
    stored.replace(QByteArray(" folder=\"/media/seq\""), QByteArray());
    // Makes sure that the folder attribute was there to remove. Without this check the last case
    // would run on the same bytes as the others and say nothing about files that lack it.
    ASSERT_NE(stored, written);

    // The file in /media/seq/sub keeps its path in every case: only frames directly in the
    // sequence's folder follow it, not those in folders below.
    struct Case
    {
        char const* name;
        QByteArray const& bytes;
        char const* openedAt;
        std::vector<char const*> paths; // every frame of every command, in order
    } const cases[] = {
        {"the folder copied",
         written,
         "/media/seq-copy/f_0000.tif",
         {"/media/seq-copy/f_0001.tif", "/media/seq-copy/f_0002.tif", "/media/other/o_1.tif",
          "/media/seq-copy/f_0003.tif", "/media/other/o_2.tif", "/media/seq/sub/s_1.tif"}},
        {"the folder renamed under another",
         written,
         "/elsewhere/plates/f_0000.tif",
         {"/elsewhere/plates/f_0001.tif", "/elsewhere/plates/f_0002.tif", "/media/other/o_1.tif",
          "/elsewhere/plates/f_0003.tif", "/media/other/o_2.tif", "/media/seq/sub/s_1.tif"}},
        {"the folder where it was",
         written,
         "/media/seq/f_0000.tif",
         {"/media/seq/f_0001.tif", "/media/seq/f_0002.tif", "/media/other/o_1.tif", "/media/seq/f_0003.tif",
          "/media/other/o_2.tif", "/media/seq/sub/s_1.tif"}},
        {"a stored file of full paths only",
         stored,
         "/media/seq-copy/f_0000.tif",
         {"/media/seq/f_0001.tif", "/media/seq/f_0002.tif", "/media/other/o_1.tif", "/media/seq/f_0003.tif",
          "/media/other/o_2.tif", "/media/seq/sub/s_1.tif"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the path of the clip changes from case to case, so the new folder is taken from
        // where the clip is opened.
        auto const loaded = boost::make_shared<CommandClip>(10, QString::fromUtf8(c.openedAt));
        VmkLoader loader;
        ASSERT_TRUE(loader.loadVmk(c.bytes, loaded)) << loader.getErrorMessage().toStdString();
        ASSERT_EQ(loaded->applied.size(), 4u);
        std::vector<QString> paths;
        for (TOVA::StillSequenceCmd const& cmd : loaded->applied) {
            // Insert and replace are the commands that carry files. The pointer form of boost::get
            // gives null for another type, so a command of another kind would stop at the
            // assertion below. The lists are joined in replay order, 2 + 1 + 2 + 1 = 6 paths.
            std::vector<TOVA::StillSequenceFile> const* files = nullptr;
            if (auto const* insert = boost::get<TOVA::InsertCmd>(&cmd))
                files = &insert->files;
            else if (auto const* replace = boost::get<TOVA::ReplaceCmd>(&cmd))
                files = &replace->files;
            ASSERT_TRUE(files);
            for (TOVA::StillSequenceFile const& f : *files)
                paths.push_back(f.fullPath);
        }
        ASSERT_EQ(paths.size(), c.paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(paths[i], QString::fromUtf8(c.paths[i])) << i;
    }
}
