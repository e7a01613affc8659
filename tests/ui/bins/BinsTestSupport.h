// What the bin suites share: one application object with a real undo group, a private home, generated raw
// clips, and small bins and trees built from them.
#pragma once

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/WidgetApplication.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

// GoogleTest finds this overload through QString's own namespace, the global one, so a failed
// comparison prints readable text instead of the string's raw elements. It has to stay outside any
// namespace to be found.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// QApplication has to stay the first base: moc expects the QObject side first, and bases are built
// in the order listed, so the undo part starts when the application already exists.
class BinsApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    BinsApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

inline BinsApplication* binsApplication()
{
    return testapplication::shared<BinsApplication>("test_ui_bins");
}

class BinsTest : public ::testing::Test
{
protected:
    using LazyClipPtr = BinTreeModel::LazyClipPtr;
    using LazyClipList = BinTreeModel::LazyClipList;

    // Runs before the members and constructor body of a derived fixture, which may therefore
    // create widgets.
    BinsTest() { binsApplication(); }

    static void SetUpTestSuite()
    {
        // GoogleTest calls this once per suite, but the static runs its lambda once per process.
        // The directory object is never deleted, so it outlives the suites, and its removal is
        // left to removeAtExit. The home is redirected before the two initialisations below.
        static pellix::test::TempDir* const home = [] {
            auto* made = new pellix::test::TempDir;
            made->redirectHome();
            made->removeAtExit();
            return made;
        }();
        (void)home;
        AutoSaveVmkManager::Init();
        // The status is kept, so later suites check the first result without initialising the SDK
        // again.
        static int const sdk = [] {
            char const* folder = std::getenv("K7QSDKPATH");
            return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        }();
        ASSERT_EQ(sdk, 0);
    }

    void SetUp() override
    {
        // Each test gets its own stack. It has to join the group before it is made active, because
        // QUndoGroup activates members only.
        m_stack = std::make_unique<QUndoStack>();
        binsApplication()->getUndoGroup()->addStack(m_stack.get());
        binsApplication()->getUndoGroup()->setActiveStack(m_stack.get());
    }
    // A QUndoStack leaves its group when destroyed, so the shared application keeps no pointer to
    // it.
    void TearDown() override { m_stack.reset(); }

    QUndoStack& stack() { return *m_stack; }

    // A generated raw clip: its own file each call.
    boost::shared_ptr<TOVA::Clip> rawClip(uint64_t frames = 4, uint32_t width = 64, uint32_t height = 32,
                                          uint32_t fps = 24)
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.fpsNumerator = fps;
        format.width = width;
        format.height = height;
        format.sliceRows = 16;
        // The counter starts at 0 for each test, as does the directory: the first clip goes to
        // "c1", the second to "c2".
        format.clip = ++m_clips;
        std::string const folder = m_dir.path() + "/c" + std::to_string(m_clips);
        boost::shared_ptr<TOVA::Clip> clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(folder, format, frames)), 2);
        // An ASSERT cannot be used in a function that returns a value, so after a failure the
        // caller still receives the clip, which may be null.
        EXPECT_TRUE(clip && clip->is_loaded());
        return clip;
    }

    // The column of the full table with this title.
    static boost::shared_ptr<BrowserTableColumn> column(QString const& title)
    {
        static BinTableColumns const table(false);
        for (auto const& each : table.getAll())
            if (each->name() == title)
                return each;
        // The failure is recorded but does not stop the test, so the caller must expect null.
        ADD_FAILURE() << "no column " << title.toStdString();
        return nullptr;
    }

    // A lazy clip over a path that is never loaded: the tree only moves nodes.
    static LazyClipPtr node(QString const& name)
    {
        LazyClipPtr const lazy(new TOVA::LazyClip(QStringLiteral("/clips/%1.K7Q").arg(name), 0));
        lazy->internalSetName(name);
        return lazy;
    }
    static LazyClipPtr bin(QString const& name, LazyClipList const& entries = {})
    {
        boost::shared_ptr<TOVA::BinClip> const clip(new TOVA::BinClip(name));
        LazyClipPtr const lazy(new TOVA::LazyClip(clip, 0));
        // Both directions are linked: the bin lists the entry, and the entry's parent is the lazy
        // wrapper, not the BinClip inside it.
        for (LazyClipPtr const& entry : entries) {
            clip->appendClip(entry);
            entry->setParent(lazy);
        }
        return lazy;
    }
    // The entry of the view's root with this shown name; invalid when there is none.
    static QModelIndex entryOf(QAbstractItemView const& view, QString const& name)
    {
        QModelIndex const top = view.rootIndex();
        QAbstractItemModel const* const model = view.model();
        // Looks at direct children in column 0 only; of two equal names the upper row wins, and a
        // view without a model yields the invalid index.
        for (int row = 0; model && row < model->rowCount(top); ++row)
            if (model->index(row, 0, top).data().toString() == name)
                return model->index(row, 0, top);
        return QModelIndex();
    }
    // The names of a bin's entries, in order.
    static QStringList names(LazyClipPtr const& lazyBin)
    {
        QStringList out;
        for (LazyClipPtr const& entry : lazyBin->toBinClip()->getContents())
            out << entry->getName();
        return out;
    }

    pellix::test::TempDir m_dir;

private:
    std::unique_ptr<QUndoStack> m_stack;
    int m_clips = 0;
};
