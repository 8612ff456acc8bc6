#include "CTimePlayBackWidget.h"

#include "FormParts.h"

#include <QDateTime>
#include <QGridLayout>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int POSITION_MAXIMUM = 1000;
constexpr int BUTTON_PIXELS = 24;
// A reported position this near the one released at shows the replay has got there: the seek
// starts at a key picture a little before it.
constexpr int NEAR_HELD = 20;
// Reports far from it a playing replay may send before the seek shows; after these the seek
// landed elsewhere (no recording there) and the reports are the truth.
constexpr int STALE_REPORTS_LIMIT = 5;

QPushButton* AddButton(QWidget* parent, QGridLayout* layout, const char* name, int column)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(BUTTON_PIXELS, BUTTON_PIXELS);
    layout->addWidget(button, 0, column);
    return button;
}

} // namespace

CTimePlayBackWidget::CTimePlayBackWidget(QWidget* parent)
    : QWidget(parent)
{
    BuildForm();
    m_btnStop->setCheckable(true);
    connect(m_btnStop, &QPushButton::clicked, this, &CTimePlayBackWidget::slot_btnStopClick);
    connect(m_btnclose, &QPushButton::clicked, this, &CTimePlayBackWidget::sig_btnCloseClick);
    connect(m_SdrTime, &QSlider::sliderPressed, this, &CTimePlayBackWidget::slot_sliderPressed);
    connect(m_SdrTime, &QSlider::sliderReleased, this, &CTimePlayBackWidget::slot_sliderReleased);
}

void CTimePlayBackWidget::BuildForm()
{
    setObjectName(QStringLiteral("CTimePlayBackWidget"));
    resize(596, 24);
    setMaximumHeight(600);
    setWindowTitle(QStringLiteral("CTimePlayBackWidget"));
    auto* outerLayout = NamedLayout<QGridLayout>(this, QStringLiteral("gridLayout_2"), 0, QMargins());
    QWidget* inner = NamedWidget(this, "widget");
    inner->setMaximumHeight(60);
    outerLayout->addWidget(inner, 0, 0);
    auto* layout = NamedLayout<QGridLayout>(inner, QStringLiteral("gridLayout"), 9, QMargins());
    m_btnStop = AddButton(inner, layout, "btnStop", 0);
    m_SdrTime = new QSlider(Qt::Horizontal, inner);
    m_SdrTime->setObjectName(QStringLiteral("SdrTime"));
    m_SdrTime->setRange(0, POSITION_MAXIMUM);
    layout->addWidget(m_SdrTime, 0, 1);
    m_btnclose = AddButton(inner, layout, "btnclose", 2);
}

void CTimePlayBackWidget::SetPlayPos(int position, int time)
{
    if (m_bDragging)
        return;
    if (m_nHeldAt >= 0) {
        const bool paused = m_btnStop->isChecked();
        if (qAbs(position - m_nHeldAt) > NEAR_HELD && (paused || ++m_nStaleReports <= STALE_REPORTS_LIMIT))
            return;
        m_nHeldAt = -1;
    }
    m_SdrTime->setValue(position);
    m_SdrTime->setToolTip(QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")));
}

void CTimePlayBackWidget::slot_btnStopClick()
{
    // Picture times reported while paused do not count against a seek made before.
    m_nStaleReports = 0;
    emit sig_btnStopClick(m_btnStop->isChecked());
}

void CTimePlayBackWidget::slot_sliderPressed()
{
    m_bDragging = true;
}

void CTimePlayBackWidget::slot_sliderReleased()
{
    m_bDragging = false;
    // A paused replay goes on reporting its paused picture.
    m_nHeldAt = m_btnStop->isChecked() ? m_SdrTime->value() : -1;
    m_nStaleReports = 0;
    emit sig_ReplaySeek(m_SdrTime->value());
}
