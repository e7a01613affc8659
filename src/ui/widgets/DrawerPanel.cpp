/*
 * Turns the folding panel on its side by mapping the superior axis to width and the inferior axis
 * to height. The title bar is a column that centres a label and a collapse button between two
 * stretches, and the label paints a picture that setText() has rendered in advance. The scroll
 * pane owns one such panel without a title bar, and the window variant makes the panel itself a
 * top-level window with a wider, movable title bar.
 */
#include "ui/widgets/DrawerPanel.h"

#include "ui/widgets/TovaPushButton.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

DrawerPanel::DrawerPanel(QWidget* parent) : FoldingPanel(parent)
{
    setTitleBar(new DrawerTitleBar(this));
}

DrawerPanel::DrawerPanel(FoldingTitleBar* titleBar, QWidget* parent) : FoldingPanel(parent)
{
    setTitleBar(titleBar);
}

void DrawerPanel::setFixedInferiorOf(QWidget* widget, int size)
{
    widget->setFixedHeight(size);
}

void DrawerPanel::setMaximumInferiorOf(QWidget* widget, int size)
{
    widget->setMaximumHeight(size);
}

void DrawerPanel::moveWidgetTo(QWidget* widget, int superiorPosition, int inferiorPosition)
{
    widget->move(superiorPosition, inferiorPosition);
}

int DrawerPanel::inferiorOf(QWidget const* widget) const
{
    return widget->height();
}

int DrawerPanel::superiorOf(QWidget const* widget) const
{
    return widget->width();
}

void DrawerPanel::setInferiorOf(QWidget* widget, int size)
{
    widget->resize(widget->width(), size);
}

void DrawerPanel::setSuperiorOf(QWidget* widget, int size)
{
    widget->resize(size, widget->height());
}

DrawerTitleBarLabel::DrawerTitleBarLabel(QWidget* parent) : QWidget(parent), m_picture(size())
{
    m_picture.fill(Qt::black);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont DrawerTitleBarLabel::titleFont()
{
    // The static runs the lambda once, so the font is registered on the first call only. That call
    // needs a running QGuiApplication, as the font database does.
    static QString const family = [] {
        QString const name = QStringLiteral("ITC Stone Sans Semibold");
        // The face is shipped under that name; the font file carries its own family name, so the name the
        // titles use is mapped onto it.
        int const id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/ITCStoneSansSemibold.ttf"));
        // A font that fails to load has the id -1 and gives an empty list. No substitution is made
        // then, and Qt's font matching picks a face for the name.
        QStringList const families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            QFont::insertSubstitution(name, families.first());
        }
        return name;
    }();
    QFont font(family);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

void DrawerTitleBarLabel::setText(QString const& text)
{
    m_text = text;
    QFont const font = titleFont();
    QRect const bounds = QFontMetrics(font).boundingRect(text);
    // Height and width change places because the text is turned: bounds 80 wide and 15 high make a
    // label 15 wide and 80 high.
    setFixedSize(bounds.height(), bounds.width());

    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is read below.
        QPainter painter(&image);
        painter.setPen(QColor(102, 102, 102, 255));
        painter.setFont(font);
        painter.rotate(90);
        painter.drawText(0, 0, text);
    }
    m_picture = QPixmap(size());
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    // Mirroring on both axes is a half turn. Added to the 90 degrees above it makes 270, so text
    // that ran downwards now reads upwards.
    painter.drawImage(0, 0, image.mirrored(true, true));
    update();
}

void DrawerTitleBarLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

DrawerTitleBar::DrawerTitleBar(QWidget* parent)
    : FoldingTitleBar(parent), m_label(new DrawerTitleBarLabel), m_column(new QVBoxLayout(this)),
      m_button(new TovaCollapseButtonVertical)
{
    m_button->setChecked(false);
    setFixedWidth(m_width);
    // The click is only passed on as the title bar's own signal; onCollapsed() is what sets the
    // button to a given state.
    connect(m_button, &QAbstractButton::clicked, this, &FoldingTitleBar::clicked);
    m_column->setContentsMargins(0, 0, 0, 10);
    m_column->addStretch(1);
    m_column->addWidget(m_label);
    m_column->addWidget(m_button);
    m_column->addStretch(1);
}

void DrawerTitleBar::setTitleText(QString const& text)
{
    m_label->setText(text);
}

void DrawerTitleBar::updateLayout()
{
    // activate() lays the column out now instead of at the next event loop pass. With updates off
    // meanwhile, the moved widgets are repainted together.
    setUpdatesEnabled(false);
    m_column->activate();
    setUpdatesEnabled(true);
}

void DrawerTitleBar::addWidgetToCorner(QWidget* widget)
{
    // Lands after the second stretch, so the widget sits at the bottom end while the label and
    // button stay between the stretches.
    m_column->addWidget(widget);
    updateLayout();
}

void DrawerTitleBar::addSpacingToCorner(int size)
{
    m_column->addSpacing(size);
    updateLayout();
}

void DrawerTitleBar::insertWidget(int index, QWidget* widget)
{
    // The index counts stretches too: at first 0 is the upper stretch, 1 the label, 2 the button
    // and 3 the lower stretch, so 1 inserts just above the label.
    m_column->insertWidget(index, widget);
    updateLayout();
}

void DrawerTitleBar::insertSpacing(int index, int size)
{
    m_column->insertSpacing(index, size);
    updateLayout();
}

void DrawerTitleBar::setCollapseButtonVisible(bool visible)
{
    m_button->setVisible(visible);
}

void DrawerTitleBar::setSuperior(int size)
{
    m_width = size;
    setFixedWidth(size);
}

void DrawerTitleBar::setInferiorMargin(int margin)
{
    // The margin is added to the 10 pixels the constructor sets, so 20 gives 30.
    m_column->setContentsMargins(0, 0, 0, margin + 10);
    m_column->activate();
}

void DrawerTitleBar::onCollapsed(bool collapsed)
{
    m_button->setChecked(collapsed);
}

DrawerScrollPane::DrawerScrollPane(QWidget* parent) : QScrollArea(parent), m_panel(new DrawerPanel)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_panel->setTitleBarEnabled(false);
    m_panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Reparents the panel into the viewport, which drops its window type, and makes the scroll
    // area its owner. Setting the window flags after this would make the panel a separate window
    // again.
    setWidget(m_panel);
}

void DrawerScrollPane::addWidget(QWidget* widget)
{
    m_panel->addWidget(widget, true);
}

void DrawerScrollPane::fitPanel()
{
    // Worked out once from the current sizes, so call it again after the pane changes height: 300
    // with a scroll bar of 15 gives 280.
    m_panel->setFixedHeight(height() - horizontalScrollBar()->height() - 5);
}

DrawerWindow::DrawerWindow(QWidget* parent) : DrawerPanel(parent)
{
    setWindowFlags(FoldingPanelWindowUtilities::getWindowFlags());
    FoldingPanelWindowUtilities::setAttributes(this);
    titleBar()->setMovable(true);
    titleBar()->setSuperior(25);
}

void DrawerWindow::setPercentOfScreen(double fraction)
{
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    setFixedHeight(static_cast<int>(area.height() * fraction));
}

void DrawerWindow::centerOnScreen()
{
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    // Uses the height the window has now, so call setPercentOfScreen() first.
    move(area.left(), (area.height() - height()) / 2);
}

void DrawerWindow::closeEvent(QCloseEvent* event)
{
    FoldingPanelWindowUtilities::handleCloseEvent(this, event);
}
