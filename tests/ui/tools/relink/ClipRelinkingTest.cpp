/*
 * Checks how clips whose files have moved are given new paths, from the name search in the model
 * up to the dialogs that start it and commit its result. The helpers write small files below a
 * tree folder and pair a recorded path with the relink item that can change it; the model turns
 * such items, or import entries, into rows with the new path in column 1. Searching and choosing
 * change the rows, while the recorded paths change when the tool is accepted or
 * updateFileReferences runs. Tests with modal dialogs set up their OnModal drivers first, because
 * the call that opens a dialog returns after the driver has closed it. Tests that use the search
 * dialog redirect the settings file first.
 */
#include "ui/tools/OnModal.h"
#include "ui/tools/ToolsTestSupport.h"

#include "clip/ClipPath.h"
#include "clip/kinds/Clip3d.h"
#include "core/TovaSettings.h"
#include "interchange/EditEntry.h"
#include "project/RelinkItemFactory.h"
#include "support/StillSequenceFixture.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/tools/relink/RelinkerSearchDialog.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

namespace {

// Points the settings store at a file of the test's own while it lives.
class PreferencesFile
{
public:
    // The members are initialised in the order of their declaration, so the old settings path is
    // saved first and the new one is then moved into the public member.
    explicit PreferencesFile(QString path)
        : m_saved(TovaSettings::App_Preferences_Path), path(std::move(path))
    {
        // The parameter has been moved from by now, so the member of the same name has to be read
        // through this.
        TovaSettings::App_Preferences_Path = this->path;
    }
    // Puts the old path back even when an ASSERT leaves the test early, so later tests in the
    // process do not read this test's settings.
    ~PreferencesFile() { TovaSettings::App_Preferences_Path = m_saved; }

private:
    // Holds the settings path that was in force before this object, for the destructor to restore.
    QString m_saved;

public:
    // Public so that a test can open the same file with its own QSettings, to seed the search
    // folders or read them back.
    QString const path;
};

// Each test builds its files below root() and compares the paths the rows or resources end on with
// the paths touch() returned.
class ClipRelinkingTest : public ToolsTest
{
protected:
    // A file with the given path below the tree's root, folders made on the way.
    QString touch(QString const& relative)
    {
        QString const path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte is enough where matching goes by names and folders. Tests that open a clip
        // afterwards generate real files instead. The file is closed when the function returns.
        file.write("x");
        return path;
    }
    // A subfolder of the temporary folder, so settings files and recorded originals put beside it
    // stay out of a search that starts here. This call does not create it: touch() or an explicit
    // mkpath does.
    QString root() const { return QString::fromStdString(m_dir.path()) + QStringLiteral("/tree"); }

    // Builds a relative path with the given number of folders above the leaf: nested(2, "f") gives
    // "l1/l2/f", so f lies two levels below the folder it is put in.
    static QString nested(int levels, QString const& leaf)
    {
        QStringList parts;
        for (int i = 1; i <= levels; ++i)
            parts << QStringLiteral("l%1").arg(i);
        parts << leaf;
        return parts.join(QLatin1Char('/'));
    }

    // Ties a relink item to the resource it was made from, so a test can hand the item to the
    // model and later read the resource to see whether a new path was committed.
    struct Reference
    {
        boost::shared_ptr<ExternalFileResource> resource;
        boost::shared_ptr<ZarnProject::RelinkItem> item;
    };
    // The recorded path need not exist. It supplies the file name and folders that a search
    // compares with what it finds.
    static Reference reference(QString const& recorded)
    {
        Reference r;
        r.resource = boost::make_shared<ExternalFileResource>();
        r.resource->setPath(recorded);
        r.item = ZarnProject::RelinkItemFactory::makeLegacyRelinkItem(r.resource);
        return r;
    }
};

// Pins the depth limit from both sides: a file under l1 to l9 is found, and one under l1 to l10 is
// not.
TEST_F(ClipRelinkingTest, SearchesNineLevelsBelowAFolderButNotTen)
{
    QString const nine = touch(nested(9, QStringLiteral("NINE_001.K7Q")));
    touch(nested(10, QStringLiteral("TEN_001.K7Q")));
    // Has the right base name and lies much nearer the top than the real clip, so a search that
    // ignored the extension could take it.
    touch(nested(2, QStringLiteral("NINE_001.txt")));
    Reference const a = reference(QStringLiteral("/old/NINE_001.K7Q"));
    Reference const b = reference(QStringLiteral("/old/TEN_001.K7Q"));
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setProjectFileMap({a.item, b.item}));
    // Created after the rows are set, so it counts just the signals of the search.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.relinkFrom(QStringList{root()});

    EXPECT_EQ(model.index(0, 1).data().toString(), nine);
    EXPECT_EQ(model.index(1, 1).data().toString(), ClipRelinkingModel::NoFileSelected);
    // A search reports once for the whole new path column, from the first row to the last,
    // although row 1 found nothing. One signal per changed row would fail here.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(0, 1));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(1, 1));
    // The search alone commits nothing.
    EXPECT_EQ(a.resource->getPath(), QStringLiteral("/old/NINE_001.K7Q"));
}

