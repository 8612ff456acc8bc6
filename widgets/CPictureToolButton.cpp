/*
 * Paints the whole tile itself, without the base button's drawing. Entering or leaving sets the
 * hover flag, starts an animation whose ticks just request repaints, and emits a signal. The paint
 * then reads the flag, the picture path, the caption and the skin's colours.
 */
#include "CPictureToolButton.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

constexpr int kPictureSide = 70;
constexpr int kCaptionHeight = 40;
constexpr int kAnimation_ms = 200;

QColor TextColour(const CGlobalContext* context)
{
    return QColor(context->m_nPainterTextRed, context->m_nPainterTextGreen, context->m_nPainterTextBlue);
}

QColor HoverColour(const CGlobalContext* context)
{
    return QColor(context->m_nPainterBackRed, context->m_nPainterBackGreen, context->m_nPainterBackBlue);
}

} // namespace

CPictureToolButton::CPictureToolButton(QWidget* parent)
    : QToolButton(parent)
    , m_enterAnimation(NewRepaintAnimation())
    , m_leaveAnimation(NewRepaintAnimation())
{
    connect(m_enterAnimation, &QPropertyAnimation::valueChanged, this, &CPictureToolButton::slot_enterImageChanged);
    connect(m_leaveAnimation, &QPropertyAnimation::valueChanged, this, &CPictureToolButton::slot_leaveImageChanged);
}

// Runs while the constructor is still initialising members, so it must not read them. The empty
// property name leaves nothing to write; the run from 0 to 5 serves to fire valueChanged.
QPropertyAnimation* CPictureToolButton::NewRepaintAnimation()
{
    auto* animation = new QPropertyAnimation(this, QByteArray(), this);
    animation->setStartValue(0);
    animation->setEndValue(5);
    animation->setDuration(kAnimation_ms);
    return animation;
}

void CPictureToolButton::setImage(QString path)
{
    m_imagePath = path;
    update();
}

// Hides the base button's non-virtual setText: a call through a base pointer would set a text that
// this class does not paint.
void CPictureToolButton::setText(QString text)
{
    m_text = text;
    update();
}

void CPictureToolButton::slot_enterImageChanged(QVariant)
{
    update();
}

void CPictureToolButton::slot_leaveImageChanged(QVariant)
{
    update();
}

void CPictureToolButton::enterEvent(QEnterEvent*)
{
    m_pointerOutside = false;
    m_enterAnimation->start();
    emit sig_mousestay();
}

void CPictureToolButton::leaveEvent(QEvent*)
{
    m_pointerOutside = true;
    m_leaveAnimation->start();
    emit sig_mouseleave();
}

// Style 1 uses one font for all languages; otherwise the language index picks the family.
QFont CPictureToolButton::CaptionFont() const
{
    QFont font;
    if (CGlobalContext::GetInstance()->m_nStyle == 1) {
        font.setFamily(QStringLiteral("微软雅黑"));
        font.setPointSize(11);
    } else {
        const bool firstLanguage = CInitLanguage::GetInstance()->GetCurLanguageIndex() == 0;
        font.setFamily(firstLanguage ? QStringLiteral("宋体") : QStringLiteral("Arial"));
        font.setPointSize(10);
    }
    font.setWeight(QFont::Bold);
    return font;
}

void CPictureToolButton::paintEvent(QPaintEvent*)
{
    if (m_imagePath.isEmpty())
        return;
    const CGlobalContext* context = CGlobalContext::GetInstance();
    QPainter painter(this);
    painter.setFont(CaptionFont());
    painter.setRenderHint(QPainter::Antialiasing);

    const QRect area = rect();
    if (!m_pointerOutside) {
        const QColor hover = HoverColour(context);
        // All three stops hold the same colour, so the fill is flat.
        QLinearGradient fill(area.bottomLeft(), area.topLeft());
        fill.setColorAt(0, hover);
        fill.setColorAt(0.5, hover);
        fill.setColorAt(1, hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 2, 2, Qt::AbsoluteSize);
    }
    // A path that does not load leaves just the caption and any hover fill.
    const QPixmap picture(m_imagePath);
    if (!picture.isNull()) {
        const QPixmap scaled =
            picture.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // In a 140 x 160 tile the centre is (69, 79), so a 70 x 70 picture starts at (36, 34) and
        // ends at row 103, clear of the caption band that starts at row 120.
        painter.drawPixmap(area.center().x() - 33, area.center().y() - 45, scaled);
    }
    painter.setPen(TextColour(context));
    painter.drawText(QRect(0, height() - kCaptionHeight, width(), kCaptionHeight), Qt::AlignCenter, m_text);
}
