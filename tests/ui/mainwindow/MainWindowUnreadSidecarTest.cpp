// A clip's own sidecar that does not read, met in the assembled window: the window names the file, and an
// edit of the clip asks before anything is written over it; only Overwrite replaces it.
#include "MainWindowClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainWindowUnreadSidecarTest : public MainWindowClipsTest
{
protected:
    // The text of the window's error box that holds `needle`; empty while none does.
    static QString shownError(WiredWindow& w, QString const& needle)
    {
        TovaNonModalErrorDialog* const box = Access::errorDialog(*w.window);
        if (!box || !box->isVisible())
            return {};
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains(needle))
                return label->text();
        return {};
    }
};

enum class Damage
{
    CutShort,
    FloatNotANumber
};
enum class Answer
{
    KeepAndTakeIn,
    Overwrite
};

struct Case
{
    char const* name;
    Damage damage;
    Answer answer;
};

} // namespace

// Another program's sidecar beside a clip, at 3200 K, damaged; the clip opened from the file browser and
// graded. The file is named when the clip is shown; the grade's autosave asks, and Keep and Take In leaves
// the file byte for byte (and says the clip could not take it in), while Overwrite writes the grade.
TEST_F(MainWindowUnreadSidecarTest, AnUnreadSidecarIsNamedAndNeverOverwrittenUnasked)
{
    Case const cases[] = {
        {"cut short, kept", Damage::CutShort, Answer::KeepAndTakeIn},
        {"a float that is no number, kept", Damage::FloatNotANumber, Answer::KeepAndTakeIn},
        {"cut short, overwritten", Damage::CutShort, Answer::Overwrite},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const media = rawClip(QStringLiteral("unread%1").arg(index++));
        QString sidecar;
        {
            auto const other = ClipFactory::clipWithoutVmk(media, 0);
            other->setAutoSaveEnabled(false);
            other->getLookSettings()->Kelvin().set(3200.0f);
            sidecar = other->getVmkPath(QString());
            ASSERT_TRUE(other->saveToVmk(sidecar));
        }
        QByteArray damaged = bytesOf(sidecar);
        if (c.damage == Damage::CutShort) {
            damaged.truncate(damaged.size() / 2);
        } else {
            // Every look the file holds.
            int found = 0;
            for (int at = damaged.indexOf("<kelvin "); at >= 0; at = damaged.indexOf("<kelvin ", at + 1)) {
                int const from = damaged.indexOf("value=\"", at) + 7;
                damaged.replace(from, damaged.indexOf('"', from) - from, "abc");
                ++found;
            }
            ASSERT_GT(found, 0) << damaged.toStdString();
        }
        {
            QFile out(sidecar);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(damaged), damaged.size());
        }

        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownError(w, sidecar).isEmpty(); }, 60000))
            << "the unread sidecar was not named";
        EXPECT_TRUE(shownError(w, sidecar).contains(QStringLiteral("cannot be read")));
        Access::errorDialog(*w.window)->hide();

        auto const tint = [](ClipLookSettings& look) { return double(look.Tint().get()); };
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Sidecar Changed on Disk"),
                          c.answer == Answer::Overwrite ? QStringLiteral("Overwrite")
                                                        : QStringLiteral("Keep and Take In"));
            if (c.answer == Answer::KeepAndTakeIn)
                script.answer(QStringLiteral("Sidecar Not Read"), QStringLiteral("OK"));
            ASSERT_NO_FATAL_FAILURE(typeInto(w, ColorCorrectionWidget::Tint, 7.0, tint));
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
        }
        AutoSaveVmkManager::Instance()->onQuit();
        if (c.answer == Answer::KeepAndTakeIn) {
            EXPECT_EQ(bytesOf(sidecar), damaged);
        } else {
            auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
            fresh->setAutoSaveEnabled(false);
            ASSERT_TRUE(fresh->loadVmk()) << fresh->getVmkErrorMessage().toStdString();
            EXPECT_NEAR(tint(*fresh->getLookSettings()), 7.0, 1e-4);
        }
    }
}
