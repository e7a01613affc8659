#pragma once

#include <QByteArray>
#include <QString>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

class SqliteDatabase;
class SqliteStatement;

// Named effect presets in one SQLite file: per preset the effect's class id, a name and the effect's
// session data. A preset is known by its row id. Failures are logged and answered, never thrown.
class EffectPresetDb
{
public:
    using PresetCallback = boost::function<void(QString const& name, int rowId)>;

    EffectPresetDb();
    ~EffectPresetDb();
    EffectPresetDb(EffectPresetDb const&) = delete;
    EffectPresetDb& operator=(EffectPresetDb const&) = delete;

    // Opens or creates the file, its table and index, and prepares the statements.
    bool open(QString const& path);

    // In row id order, which is the order of saving.
    void iteratePresets(QString const& classId, PresetCallback const& callback);
    // The new row id, or -1. The data is stored up to its first zero byte.
    int addPreset(QString const& classId, QString const& name, QByteArray const& data);
    // False also when the row does not exist.
    bool getData(int rowId, QString& name, QByteArray& data);
    // A missing row is no failure.
    bool removePreset(int rowId);
    bool renamePreset(int rowId, QString const& name);

private:
    boost::shared_ptr<SqliteDatabase> m_db;
    boost::shared_ptr<SqliteStatement> m_selectByClass;
    boost::shared_ptr<SqliteStatement> m_insert;
    boost::shared_ptr<SqliteStatement> m_selectByRow;
    boost::shared_ptr<SqliteStatement> m_delete;
    boost::shared_ptr<SqliteStatement> m_rename;
};
