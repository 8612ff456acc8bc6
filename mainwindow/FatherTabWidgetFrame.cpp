// The main window's painted frame and what hangs on it: the icon row, the user menu, the CPU and
// memory warnings, the clock, the restart, the loading splash and the floating alarm counter's
// visibility.

#include "FatherTabWidget.h"

#include "CAboutDialog.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CIniFile.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLockDialog.h"
#include "CLogining.h"
#include "CMyLabel.h"
#include "CPUandRAM.h"
#include "CTitleFrame.h"
#include "GuiThread.h"
#include "HelpManual.h"
#include "HintPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTime>
#include <QTimer>

namespace {
constexpr int kDarkSkin = 1;
constexpr int kMenuSlices = 4;
constexpr int kDialogWidth = 325;
constexpr int kDialogHeight = 169;
constexpr int kSplashWidth = 754;
constexpr int kSplashHeight = 478;
// The counter's place when the window last put it there; another place means the operator moved it.
const char kCounterPlacedAt[] = "placedAt";
} // namespace

CTitleFrame* FatherTabWidget::Frame() const
{
    return m_pFrame;
}

void FatherTabWidget::mousePressEvent(QMouseEvent* event)
{
    switch (const int button = m_pFrame->Press(event)) {
    case CTitleFrame::ADDTAB:
    case CTitleFrame::TABLIST:
        TabRowPressed(button);
        break;
    case CTitleFrame::CLOSE:
        on_closeBtn_clicked(true, true);
        break;
    case CTitleFrame::CPU:
        // The icon opens the gauge and closes it again.
        if (m_pGauge->isVisible())
            m_pGauge->hide();
        else
            ShowGauge();
        m_bGaugeForLoad = false;
        break;
    case CTitleFrame::SETTING:
        if (m_parts.settingsDialog && m_pFrame->SettingsOffered()) {
            m_parts.settingsDialog();
            m_pFrame->StopDragging();
        }
        break;
    case CTitleFrame::USER: {
        const QSize user = m_pFrame->PictureSize(QStringLiteral("user.png"));
        const QSize setting = m_pFrame->PictureSize(QStringLiteral("setting.png"));
        std::unique_ptr<QMenu> menu(CreateUserMenu());
        menu->exec(QPoint(x() + width() - setting.width() - user.width() - CTitleFrame::kIconRowRight,
                          y() + user.height() + 5));
        m_pFrame->StopDragging();
        break;
    }
    case CTitleFrame::ALARM_SOUND: {
        CGlobalContext* context = CGlobalContext::GetInstance();
        context->m_bAlarmSound = context->m_bAlarmSound ? 0 : 1;
        update();
        break;
    }
    default:
        break;
    }
    CPageTabWindow::mousePressEvent(event);
}

void FatherTabWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_pFrame->Move(event);
    CPageTabWindow::mouseMoveEvent(event);
}

void FatherTabWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pFrame->Release();
    CPageTabWindow::mouseReleaseEvent(event);
}

void FatherTabWidget::leaveEvent(QEvent* event)
{
    m_pFrame->Leave();
    CPageTabWindow::leaveEvent(event);
}

void FatherTabWidget::paintEvent(QPaintEvent* event)
{
    if (count() > 0) {
        QPainter painter(this);
        const CGlobalContext* context = CGlobalContext::GetInstance();
        m_pFrame->Paint(painter, m_bCpuWarning, context->m_bAlarmSound != 0, context->m_nAlarmUnhandled);
    }
    CPageTabWindow::paintEvent(event);
}

void FatherTabWidget::resizeEvent(QResizeEvent* event)
{
    CPageTabWindow::resizeEvent(event);
    PlaceClock();
    // Restored from maximised, the window may have left the counter outside it or over a control.
    const bool maximised = m_pFrame->IsMaximised();
    if (m_bWasMaximised && !maximised)
        QTimer::singleShot(0, this, &FatherTabWidget::KeepAlarmCounterInside);
    m_bWasMaximised = maximised;
}

void FatherTabWidget::showEvent(QShowEvent* event)
{
    CPageTabWindow::showEvent(event);
    if (m_bCounterPlaced || !m_pAlarmCounter)
        return;
    m_bCounterPlaced = true;
    // Once the page shown first has laid out its controls, and again on every page the operator
    // turns to, until the operator drags the counter elsewhere.
    QTimer::singleShot(0, this, &FatherTabWidget::PlaceAlarmCounter);
    connect(this, &QTabWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, &FatherTabWidget::PlaceAlarmCounter); });
}

void FatherTabWidget::PlaceAlarmCounter()
{
    if (!m_pAlarmCounter)
        return;
    QWidget* counter = m_pAlarmCounter->Widget();
    const QVariant placed = counter->property(kCounterPlacedAt);
    if (placed.isValid() && placed.toPoint() != counter->pos())
        return;
    counter->move(HintPlacement::FreeRect(this, counter->size(), CounterPlacesTaken(), counter).topLeft());
    counter->setProperty(kCounterPlacedAt, counter->pos());
}

