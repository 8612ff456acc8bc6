#include "CViewTreeWidget.h"

CViewTreeWidget::CViewTreeWidget(int nPage, QWidget* parent)
    : QWidget(parent)
    , m_nPage(nPage)
{
    setObjectName(QStringLiteral("CViewTreeWidget"));
}
