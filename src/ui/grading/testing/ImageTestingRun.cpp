// The test half of the image testing panel: configuration files, placeholder expansion, screen dumps and
// the run of the test program.
#include "ui/grading/testing/ImageTestingWidget.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "frames/TovaZarnImage.h"
#include "ui/grading/testing/ImageTestingWidgetPrivate.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaProgressDialog.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>

#include <algorithm>

namespace {

// Indexed by ImageTestingFileType, so the order has to follow that enum's values.
char const* const extensions[] = {"csv", "bin", "jpg", "png"};

// One token that a configuration's parameter line may contain; kind decides how type is read.
// Number entries have slot -1, as no dump belongs to them.
struct Placeholder
{
    char const* text;
    enum Kind
    {
        Screen,
        Raw,
        Debayered,
        Number
    } kind;
    int type; // the dump's file type, or which number
    int slot; // where the dump path is kept
};

// In the order they are replaced.
Placeholder const placeholders[] = {
    {"<ScreenScrapedCsv>", Placeholder::Screen, ImageTestingCsv, 0},
    {"<ScreenScrapedBin>", Placeholder::Screen, ImageTestingBin, 1},
    {"<ScreenScrapedJpg>", Placeholder::Screen, ImageTestingJpeg, 2},
    {"<ScreenScrapedPng>", Placeholder::Screen, ImageTestingPng, 3},
    {"<RawCsv>", Placeholder::Raw, ImageTestingCsv, 4},
    {"<RawBin>", Placeholder::Raw, ImageTestingBin, 5},
    {"<DebayeredCsv>", Placeholder::Debayered, ImageTestingCsv, 6},
    {"<DebayeredBin>", Placeholder::Debayered, ImageTestingBin, 7},
    {"<XCoord>", Placeholder::Number, 0, -1},
    {"<YCoord>", Placeholder::Number, 1, -1},
    {"<Width>", Placeholder::Number, 2, -1},
    {"<Height>", Placeholder::Number, 3, -1},
    {"<Frames>", Placeholder::Number, 4, -1},
};

// Expects at least one flag to be true: the cases go from three missing keys down to one, and the
// last return takes the work folder to be the missing one.
QString missingKeysPhrase(bool executable, bool parameters, bool workFolder)
{
    if (executable && parameters && workFolder)
        return "executable=, parameters=, or workfolder= keyword values";
    if (executable && parameters)
        return "executable= or parameters= keyword values";
    if (executable && workFolder)
        return "executable= or workfolder= keyword values";
    if (parameters && workFolder)
        return "parameters= or workfolder= keyword values";
    if (executable)
        return "an executable= keyword value";
    if (parameters)
        return "a parameters= keyword value";
    return "a workfolder= keyword value";
}

QString textBeforeNul(QByteArray const& bytes)
{
    int const nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
}

// Takes 80 percent of the first main window found, in whole pixels: 1920 by 1080 gives 1536 by
// 864.
QSize outputViewSize()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return QSize(window->geometry().width() * 8 / 10, window->geometry().height() * 8 / 10);
    return QSize(700, 700);
}

} // namespace

QString ImageTestingWidget::executable() const
{
    return d->executable;
}
QString ImageTestingWidget::parameterLine() const
{
    return d->parameterLine;
}
QString ImageTestingWidget::workFolder() const
{
    return d->workFolder;
}
int ImageTestingWidget::frames() const
{
    return d->frames;
}

// Replaces how executeTestProgram waits. The function gets the process and a time in milliseconds,
// and returns true when the process has finished.
void ImageTestingWidget::setProcessWait(ProcessWait wait)
{
    d->wait = std::move(wait);
}

// Refills the test list at once; parseTestCfgFile also looks in this folder for an executable that
// does not exist under the path as given.
void ImageTestingWidget::setToolFolder(QString const& folder)
{
    d->toolFolder = folder;
    populateApplyToComboBox();
}

