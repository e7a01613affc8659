#pragma once

#include "project/legacy/XmlProjectError.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>

class ClipLookSettings;
class AtomicSaveFile;
class QIODevice;
class QXmlStreamWriter;

// A look that the camera cannot take.
class InvalidLookError : public XmlProjectError
{
public:
    explicit InvalidLookError(QString const& message) : m_message(message) {}
    QString getErrorMessage() const override { return m_message; }
    QString getErrorSubject() const override { return QStringLiteral("Error Exporting to Camera"); }

private:
    QString m_message;
};

class SimpleError : public XmlProjectError
{
public:
    SimpleError(QString const& message, QString const& subject) : m_message(message), m_subject(subject) {}
    QString getErrorMessage() const override { return m_message; }
    QString getErrorSubject() const override { return m_subject; }

private:
    QString m_message;
    QString m_subject;
};

// The pad that scrambles camera look files: byte i of the document is combined with byte i % 1024.
using OTPKeyTable = std::array<std::uint8_t, 1024>;
OTPKeyTable const& OTPKey();

// Writes the graded look as a camera look file: an XML document of 33 camera parameters, scrambled with the
// pad. Every failure throws an XmlProjectError.
class CameraLookXmlExporter
{
public:
    // Replaces the file whole; a failed write leaves no file (or the one that was there).
    static void exportToFile(QString const& path, boost::shared_ptr<ClipLookSettings> const& look);
    static void exportEncryptedToDevice(QIODevice& device, boost::shared_ptr<ClipLookSettings> const& look);
    static void exportToDevice(QIODevice& device, boost::shared_ptr<ClipLookSettings> const& look);

    // The same combination both ways.
    static void scramble(QByteArray& bytes);

    static void checkFileError(AtomicSaveFile const& file);
    static void checkFloatRange(double value, double minimum, double maximum, QString const& name);

private:
    static void writeParam(QXmlStreamWriter& writer, QString const& name, QString const& type,
                           QString const& value);
    static void writeFloatParam(QXmlStreamWriter& writer, QString const& name, double value);
    static void writeIntParam(QXmlStreamWriter& writer, QString const& name, double value);
    static void writeBoolParam(QXmlStreamWriter& writer, QString const& name, bool value);
};
