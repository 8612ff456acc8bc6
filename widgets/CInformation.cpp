/*
 * Shows a message in a form laid out by fixed coordinates, which grows only when the text needs
 * more room than the standard area. The constructor builds the form and hides Cancel; SetText then
 * fills the label and has FitText measure it and move the button row and the box edges by the same
 * growth. The buttons end the dialog through accept and reject.
 */
#include "CInformation.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The form's width, text area and button row top, and the box's size, for a text that fits.
constexpr int kFormWidth = 311;
constexpr QRect kTextArea(60, 20, 231, 81);
constexpr int kButtonRowTop = 100;
constexpr QSize kBoxSize(325, 169);
// A height no wrapped text reaches, to measure it in.
constexpr int kUnboundedHeight = 100000;

} // namespace

CInformation::CInformation(QWidget* parent)
    : CTitleDialog(parent, true)
{
    // Comes first, because the lines below use the labels and buttons it creates.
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
    resize(kBoxSize);
}

void CInformation::BuildForm(QWidget* centralWidget)
{
    centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_labtext = new QLabel(centralWidget);
    m_labtext->setObjectName(QStringLiteral("labtext"));
    m_labtext->setGeometry(kTextArea);
    // FitText reads this maximum back as the widest the text may become.
    m_labtext->setMaximumWidth(300);
    m_labtext->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_labtext->setScaledContents(false);
    m_labtext->setOpenExternalLinks(false);

    m_labpix = new QLabel(centralWidget);
    m_labpix->setObjectName(QStringLiteral("labpix"));
    m_labpix->setGeometry(20, 40, 34, 30);
    m_labpix->setFixedSize(34, 30);

    m_buttonRow = new QWidget(centralWidget);
    m_buttonRow->setObjectName(QStringLiteral("layoutWidget"));
    m_buttonRow->setGeometry(0, kButtonRowTop, kFormWidth, 25);
    auto* horizontalLayout = new QHBoxLayout(m_buttonRow);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer takes the spare width, which keeps the buttons at the right end of the
    // row.
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_btnOk = new QPushButton(m_buttonRow);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setFixedSize(75, 23);
    horizontalLayout->addWidget(m_btnOk);

    m_btnCancel = new QPushButton(m_buttonRow);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setMinimumSize(75, 23);
    horizontalLayout->addWidget(m_btnCancel);
}

void CInformation::SetText(QString text)
{
    m_labtext->setText(text);
    FitText();
}

void CInformation::FitText()
{
    // The skin's style sheet may set the text's font.
    m_labtext->ensurePolished();
    const QRect wrapped = QFontMetrics(m_labtext->font())
                              .boundingRect(QRect(0, 0, kTextArea.width(), kUnboundedHeight), Qt::TextWordWrap,
                                            m_labtext->text());
    // A word that cannot wrap, such as a path, widens the text up to the label's maximum; more
    // lines than the area holds make it taller.
    const int width = qBound(kTextArea.width(), wrapped.width(), m_labtext->maximumWidth());
    // Measured for the width just chosen, since a wider label may need fewer lines.
    const int height = qMax(kTextArea.height(), m_labtext->heightForWidth(width));
    // Growth over the standard area, never negative: a label of 280 by 121 grows by 49 by 40,
    // which puts the button row at 140 and makes the box 374 by 209.
    const QSize grown(width - kTextArea.width(), height - kTextArea.height());
    m_labtext->setGeometry(QRect(kTextArea.topLeft(), QSize(width, height)));
    m_buttonRow->setGeometry(0, kButtonRowTop + grown.height(), kFormWidth + grown.width(), m_buttonRow->height());
    // Starts from the constants and not from the present size, so a shorter text set later shrinks
    // the box again.
    resize(kBoxSize + grown);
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