void ImageTestingWidget::populateApplyToComboBox()
{
    d->tests->clear();
    if (d->toolFolder.isEmpty())
        return;
    // The label drops the four-character ending, so blur.cfg shows as blur; the item data holds
    // the absolute path that executePreset and onTargetActivated read.
    for (QFileInfo const& file : QDir(d->toolFolder).entryInfoList({"*.cfg"}, QDir::Files))
        d->tests->addItem(file.fileName().left(file.fileName().size() - 4), file.absoluteFilePath());
}

void ImageTestingWidget::onTargetActivated(int index)
{
    TovaSettings settings;
    settings.beginGroup("testing_tool");
    settings.setValue("preset/target", d->tests->itemData(index).toString());
    settings.endGroup();
}

// Starts from the first frame's image as the fallback when no frame has the active type; with
// several matches the last one wins. An empty list keeps the image set before.
void ImageTestingWidget::setStillImageTesting(bool, bool, int activeFrameType, TOVA::FrameList frames, QSize)
{
    if (frames.isEmpty())
        return;
    boost::shared_ptr<TOVA::TovaZarnImage> image = frames.first().image;
    for (TOVA::Frame const& frame : frames)
        if (frame.frameType == activeFrameType)
            image = frame.image;
    d->screenImage = image;
}

// Runs the chosen test in steps that build on each other: parseTestCfgFile fills d,
// createParameterLine turns the parameters into a command line and prepares the dumps it names,
// and executeTestProgram starts the program. The region is read once and handed down, so the steps
// work on the same rectangle. A failed step is logged and ends the run.
void ImageTestingWidget::executePreset()
{
    int const x = getOriginX(), y = getOriginY(), w = getWidth(), h = getHeight();
    int const xMax = d->originX->maximum(), yMax = d->originY->maximum();
    d->prefix = QString("%1_x%2y%3_h%4w%5_")
                    .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd_hh-mm-ss-zzz"))
                    .arg(x)
                    .arg(y)
                    .arg(w)
                    .arg(h);
    QString const path = d->tests->currentData().toString();
    if (!parseTestCfgFile(path)) {
        Logger::Instance().log(2, "Error: Failed to parse %s", qPrintable(path));
        return;
    }
    if (!createParameterLine(x, y, w, h, xMax, yMax)) {
        Logger::Instance().log(2, "Error: Failed to build the command line from %s", qPrintable(path));
        return;
    }
    if (!executeTestProgram())
        Logger::Instance().log(8, "Error: Executing: %s %s", qPrintable(d->executable),
                               qPrintable(d->parameterLine));
}

// Gathers the values in locals and copies them to d after the last check, so a rejected file
// leaves none of its values there.
bool ImageTestingWidget::parseTestCfgFile(QString const& path)
{
    d->resetRun();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::Instance().log(2, "Error: Unable to access %s.", qPrintable(path));
        return false;
    }
    QString executable, parameters, workFolder;
    QString framesText;
    bool framesSeen = false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // The line feed goes first, because a carriage return is at the end only once it is gone.
        // A last line without an ending also works.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Keys count only in lower case at the start of a line. The first three are 11 characters
        // long with the equals sign, hence mid(11). A repeated key overrides the earlier value,
        // and other lines are skipped.
        if (line.startsWith("executable="))
            executable = line.mid(11);
        else if (line.startsWith("parameters="))
            parameters = line.mid(11);
        else if (line.startsWith("workfolder="))
            workFolder = line.mid(11);
        else if (line.startsWith("frames=")) {
            framesText = line.mid(7);
            framesSeen = true;
        }
    }
    file.close();

    if (executable.isEmpty() || parameters.isEmpty() || workFolder.isEmpty()) {
        QString const message =
            QString("Error: Test config file %1 didn't contain ").arg(path) +
            missingKeysPhrase(executable.isEmpty(), parameters.isEmpty(), workFolder.isEmpty());
        Logger::Instance().log(2, "%s.", qPrintable(message));
        return false;
    }
    // A missing frames line means 1. One that is present but empty or not a number converts to 0
    // and is rejected below, which is why framesSeen is kept apart from the text.
    int const frames = framesSeen ? framesText.toInt() : 1;
    if (frames < 1) {
        Logger::Instance().log(2, "Error: Test config file %s contains an invalid %s value, %d ",
                               qPrintable(path), "frames=", frames);
        return false;
    }
    // The path is tried as written first, then inside the tool folder: with the folder /tools, cmp
    // becomes /tools/cmp.
    if (!QFileInfo::exists(executable)) {
        QString const joined = d->toolFolder + QDir::separator() + executable;
        if (!QFileInfo::exists(joined)) {
            Logger::Instance().log(2, "Error: %s file's %s test file %s doesn't exist.", qPrintable(path),
                                   "executable=", qPrintable(joined));
            return false;
        }
        executable = joined;
    }
    // A directory can carry the executable permission too, so it is ruled out separately.
    if (!QFileInfo(executable).isExecutable() || QFileInfo(executable).isDir()) {
        Logger::Instance().log(2, "Error: %s file's %s test file %s isn't an executable file.",
                               qPrintable(path), "executable=", qPrintable(executable));
        return false;
    }
    d->executable = executable;
    d->parameters = parameters;
    d->workFolder = workFolder;
    d->frames = frames;
    return true;
}

