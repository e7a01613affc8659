// Metadata export through its dialog, read back with Python's csv module.
#include "ProjectUiTestSupport.h"

#include "core/RecentPaths.h"
#include "ui/project/MetadataExportDialog.h"
#include "ui/project/MetadataExportHandler.h"
#include "ui/project/MetadataExporter.h"
#include "support/K7QFixture.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BrowserTableColumn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace projectui;

namespace {

// A column whose values come from a table keyed by the clip's name.
class TestColumn : public BrowserTableColumn
{
public:
    TestColumn(QString const& name, bool enabled, QMap<QString, QVariant> values)
        : m_name(name), m_enabled(enabled), m_values(std::move(values))
    {
    }
    QString name() const override { return m_name; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    QVariant data(TOVA::LazyClip& clip, int role) override
    {
        // Role 0 is the display role; other roles give an invalid value. A clip whose name is not
        // in the table gives an invalid value too.
        return role == 0 ? m_values.value(clip.internalGetName()) : QVariant();
    }
    bool setData(TOVA::LazyClip&, QVariant const&, int) override { return false; }
    Qt::ItemFlags flags() const override { return Qt::ItemIsEnabled; }
    bool requiresClip() const override { return false; }

private:
    QString m_name;
    bool m_enabled;
    QMap<QString, QVariant> m_values;
};

typedef QList<QStringList> Rows;

// The file as Python's csv module reads it.
Rows readWithPython(QString const& path, bool tsv)
{
    // newline='' hands line breaks to the csv module unchanged, so a break inside a quoted field
    // survives. For TSV, QUOTE_NONE makes quotation marks ordinary characters, which matches a
    // format that quotes nothing. The rows come back as JSON, so tabs, quotes and breaks inside
    // fields cannot be mistaken for separators on the way.
    QString const script =
        tsv ? QStringLiteral("import csv,json,sys\n"
                             "r=csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),"
                             "delimiter='\\t',quoting=csv.QUOTE_NONE)\n"
                             "print(json.dumps(list(r)))\n")
            : QStringLiteral("import csv,json,sys\n"
                             "r=csv.reader(open(sys.argv[1],newline='',encoding='utf-8'))\n"
                             "print(json.dumps(list(r)))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList() << QStringLiteral("-c") << script << path);
    EXPECT_TRUE(python.waitForFinished(600000));
    // If the script fails, its error output becomes the test message, and the rows stay empty
    // because there is no JSON to read.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    Rows rows;
    for (QJsonValue const& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (QJsonValue const& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

// A file that cannot be opened gives the same empty result as an empty one, so the tests compare
// with content that is not empty.
QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Provides three clips and three columns for the exports, and a helper that takes one export
// through its windows from the dialog to the final box.
class MetadataExportTest : public ProjectUiTest
{
protected:
    MetadataExportTest()
    {
        for (char const* name : {"A001", "B002", "C003"}) {
            // The clip names are set by hand, so the columns can look up their values by name
            // without any media file behind the paths.
            boost::shared_ptr<TOVA::LazyClip> const clip(
                new TOVA::LazyClip(QStringLiteral("/media/%1.K7Q").arg(QLatin1String(name)), 0));
            clip->internalSetName(QString::fromLatin1(name));
            m_clips << clip;
        }
        // The values cover the awkward cases: an empty name for B002, a disabled column that must
        // not be exported, a heading with a comma and quotes, a field with a line break, one with
        // a tab, and a number instead of text.
        m_columns
            << boost::shared_ptr<BrowserTableColumn>(new TestColumn(
                   QStringLiteral("Name"), true, {{"A001", "A001"}, {"B002", ""}, {"C003", "C003"}}))
            << boost::shared_ptr<BrowserTableColumn>(new TestColumn(
                   QStringLiteral("Hidden"), false, {{"A001", "x"}, {"B002", "y"}, {"C003", "z"}}))
            << boost::shared_ptr<BrowserTableColumn>(new TestColumn(
                   QStringLiteral("Note, \"quoted\""), true,
                   {{"A001", "a, \"b\"\nnext line"}, {"B002", QStringLiteral("tab\there")}, {"C003", 24}}));
    }

    // Runs one export: the dialog picks the format, optionally the headers, and a file through Select.
    ModalScript::Seen runExport(QString const& chosen, QString const& format, bool headers,
                                bool* okEnabledAtFirst = nullptr)
    {
        // The steps are all lined up before the export starts, since exportMetadata returns only
        // when its windows are closed.
        ModalScript script;
        script.then([=](QWidget* widget) {
            auto* dialog = qobject_cast<MetadataExportDialog*>(widget);
            if (!dialog)
                return false;
            // Read before the step changes anything, so it shows whether the dialog already had a
            // usable path when it opened.
            if (okEnabledAtFirst)
                *okEnabledAtFirst = findButton(dialog, QStringLiteral("OK"))->isEnabled();
            auto* combo = dialog->findChild<QComboBox*>();
            combo->setCurrentIndex(combo->findText(format));
            dialog->findChild<QCheckBox*>()->setChecked(headers);
            // Without a chosen file the export goes to the path the dialog starts with, so OK is
            // clicked straight away.
            if (chosen.isEmpty()) {
                QMetaObject::invokeMethod(findButton(dialog, QStringLiteral("OK")), "click",
                                          Qt::QueuedConnection);
            } else {
                // The click is queued so that this step returns first. Clicked directly, the
                // button would open the file chooser while this step was still running, and the
                // next step is the one that has to answer it.
                QMetaObject::invokeMethod(findButton(dialog, QStringLiteral("Select...")), "click",
                                          Qt::QueuedConnection);
            }
            return true;
        });
        if (!chosen.isEmpty()) {
            // After the file is chosen the dialog is in front again, and this further step
            // confirms it.
            script.chooseFile(chosen).then([](QWidget* widget) {
                auto* dialog = qobject_cast<MetadataExportDialog*>(widget);
                if (!dialog)
                    return false;
                findButton(dialog, QStringLiteral("OK"))->click();
                return true;
            });
        }
        ModalScript::Seen result;
        // The final box is a plain message box, both for success and for failure. Its title and
        // text are copied before OK closes it, and result stays empty if no box came.
        script.then([&result](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box)
                return false;
            result = {box->windowTitle(), box->text()};
            findButton(box, QStringLiteral("OK"))->click();
            return true;
        });
        MetadataExportHandler handler;
        handler.exportMetadata(m_clips, m_columns);
        // Checked right after the call: a step left over means that a window expected by the
        // script did not appear.
        EXPECT_TRUE(script.done());
        return result;
    }

    QList<boost::shared_ptr<TOVA::LazyClip>> m_clips;
    QList<boost::shared_ptr<BrowserTableColumn>> m_columns;
};

TEST_F(MetadataExportTest, CsvQuotesEveryFieldAndReadsBack)
{
    m_clips.insert(1, boost::shared_ptr<TOVA::LazyClip>()); // skipped, but counted
    bool okAtFirst = true;
    // The chosen name has no ending, so the export adds one: "out" becomes "out.csv". OK starts
    // disabled because no path has been picked yet.
    ModalScript::Seen const box =
        runExport(path(QStringLiteral("out")), QStringLiteral("CSV"), true, &okAtFirst);
    EXPECT_FALSE(okAtFirst);
    QString const file = path(QStringLiteral("out.csv"));
    EXPECT_EQ(box.title, QStringLiteral("Metadata Exported Successfully"));
    // The message counts 4 clips, the empty pointer included, while the file holds a heading and
    // three rows.
    EXPECT_EQ(box.text, QStringLiteral("Finished exporting metadata for 4 clip(s) to %1").arg(file));

    // The "Hidden" column is missing because it is disabled, B002 has an empty name, and the
    // number 24 arrives as the text "24".
    Rows const expected{
        {"Name", "Note, \"quoted\""}, {"A001", "a, \"b\"\nnext line"}, {"", "tab\there"}, {"C003", "24"}};
    EXPECT_EQ(readWithPython(file, false), expected);
    QByteArray const bytes = fileBytes(file);
    // Python would read unquoted fields just as well, so the raw bytes are checked too: quotes
    // around each field, even an empty one, inner quotes doubled, a bare newline at the end of a
    // line and one after the last row.
    EXPECT_TRUE(bytes.startsWith("\"Name\",\"Note, \"\"quoted\"\"\"\n"));
    EXPECT_TRUE(bytes.contains("\n\"\",\"tab\there\"\n"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith("\"C003\",\"24\"\n"));
}

// One line per clip: tabs go, line breaks become spaces, nothing is quoted.
TEST_F(MetadataExportTest, TsvKeepsOneLinePerClipAndQuotesNothing)
{
    // The last column is replaced by one with quotes, a tab and the three kinds of line break, and
    // without the comma in its heading.
    m_columns.removeLast();
    m_columns << boost::shared_ptr<BrowserTableColumn>(new TestColumn(QStringLiteral("Note"), true,
                                                                      {{"A001", "say \"hi\""},
                                                                       {"B002", QStringLiteral("tab\there")},
                                                                       {"C003", "one\r\ntwo\nthree\rfour"}}));
    ModalScript::Seen const box = runExport(path(QStringLiteral("data_tsv")), QStringLiteral("TSV"), false);
    EXPECT_EQ(box.title, QStringLiteral("Metadata Exported Successfully"));
    // The name already ends with the format's name: no extension.
    QString const file = path(QStringLiteral("data_tsv"));
    QByteArray const bytes = fileBytes(file);
    // The tab inside "tab\there" is dropped, giving "tabhere". In "one\r\ntwo\nthree\rfour" the
    // pair \r\n counts as one break and becomes one space, as do the single \n and \r. B002's
    // empty name leaves its line starting with the separating tab.
    EXPECT_EQ(bytes, QByteArray("A001\tsay \"hi\"\n\ttabhere\nC003\tone two three four\n"));
    Rows const expected{{"A001", "say \"hi\""}, {"", "tabhere"}, {"C003", "one two three four"}};
    EXPECT_EQ(readWithPython(file, true), expected);
}

// A clip's rate is written as the bins show it, not as the float it is held in.
TEST_F(MetadataExportTest, TheProjectTimeBaseIsWrittenAsARate)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // 24000 / 1001 is about 23.976024, and the file must show it as 23.976.
    spec.fpsNumerator = 24000;
    spec.fpsDenominator = 1001;
    QDir().mkpath(path(QStringLiteral("clips")));
    boost::shared_ptr<TOVA::LazyClip> const clip(new TOVA::LazyClip(
        QString::fromStdString(pellix::test::makeK7QClip(path(QStringLiteral("clips")).toStdString(), spec, 2)),
        0));
    // The rate comes from the media itself, so this clip needs a real file that opens, unlike the
    // clips of the fixture.
    ASSERT_TRUE(clip->getClip());
    m_clips = {clip};
    m_columns.clear();
    BinTableColumns const table(false);
    for (boost::shared_ptr<BrowserTableColumn> const& column : table.getAll())
        if (column->name() == QLatin1String("Project Time Base"))
            m_columns << column;
    // Stops here if the name matches no column or several, since the next line uses the first
    // entry.
    ASSERT_EQ(m_columns.size(), 1);
    // Disabled columns are left out of the export, so the column is switched on whatever state the
    // table gave it.
    m_columns.first()->setEnabled(true);
    ModalScript::Seen const box = runExport(path(QStringLiteral("rates_tsv")), QStringLiteral("TSV"), true);
    EXPECT_EQ(box.title, QStringLiteral("Metadata Exported Successfully"));
    EXPECT_EQ(fileBytes(path(QStringLiteral("rates_tsv"))), QByteArray("Project Time Base\n23.976\n"));
}

TEST_F(MetadataExportTest, TheNextExportStartsFromThePathWithFreshChoices)
{
    // The ending is matched against the chosen format: ".CSV" does not count for TSV, so
    // "first.CSV" becomes "first.CSV.tsv".
    runExport(path(QStringLiteral("first.CSV")), QStringLiteral("TSV"), true);
    QString const first = path(QStringLiteral("first.CSV.tsv"));
    ASSERT_TRUE(QFileInfo::exists(first));
    {
        RecentPaths recent(QStringLiteral("metadata"), QString());
        // The remembered path is the file really written, added ending included, and not the name
        // that was typed.
        EXPECT_EQ(recent.getActivePath(), first);
    }
    // okAtFirst and headers start with the opposite of what is expected, so the checks fail if the
    // step never ran.
    bool okAtFirst = false;
    QString format;
    bool headers = true;
    ModalScript script;
    script
        .then([&](QWidget* widget) {
            auto* dialog = qobject_cast<MetadataExportDialog*>(widget);
            if (!dialog)
                return false;
            // With a remembered path OK is enabled from the start, while the format and the
            // headings box are back at their defaults, not at the TSV with headings of the export
            // before.
            okAtFirst = findButton(dialog, QStringLiteral("OK"))->isEnabled();
            format = dialog->findChild<QComboBox*>()->currentText();
            headers = dialog->findChild<QCheckBox*>()->isChecked();
            EXPECT_EQ(dialog->outputPath(), first);
            findButton(dialog, QStringLiteral("OK"))->click();
            return true;
        })
        .answer(QStringLiteral("Metadata Exported Successfully"), QStringLiteral("OK"));
    MetadataExportHandler handler;
    handler.exportMetadata(m_clips, m_columns);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(okAtFirst);
    EXPECT_EQ(format, QStringLiteral("CSV"));
    EXPECT_FALSE(headers);
    // The old content is replaced: three clip lines in CSV now.
    EXPECT_EQ(readWithPython(first, false).size(), 3);
}

TEST_F(MetadataExportTest, CancelWritesAndShowsNothing)
{
    ModalScript script;
    script.then([](QWidget* widget) {
        auto* dialog = qobject_cast<MetadataExportDialog*>(widget);
        if (!dialog)
            return false;
        findButton(dialog, QStringLiteral("Cancel"))->click();
        return true;
    });
    MetadataExportHandler handler;
    handler.exportMetadata(m_clips, m_columns);
    EXPECT_TRUE(script.done());
    // A cancelled export must not be remembered either, or the next dialog would start with a path
    // nobody confirmed.
    RecentPaths recent(QStringLiteral("metadata"), QString());
    EXPECT_TRUE(recent.paths().isEmpty());
}

TEST_F(MetadataExportTest, AnUnwritableTargetGivesTheErrorBoxAndKeepsWhatWasThere)
{
    // Two ways for a write to fail: the first target lies in folders that do not exist, and the
    // second name is already taken by a folder.
    for (QString const& target :
         {path(QStringLiteral("missing/folder/out.csv")), path(QStringLiteral("taken.csv"))}) {
        if (target.endsWith(QStringLiteral("taken.csv"))) {
            // A folder stands where the file would go; its content must survive.
            ASSERT_TRUE(QDir().mkpath(target));
            QFile inside(target + QStringLiteral("/keep.txt"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            inside.write("keep");
        }
        {
            // The target is set as the remembered path, so the dialog opens with it and runExport
            // can go straight to OK. The block ends before the export begins, so this object is
            // gone when the handler reads the path.
            RecentPaths recent(QStringLiteral("metadata"), QString());
            recent.setActivePath(target);
        }
        ModalScript::Seen const box = runExport(QString(), QStringLiteral("CSV"), false);
        EXPECT_EQ(box.title, QStringLiteral("Metadata Export Error"));
        // When the file cannot be written, the box names all the clips of the export, one per
        // line.
        EXPECT_EQ(box.text,
                  QStringLiteral("Unable to export metadata for the following clips:\nA001\nB002\nC003"));
        // False both when nothing exists at the target and when a folder stands there, so one
        // check serves both rounds.
        EXPECT_FALSE(QFileInfo(target).isFile());
    }
    EXPECT_EQ(fileBytes(path(QStringLiteral("taken.csv/keep.txt"))), QByteArray("keep"));
    // Nothing half-written is left beside the targets.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QStringList() << QStringLiteral("taken.csv*"), QDir::Files).size(),
              0);
}

TEST_F(MetadataExportTest, FieldsAreFormattedPerFormat)
{
    // An empty CSV field is still written as a pair of quotes, while inner quotes are doubled: a"b
    // becomes "a""b".
    EXPECT_EQ(MetadataExporter::formatField(QString(), MetadataExportSettings::Csv), QStringLiteral("\"\""));
    EXPECT_EQ(MetadataExporter::formatField(QStringLiteral("a\"b"), MetadataExportSettings::Csv),
              QStringLiteral("\"a\"\"b\""));
    // Tabs are removed and not replaced, at the end of the text as well, because one left in a TSV
    // field would start a new column.
    EXPECT_EQ(MetadataExporter::formatField(QStringLiteral("a\tb\t"), MetadataExportSettings::Tsv),
              QStringLiteral("ab"));
    // Quotes and commas have no meaning in TSV, so they pass through unchanged.
    EXPECT_EQ(MetadataExporter::formatField(QStringLiteral("\"a,b\""), MetadataExportSettings::Tsv),
              QStringLiteral("\"a,b\""));
}

} // namespace
