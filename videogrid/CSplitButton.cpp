/*
 * A clickable tab made of a tool button for the picture and a label for the text, both inside a
 * frame. Clicks on either part end in the same signal, and the owner answers by calling the
 * setters; the tab itself doesn't remember whether it is selected. Colours and icon size come from
 * the skin at the time of each call.
 */
#include "CSplitButton.h"

#include "CMosaiqSkin.h"
#include "CustomControlProperty.h"
#include "FormParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Hex digits without the leading #, which the format strings in SetSelected supply. A selected tab
// has white text in either skin, so only the unselected text colour is listed.
struct TabColours
{
    const char* selectedBackground;
    const char* background;
    const char* text;
};

// The dark skin (style 1) and every other.
const TabColours DARK_TAB_COLOURS = {"e90202", "222428", "ffffff"};
const TabColours LIGHT_TAB_COLOURS = {"2279c3", "aeb6c5", "000000"};

} // namespace

CSplitButton::CSplitButton(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CSplitButton"));
    // A tab the operator clicks: floating notices keep off it.
    setProperty(kCustomControlProperty, true);
    resize(171, 35);
    auto* horizontalLayout = NamedLayout<QHBoxLayout>(this, QStringLiteral("horizontalLayout"), 0, QMargins());

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    horizontalLayout->addWidget(frame);

    auto* frameLayout = NamedLayout<QHBoxLayout>(frame, QStringLiteral("horizontalLayout_2"), 1, QMargins(15, 1, 1, 1));

    m_btnpic = new QToolButton(frame);
    m_btnpic->setObjectName(QStringLiteral("btnpic"));
    m_btnpic->setMinimumSize(30, 30);
    m_btnpic->setStyleSheet(QStringLiteral("border-image: url();background-color:transparent;"));
    frameLayout->addWidget(m_btnpic);

    m_label = new QLabel(QStringLiteral("TextLabel"), frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(m_label);

    // The tool button accepts presses on itself, so they don't reach mousePressEvent below.
    // Forwarding its clicked signal makes the picture work like the rest of the tab.
    connect(m_btnpic, &QToolButton::clicked, this, &CSplitButton::sig_clicked);
}

void CSplitButton::SetIcon(const QPixmap& pixmap)
{
    m_btnpic->setIcon(QIcon(pixmap));
    // The size is read at each call, so a later change of the skin's preview size shows up only
    // after the next SetIcon.
    m_btnpic->setIconSize(CMosaiqSkin::GetInstance()->m_previewIconSize);
}

void CSplitButton::SetText(const QString& text)
{
    m_label->setText(text);
}

void CSplitButton::SetSelected(bool selected)
{
    const TabColours& colours = CMosaiqSkin::GetInstance()->m_nStyle == 1 ? DARK_TAB_COLOURS : LIGHT_TAB_COLOURS;
    if (selected) {
        setStyleSheet(
            QStringLiteral(
                "background-color:#%1;color:#ffffff;QToolButton{border-image: url();background-color:transparent;}")
                .arg(QLatin1String(colours.selectedBackground)));
    } else {
        setStyleSheet(
            QStringLiteral(
                "background-color:#%1;color:#%2;QToolButton{border-image: url();background-color:transparent;}")
                .arg(QLatin1String(colours.background), QLatin1String(colours.text)));
    }
}

// Presses on the frame and the label arrive here because those widgets leave them unhandled. The
// signal goes out on the press, while the picture's button reports on release.
void CSplitButton::mousePressEvent(QMouseEvent* event)
{
    emit sig_clicked();
    QWidget::mousePressEvent(event);
}