// Only composes a path in the work folder and creates nothing. The arg call with two strings fills
// %1 and %2 in one pass; the numbers then take the remaining markers in order.
QString ImageTestingWidget::dumpPath(QString const& kind, int x, int y, int width, int height,
                                     ImageTestingFileType type) const
{
    QString const name = QString("%1_%2_rx%3ry%4_rh%5ry%6_f%7of%8")
                             .arg(d->prefix, kind)
                             .arg(x)
                             .arg(y)
                             .arg(width)
                             .arg(height)
                             .arg(1)
                             .arg(d->frames);
    return QDir(d->workFolder).filePath(name) + "." + extensions[type];
}

// Works on a copy of the parameters and replaces placeholders in table order, ignoring case and
// covering repeated ones. The dump functions are called only for placeholders that occur, so
// unused kinds cost nothing.
bool ImageTestingWidget::createParameterLine(int x, int y, int width, int height, int xMax, int yMax)
{
    d->parameterLine = d->parameters;
    // Indexed by the type field of the Number placeholders, 0 to 4.
    int const numbers[] = {x, y, width, height, d->frames};
    for (Placeholder const& placeholder : placeholders) {
        QString const text = QString::fromLatin1(placeholder.text);
        if (!d->parameterLine.contains(text, Qt::CaseInsensitive))
            continue;
        auto const type = ImageTestingFileType(placeholder.type);
        switch (placeholder.kind) {
        case Placeholder::Screen:
            if (!createScreenScrapedFile(x, y, width, height, d->frames, type, xMax, yMax)) {
                Logger::Instance().log(2, "Error: Unable to create a %s screen image file.",
                                       extensions[type]);
                return false;
            }
            break;
        case Placeholder::Raw:
            createRawFile(x, y, width, height, d->frames, type, xMax, yMax);
            break;
        case Placeholder::Debayered:
            createDebayeredFile(x, y, width, height, d->frames, type, xMax, yMax);
            break;
        case Placeholder::Number:
            d->parameterLine.replace(text, QString::number(numbers[placeholder.type]), Qt::CaseInsensitive);
            // Skips the path replacement below, which would index dumpPaths with slot -1.
            continue;
        }
        // The quotes keep a path with spaces together as one argument when executeTestProgram
        // splits the line.
        d->parameterLine.replace(text, "\"" + d->dumpPaths[std::size_t(placeholder.slot)] + "\"",
                                 Qt::CaseInsensitive);
    }
    return true;
}

bool ImageTestingWidget::createRawFile(int x, int y, int width, int height, int, ImageTestingFileType type,
                                       int, int)
{
    d->dumpPaths[type == ImageTestingBin ? 5 : 4] = dumpPath("Raw", x, y, width, height, type);
    return true;
}

bool ImageTestingWidget::createDebayeredFile(int x, int y, int width, int height, int,
                                             ImageTestingFileType type, int, int)
{
    d->dumpPaths[type == ImageTestingBin ? 7 : 6] = dumpPath("Debayered", x, y, width, height, type);
    return true;
}