void FatherTabWidget::KeepAlarmCounterInside()
{
    if (!m_pAlarmCounter)
        return;
    QWidget* counter = m_pAlarmCounter->Widget();
    const bool placedByWindow = counter->property(kCounterPlacedAt).toPoint() == counter->pos();
    counter->move(HintPlacement::FreeRectNear(this, counter->frameGeometry(), CounterPlacesTaken(), counter).topLeft());
    // A counter the window placed stays the window's to place as pages turn; one the operator
    // moved stays his.
    if (placedByWindow)
        counter->setProperty(kCounterPlacedAt, counter->pos());
}

void FatherTabWidget::KeepAlarmCounterClear()
{
    if (!m_pAlarmCounter || !isVisible() || isMinimized())
        return;
    QWidget* counter = m_pAlarmCounter->Widget();
    const QVariant placed = counter->property(kCounterPlacedAt);
    if (!counter->isVisible() || !placed.isValid() || placed.toPoint() != counter->pos())
        return;
    const QVector<QRect> taken = CounterPlacesTaken();
    const qint64 covered = HintPlacement::CoveredArea(this, counter->frameGeometry(), taken, counter);
    if (covered == 0)
        return;
    const QRect free = HintPlacement::FreeRect(this, counter->size(), taken, counter);
    if (HintPlacement::CoveredArea(this, free, taken, counter) < covered) {
        counter->move(free.topLeft());
        counter->setProperty(kCounterPlacedAt, counter->pos());
    }
}

QVector<QRect> FatherTabWidget::CounterPlacesTaken() const
{
    QVector<QRect> taken = FramePlacesTaken();
    if (m_pGauge && m_pGauge->isVisible())
        taken.append(m_pGauge->frameGeometry());
    return taken;
}

QVector<QRect> FatherTabWidget::FramePlacesTaken() const
{
    QVector<QRect> taken;
    taken.append(QRect(m_pTimeLabel->mapToGlobal(QPoint(0, 0)), m_pTimeLabel->size()));
    for (const CHintDialog* hint : findChildren<CHintDialog*>()) {
        if (hint->isVisible())
            taken.append(hint->frameGeometry());
    }
    return taken;
}

void FatherTabWidget::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The tear-off windows go too, so the application ends with its last window.
    QApplication::closeAllWindows();
}

void FatherTabWidget::PlaceClock()
{
    const int t = CGlobalContext::GetInstance()->m_nTopMargin;
    const QSize min = m_pFrame->PictureSize(QStringLiteral("min.png"));
    const QSize close = m_pFrame->PictureSize(QStringLiteral("close.png"));
    const int clockWidth = min.width() + m_pFrame->PictureSize(QStringLiteral("max.png")).width() + close.width();
    if (CGlobalContext::GetInstance()->m_nStyle == kDarkSkin)
        m_pTimeLabel->setGeometry(width() - 85, t + min.height() - 5, clockWidth, close.height());
    else
        m_pTimeLabel->setGeometry(width() - 80, t + min.height() + 5, clockWidth, 25);
    m_pTimeLabel->show();
}

void FatherTabWidget::TimerUpdate()
{
    m_strTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    m_pTimeLabel->SetText(m_strTime);
    KeepAlarmCounterClear();
}

void FatherTabWidget::ShowGauge()
{
    const int cpuWidth = m_pFrame->PictureSize(QStringLiteral("cpu.png")).width();
    const QPoint underIcon(x() + width() - CTitleFrame::kIconRowRight + (cpuWidth - m_pGauge->width()) / 2,
                           y() + m_pFrame->PictureSize(QStringLiteral("cpu.png")).height() + 5);
    // Under its icon where that hides nothing the operator may want; else the nearest place that
    // covers none of the window's controls, its painted buttons, the clock, the notices and the
    // floating counter, whole on the screen.
    QVector<QRect> taken = FramePlacesTaken();
    if (m_pAlarmCounter && m_pAlarmCounter->Widget()->isVisible())
        taken.append(m_pAlarmCounter->Widget()->frameGeometry());
    const QRect place = HintPlacement::FreeRectNear(this, QRect(underIcon, m_pGauge->size()), taken, m_pGauge);
    m_pGauge->SetToggleArea(QRect(mapToGlobal(m_pFrame->PaintRect(CTitleFrame::CPU).topLeft()),
                                  m_pFrame->PaintRect(CTitleFrame::CPU).size()));
    m_pGauge->move(place.topLeft());
    m_pGauge->show();
    m_pGauge->setFocus();
}

QMenu* FatherTabWidget::CreateUserMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userMenu"));
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const int slice = context->m_nStyle == kDarkSkin ? 0 : kMenuSlices - 1;
    const auto entry = [&](const QString& key, const char* picture, void (FatherTabWidget::*slot)()) {
        const QPixmap icon = context->GetHSlicePixmap(
            context->m_strSkinPath + QStringLiteral("/TabImages/") + QLatin1String(picture), kMenuSlices, slice);
        QAction* action = menu->addAction(QIcon(icon), TranslateKey(key));
        connect(action, &QAction::triggered, this, slot);
    };
    entry(QStringLiteral("Main.Lock screen"), "lock.png", &FatherTabWidget::slo_Lock_click);
    entry(QStringLiteral("Main.Switch User"), "switchuser.png", &FatherTabWidget::slo_Switch_click);
    entry(QStringLiteral("Main.Help manual"), "Document.png", &FatherTabWidget::slo_Help_click);
    entry(QStringLiteral("Main.About"), "about.png", &FatherTabWidget::slo_About_click);
    return menu;
}