TEST_F(ClipRelinkingTest, AFileChosenInAClipFolderSearchesTheWholeMagazine)
{
    // The file is two folders deep, in a .VDF folder inside a .VQK folder. Choosing it has to
    // widen the search to the .VQK folder, not just its own.
    QString const chosen = touch(QStringLiteral("A001.VQK/A001_C001.VDF/A001_C001_001.K7Q"));
    // Deeper than a plain folder would be searched: inside a magazine every level counts.
    QString const deep = touch(QStringLiteral("A001.VQK/") + nested(12, QStringLiteral("A001_C002_001.K7Q")));
    // Lies beside the .VQK folder, so row 2 would pick it up if the search climbed one level too
    // far.
    QString const outside = touch(QStringLiteral("elsewhere/A001_C003_001.K7Q"));
    Reference const a = reference(QStringLiteral("/card/A001_C001_001.K7Q"));
    Reference const b = reference(QStringLiteral("/card/A001_C002_001.K7Q"));
    Reference const c = reference(QStringLiteral("/card/A001_C003_001.K7Q"));
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setProjectFileMap({a.item, b.item, c.item}));
    // One edit of row 0 fills that row with the chosen file and starts the search that fills row
    // 1.
    EXPECT_TRUE(model.setData(model.index(0, 1), chosen, Qt::EditRole));

    EXPECT_EQ(model.index(0, 1).data().toString(), chosen);
    EXPECT_EQ(model.index(1, 1).data().toString(), deep);
    EXPECT_EQ(model.index(2, 1).data().toString(), ClipRelinkingModel::NoFileSelected);
    (void)outside;
}

// The recorded name has to occur somewhere in the found name. "0101AB", the last part of
// "/vol/0101AB", occurs in "a001_c001_0101ab_001.k7q" once case is ignored.
TEST_F(ClipRelinkingTest, MatchingIsContainmentIgnoringCaseAndTheFirstFindWins)
{
    QString const found = touch(QStringLiteral("x/a001_c001_0101ab_001.k7q"));
    touch(QStringLiteral("y/A001_C001_0101AB_002.K7Q"));
    ClipRelinkingModel model;
    Reference const a = reference(QStringLiteral("A001_C001_0101AB"));
    Reference const b = reference(QStringLiteral("/vol/0101AB"));
    // The trailing slash leaves an empty file name. An empty string is contained in every string,
    // so plain containment would give this row the first file that comes along.
    Reference const folder = reference(QStringLiteral("/vol/recorded/"));
    ASSERT_TRUE(model.setProjectFileMap({a.item, b.item, folder.item}));
    model.relinkFile(found);
    EXPECT_EQ(model.index(0, 1).data().toString(), found);
    EXPECT_EQ(model.index(1, 1).data().toString(), found);
    // A recorded folder has no file name to match, so nothing found may claim it.
    EXPECT_EQ(model.index(2, 1).data().toString(), ClipRelinkingModel::NoFileSelected);
    // This name contains the recorded ones just as well, so it shows that an equally good later
    // find does not replace the earlier one.
    model.relinkFile(root() + QStringLiteral("/y/A001_C001_0101AB_002.K7Q"));
    EXPECT_EQ(model.index(0, 1).data().toString(), found);
}

// "C001.K7Q" is contained in "A001_C001.K7Q", so containment alone would accept another clip's
// file. Equality, ignoring case, has to rank above it and may replace an earlier find.
TEST_F(ClipRelinkingTest, TheExactFileNameWinsOverANameThatContainsIt)
{
    QString const longer = touch(QStringLiteral("a/A001_C001.K7Q"));
    QString const exact = touch(QStringLiteral("b/c001.k7q"));
    QString const later = touch(QStringLiteral("c/C001.K7Q"));
    // Whichever the search meets first, the row ends on the recorded name itself.
    for (QStringList const& order : {QStringList{longer, exact}, QStringList{exact, longer}}) {
        // A new model for each order, since a row that already holds a find would affect the
        // second pass.
        ClipRelinkingModel model;
        Reference const clip = reference(QStringLiteral("/vol/card/C001.K7Q"));
        ASSERT_TRUE(model.setProjectFileMap({clip.item}));
        for (QString const& path : order)
            model.relinkFile(path);
        EXPECT_EQ(model.index(0, 1).data().toString(), exact) << order.join(',').toStdString();
    }
    // Through the folder search as the dialog runs it.
    ClipRelinkingModel model;
    Reference const clip = reference(QStringLiteral("/vol/card/C001.K7Q"));
    ASSERT_TRUE(model.setProjectFileMap({clip.item}));
    // Folder a, with the longer name, is given first and folder b is left out, so the row has to
    // move from a containing name to the exact one in c within a single search.
    model.relinkFrom(QStringList{root() + QStringLiteral("/a"), root() + QStringLiteral("/c")});
    EXPECT_EQ(model.index(0, 1).data().toString(), later);
}

