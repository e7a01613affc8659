#pragma once

#include <QFileDevice>
#include <QString>

// The errors of the legacy project format, thrown by value and caught by reference to the base.
class XmlProjectError
{
public:
    virtual ~XmlProjectError() = default;
    virtual QString getErrorMessage() const = 0;
    virtual QString getErrorSubject() const = 0;
};

class XmlProjectGeneralError : public XmlProjectError
{
public:
    XmlProjectGeneralError(QString const& message, QString const& subject);
    QString getErrorMessage() const override { return m_message; }
    QString getErrorSubject() const override { return m_subject; }

private:
    QString m_message;
    QString m_subject;
};

class XmlProjectInvalidFileTypeError : public XmlProjectGeneralError
{
public:
    XmlProjectInvalidFileTypeError();
};

class XmlProjectFileIoError : public XmlProjectError
{
public:
    XmlProjectFileIoError(QFileDevice::FileError code, QString const& deviceError, QString const& fileName);
    // The text for the code with the file name, then the device's text and the code; empty for code 0 and
    // codes the device does not know.
    QString getErrorMessage() const override;
    QString getErrorSubject() const override { return QStringLiteral("File Error"); }
    QFileDevice::FileError getErrorCode() const { return m_code; }

private:
    QFileDevice::FileError m_code;
    QString m_deviceError;
    QString m_fileName;
};

class XmlProjectParseError : public XmlProjectError
{
public:
    XmlProjectParseError(QString const& message, int line, int column);
    QString getErrorMessage() const override;
    QString getErrorSubject() const override { return QStringLiteral("Xml Parse Error"); }

private:
    QString m_message;
    int m_line;
    int m_column;
};
