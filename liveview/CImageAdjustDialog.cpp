/*
 * Lets the user tune the picture of a live-view window with four sliders and sends the result on
 * through CDeviceHandle. A slider that changes value runs its own slot, which joins the new value
 * with the current values of the other three and calls SendColor, so a full set goes out at each
 * step. Values come the other way through LoadWindowColor, which asks for them when the window is
 * playing, and slot_SetColorPose, which puts the answer into the sliders. The sliders are the only
 * store of the four values; the dialog keeps no copy.
 */
#include "CImageAdjustDialog.h"

#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kMinValue = 1;
constexpr int kMaxValue = 128;
constexpr int kRowHeight = 23;

QSlider* NewSlider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setMinimumHeight(kRowHeight);
    // QSlider holds later values to this range: 0 would be kept as 1 and 200 as 128.
    slider->setRange(kMinValue, kMaxValue);
    slider->setValue(CImageAdjustDialog::kNeutral);
    return slider;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(kRowHeight);
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(75, kRowHeight);
    return button;
}

} // namespace

CImageAdjustDialog::CImageAdjustDialog(int nPage, QWidget* parent)
    : CTitleDialog(parent, true)
    , m_nPage(nPage)
{
    ASSERT_GUI_THREAD();
    // The form comes before the connections because connect needs the sliders and buttons to
    // exist. It also means that the neutral values set while building reach no slot, so opening
    // the page sends nothing.
    BuildForm(AddContentForm(QStringLiteral("CImageAdjustDialog"), QSize(311, 178)));
    SetTitle(TranslateKey(QStringLiteral("LiveView.Image Adjust")));
    connect(sldBrightness, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_ColorChanged);
    connect(sldhue, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_HueChanged);
    connect(sldContrast, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_ContrastChanged);
    connect(sldSaturation, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_SaturationChanged);
    connect(btnReset, &QPushButton::clicked, this, &CImageAdjustDialog::slot_btnResetclick);
    connect(btnQuit, &QPushButton::clicked, this, &CImageAdjustDialog::slot_btnQuitclick);
    // Decoder answers arrive only through the main window; without one the sliders are moved just
    // by the user, Reset and LoadWindowColor.
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        connect(window, &FatherTabWidget::sig_setColor, this, &CImageAdjustDialog::slot_SetColorPose);
}

CImageAdjustDialog::~CImageAdjustDialog() = default;

void CImageAdjustDialog::BuildForm(QWidget* centralWidget)
{
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* formLayout = new QFormLayout;
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    sldBrightness = NewSlider(centralWidget, "sldBrightness");
    sldhue = NewSlider(centralWidget, "sldhue");
    sldContrast = NewSlider(centralWidget, "sldContrast");
    sldSaturation = NewSlider(centralWidget, "sldSaturation");
    formLayout->addRow(NewLabel(centralWidget, "labBrightness", "LiveView.Brightness"), sldBrightness);
    formLayout->addRow(NewLabel(centralWidget, "labhue", "LiveView.Hue"), sldhue);
    formLayout->addRow(NewLabel(centralWidget, "labContrast", "LiveView.Contrast"), sldContrast);
    formLayout->addRow(NewLabel(centralWidget, "labSaturation", "LiveView.Saturation"), sldSaturation);
    verticalLayout->addLayout(formLayout);
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    // The expanding spacer stands first in the row and pushes both buttons to the right edge.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnReset = NewButton(centralWidget, "btnReset", "LiveView.Reset");
    btnQuit = NewButton(centralWidget, "btnQuit", "LiveView.Quit");
    horizontalLayout_2->addWidget(btnReset);
    horizontalLayout_2->addWidget(btnQuit);
    verticalLayout->addLayout(horizontalLayout_2);
}

// The order is brightness, contrast, saturation, hue, while the form shows hue second. All four
// are plain ints, so the compiler would not notice a swapped pair.
void CImageAdjustDialog::SendColor(int brightness, int contrast, int saturation, int hue)
{
    CDeviceHandle::GetInstance()->SetColor(brightness, contrast, saturation, hue);
}

// Brightness comes from the signal and the rest from the sliders: with contrast at 70 and the
// others at 64, moving brightness to 80 sends 80, 70, 64, 64.
void CImageAdjustDialog::slot_ColorChanged(int value)
{
    SendColor(value, sldContrast->value(), sldSaturation->value(), sldhue->value());
}

void CImageAdjustDialog::slot_ContrastChanged(int value)
{
    SendColor(sldBrightness->value(), value, sldSaturation->value(), sldhue->value());
}

void CImageAdjustDialog::slot_SaturationChanged(int value)
{
    SendColor(sldBrightness->value(), sldContrast->value(), value, sldhue->value());
}

void CImageAdjustDialog::slot_HueChanged(int value)
{
    SendColor(sldBrightness->value(), sldContrast->value(), sldSaturation->value(), value);
}

void CImageAdjustDialog::slot_btnResetclick()
{
    sldBrightness->setValue(kNeutral);
    sldContrast->setValue(kNeutral);
    sldSaturation->setValue(kNeutral);
    sldhue->setValue(kNeutral);
    // setValue raises valueChanged only on a real change, so with all sliders already at 64 the
    // lines above send nothing. This call sends the neutral set in any case.
    SendColor(kNeutral, kNeutral, kNeutral, kNeutral);
}

void CImageAdjustDialog::slot_btnQuitclick()
{
    close();
}

// The arguments come in SendColor's order, not in the form's.
void CImageAdjustDialog::slot_SetColorPose(int nlight, int nContrast, int nsaturation, int nHue)
{
    sldBrightness->setValue(nlight);
    sldContrast->setValue(nContrast);
    sldSaturation->setValue(nsaturation);
    sldhue->setValue(nHue);
}

void CImageAdjustDialog::LoadWindowColor(int nWndIndex)
{
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, nWndIndex);
    // A window without a record leaves the sliders as they are.
    if (!wnd)
        return;
    // GetColor only asks. The sliders keep their positions until slot_SetColorPose brings the
    // answer, so this branch returns before the neutral values are set.
    if (wnd->m_nPlayState == PLAY_LIVE) {
        CDeviceHandle::GetInstance()->GetColor(wnd);
        return;
    }
    sldBrightness->setValue(kNeutral);
    sldContrast->setValue(kNeutral);
    sldSaturation->setValue(kNeutral);
    sldhue->setValue(kNeutral);
}
