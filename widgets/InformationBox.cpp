/*
 * Fills a CInformation box and shows it, blocking or not.
 */
#include "InformationBox.h"

#include "CInformation.h"

void ShowInformation(const QString& text)
{
    CInformation box(nullptr);
    box.SetText(text);
    box.exec();
}

void OpenInformation(QWidget* owner, const QString& text)
{
    auto* const box = new CInformation(owner);
    box->setModal(true);
    box->SetText(text);
    // Closing only hides the box, so without this closed ones would pile up under the owner.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
}
