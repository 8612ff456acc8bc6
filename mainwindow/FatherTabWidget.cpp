#include "FatherTabWidget.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QLabel>
#include <QVBoxLayout>

FatherTabWidget::FatherTabWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FatherTabWidget"));
    auto* layout = new QVBoxLayout(this);
    auto* welcome = new QLabel(TranslateKey(QStringLiteral("Main.Welcome, %1"))
                                   .arg(CGlobalContext::GetInstance()->m_strUserName));
    welcome->setAlignment(Qt::AlignCenter);
    layout->addWidget(welcome);
}

void FatherTabWidget::LoadPreview()
{
}