void FatherTabWidget::slo_Lock_click()
{
    CLockDialog lock(nullptr);
    lock.resize(kDialogWidth, kDialogHeight);
    lock.setWindowModality(Qt::ApplicationModal);
    lock.exec();
}

void FatherTabWidget::slo_Switch_click()
{
    CInformation question(this);
    question.SetText(TranslateKey(QStringLiteral("Main.Are you sure to switch user now?")));
    question.ShowCancel();
    if (question.exec() != 1)
        return;
    // Only "true" turns the automatic login on, so the next run asks who logs in.
    CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    config.SetValue(QStringLiteral("Login"), QStringLiteral("AutoLogin"), QStringLiteral("flase"));
    config.Sync();
    CGlobalContext::GetInstance()->m_bAutoLogin = false;
    m_pClient->QuitBackup();
    QuitForSuccessor();
}

void FatherTabWidget::RestartApplication()
{
    CInformation question(this);
    question.SetText(TranslateKey(QStringLiteral("Main.Are you restarting?")));
    question.ShowCancel();
    if (question.exec() != 1)
        return;
    m_pClient->QuitBackup();
    QuitForSuccessor();
}

void FatherTabWidget::QuitForSuccessor()
{
    // Start-up starts the next run once this one has shut down and freed the organisation
    // folder; started now, it would find the folder still held and give up.
    CGlobalContext::GetInstance()->m_bStartSuccessor.store(true);
    hide();
    QCoreApplication::quit();
}

void FatherTabWidget::slo_Help_click()
{
    const QString manual = CGlobalContext::GetInstance()->m_strSkinPath + QLatin1Char('/') +
                           TranslateKey(QStringLiteral("Welo USER MANUA.pdf"));
    const QString problem = OpenHelpManual(manual);
    if (problem.isEmpty())
        return;
    CInformation notice(this);
    notice.SetText(problem);
    notice.exec();
}

void FatherTabWidget::slo_About_click()
{
    CAboutDialog about(nullptr);
    about.resize(kDialogWidth, kDialogHeight);
    about.setWindowModality(Qt::ApplicationModal);
    about.exec();
}

void FatherTabWidget::slo_red()
{
    m_bCpuWarning = true;
    LoadSampled();
    update();
}

void FatherTabWidget::slo_normal()
{
    m_bCpuWarning = false;
    LoadSampled();
    update();
}

void FatherTabWidget::LoadSampled()
{
    // The overload that brought the gauge up is over once a sample is calm and neither the
    // processor nor the program's memory is still counting samples over its limit.
    if (m_bCpuWarning || m_pGauge->Overloaded())
        return;
    if (m_bGaugeForLoad)
        m_pGauge->hide();
    m_bGaugeForLoad = false;
    m_bGaugeShownForOverload = false;
}

void FatherTabWidget::slot_full(bool flag)
{
    if (!m_bHintsEnabled)
        return;
    auto* hint = new CHintDialog(this);
    hint->setObjectName(QStringLiteral("loadHint"));
    hint->SetHint(TranslateKey(flag ? QStringLiteral("Main.Excessive RAM will cause program exceptions.")
                                    : QStringLiteral("Main.Excessive CPU will cause program exceptions.")),
                  CHintDialog::SILENCE_HINT);
    connect(hint, &CHintDialog::sig_hintbutton_click, this, &FatherTabWidget::slot_hintbutton_click);
    hint->ShowHint();
    // Once an overload: the gauge the operator closed stays closed while the load stays high,
    // and comes up again only for the next overload or from its icon.
    if (m_bGaugeShownForOverload)
        return;
    m_bGaugeShownForOverload = true;
    if (!m_pGauge->isVisible()) {
        m_bGaugeForLoad = true;
        ShowGauge();
    }
}

void FatherTabWidget::slot_hintbutton_click()
{
    m_bHintsEnabled = false;
}

void FatherTabWidget::login()
{
    ASSERT_GUI_THREAD();
    if (m_pLogining)
        return;
    m_pLogining = new CLogining(nullptr);
    m_pLogining->resize(kSplashWidth, kSplashHeight);
    m_pLogining->exec();
}

void FatherTabWidget::loginquit()
{
    ASSERT_GUI_THREAD();
    if (!m_pLogining)
        return;
    m_pLogining->close();
    // Later: this may run inside the splash's own modal loop.
    m_pLogining->deleteLater();
    m_pLogining = nullptr;
}

void FatherTabWidget::SetEventDialogVisible()
{
    if (m_pAlarmCounter)
        m_pAlarmCounter->Widget()->setVisible(CGlobalContext::GetInstance()->m_bEventDialog);
}
