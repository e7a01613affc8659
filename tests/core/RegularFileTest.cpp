// Every save and settings store meets what the world puts in a file's place: a FIFO, a socket, a folder, a
// link to one of them. Each is refused with its reason and left as it was; a link to a regular file is
// written through. The fixtures live in a test folder; no case touches a device.
#include "core/RegularFile.h"
#include "core/AtomicSaveFile.h"
#include "core/MediaHelpers.h"
#include "core/SettingsFile.h"
#include "core/TovaSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

enum class Kind
{
    Fifo,
    Socket,
    Folder,
};

// Makes the thing of that kind at the path; false when the machine will not have it.
bool make(Kind kind, QString const& path)
{
    QByteArray const name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(name.constData(), 0644) == 0;
    case Kind::Folder:
        return QDir().mkpath(path);
    case Kind::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(name.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        int const socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool const bound =
            socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (socket >= 0)
            ::close(socket);
        return bound;
    }
    }
    return false;
}

mode_t typeOf(QString const& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

struct Case
{
    char const* name;
    Kind kind;
    bool throughLink;
    char const* said;
};

Case const Cases[] = {
    {"a FIFO", Kind::Fifo, false, "is a named pipe (FIFO), not a regular file"},
    {"a link to a FIFO", Kind::Fifo, true, "which is a named pipe (FIFO), not a regular file"},
    {"a socket", Kind::Socket, false, "is a socket, not a regular file"},
    {"a link to a folder", Kind::Folder, true, "which is a folder, not a file"},
    {"a folder", Kind::Folder, false, "is a folder, not a file"},
};

// A thing of the case's kind in a folder of its own, and the name a save is given: the thing itself, or a
// link to it from another folder.
struct Fixture
{
    explicit Fixture(Case const& c)
    {
        target = dir.filePath("target/thing");
        QDir().mkpath(dir.filePath("target"));
        QDir().mkpath(dir.filePath("saves"));
        made = make(c.kind, target);
        name = c.throughLink ? dir.filePath("saves/Preferences.ini") : target;
        if (c.throughLink)
            made = made && QFile::link(target, name);
        type = typeOf(target);
    }
    // Nothing beside the name or its target but what the fixture made.
    QStringList strays() const
    {
        QStringList found;
        for (char const* folder : {"target", "saves"})
            for (QString const& entry :
                 QDir(dir.filePath(folder)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
                if (entry != "thing" && entry != "Preferences.ini")
                    found << QString::fromLatin1(folder) + "/" + entry;
        return found;
    }

    QTemporaryDir dir;
    QString target, name;
    bool made = false;
    mode_t type = 0;
};

// Runs the body against a deadline: a body held by a FIFO's open is let go by a writer, and fails.
void withinDeadline(QString const& fifo, std::function<void()> const& body)
{
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return;
    }
    ADD_FAILURE() << "held by " << fifo.toStdString();
    int const writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    int const reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    done.wait();
    for (int fd : {writer, reader})
        if (fd >= 0)
            ::close(fd);
}

class RegularFileTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(RegularFileTest, AnAtomicSaveIsRefusedWithItsReasonAndLeavesTheThingAsItWas)
{
    Fixture fixture(GetParam());
    ASSERT_TRUE(fixture.made);
    EXPECT_TRUE(RegularFile::refusal(fixture.name).endsWith(GetParam().said))
        << RegularFile::refusal(fixture.name).toStdString();

    withinDeadline(fixture.target, [&] {
        QString error;
        EXPECT_FALSE(AtomicSaveFile::save(fixture.name, "saved\n", &error));
        EXPECT_TRUE(error.startsWith(fixture.name) && error.endsWith(GetParam().said)) << error.toStdString();

        // A file kept open while the name is made a FIFO under it: the commit looks again.
        QString const late = fixture.dir.filePath("saves/late.ini");
        AtomicSaveFile file(late);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write("late\n"), 5);
        ASSERT_TRUE(make(GetParam().kind, late));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(typeOf(late), fixture.type);
        ::rmdir(QFile::encodeName(late).constData());
        ::unlink(QFile::encodeName(late).constData());
    });
    EXPECT_EQ(typeOf(fixture.target), fixture.type);
    if (GetParam().throughLink) {
        EXPECT_EQ(typeOf(fixture.name), mode_t(S_IFLNK));
    }
    EXPECT_TRUE(fixture.strays().isEmpty()) << fixture.strays().join(", ").toStdString();

    // Exports and projects write beside the name and rename over it: the same thing is refused there.
    QString temporary;
    errno = 0;
    EXPECT_EQ(MediaHelpers::createFileBeside(fixture.name, ".part-", temporary), -1);
    EXPECT_EQ(errno, GetParam().kind == Kind::Folder ? EISDIR : EINVAL);
    EXPECT_TRUE(fixture.strays().isEmpty()) << fixture.strays().join(", ").toStdString();
}

TEST_P(RegularFileTest, ASettingsStoreStartsEmptyHoldsTheSessionAndSavesNothing)
{
    Fixture fixture(GetParam());
    ASSERT_TRUE(fixture.made);
    QString const saved = TovaSettings::App_Preferences_Path;
    TovaSettings::App_Preferences_Path = fixture.name;
    withinDeadline(fixture.target, [&] {
        {
            TovaSettings store;
            EXPECT_TRUE(store.refusal().endsWith(GetParam().said)) << store.refusal().toStdString();
            EXPECT_EQ(store.path(), fixture.name);
            EXPECT_TRUE(store.allKeys().isEmpty());
            store.setValue("player/loop", true);
            store.sync();
            EXPECT_EQ(store.status(), QSettings::AccessError);
        }
        SettingsFile layout(fixture.name);
        EXPECT_FALSE(layout.refusal().isEmpty());
        layout.setValue("window/size", 3);
    });
    TovaSettings::App_Preferences_Path = saved;
    EXPECT_EQ(typeOf(fixture.target), fixture.type);
    EXPECT_TRUE(fixture.strays().isEmpty()) << fixture.strays().join(", ").toStdString();
    if (GetParam().kind == Kind::Folder) {
        EXPECT_TRUE(QDir(fixture.target).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(InAFilesPlace, RegularFileTest, ::testing::ValuesIn(Cases),
                         [](::testing::TestParamInfo<Case> const& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(' ');
                             return name.toStdString();
                         });

// A link to a regular file, or to a name not there yet, is saved through: the file there holds the bytes and
// the link stays a link.
TEST(RegularFileTest, ALinkToARegularFileOrToNothingYetIsWrittenThrough)
{
    QTemporaryDir dir;
    for (bool existing : {true, false}) {
        QString const target = dir.filePath(existing ? "real.ini" : "later.ini");
        if (existing) {
            ASSERT_TRUE(AtomicSaveFile::save(target, "old\n"));
        }
        QString const link = dir.filePath(existing ? "link.ini" : "dangling.ini");
        ASSERT_TRUE(QFile::link(target, link));
        EXPECT_TRUE(RegularFile::refusal(link).isEmpty());
        QString error;
        EXPECT_TRUE(AtomicSaveFile::save(link, "new\n", &error)) << error.toStdString();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "new\n");
        EXPECT_EQ(typeOf(link), mode_t(S_IFLNK));

        SettingsFile store(link);
        EXPECT_TRUE(store.refusal().isEmpty());
    }
    // A link that leads back to itself is no file either.
    QString const loop = dir.filePath("loop.ini");
    ASSERT_TRUE(QFile::link(loop, loop));
    EXPECT_TRUE(RegularFile::refusal(loop).endsWith("is a symbolic link that leads back to itself"));
    EXPECT_FALSE(AtomicSaveFile::save(loop, "x"));
}

} // namespace