// Trees of files moved after the project recorded them, searched through the dialog's Search... and
// committed with OK: every row gets its own file, and a row whose file cannot be told apart from another
// stays open rather than taking another clip's file.
TEST_F(ClipRelinkingTest, EveryRowOfAMovedTreeGetsItsOwnFile)
{
    // Shared by all the trees of this test. Each pass overwrites the search folders in it before
    // the dialog opens.
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/moved.ini"));
    struct Tree
    {
        // Shown in failure messages and also compared further down to pick the expected reason
        // text, so renaming "one of two folders left" here needs the same change there.
        char const* name;
        QStringList recorded; // below the old root
        QStringList present;  // below the search folder after the move
        QStringList expected; // each recorded row's new file below the search folder; empty: left open
        // The two recorded files are the left and right eyes of a generated 3D pair in a bin, written
        // where they were recorded and their clip folders moved to where `present` has them.
        bool pair = false;
    };
    QString const comp = QStringLiteral("comp_v003.1001.tif");
    QString const clip = QStringLiteral("A001.VQK/A001_C001.VDF/A001_C001_001.K7Q");
    QString const leftEye = QStringLiteral("A001_L020_0101AB.VDF/A001_L020_0101AB_001.K7Q");
    QString const rightEye = QStringLiteral("A001_R020_0101AB.VDF/A001_R020_0101AB_001.K7Q");
    // The folders above a file decide between equal names. In "one of two folders left", the
    // surviving file lies in tif16_b, so the row recorded in tif16 stays open instead of taking
    // it. In the copies case, neither copy1 nor copy2 resembles the recorded folder x, so no
    // choice is made. In the last case two rows record the same path, and both may take the same
    // file.
    Tree const trees[] = {
        {"repeated names",
         {"shoot/tif16/" + comp, "shoot/tif16_b/" + comp},
         {"nested/shoot/tif16/" + comp, "nested/shoot/tif16/comp_v003.1002.tif",
          "nested/shoot/tif16_b/" + comp, "nested/shoot/tif16_b/comp_v003.1002.tif"},
         {"nested/shoot/tif16/" + comp, "nested/shoot/tif16_b/" + comp}},
        {"camera clip folders of two cards",
         {"cardA/" + clip, "cardB/" + clip, "cardA/A001.VQK/A001_C002.VDF/A001_C002_001.K7Q"},
         {"cards/cardB/" + clip, "cards/cardA/" + clip,
          "cards/cardA/A001.VQK/A001_C002.VDF/A001_C002_001.K7Q"},
         {"cards/cardA/" + clip, "cards/cardB/" + clip,
          "cards/cardA/A001.VQK/A001_C002.VDF/A001_C002_001.K7Q"}},
        {"both eyes of a 3D pair",
         {"rig/left/" + leftEye, "rig/right/" + rightEye},
         {"day1/rig/left/" + leftEye, "day1/rig/right/" + rightEye},
         {"day1/rig/left/" + leftEye, "day1/rig/right/" + rightEye},
         true},
        {"one of two folders left",
         {"shoot/tif16/" + comp, "shoot/tif16_b/" + comp},
         {"nested/shoot/tif16_b/" + comp},
         {QString(), "nested/shoot/tif16_b/" + comp}},
        {"copies that cannot be told apart",
         {"x/A001_C002_001.K7Q", "y/A001_C003_001.K7Q"},
         {"copy1/A001_C002_001.K7Q", "copy2/A001_C002_001.K7Q", "y/A001_C003_001.K7Q"},
         {QString(), "y/A001_C003_001.K7Q"}},
        {"one file referred to twice",
         {"shoot/tif16/" + comp, "shoot/tif16/" + comp},
         {"nested/shoot/tif16/" + comp, "other/" + comp},
         {"nested/shoot/tif16/" + comp, "nested/shoot/tif16/" + comp}},
    };
    int n = 0;
    for (Tree const& tree : trees) {
        SCOPED_TRACE(tree.name);
        // The number gives each tree a top folder of its own, such as "t1/moved", so files left by
        // earlier trees are not within the folder searched.
        QString const top = QStringLiteral("t%1/moved").arg(++n);
        // The pair's files are really written where they were recorded, so they need a writable
        // folder. The other trees use the old root as text and never create it.
        QString const old = tree.pair
                                ? QString::fromStdString(m_dir.path()) + QStringLiteral("/old%1/").arg(n)
                                : QStringLiteral("/old%1/").arg(n);
        // Either these references or the pair below is filled, depending on the tree. Whichever it
        // is has to outlive the dialog, as the committed paths are read from it.
        std::vector<Reference> references;
        boost::shared_ptr<TOVA::LazyClip> pair;
        ZarnProject::RelinkItemList items;
        if (tree.pair) {
            ASSERT_EQ(tree.recorded.size(), 2);
            QStringList eyes;
            for (int eye = 0; eye < 2; ++eye) {
                k7q::ClipSpec spec = pellix::test::tinySpec();
                spec.cameraPosition = eye == 0 ? 'L' : 'R';
                spec.clip = 20;
                // The right eye starts two later than the left, in step with the offset of 2 given
                // to make3dPath below.
                spec.absTimecodeStart += 2 * eye;
                QString const recorded = old + tree.recorded.at(eye);
                // Goes up twice from the file, past its .VDF folder, because makeK7QClip creates
                // that folder itself inside the one it is given.
                QString const folder = QFileInfo(QFileInfo(recorded).absolutePath()).absolutePath();
                QDir().mkpath(folder);
                eyes << QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), spec, 2));
                // The eye names in the table are written by hand. If the fixture named its files
                // differently, the moves and expectations below would refer to files that do not
                // exist.
                ASSERT_EQ(eyes.last(), recorded);
            }
            // Built while both files are still at their recorded places. They are moved
            // afterwards, which leaves the pair holding two outdated paths.
            pair =
                boost::make_shared<TOVA::LazyClip>(TOVA::ClipPath::make3dPath(eyes.at(0), eyes.at(1), 2), 0);
            ASSERT_TRUE(pair->is3dClip());
            for (int eye = 0; eye < 2; ++eye) {
                QString const to = root() + QLatin1Char('/') + top + QLatin1Char('/') + tree.present.at(eye);
                // A rename does not create missing parents, so the folder above the .VDF folder is
                // made first. The .VDF folder itself must not exist yet.
                QDir().mkpath(QFileInfo(QFileInfo(to).absolutePath()).absolutePath());
                ASSERT_TRUE(
                    QDir().rename(QFileInfo(eyes.at(eye)).absolutePath(), QFileInfo(to).absolutePath()));
            }
            // One 3D clip yields two items, the left eye first. The row numbers used below depend
            // on that order.
            items = ZarnProject::RelinkItemFactory::makeLazyClipRelinkItems(pair, false);
            ASSERT_EQ(items.size(), 2);
        } else {
            for (QString const& file : tree.present)
                touch(top + QLatin1Char('/') + file);
            for (QString const& recorded : tree.recorded) {
                references.push_back(reference(old + recorded));
                items << references.back().item;
            }
        }
        // The file a row ends on: the resource's, or the pair's eye.
        auto const committed = [&](int row) {
            // A parsed 3D path lists the left file, the right file and then the offset, so rows 0
            // and 1 select the eyes.
            return pair ? TOVA::ClipPath::parse3dPath(pair->getPath()).value(row)
                        : references[std::size_t(row)].resource->getPath();
        };
        // The temporary QSettings writes its value to the file when it is destroyed at the end of
        // this statement, before the search dialog reads it.
        QSettings(prefs.path, QSettings::IniFormat)
            .setValue(QStringLiteral("import/import_sources"), QStringList{root() + QLatin1Char('/') + top});

        ClipRelinkingTool tool;
        // Accepts the folders just as read from the settings. It is set up before the tool opens,
        // because the click in the driver below opens this dialog inside the other one.
        OnModal<RelinkerSearchDialog> search([](RelinkerSearchDialog* dialog) {
            TovaWidgetFactory::getOkButton(dialog->findChild<QDialogButtonBox*>())->click();
        });
        OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
            QPushButton* searchButton = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Search..."))
                    searchButton = button;
            ASSERT_TRUE(searchButton);
            // Does not return until the search dialog has closed, so the rows are already filled
            // when OK is clicked on the next line.
            QTest::mouseClick(searchButton, Qt::LeftButton);
            TovaWidgetFactory::getOkButton(dialog->findChild<QDialogButtonBox*>())->click();
        });
        tool.onProjectLoadFileMap(items);
        // Had a dialog not opened, the checks in its lambda would have been skipped in silence.
        // The counts turn that into a failure.
        ASSERT_EQ(driver.runs, 1);
        ASSERT_EQ(search.runs, 1);
        for (int i = 0; i < tree.recorded.size(); ++i) {
            // An empty expectation means the row was left open, and OK must then leave the
            // recorded path as it was. For the first copies row that is
            // "/old5/x/A001_C002_001.K7Q".
            QString const want = tree.expected.at(i).isEmpty() ? old + tree.recorded.at(i)
                                                               : root() + QLatin1Char('/') + top +
                                                                     QLatin1Char('/') + tree.expected.at(i);
            EXPECT_EQ(committed(i).toStdString(), want.toStdString()) << "row " << i;
            if (tree.expected.at(i).isEmpty()) {
                // The open row says why it stays open, in the cell and in its tooltip.
                QModelIndex const cell = tool.model()->index(i, 1);
                // There are two ways to stay open: another row has at least as good a claim to the
                // file, or several files fit this row equally. The 2 in the second text counts the
                // files in copy1 and copy2.
                QString const why =
                    QString::fromLatin1(tree.name) == QLatin1String("one of two folders left")
                        ? QStringLiteral("fits another clip of the same name at least as well; "
                                         "choose the right one.")
                        : QStringLiteral("2 files named A001_C002_001.K7Q fit the recorded "
                                         "folders equally well; choose the right one.");
                // An open row's cell may continue after NoFileSelected with a reason, so comparing
                // for equality would fail here, though it holds for rows that found nothing.
                EXPECT_TRUE(cell.data().toString().startsWith(ClipRelinkingModel::NoFileSelected))
                    << cell.data().toString().toStdString();
                EXPECT_TRUE(cell.data().toString().endsWith(why)) << cell.data().toString().toStdString();
                EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().endsWith(why));
            }
        }
        if (pair) {
            // The pair keeps its offset and opens with each eye from its own camera.
            EXPECT_EQ(TOVA::ClipPath::parse3dPath(pair->getPath()).value(2), QStringLiteral("2"));
            // Opening the clip shows more than the path strings do: the moved files load, and
            // neither eye has been swapped for the other.
            auto const opened = boost::dynamic_pointer_cast<TOVA::Clip3d>(pair->getClip());
            ASSERT_TRUE(opened && opened->is_loaded());
            EXPECT_TRUE(opened->getLeftClip()->name().startsWith(QStringLiteral("A001_L020")))
                << opened->getLeftClip()->name().toStdString();
            EXPECT_TRUE(opened->getRightClip()->name().startsWith(QStringLiteral("A001_R020")))
                << opened->getRightClip()->name().toStdString();
        }
    }
}