// Maps the region from the source size, given by xMax and yMax, to the size of the decoded picture
// and has writeScreenRegion write it.
bool ImageTestingWidget::createScreenScrapedFile(int x, int y, int width, int height, int,
                                                 ImageTestingFileType type, int xMax, int yMax)
{
    boost::shared_ptr<TOVA::TovaZarnImage> const image = d->screenImage;
    if (!image) {
        Logger::Instance().log(2, "Error: No screen image to scrape.");
        return false;
    }
    if (image->isDecoding() || !image->isDecodeOk()) {
        Logger::Instance().log(2, "Error: The screen image is invalid.");
        return false;
    }
    if (xMax <= 0 || yMax <= 0) {
        Logger::Instance().log(2, "Error: The source size is 0, so the region cannot be scaled.");
        return false;
    }
    // Source pixels to the picture's pixels, truncated, and kept inside it.
    auto const iw = quint64(std::max(0, image->getImageWidth()));
    auto const ih = quint64(std::max(0, image->getImageHeight()));
    // Multiplying before dividing keeps the precision: x 100 in a source 1920 wide falls on 50 in
    // a picture 960 wide. Negative input counts as 0, as it would otherwise wrap to a huge
    // unsigned value.
    quint64 rx = quint64(std::max(0, x)) * iw / quint64(xMax);
    quint64 ry = quint64(std::max(0, y)) * ih / quint64(yMax);
    quint64 const rw = std::min(quint64(std::max(0, width)) * iw / quint64(xMax), iw);
    quint64 const rh = std::min(quint64(std::max(0, height)) * ih / quint64(yMax), ih);
    // rw is at most iw, so the subtraction cannot wrap. The region is moved and keeps its size:
    // with iw 960, rx 900 and rw 100, rx becomes 860.
    if (rx + rw > iw)
        rx = iw - rw;
    if (ry + rh > ih)
        ry = ih - rh;
    QString const path = dumpPath("ScreenScraped", int(rx), int(ry), int(rw), int(rh), type);
    unsigned long size = 0;
    if (!image->getDecodeBuffer(size))
        return true;
    if (!writeScreenRegion(path, type, int(rx), int(ry), int(rw), int(rh)))
        return false;
    // The file type itself is the slot here, so its values must agree with slots 0 to 3 of the
    // placeholder table.
    d->dumpPaths[std::size_t(type)] = path;
    return true;
}

// Expects a screen image and a region inside it, as createScreenScrapedFile arranges. Pixels are
// taken to lie row after row without padding, so the one at row r and column c starts at (iw * r +
// c) * pixelBytes.
bool ImageTestingWidget::writeScreenRegion(QString const& path, ImageTestingFileType type, int rx, int ry,
                                           int rw, int rh)
{
    TOVA::TovaZarnImage& image = *d->screenImage;
    unsigned long size = 0;
    auto const* buffer = reinterpret_cast<unsigned char const*>(image.getDecodeBuffer(size));
    quint64 const iw = quint64(image.getImageWidth());
    quint64 const pixelBytes = quint64(image.getNumChannels()) * quint64(image.getBytesPerChannel());
    // Every pixel read must lie in the buffer, and the dumps take three bytes of each.
    if (!buffer || pixelBytes < 3 || iw * quint64(image.getImageHeight()) * pixelBytes > size) {
        Logger::Instance().log(2, "Error: The screen image buffer does not hold its picture.");
        return false;
    }

    if (type == ImageTestingJpeg || type == ImageTestingPng) {
        // Each pixel through its own type's layout: the buffer is not always 32 bits a pixel.
        QImage region(rw, rh, QImage::Format_RGB32);
        for (int row = 0; row < rh; ++row)
            for (int column = 0; column < rw; ++column)
                region.setPixelColor(
                    column, row,
                    image.getRGB(int((iw * quint64(ry + row) + quint64(rx + column)) * pixelBytes)));
        if (!region.save(path, type == ImageTestingJpeg ? "JPG" : "PNG")) {
            Logger::Instance().log(2, "Error: Unable to save image to %s.", qPrintable(path));
            return false;
        }
        return true;
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Logger::Instance().log(2, "Error: Unable to open %s.", qPrintable(path));
        return false;
    }
    for (int row = ry; row < ry + rh; ++row) {
        unsigned char const* p = buffer + (iw * quint64(row) + quint64(rx)) * pixelBytes;
        QByteArray line;
        for (int column = 0; column < rw; ++column, p += pixelBytes) {
            if (type == ImageTestingBin) {
                // Four fixed bytes, then the pixel's first three bytes in buffer order. The length
                // is passed because the record contains zero bytes, which would end a plain
                // string.
                char const record[7] = {0, 0, 0, 3, char(p[0]), char(p[1]), char(p[2])};
                line.append(record, 7);
            } else {
                if (column > 0)
                    line.append(',');
                // Two hexadecimal digits a byte: 255, 0 and 16 give ff,00,10. With the comma added
                // between pixels, a row has 3 * rw fields.
                line.append(QString::asprintf("%02x,%02x,%02x", p[0], p[1], p[2]).toLatin1());
            }
        }
        if (type == ImageTestingCsv)
            line.append('\n');
        file.write(line);
    }
    return true;
}

