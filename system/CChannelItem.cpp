/*
 * Builds one tile and passes its delete click on. The constructor lays out a picture button above
 * a row holding the name label and the delete button, then ties that button to sig_delete(). The
 * tile removes nothing itself: whoever listens finds the entry through the device id and channel
 * number that SetChannel stored.
 */
#include "CChannelItem.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kDeleteSide_px = 18;
constexpr int kRowMargin_px = 10;
} // namespace

CChannelItem::CChannelItem(QWidget* parent)
    : QWidget(parent)
{
    // The form comes first: connect() needs the button that BuildForm creates.
    BuildForm();
    connect(m_btnDelete, &QPushButton::clicked, this, &CChannelItem::sig_delete);
}

void CChannelItem::BuildForm()
{
    // No text or icon is set on either button here; a style sheet can pick the parts by these
    // object names.
    setObjectName(QStringLiteral("CChannelItem"));
    resize(136, 125);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_border = new QFrame(this);
    m_border->setObjectName(QStringLiteral("border"));
    m_border->setFrameShape(QFrame::StyledPanel);
    m_border->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_border);

    auto* inner = new QVBoxLayout(m_border);
    inner->setSpacing(6);
    inner->setContentsMargins(0, 0, 0, 0);
    m_btnpic = new QPushButton(m_border);
    m_btnpic->setObjectName(QStringLiteral("btnpic"));
    // Expanding both ways gives the picture whatever height the name row leaves.
    m_btnpic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->addWidget(m_btnpic);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(kRowMargin_px, 0, kRowMargin_px, 0);
    m_label = new QLabel(m_border);
    m_label->setObjectName(QStringLiteral("label"));
    row->addWidget(m_label);
    m_btnDelete = new QPushButton(m_border);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // The fixed side leaves the label the rest of the row: at 136 px width, 136 - 2*10 - 6 - 18 =
    // 92 px, less the frame's border.
    m_btnDelete->setFixedSize(kDeleteSide_px, kDeleteSide_px);
    row->addWidget(m_btnDelete);
    inner->addLayout(row);
}

void CChannelItem::SetText(QString text)
{
    m_label->setText(text);
    // A long device name is cut by the tile; the whole name stays readable on hover.
    m_label->setToolTip(text);
}

QString CChannelItem::Text() const
{
    return m_label->text();
}

void CChannelItem::SetChannel(int devId, int channelNo)
{
    m_nDevId = devId;
    m_nChannelNo = channelNo;
}