// A row left open shows its whole reason in its cell, wrapped, in a dialog as wide as either screen gives it.
// At its least size the relinker's help line is whole beside the Search... button.
TEST_F(ClipRelinkingTest, TheHelpLineIsWholeBesideTheSearchButtonAtTheLeastSize)
{
    // Shown without running modally, as only the layout is measured.
    ClipRelinkingTool tool;
    tool.resize(tool.minimumSize());
    tool.show();
    // Lets the pending show and layout events run. Before that the geometries need not be those of
    // the least size.
    QCoreApplication::processEvents();
    // The button and the label are found by their text, so rewording either in the dialog makes
    // the assertions below fail.
    QPushButton* search = nullptr;
    for (QPushButton* button : tool.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Search..."))
            search = button;
    ASSERT_TRUE(search);
    QLabel* help = nullptr;
    for (QLabel* label : tool.findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("Double click on an entry")))
            help = label;
    ASSERT_TRUE(help);
    // Three separate ways for the line to be cut are checked: covered by the button, reaching past
    // the dialog, or too long for the label's own size.
    EXPECT_FALSE(help->geometry().intersects(search->geometry()));
    EXPECT_TRUE(tool.rect().contains(help->geometry()));
    EXPECT_TRUE(textFits(help));
}

TEST_F(ClipRelinkingTest, AnOpenRowShowsItsWholeReason)
{
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/open.ini"));
    touch(QStringLiteral("copies/first/A001_C002_001.K7Q"));
    touch(QStringLiteral("copies/second/A001_C002_001.K7Q"));
    // Neither first nor second matches the recorded folder x, so the two copies tie and the row
    // gets the long reason text this test needs.
    Reference const open = reference(QStringLiteral("/gone/x/A001_C002_001.K7Q"));
    QSettings(prefs.path, QSettings::IniFormat)
        .setValue(QStringLiteral("import/import_sources"), QStringList{root() + QStringLiteral("/copies")});
    ClipRelinkingTool tool;
    OnModal<RelinkerSearchDialog> search([](RelinkerSearchDialog* dialog) {
        TovaWidgetFactory::getOkButton(dialog->findChild<QDialogButtonBox*>())->click();
    });
    // Counts the sizes that were really measured. An ASSERT failing inside the lambda leaves just
    // the lambda, so the loop could otherwise be skipped unnoticed.
    int checked = 0;
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Search..."))
                QTest::mouseClick(button, Qt::LeftButton);
        QTableView* const table = dialog->table();
        QModelIndex const cell = dialog->model()->index(0, 1);
        ASSERT_TRUE(cell.data().toString().endsWith(QStringLiteral("choose the right one.")))
            << cell.data().toString().toStdString();
        // The room the relinker has on a 1920 x 1080 and on a 1366 x 768 screen.
        for (QSize const size : {QSize(1200, 700), QSize(760, 480)}) {
            SCOPED_TRACE(size.width());
            dialog->resize(size);
            QCoreApplication::processEvents();
            // Assembled by hand to ask the delegate how much room the text wants. The font and
            // wrapping are set explicitly, as the height depends on both.
            QStyleOptionViewItem option;
            option.initFrom(table->viewport());
            option.font = table->font();
            option.fontMetrics = QFontMetrics(table->font());
            option.features |= QStyleOptionViewItem::WrapText;
            QRect const room = table->visualRect(cell);
            // The width is the cell's real one, while the height of 1 << 20, about a million
            // pixels, is practically unlimited. The size hint is thus the full wrapped height and
            // can be compared with the row's.
            option.rect = QRect(0, 0, room.width(), 1 << 20);
            QSize const needed = table->itemDelegate(cell)->sizeHint(option, cell);
            EXPECT_LE(needed.height(), room.height()) << "the reason is cut in its cell";
            // A row tall enough for its text could still reach below the visible part of the
            // table, which the height check alone would miss.
            EXPECT_LE(room.bottom(), table->viewport()->height()) << "the row runs out of the table";
            ++checked;
        }
        dialog->reject();
    });
    tool.onProjectLoadFileMap({open.item});
    ASSERT_EQ(driver.runs, 1);
    EXPECT_EQ(checked, 2);
}

