#include "InformationBox.h"

#include "CInformation.h"

void ShowInformation(const QString& text)
{
    CInformation box(nullptr);
    box.SetText(text);
    box.exec();
}
