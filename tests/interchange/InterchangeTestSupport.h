#pragma once
// Progress callbacks, files and folder trees for the edit-list reader tests.

#include "interchange/EditEntry.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace pellix::test {

// The import's progress dialog: it records the label texts and answers "cancelled" from the n-th
// question on (never with a negative n).
class TestProgress
{
    // Plain functions: GCC takes the empty functor of a captureless lambda in a boost::function for
    // uninitialised bytes once a unity batch inlines it.
    static void noStep() {}
    static void noValue(int) {}
    static void noRange(int, int) {}

public:
    TestProgress()
    {
        progress.valueInc = &noStep;
        progress.setValue = &noValue;
        progress.setRange = &noRange;
        progress.setLabelText = [this](QString const& text) { labels.append(text); };
        progress.checkCanceled = [this] { return cancelFrom >= 0 && ++questions > cancelFrom; };
    }
    TestProgress(TestProgress const&) = delete;
    TestProgress& operator=(TestProgress const&) = delete;

    import::Progress progress;
    QStringList labels;
    int cancelFrom = -1;
    int questions = 0;
};

// A folder tree under a temporary folder; files are made with the given size (their bytes are zero).
class FileTree
{
public:
    QString root() const { return QString::fromStdString(m_dir.path()); }
    QString path(QString const& relative) const { return root() + QLatin1Char('/') + relative; }

    QString write(QString const& relative, QByteArray const& bytes) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
        return file;
    }
    QString make(QString const& relative, int size = 0) const
    {
        return write(relative, QByteArray(size, '\0'));
    }
    QString folder(QString const& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

private:
    TempDir m_dir;
};

inline boost::shared_ptr<import::EditEntry> namedEntry(QString const& name)
{
    auto entry = boost::make_shared<import::EditEntry>();
    entry->name = name;
    entry->file = boost::make_shared<import::ImporterFileResource>();
    return entry;
}

// A path "a/b/c" of `levels` folders below the root's "base" folder.
inline QString nestedFolders(int levels)
{
    QString path = QStringLiteral("base");
    for (int i = 1; i <= levels; ++i)
        path += QStringLiteral("/d%1").arg(i);
    return path;
}

// The bytes of a fixture under tests/interchange/data, written as another editing application writes it.
inline QByteArray interchangeFixture(QString const& name)
{
    QFile file(QStringLiteral(INTERCHANGE_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

} // namespace pellix::test