// Two sequences of the same file names in sibling folders, in a bin, the tree moved two levels down: after
// OK each bin item opens its own folder's frames, read back with libtiff.
TEST_F(ClipRelinkingTest, TheBinItemsOfAMovedTreeShowTheirOwnFrames)
{
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/bin.ini"));
    // Beside root(), not below it, so the tree has really left its recorded place once it is
    // renamed.
    QString const old = QString::fromStdString(m_dir.path()) + QStringLiteral("/shoot");
    struct Sequence
    {
        // Two frames each give patterns 1 and 2 for tif16 and 7 and 8 for tif16_b. They do not
        // overlap, so a swapped folder shows up in the samples.
        QString folder;
        int firstPattern; // the frames of each folder hold patterns of their own
    } const sequences[] = {{QStringLiteral("tif16"), 1}, {QStringLiteral("tif16_b"), 7}};
    QList<boost::shared_ptr<TOVA::LazyClip>> bin;
    for (Sequence const& sequence : sequences) {
        QDir().mkpath(old + QLatin1Char('/') + sequence.folder);
        // Writes comp_v003.1001.tif and comp_v003.1002.tif in both folders, 16 by 8 pixels each.
        // The file names are the same, so the folder is all that tells the sequences apart.
        for (int frame = 0; frame < 2; ++frame)
            pellix::test::writeStill(QStringLiteral("%1/%2/comp_v003.%3.tif")
                                         .arg(old, sequence.folder)
                                         .arg(1001 + frame)
                                         .toStdString(),
                                     16, 8, sequence.firstPattern + frame);
        bin << boost::make_shared<TOVA::LazyClip>(
            QStringLiteral("%1/%2/comp_v003.1001.tif").arg(old, sequence.folder), 0);
    }
    QString const moved = root() + QStringLiteral("/moved/nested/shoot");
    QDir().mkpath(QFileInfo(moved).absolutePath());
    // Moves both sequences at once. The bin items were made before this and still record the old
    // folder.
    ASSERT_TRUE(QDir().rename(old, moved));
    ZarnProject::RelinkItemList items;
    for (auto const& lazy : bin)
        items << ZarnProject::RelinkItemFactory::makeLazyClipRelinkItems(lazy, false);
    // Each sequence counts as one item, whatever its number of frames. The loops below rely on
    // item i belonging to sequences[i].
    ASSERT_EQ(items.size(), 2);
    QSettings(prefs.path, QSettings::IniFormat)
        .setValue(QStringLiteral("import/import_sources"), QStringList{root() + QStringLiteral("/moved")});

    ClipRelinkingTool tool;
    OnModal<RelinkerSearchDialog> search([](RelinkerSearchDialog* dialog) { dialog->accept(); });
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        // Calls the slot directly instead of clicking. It returns once the search dialog has been
        // accepted, so the rows are filled before accept commits them.
        dialog->onSearchClicked();
        dialog->accept();
    });
    tool.onProjectLoadFileMap(items);
    ASSERT_EQ(driver.runs, 1);
    for (int i = 0; i < 2; ++i) {
        QString const want = QStringLiteral("%1/%2/comp_v003.1001.tif").arg(moved, sequences[i].folder);
        EXPECT_EQ(bin[i]->getPath().toStdString(), want.toStdString());
        boost::shared_ptr<TOVA::Clip> const clip = bin[i]->getClip();
        ASSERT_TRUE(clip && clip->is_loaded()) << i;
        // The path names the first frame alone. A count of 2 shows that the item opened the
        // sequence around it.
        EXPECT_EQ(clip->frame_count(), 2);
        // The frames the item now shows are its own folder's, not the other's.
        std::vector<std::uint16_t> const samples = pellix::test::readTiffSamples(clip->path().toStdString());
        // 16 x 8 pixels with three samples each make 384. This is asserted first because the
        // indexes below would otherwise run past the end.
        ASSERT_EQ(samples.size(), std::size_t(16 * 8 * 3));
        // Row 2 starts at pixel 2 * 16 = 32, so x = 5 is pixel 37 and its first sample has index
        // 111. stillSample is asked for the same x, row 2 and channel 0.
        for (int x : {0, 5, 15})
            EXPECT_EQ(samples[std::size_t(3 * (2 * 16 + x))],
                      pellix::test::stillSample(sequences[i].firstPattern, x, 2, 0))
                << "item " << i << " x " << x;
    }
}

