/*
 * Checks how export documents reach the disk: whole or not at all, free of characters XML forbids,
 * and identical when several threads export one timeline. Most tests run both exporters through
 * one table of writers on a generated timeline, while the character tests call the saving
 * functions directly. The file-size limit, the logger and the list of sent Apple events belong to
 * the whole process, so tests that touch them restore or clear them.
 */
#include "interchange/ExportDocumentFile.h"
#include "core/Logger.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "platform/os/AppleEvents.h"
#include "support/CapturingLogSink.h"

#include "ExportTestSupport.h"
#include "InterchangeTestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace pellix::test;

namespace {

// Lowers this process's file-size limit for its lifetime, with the signal that would end the process
// ignored, so a write past the limit fails as on a full disk.
class FileSizeLimit
{
public:
    // Only the soft limit is lowered. The hard limit keeps its saved value, so the destructor may
    // raise the soft one again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignored before the limit drops, so at no moment can an oversized write end the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the steps in reverse: the limit is lifted first, and only then does the signal get
    // its old handler back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // Tests assert this first, as without a working limit the write would simply succeed.
    bool active() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// A timeline of `count` slugs of one clip, end to end; the clip's long location note makes each of them
// take about a kilobyte in either document.
boost::shared_ptr<TIMELINE::TimeLine_Core> longTimeline(QString const& media, int count)
{
    auto timeline = exportTimeline("Long", 1, 0);
    const ExportClipPtr clip = exportClip(media, 1000);
    // Out is inclusive, so each slug lasts 10 frames and slug i starts at 10 * i: 0, 10, 20 and so
    // on without gaps.
    clip->out = 9;
    clip->getZarnInfo()->setValue("location", QString(1000, QLatin1Char('x')), "string");
    clip->getZarnInfo()->setValue("notes", QString(1000, QLatin1Char('y')), "string");
    QList<TIMELINE::SlugPtr> slugs;
    for (int i = 0; i < count; ++i)
        slugs.append(TIMELINE::SlugPtr(new TIMELINE::Slug(clip, static_cast<unsigned long>(10 * i), 0, 0)));
    timeline->getTrack(0)->Add(slugs, nullptr);
    return timeline;
}

// One way to save a timeline. The name labels failures and also goes into folder and file names,
// which keeps the output of the two formats apart.
struct Writer
{
    char const* name;
    std::function<bool(boost::shared_ptr<TIMELINE::TimeLine_Core> const&, QString const&)> save;
};

// The order matters: the threaded test picks the second entry by its index.
const Writer writers[] = {
    {"xmeml", [](boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                 QString const& path) { return fileexport::XMLFileExporter({timeline}, {}).save(path); }},
    {"fcpxml",
     [](boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, QString const& path) {
         fileexport::FcpXmlFileExporter exporter;
         exporter.setSequence(timeline);
         return exporter.save(path);
     }},
};

TEST(ExportDocumentFileTest, AFailedWriteReturnsFalseAndKeepsThePreviousFile)
{
    FileTree tree;
    // At about a kilobyte per slug, 1500 slugs make a document well over the limit of 1048576
    // bytes set below.
    const auto timeline = longTimeline(tree.make("media/A001.K7Q"), 1500);
    for (Writer const& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString folder = QString("out-%1").arg(writer.name);
        // Each format gets its own folder, so the listing further down sees the files of one
        // writer only.
        const QString path = tree.write(folder + "/cut", "previous document");
        // Starts as true, so the expectation of false can be met only by what the writer returns.
        bool saved = true;
        {
            // Lives just for the save. The limit covers the whole process and must be gone before
            // the second, successful save.
            FileSizeLimit limit(1 << 20);
            ASSERT_TRUE(limit.active());
            saved = writer.save(timeline, path);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(readFileBytes(path), "previous document");
        // Hidden files are listed too, so a temporary file left behind under a dotted name is also
        // caught.
        EXPECT_EQ(QDir(tree.path(folder)).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QFileInfo(path).fileName()}));

        // Without the limit the same document is written whole, and replaces the old one.
        EXPECT_TRUE(writer.save(timeline, path));
        // Confirms that the document really exceeds the limit, so the failure above came from the
        // size.
        EXPECT_GT(QFileInfo(path).size(), 1 << 20);
        EXPECT_EQ(xmllintErrors(path), QString());
    }
}

TEST(ExportDocumentFileTest, AFileThatCannotBeCreatedIsReportedAndNothingIsLeft)
{
    Logger::Instance().setLogLevel(11);
    auto sink = boost::make_shared<CapturingSink>();
    Logger::Instance().addSink(sink);
    FileTree tree;
    const auto timeline = longTimeline(tree.make("media/A001.K7Q"), 2);
    for (Writer const& writer : writers) {
        // None of the parent folders exist, and the check below makes sure that the writer did not
        // create even the first of them.
        const QString path = tree.path(QString("no/such/folder/cut.%1").arg(writer.name));
        EXPECT_FALSE(writer.save(timeline, path)) << writer.name;
        EXPECT_FALSE(QFileInfo::exists(tree.path("no")));
    }
    // The logger is shared by the process, so the sink is detached before it goes out of scope.
    // The local pointer keeps it alive for the check that follows.
    Logger::Instance().removeAllSinks();
    EXPECT_TRUE(sink->contains("could not be created."));
}

TEST(ExportDocumentFileTest, ForbiddenCharactersGoAndEverythingElseStays)
{
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
    QString text = QStringLiteral("a\tb\nc\rd");
    text += QChar(0x0);
    text += QChar(0x8);
    text += QChar(0xDC00); // a lone low surrogate
    // One character stored as two surrogates. It must stay, although a surrogate on its own goes.
    text += QString::fromUcs4(U"\U0001F600");
    text += QChar(0xFFFF);
    // The first code point after the surrogate range, so a range check that is off by one would
    // drop it. Of the 14 units in the text, four are removed and 10 remain.
    text += QChar(0xE000);
    EXPECT_EQ(fileexport::withoutForbiddenXmlCharacters(text),
              QStringLiteral("a\tb\nc\rd") + QString::fromUcs4(U"\U0001F600") + QChar(0xE000));
}

// A document written as it is turned into text, and a long text written a piece at a time: what is written
// is the text without the characters XML forbids, wherever they stood (a text, an attribute, across the
// end of a piece), and xmllint reads it.
TEST(ExportDocumentFileTest, DocumentsWrittenAsTheyAreMadeHoldNoForbiddenCharacter)
{
    FileTree tree;
    QString const pair = QString::fromUcs4(U"\U0001F600");
    QString const dirty =
        QStringLiteral("a") + QChar(0x1) + QChar(0xDC00) + pair + QChar(0xFFFF) + QStringLiteral("<b&");
    QString const clean = QStringLiteral("a") + pair + QStringLiteral("<b&");
    // Puts the value in an attribute, a text and a comment. Building the dirty and the clean
    // document with the same code means they differ in the value alone.
    auto const document = [](QString const& value) {
        QDomDocument doc(
            QDomImplementation().createDocumentType(QStringLiteral("xmeml"), QString(), QString()));
        QDomElement root = doc.createElement(QStringLiteral("xmeml"));
        doc.appendChild(root);
        QDomElement name = doc.createElement(QStringLiteral("name"));
        name.setAttribute(QStringLiteral("note"), value);
        name.appendChild(doc.createTextNode(value));
        root.appendChild(name);
        root.appendChild(doc.createComment(value));
        return doc;
    };
    QString const head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    QDomDocument written = document(dirty);
    ASSERT_EQ(fileexport::saveDocument(tree.path("doc.xml"), head, written, 4),
              fileexport::DocumentSaveResult::Saved);
    // A piece ends between the halves of a pair.
    QString const prefix = head + QStringLiteral("<a>");
    // The filler brings the text before the pair to 1048575 units, so its high half is at index
    // 1048575 and its low half at 1048576. Converting each piece by itself would see two lone
    // halves and lose the character. The forbidden characters follow directly, at the start of the
    // next piece.
    QString const longText = prefix + QString((1 << 20) - 1 - prefix.size(), QLatin1Char('x')) + pair +
                             QChar(0x1) + QChar(0xDC00) + QStringLiteral("</a>");
    ASSERT_EQ(fileexport::saveDocumentText(tree.path("long.xml"), longText),
              fileexport::DocumentSaveResult::Saved);
    QFile file(tree.path("doc.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected text uses the same indent of 4 as the save, since the comparison is exact.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), head + document(clean).toString(4));
    QFile longFile(tree.path("long.xml"));
    ASSERT_TRUE(longFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(longFile.readAll()),
              prefix + QString((1 << 20) - 1 - prefix.size(), QLatin1Char('x')) + pair +
                  QStringLiteral("</a>"));
    for (char const* name : {"doc.xml", "long.xml"}) {
        QProcess lint;
        // With --noout xmllint prints only errors, and a nonzero exit code means that it could not
        // accept the document.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), tree.path(name)});
        ASSERT_TRUE(lint.waitForFinished(60000)) << "xmllint is missing";
        EXPECT_EQ(lint.exitCode(), 0) << name << lint.readAllStandardError().toStdString();
    }
}

TEST(ExportDocumentFileTest, ExportJobsOnSeveralThreadsWriteTheSameDocumentsAndEverySendIsRecorded)
{
    FileTree tree;
    // A fresh timeline with a gap: the first to ask makes their ids, and every writer must see the same.
    const auto timeline = longTimeline(tree.make("media/A001.K7Q"), 200);
    // The 200 slugs of 10 frames end at 2000, so the gap follows the last one directly.
    placeGap(*timeline, 0, 2000, 24);
    // Events are recorded for the whole process, and leftovers from earlier tests would spoil the
    // count below.
    zarn::os::clearSentAppleEvents();
    constexpr int threads = 4;
    std::vector<std::thread> jobs;
    std::vector<bool> results(threads * 2, false);
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop changes it while the threads run; the
        // rest is shared by reference and outlives them, as they are joined below.
        jobs.emplace_back([&, t] {
            fileexport::XMLFileExporter xml({timeline}, {});
            // Has to be set before save(), which then also sends the document. The other format
            // sends nothing here, so four threads give four events.
            xml.sendToFcp(true);
            results[2 * t] = xml.save(tree.path(QString("job%1.xml").arg(t)));
            results[2 * t + 1] = writers[1].save(timeline, tree.path(QString("job%1.fcpxml").arg(t)));
        });
    }
    // Results, files and events are read only after every thread has finished.
    for (auto& job : jobs)
        job.join();
    for (bool result : results)
        EXPECT_TRUE(result);
    // Job 0 is the reference. Ids made separately by each writer would show up here as differing
    // bytes.
    for (int t = 1; t < threads; ++t) {
        EXPECT_EQ(readFileBytes(tree.path(QString("job%1.xml").arg(t))),
                  readFileBytes(tree.path("job0.xml")));
        EXPECT_EQ(readFileBytes(tree.path(QString("job%1.fcpxml").arg(t))),
                  readFileBytes(tree.path("job0.fcpxml")));
    }
    const QList<zarn::os::SentAppleEvent> events = zarn::os::sentAppleEvents();
    ASSERT_EQ(events.size(), threads);
    // All the documents are equal, so the order in which the threads sent them does not matter.
    for (auto const& event : events)
        EXPECT_EQ(event.parameters.value(0).data, readFileBytes(tree.path("job0.xml")));
}

} // namespace
