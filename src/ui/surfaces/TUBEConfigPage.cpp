/*
 * Builds a static page of two labels, a notice and a clickable web link; it reads and writes no
 * preferences.
 */
#include "ui/surfaces/TUBEConfigPage.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QLabel>
#include <QVBoxLayout>

namespace TangentTUBE {

namespace {
// The panel maker's site; the address is shown as the link's text.
char const panelMakerSite[] = "https://tangent-panels.example/";
} // namespace

TUBEConfigPage::TUBEConfigPage(QWidget* parent) : DeviceConfigPage(parent)
{
    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(TovaWidgetFactory::newLabel(tr("Configuration not available within Pellix Pro.")));
    // One arg call fills both %1 places, so the link's target and its visible text cannot differ.
    QLabel* const link = TovaWidgetFactory::newLabel(
        tr("<style>a { color: rgb(255,128,0); }</style>See <a href=\"%1\">%1</a> for more information on the "
           "TUBE Mapper configuration software.")
            .arg(QLatin1String(panelMakerSite)));
    link->setTextFormat(Qt::RichText);
    // Qt opens a clicked link in the desktop's browser itself, so no linkActivated handler is
    // needed.
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setWordWrap(true);
    layout->addWidget(link);
}

} // namespace TangentTUBE