// Covers a chooser that was cancelled and a path typed wrongly: the row keeps its state instead of
// taking a path that leads nowhere.
TEST_F(ClipRelinkingTest, AChosenFileThatIsBlankOrMissingChangesNothing)
{
    Reference const a = reference(QStringLiteral("/old/A.K7Q"));
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setProjectFileMap({a.item}));
    for (QString const& value : {QString(), root() + QStringLiteral("/missing.K7Q")}) {
        // The return value says that the edit was handled, not that a file was accepted. The row
        // has to be read to learn that.
        EXPECT_TRUE(model.setData(model.index(0, 1), value, Qt::EditRole));
        EXPECT_EQ(model.index(0, 1).data().toString(), ClipRelinkingModel::NoFileSelected)
            << value.toStdString();
        EXPECT_FALSE(model.rows().first()->relinked);
    }
    // Any value would do here, as it is the display role that is refused.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // The edit role yields no value, so an editor is not handed the NoFileSelected text as if it
    // were a path.
    EXPECT_FALSE(model.index(0, 1).data(Qt::EditRole).isValid());
}

// Opposite rules for the two kinds of rows: a project keeps the path as chosen, while an import
// stores the file that the link leads to.
TEST_F(ClipRelinkingTest, ImportRowsResolveLinksAndProjectRowsKeepThem)
{
    QString const target = touch(QStringLiteral("real/B001_C001_001.K7Q"));
    QString const link = root() + QStringLiteral("/link.K7Q");
    ASSERT_TRUE(QFile::link(target, link));

    Reference const project = reference(QStringLiteral("/old/B001_C001_001.K7Q"));
    ClipRelinkingModel projectModel;
    ASSERT_TRUE(projectModel.setProjectFileMap({project.item}));
    // "link.K7Q" does not contain the recorded name. A file chosen for a particular row is taken
    // even so, unlike one met in a search.
    projectModel.setData(projectModel.index(0, 1), link, Qt::EditRole);
    EXPECT_EQ(projectModel.index(0, 1).data().toString(), link);

    auto entry = boost::make_shared<import::EditEntry>();
    entry->file = boost::make_shared<import::ImporterFileResource>();
    entry->name = QStringLiteral("B001_C001");
    import::EditEntryList entries{entry};
    ClipRelinkingModel importModel;
    ASSERT_TRUE(importModel.setImportEditEntries(&entries));
    importModel.setData(importModel.index(0, 1), link, Qt::EditRole);
    // The expectation is made canonical as well, because the temporary folder itself may be
    // reached through a link on some systems.
    EXPECT_EQ(importModel.index(0, 1).data().toString(), QFileInfo(target).canonicalFilePath());
}

// An import's event named by a tape reel has a row of its own; a slug and a found clip have none.
TEST_F(ClipRelinkingTest, AnImportsReelNamedEventHasARow)
{
    QString const tape = touch(QStringLiteral("transfers/TAPE01.K7Q"));
    auto reel = boost::make_shared<import::EditEntry>();
    reel->file = boost::make_shared<import::ImporterFileResource>();
    // The entry's name stays empty, so listName has to supply both the text of the row and the
    // name matched against "TAPE01.K7Q".
    reel->listName = QStringLiteral("TAPE01");
    auto slug = boost::make_shared<import::EditEntry>();
    slug->file = boost::make_shared<import::ImporterFileResource>();
    slug->file->linked = true;
    slug->isSlug = true;
    import::EditEntryList entries{slug, reel};
    // The slug comes first in the list but gets no row, so row 0 is the reel. Row numbers do not
    // follow the positions of the entries.
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setImportEditEntries(&entries));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("TAPE01"));
    model.relinkFile(tape);
    // relinkFile changed the row alone. This call writes the path into the entry's file and marks
    // it as linked, which is what the tool's tests get by accepting.
    model.updateFileReferences();
    EXPECT_TRUE(reel->file->linked);
    EXPECT_EQ(reel->file->getPath(), tape);
}

