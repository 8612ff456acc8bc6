#include "CInformation.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CInformation::CInformation(QWidget* parent)
    : CTitleDialog(parent, true)
{
    BuildForm(AddContentForm(QStringLiteral("CInformasionClass"), QSize(311, 131)));

    SetTitle(TranslateKey("MyCtrl.Informasion"));
    m_labtext->setWordWrap(true);
    m_labpix->setPixmap(
        QPixmap(CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/Common/Warning_tip.png")));
    m_btnOk->setText(TranslateKey("MyCtrl.OK"));
    m_btnCancel->setText(TranslateKey("MyCtrl.Cancel"));
    m_btnCancel->hide();
    connect(m_btnOk, &QPushButton::clicked, this, &CInformation::btnOk_click);
    connect(m_btnCancel, &QPushButton::clicked, this, &CInformation::btnCancel_click);
    resize(325, 169);
}

void CInformation::BuildForm(QWidget* centralWidget)
{
    centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_labtext = new QLabel(centralWidget);
    m_labtext->setObjectName(QStringLiteral("labtext"));
    m_labtext->setGeometry(60, 20, 231, 81);
    m_labtext->setMaximumWidth(300);
    m_labtext->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_labtext->setScaledContents(false);
    m_labtext->setOpenExternalLinks(false);

    m_labpix = new QLabel(centralWidget);
    m_labpix->setObjectName(QStringLiteral("labpix"));
    m_labpix->setGeometry(20, 40, 34, 30);
    m_labpix->setFixedSize(34, 30);

    auto* layoutWidget = new QWidget(centralWidget);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(0, 100, 311, 25);
    auto* horizontalLayout = new QHBoxLayout(layoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_btnOk = new QPushButton(layoutWidget);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setFixedSize(75, 23);
    horizontalLayout->addWidget(m_btnOk);

    m_btnCancel = new QPushButton(layoutWidget);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setMinimumSize(75, 23);
    horizontalLayout->addWidget(m_btnCancel);
}

void CInformation::SetText(QString text)
{
    m_labtext->setText(text);
}

void CInformation::ShowCancel()
{
    m_btnCancel->show();
}

void CInformation::btnOk_click()
{
    accept();
}

void CInformation::btnCancel_click()
{
    reject();
}