// Shows the program's output in a dialog while polling, and stays until the user dismisses the
// dialog. True means that the wait reported an end in time; the exit code is not looked at. False
// covers both an abort and a timeout.
bool ImageTestingWidget::executeTestProgram()
{
    QString const command = d->executable + " " + d->parameterLine;
    TovaScrollingProgressDialog dialog(QString(), tr("cancel"), 0, 3, this);
    dialog.setWindowTitle(command);
    auto* text = new QTextEdit(&dialog);
    text->setReadOnly(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dialog.setLabel(text);
    QSize const viewSize = outputViewSize();
    text->setFixedSize(viewSize);
    dialog.setFixedSize(viewSize.width() + 30, viewSize.height() + 100);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.show();
    // The caller's event loop is blocked during this function, so events are pumped by hand; the
    // dialog could otherwise not be relied on to paint or to notice a click on cancel.
    QCoreApplication::processEvents();

    // The arguments are the line's words, quotes grouping; no shell takes part.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(d->executable, QProcess::splitCommand(d->parameterLine));

    enum Outcome
    {
        Finished,
        Aborted,
        TimedOut
    } outcome = TimedOut;
    QString output;
    // readAll returns what is new since the last call, hence the growing output string. The event
    // pass lets a cancel click register before wasCanceled is asked.
    auto show = [&] {
        output += textBeforeNul(process.readAll());
        text->setPlainText(output);
        QCoreApplication::processEvents();
    };
    // 300 polls of 1000 ms give the program about five minutes. If they run out, outcome keeps its
    // starting value TimedOut.
    for (int poll = 0; poll < 300; ++poll) {
        if (d->wait(process, 1000)) {
            outcome = Finished;
            break;
        }
        dialog.setValue(1);
        show();
        if (dialog.wasCanceled()) {
            Logger::Instance().log(2, "Warning: User aborted %s", qPrintable(command));
            outcome = Aborted;
            break;
        }
    }
    dialog.setValue(2);
    show();
    if (outcome == Aborted) {
        Logger::Instance().log(2, "Warning: Aborting %s", qPrintable(command));
        process.kill();
        process.waitForFinished(5000);
    }
    // In the order of Outcome, which is the index.
    char const* const outcomes[] = {"Finished", "Aborted", "Failed: Test timed out!"};
    Logger::Instance().log(2, "%s: %s\n%s\n%s", outcomes[outcome], qPrintable(d->executable),
                           qPrintable(command), qPrintable(output));

    dialog.setCancelButtonText(tr("OK"));
    // With auto reset on, reaching the maximum of 3 would reset the dialog before the user could
    // read the output.
    dialog.setAutoReset(false);
    dialog.setValue(3);
    // The cancel button, now labelled OK, ends this loop; the sleep keeps it from spinning at full
    // load.
    while (!dialog.wasCanceled()) {
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }
    // After a timeout the process may still be running. kill() does not wait for the end, so up to
    // 5 seconds are allowed for it.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return outcome == Finished;
}
