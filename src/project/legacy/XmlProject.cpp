/*
 * Opens a legacy project from a path, a device or bytes in memory; all three end in the device
 * version. That one tells the form by the first bytes, decodes the marked form, parses the XML and
 * hands the document to a new loader, which is returned.
 */
#include "project/legacy/XmlProject.h"

#include "core/XmlNesting.h"
#include "project/legacy/XmlProjectError.h"
#include "project/legacy/XmlProjectLoader.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>

namespace {

// The Base64 text of the marked form, with every byte outside the alphabet skipped.
QByteArray decodeMarked(QByteArray const& text)
{
    QByteArray alphabet;
    alphabet.reserve(text.size());
    for (char const c : text) {
        // Padding is dropped along with line breaks, and decoding does without it: "TWE=" becomes
        // "TWE" and still gives "Ma".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
            c == '/')
            alphabet.append(c);
    }
    return QByteArray::fromBase64(alphabet);
}

void parse(QDomDocument& document, QByteArray const& xml)
{
    // The DOM parser expands entities without limit (a few kilobytes can ask for gigabytes) and recurses
    // per element: hostile documents are refused before it runs.
    QString message;
    int line = 0;
    int column = 0;
    // For the marked form, line and column count in the decoded XML, not in the file.
    if (!XmlNesting::setContent(document, xml, true, &message, &line, &column))
        throw XmlProjectParseError(message, line, column);
}

} // namespace

XmlProject::XmlProject() : QObject(nullptr) {}

boost::shared_ptr<XmlProjectLoader> XmlProject::load(QString const& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // A failed open shows up in the error state, so its result needs no separate check.
    if (file.error() != QFileDevice::NoError)
        throw XmlProjectFileIoError(file.error(), file.errorString(), file.fileName());
    QDomDocument document;
    return load(document, file);
}

boost::shared_ptr<XmlProjectLoader> XmlProject::load(QDomDocument& document, QIODevice& device)
{
    // Peeking leaves the position alone, so the second test also starts at the first byte and the
    // parser gets the XML declaration. Input that is too short, or has blanks before the
    // declaration, matches neither form.
    if (device.peek(3) == "PLX") {
        device.read(3);
        parse(document, decodeMarked(device.readAll()));
    } else if (device.peek(5) == "<?xml") {
        parse(document, device.readAll());
    } else {
        throw XmlProjectInvalidFileTypeError();
    }
    boost::shared_ptr<XmlProjectLoader> loader(new XmlProjectLoader);
    // Connected before loading, as a signal sent during the load would otherwise reach nobody.
    connect(loader.get(), &XmlProjectLoader::projectOnLoadFileMap, this, &XmlProject::projectOnLoadFileMap);
    loader->load(document);
    return loader;
}

boost::shared_ptr<XmlProjectLoader> XmlProject::loadString(QByteArray const& bytes)
{
    // QBuffer wants a pointer to a non-const array, hence the copy.
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDomDocument document;
    return load(document, buffer);
}