TEST_F(ClipRelinkingTest, OkCommitsThroughTheRelinkItemsAndCancelCommitsNothing)
{
    QString const moved = touch(QStringLiteral("new/C001_C001_001.K7Q"));
    for (bool const ok : {true, false}) {
        // Made anew for each pass, as the accepted one changes the recorded path and the second
        // pass needs the old one.
        Reference const a = reference(QStringLiteral("/old/C001_C001_001.K7Q"));
        ClipRelinkingTool tool;
        OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
            // The search succeeds in both passes, so the way the dialog is closed is the single
            // thing that can make the results differ.
            dialog->model()->relinkFrom(QStringList{root() + QStringLiteral("/new")});
            ok ? dialog->accept() : dialog->reject();
        });
        tool.onProjectLoadFileMap({a.item});
        EXPECT_EQ(driver.runs, 1);
        EXPECT_EQ(a.resource->getPath(), ok ? moved : QStringLiteral("/old/C001_C001_001.K7Q"));
    }
}

// A new path typed into its cell and ended with Return stays in the open dialog; OK then relinks to it.
TEST_F(ClipRelinkingTest, ReturnEndsATypedPathAndOkRelinksToIt)
{
    QString const moved = touch(QStringLiteral("typed/D001_C001_001.K7Q"));
    Reference const a = reference(QStringLiteral("/old/D001_C001_001.K7Q"));
    ClipRelinkingTool tool;
    // Filled inside the driver and checked after the dialog has closed, since the state right
    // after Return is gone by then.
    bool open = false;
    QString shown;
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        // Focus depends on an active window. Without this the editor might not become the
        // application's focus widget and could not be found below.
        QApplication::setActiveWindow(dialog);
        QModelIndex const cell = dialog->model()->index(0, 1);
        dialog->table()->setFocus();
        dialog->table()->setCurrentIndex(cell);
        dialog->table()->edit(cell);
        QWidget* const editor = QApplication::focusWidget();
        // If no editor opened, the dialog has to be closed here, as nothing else would end the
        // modal call and the test would hang.
        if (!qobject_cast<QLineEdit*>(editor)) {
            ADD_FAILURE() << "no editor";
            dialog->reject();
            return;
        }
        QTest::keyClicks(editor, moved);
        QTest::keyClick(editor, Qt::Key_Return);
        // Gives a close set off by Return the chance to take effect before the dialog's visibility
        // is read.
        QCoreApplication::processEvents();
        open = dialog->isVisible();
        // Read before OK is clicked, to show that Return itself put the typed path into the model.
        shown = cell.data().toString();
        TovaWidgetFactory::getOkButton(dialog->findChild<QDialogButtonBox*>())->click();
    });
    tool.onProjectLoadFileMap({a.item});
    EXPECT_EQ(driver.runs, 1);
    EXPECT_TRUE(open) << "Return closed the dialog";
    EXPECT_EQ(shown, moved);
    EXPECT_EQ(a.resource->getPath(), moved);
}

TEST_F(ClipRelinkingTest, OkRelinksABinClipWhoseFolderMoved)
{
    std::string const original = m_dir.path() + "/card";
    QString const recorded =
        QString::fromStdString(pellix::test::makeK7QClip(original, pellix::test::tinySpec(), 1));
    // The target's parent has to exist before the rename below. No touch() call has created the
    // tree folder in this test.
    QDir().mkpath(root());
    QString const moved = root() + QStringLiteral("/card");
    ASSERT_TRUE(QDir().rename(QString::fromStdString(original), moved));
    auto const lazy = boost::make_shared<TOVA::LazyClip>(recorded, 0);
    ZarnProject::RelinkItemList const items =
        ZarnProject::RelinkItemFactory::makeLazyClipRelinkItems(lazy, false);
    ASSERT_EQ(items.size(), 1);

    ClipRelinkingTool tool;
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        dialog->model()->relinkFrom(QStringList{root()});
        dialog->accept();
    });
    tool.onProjectLoadFileMap(items);
    ASSERT_EQ(driver.runs, 1);
    // Cuts the old folder off the front of the recorded path and puts the new one there. What lies
    // below the card folder is the same before and after the move.
    QString const expected = moved + recorded.mid(int(original.size()));
    EXPECT_EQ(lazy->getPath().toStdString(), expected.toStdString());
}

TEST_F(ClipRelinkingTest, ALoadWithoutRowsShowsNothingAndKeepsTheKind)
{
    ClipRelinkingTool tool;
    Reference const a = reference(QStringLiteral("/old/A.K7Q"));
    {
        // A load with one row opens the dialog and sets the kind to project, which gives the empty
        // loads below a state to keep. The braces remove this driver before the next one is set
        // up.
        OnModal<ClipRelinkingTool> driver([](ClipRelinkingTool* dialog) { dialog->reject(); });
        tool.onProjectLoadFileMap({a.item});
        EXPECT_EQ(driver.runs, 1);
    }
    OnModal<ClipRelinkingTool> driver([](ClipRelinkingTool* dialog) { dialog->reject(); });
    tool.onProjectLoadFileMap({});
    import::EditEntryList entries;
    // An empty import follows the empty project load. It must neither open the dialog nor switch
    // the kind.
    tool.onImportLoadEditEntries(&entries);
    // Leaves time for a dialog that is opened with a delay, so that zero runs means none came and
    // not that the check was too early.
    QTest::qWait(50);
    EXPECT_EQ(driver.runs, 0);
    EXPECT_EQ(tool.model()->sourceKind(), ClipRelinkingModel::SourceProject);
}

