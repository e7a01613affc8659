/*
 * Finds a control's icon by its object name in a table built into the program, and loads it from
 * the compiled-in resources. apply() goes through find() and icon(), which registers the resources
 * before it reads a file. Rows marked as mirrored get their icon wrapped in an engine that flips
 * whatever the source icon draws.
 */
#include "ui/widgets/TovaIconTable.h"

#include <QAbstractButton>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QVariant>

#include <cstring>

// Declared outside the unnamed namespace, since the definition it must link to is a global
// function.
int qInitResources_tova_icons();

namespace {

constexpr TovaIconTable::Row Rows[] = {
#include "tova_icons_rows.inc"
};

// Draws another icon mirrored left to right (the reverse of a forward picture).
class MirroredIconEngine : public QIconEngine
{
public:
    explicit MirroredIconEngine(QIcon source) : m_source(std::move(source)) {}

    void paint(QPainter* painter, QRect const& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->save();
        // Flipping negates x, so the origin moves first to keep the picture inside its rectangle:
        // with x = 10 and width 20 the shift is 40, and the edges 10 and 30 land on 30 and 10.
        painter->translate(2 * rect.x() + rect.width(), 0);
        painter->scale(-1, 1);
        m_source.paint(painter, rect, Qt::AlignCenter, mode, state);
        painter->restore();
    }

    QPixmap pixmap(QSize const& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap const source = m_source.pixmap(size, mode, state);
        if (source.isNull())
            return source;
        QPixmap mirrored = QPixmap::fromImage(source.toImage().mirrored(true, false));
        // The ratio is set again so that a pixmap for a scaled screen keeps its logical size.
        mirrored.setDevicePixelRatio(source.devicePixelRatio());
        return mirrored;
    }

    QSize actualSize(QSize const& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return m_source.availableSizes(mode, state);
    }

    QIconEngine* clone() const override { return new MirroredIconEngine(m_source); }
    QString key() const override { return QStringLiteral("TovaMirroredIconEngine"); }

private:
    QIcon m_source;
};

} // namespace

void TovaIconTable::registerResource()
{
    // Registering again would be harmless; this runs on every look-up that needs a file.
    static bool const registered = [] {
        // A function's static is initialized once, even when several threads call at the same
        // time.
        qInitResources_tova_icons();
        return true;
    }();
    (void)registered;
}

std::span<TovaIconTable::Row const> TovaIconTable::rows()
{
    return Rows;
}

TovaIconTable::Row const* TovaIconTable::find(QString const& objectName)
{
    if (objectName.isEmpty())
        return nullptr;
    QByteArray const name = objectName.toLatin1();
    for (Row const& row : Rows) {
        // The comparison is case-sensitive, and the first matching row wins if a name occurs
        // twice.
        if (std::strcmp(row.objectName, name.constData()) == 0)
            return &row;
    }
    return nullptr;
}

QString TovaIconTable::resourcePath(char const* icon)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon));
}

QIcon TovaIconTable::icon(Row const& row)
{
    registerResource();
    QIcon icon;
    icon.addFile(resourcePath(row.icon), QSize(), QIcon::Normal, QIcon::Off);
    // Without a file for the On state, QIcon falls back to the Off picture.
    if (row.checkedIcon[0] != '\0')
        icon.addFile(resourcePath(row.checkedIcon), QSize(), QIcon::Normal, QIcon::On);
    // Without Qt's SVG plug-ins the files load as nothing: better no icon than a blank one.
    if (icon.pixmap(16, 16).isNull())
        return QIcon();
    // Wrapped after both files are added, so the checked picture is mirrored too. The new QIcon
    // owns the engine.
    if (row.mirrored)
        return QIcon(new MirroredIconEngine(icon));
    return icon;
}

void TovaIconTable::apply(QAbstractButton* button)
{
    Row const* row = find(button->objectName());
    if (!row)
        return;
    button->setIcon(icon(*row));
    // Set before the polishing below, which evaluates the style sheet's selectors against it.
    button->setProperty("tableIcon", true);
    // A control already polished picks up the style sheet's rules for the property only when polished again.
    if (button->testAttribute(Qt::WA_WState_Polished)) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}
