#pragma once

#include <QString>

namespace import {

// What a reader throws for a file it cannot open or read; deliberately outside the standard family.
class FileImporterException
{
public:
    virtual ~FileImporterException() = default;
    virtual QString message() const = 0;
    virtual QString subject() const = 0;
};

class FileImporterOpenException : public FileImporterException
{
public:
    explicit FileImporterOpenException(QString const& path) : m_path(path) {}
    QString message() const override;
    QString subject() const override;

private:
    QString m_path;
};

class FileImporterParseException : public FileImporterException
{
public:
    FileImporterParseException(QString const& message, int line) : m_message(message), m_line(line) {}
    QString message() const override;
    QString subject() const override;
    int line() const { return m_line; }

private:
    QString m_message;
    int m_line;
};

class FileImporterFileException : public FileImporterException
{
public:
    FileImporterFileException(QString const& file, QString const& message, int line)
        : m_file(file), m_message(message), m_line(line)
    {
    }
    QString message() const override;
    QString subject() const override;

private:
    QString m_file;
    QString m_message;
    int m_line;
};

// A file read whole that yields nothing to import: refused by its name, with what it lacks.
class NothingToImportException : public FileImporterException
{
public:
    NothingToImportException(QString const& path, QString const& reason);
    QString message() const override;
    QString subject() const override;

private:
    QString m_file;
    QString m_reason;
};

} // namespace import
