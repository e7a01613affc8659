#include "ui/export/settings/FcpXmlOptions.h"

#include <QCheckBox>

namespace FcpXmlOptions {

bool apply(QCheckBox const* fcpXml, QCheckBox const* fcpxXml, QCheckBox* sendToFcp, QCheckBox* framing)
{
    bool const xml = fcpXml->isChecked() || fcpxXml->isChecked();
    for (QCheckBox* box : {framing, sendToFcp}) {
        if (!xml)
            box->setChecked(false);
        box->setEnabled(xml);
    }
    return xml;
}

} // namespace FcpXmlOptions