TEST_F(ClipRelinkingTest, ImportEntriesAreMarkedFoundOnlyWhenAccepted)
{
    QString const left = touch(QStringLiteral("A002.VQK/A002_C004.VDF/A002_C004_0202XY_001.K7Q"));
    QString const right = touch(QStringLiteral("A002.VQK/A002_C005.VDF/A002_C005_0202XY_001.K7Q"));
    auto entry = boost::make_shared<import::EditEntry>();
    entry->file = boost::make_shared<import::ImporterFileResource>();
    entry->rightFile = boost::make_shared<import::ImporterFileResource>();
    entry->name = QStringLiteral("A002_C004_0202XY");
    entry->rightName = QStringLiteral("A002_C005_0202XY");
    auto found = boost::make_shared<import::EditEntry>();
    found->file = boost::make_shared<import::ImporterFileResource>();
    found->file->linked = true;
    found->name = QStringLiteral("A002_C009");
    import::EditEntryList entries{entry, found};

    ClipRelinkingTool tool;
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        // Both rows come from the first entry, one for each eye. The second entry is already
        // linked and adds none.
        EXPECT_EQ(dialog->model()->rowCount(), 2);
        // Only the left file is chosen. The right one lies in another .VDF folder of the same .VQK
        // folder and is found by the search this starts.
        dialog->model()->setData(dialog->model()->index(0, 1), left, Qt::EditRole);
        dialog->accept();
    });
    tool.onImportLoadEditEntries(&entries);
    ASSERT_EQ(driver.runs, 1);
    EXPECT_TRUE(entry->file->linked);
    EXPECT_TRUE(entry->rightFile->linked);
    // The chosen file of an import row is stored with its links resolved, so the expected path is
    // resolved too.
    EXPECT_EQ(entry->file->getPath(), QFileInfo(left).canonicalFilePath());
    EXPECT_EQ(entry->rightFile->getPath(), right);
    // The entry that was linked beforehand keeps its empty path, so accepting writes nothing into
    // entries without a row.
    EXPECT_EQ(found->file->getPath(), QString());
}

TEST_F(ClipRelinkingTest, DoubleClickOnEitherColumnChoosesTheNewPath)
{
    QString const chosen = touch(QStringLiteral("pick/D001_001.K7Q"));
    Reference const a = reference(QStringLiteral("/old/D001_001.K7Q"));
    ClipRelinkingTool tool;
    // Fills the model directly, so the tool itself need not run modally and the file dialog is the
    // one modal window to drive.
    tool.model()->setProjectFileMap({a.item});
    OnModal<QFileDialog> picker([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select File"));
        dialog->selectFile(chosen);
        // As a user types it: a focused name field keeps its text through selectFile, and the listing that
        // would select the file is read on a thread of the dialog's, so accept could find nothing chosen.
        if (auto* const name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(chosen);
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Column 0 cannot be edited, yet a double click there has to open the chooser and set the new
    // path in column 1.
    tool.onTableDoubleClick(tool.model()->index(0, 0));
    ASSERT_EQ(picker.runs, 1);
    EXPECT_EQ(tool.model()->index(0, 1).data().toString(), chosen);
    EXPECT_EQ(tool.lastChosenFile(), chosen);
}

TEST_F(ClipRelinkingTest, SearchFoldersRoundTripThroughTheImportSettings)
{
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/prefs.ini"));
    QString const& ini = prefs.path;
    QString const one = root() + QStringLiteral("/one");
    QString const two = root() + QStringLiteral("/two");
    {
        // The block ends the life of this object, and with it the value reaches the file before
        // the dialog below reads it.
        QSettings seed(ini, QSettings::IniFormat);
        seed.setValue(QStringLiteral("import/import_sources"), QStringList{one});
    }
    {
        RelinkerSearchDialog dialog;
        EXPECT_EQ(dialog.getSearchDirectories(), QStringList{one});
        // Changes the list and then rejects, so the check that follows shows that edits stay
        // within the dialog until it is accepted.
        dialog.listModel()->setStringList({one, two, two});
        dialog.reject();
    }
    EXPECT_EQ(
        QSettings(ini, QSettings::IniFormat).value(QStringLiteral("import/import_sources")).toStringList(),
        QStringList{one});
    {
        RelinkerSearchDialog dialog;
        // Neither sorted nor free of duplicates: the saved list must come back in this order and
        // with the repeated folder.
        dialog.listModel()->setStringList({two, one, two});
        dialog.accept();
    }
    EXPECT_EQ(
        QSettings(ini, QSettings::IniFormat).value(QStringLiteral("import/import_sources")).toStringList(),
        (QStringList{two, one, two}));
    // A new dialog reads the file again, which closes the circle from saving back to loading.
    RelinkerSearchDialog reread;
    EXPECT_EQ(reread.getSearchDirectories(), (QStringList{two, one, two}));
}

TEST_F(ClipRelinkingTest, TheSearchButtonSearchesTheSavedFoldersOnlyWhenAccepted)
{
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/search.ini"));
    QString const& ini = prefs.path;
    QString const found = touch(QStringLiteral("mag/E001_001.K7Q"));
    QSettings(ini, QSettings::IniFormat)
        .setValue(QStringLiteral("import/import_sources"), QStringList{root() + QStringLiteral("/mag")});
    Reference const a = reference(QStringLiteral("/old/E001_001.K7Q"));
    ClipRelinkingTool tool;
    tool.model()->setProjectFileMap({a.item});
    // The rejected pass comes first. Once a search has been accepted the row holds a file, and a
    // rejected one could no longer show that it leaves the row open.
    for (bool const accept : {false, true}) {
        OnModal<RelinkerSearchDialog> driver([accept](RelinkerSearchDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search for Clips"));
            accept ? dialog->accept() : dialog->reject();
        });
        tool.onSearchClicked();
        ASSERT_EQ(driver.runs, 1);
        EXPECT_EQ(tool.model()->index(0, 1).data().toString(),
                  accept ? found : ClipRelinkingModel::NoFileSelected);
    }
}

} // namespace
