#pragma once

#include <QString>

namespace fileexport {

// What the export manager shows in a message box: the text and the box's title. Thrown by value and
// caught by reference to this root.
class FileExporterException
{
public:
    virtual ~FileExporterException() = default;
    virtual QString message() const = 0;
    virtual QString subject() const = 0;
};

class FileExporterOpenException : public FileExporterException
{
public:
    explicit FileExporterOpenException(QString const& path) : m_path(path) {}
    QString message() const override;
    QString subject() const override;

private:
    QString m_path;
};

// The document cannot hold what it was given; nothing was written.
class FileExporterRefusedException : public FileExporterException
{
public:
    FileExporterRefusedException(QString const& path, QString const& reason) : m_path(path), m_reason(reason)
    {
    }
    QString message() const override;
    QString subject() const override;

private:
    QString m_path;
    QString m_reason;
};

class FileExporterWriteException : public FileExporterException
{
public:
    FileExporterWriteException(QString const& text, int line) : m_text(text), m_line(line) {}
    QString message() const override;
    QString subject() const override;

private:
    QString m_text;
    int m_line;
};

class FileExporterFileException : public FileExporterException
{
public:
    FileExporterFileException(QString const& first, QString const& second, int line)
        : m_first(first), m_second(second), m_line(line)
    {
    }
    QString message() const override;
    QString subject() const override;

private:
    QString m_first;
    QString m_second;
    int m_line;
};

class FileExporterTimelineException : public FileExporterException
{
public:
    QString message() const override;
    QString subject() const override;
};

} // namespace fileexport
