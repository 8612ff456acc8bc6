/*
 * Does all its set-up in the constructor; after that, the code here only repaints. Two ways of
 * placing things are mixed: a nested form lays out the two labels, while the picture, the spinner
 * and the painted text stand at fixed pixel positions that no layout moves. The one pixmap loaded
 * in the constructor gives the window its size and shape, and paintEvent draws it again on each
 * repaint.
 */
#include "CLogining.h"

#include "CGlobalContext.h"
#include "CWaitingDialog.h"
#include "SkinStyleSheet.h"
#include "WindowShape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A row holding the widget between two expanding spacers.
QHBoxLayout* Centred(QWidget* widget)
{
    // The row has no parent yet; the column's addLayout takes it over, so each result must be
    // added to a layout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}
} // namespace

CLogining::CLogining(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CLogining"));
    const CGlobalContext* context = CGlobalContext::GetInstance();

    // Made without a parent, so for now it is a window of its own; m_layout->addWidget below turns
    // it into a plain child that this dialog deletes.
    auto* form = new QDialog;
    form->setObjectName(QStringLiteral("CLoginingForm"));
    form->resize(754, 478);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* central = new QWidget(form);
    central->setObjectName(QStringLiteral("centralWidget"));
    grid->addWidget(central, 0, 0);
    auto* column = new QVBoxLayout(central);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    column->addSpacerItem(new QSpacerItem(20, 156, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_labGif = new QLabel(central);
    m_labGif->setObjectName(QStringLiteral("labGif"));
    m_labGif->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_labGif->setMinimumSize(100, 100);
    column->addLayout(Centred(m_labGif));
    m_labtext = new QLabel(central);
    m_labtext->setObjectName(QStringLiteral("labtext"));
    QFont font = m_labtext->font();
    font.setPointSize(15);
    m_labtext->setFont(font);
    m_labtext->setAlignment(Qt::AlignCenter);
    column->addLayout(Centred(m_labtext));
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(form);

    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/loginsheet.qss"), context->m_strSkinPath));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // On Windows, Qt honours this attribute only for a frameless window, which the flags above ask
    // for.
    setAttribute(Qt::WA_TranslucentBackground);
    // The window takes the picture's shape: its transparent corners show what lies behind.
    if (m_background.load(context->m_strSkinPath + QStringLiteral("/TabImages/bg.png")))
        resize(m_background.size());
    ShapeWindowToPicture(this, m_background);

    m_waiting = new CWaitingDialog(this);
    // Shares its left edge and width with the text rectangle in paintEvent: 180 + 100 ends at 280
    // and the text starts at 300, so move the two together.
    m_waiting->setGeometry(320, 180, 100, 100);
    m_waiting->SetShowWhenStopped(true);
    m_waiting->Start();

    m_labGif->setPixmap(m_background.scaled(m_labGif->minimumSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    setCursor(Qt::WaitCursor);
}

void CLogining::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    if (CGlobalContext::GetInstance()->m_nStyle == 1)
        painter.setPen(QColor(220, 220, 220, 255));
    painter.setFont(QFont(QStringLiteral("微软雅黑"), 14));
    painter.drawText(QRect(320, 300, 100, 30), Qt::AlignCenter, QStringLiteral("loading..."));
    // Ended by hand because the base class handler comes next and a widget takes only one active
    // painter at a time.
    painter.end();
    QDialog::paintEvent(event);
}
