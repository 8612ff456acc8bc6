#include "CPageTabWindow.h"

#include "CAction.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CNewtab.h"
#include "CPageTabBar.h"
#include "CTitleFrame.h"
#include "PageKinds.h"
#include "SkinStyleSheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>

namespace {

constexpr int kTabSlotWidth = 100;

} // namespace

CPageTabWindow::CPageTabWindow(QWidget* parent, CPageTabBar* bar)
    : QTabWidget(parent)
    , m_pBar(bar)
{
    setTabBar(bar);
    setTabsClosable(true);
    setMovable(true);
    setUsesScrollButtons(false);
    setTabShape(QTabWidget::Triangular);
    setMouseTracking(true);
    connect(this, &QTabWidget::tabCloseRequested, this, &CPageTabWindow::RemoveSubTabSlot);

    // The tabs begin at the right edge of the title picture the frame paints at the row's left
    // end; the space keeps them there, and the frame under it is seen and pressed through it.
    auto* titleSpace = new QWidget(this);
    titleSpace->setObjectName(QStringLiteral("titleSpace"));
    titleSpace->setStyleSheet(QStringLiteral("QWidget#titleSpace { background: transparent; }"));
    titleSpace->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(titleSpace);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(TitlePictureWidth(QStringLiteral("title.png")));
    setCornerWidget(titleSpace, Qt::TopLeftCorner);
    // The window lays the bar out after the tabs change, and again when it resizes.
    m_pBar->installEventFilter(this);
}

bool CPageTabWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pBar && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceTabRowButtons();
    return QTabWidget::eventFilter(watched, event);
}

QList<QRect> CPageTabWindow::PaintedControls() const
{
    const CTitleFrame* frame = Frame();
    return frame && count() > 0 ? frame->ButtonPlaces() : QList<QRect>();
}

QPoint CPageTabWindow::TabListPoint() const
{
    const QRect button = Frame()->PaintRect(CTitleFrame::TABLIST);
    return mapToGlobal(QPoint(button.left(), button.bottom() + 1));
}

void CPageTabWindow::TabRowPressed(int button)
{
    if (button == CTitleFrame::ADDTAB) {
        slot_AddTabClicked();
    } else if (button == CTitleFrame::TABLIST) {
        // The menu takes the release: the press must not go on dragging the window.
        Frame()->StopDragging();
        ShowTabList(TabListPoint());
    }
}

CPageTabWindow::~CPageTabWindow() = default;

void CPageTabWindow::PlaceTabRowButtons()
{
    CTitleFrame* frame = Frame();
    if (!frame)
        return;
    // The bar is as wide as its visible tabs; past more tabs than fit, its tabs keep their own
    // widths and the bar's end, not the last visible tab's, is where the row goes on.
    const QRect bar = m_pBar->geometry();
    frame->SetTabRow(bar.left() + bar.width(), bar.height(), count() > qMin(count(), m_nTabCapacity));
}

int CPageTabWindow::TitlePictureWidth(const QString& name)
{
    const QSize size =
        QImageReader(CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/TabImages/") + name).size();
    return size.isValid() ? size.width() : 0;
}

QWidget* CPageTabWindow::PageOf(tab_type kind, int liveSlot)
{
    CGuiCenter* registry = CGuiCenter::GetInstance();
    switch (kind) {
    case TAB_LIVEVIEW:
        return registry->GetLiveViewWidget(liveSlot);
    case TAB_EVENT:
        return registry->GetEventWidget();
    case TAB_PLAYBACK:
        return registry->GetPlayBackWidget();
    case TAB_EMAP:
        return registry->GetEMapEditPage();
    case TAB_LOG:
        return registry->GetLogWidget();
    case TAB_DEVICECFG:
        return registry->GetDeviceConfig();
    case TAB_USER:
        return registry->GetUsersWidget();
    case TAB_DEVICES:
        return registry->GetDevicesWidget();
    case TAB_TOURTASK:
        return registry->GetTourTaskWidget();
    case TAB_EVENTCFG:
        return registry->GetEventCfg();
    case TAB_RECORDPLAN:
        return registry->GetRecordPlanWidget();
    default:
        return nullptr;
    }
}

QString CPageTabWindow::TabName(int index) const
{
    const QString data = m_pBar->tabData(index).toString();
    return data.isEmpty() ? m_pBar->tabText(index) : data;
}

int CPageTabWindow::FindTab(const QString& name) const
{
    for (int i = 0; i < count(); ++i) {
        if (TabName(i) == name)
            return i;
    }
    return -1;
}

int CPageTabWindow::VisibleTabCount() const
{
    return m_pBar->VisibleTabCount();
}

CPageTabWindow::TabContent CPageTabWindow::TabAt(int index) const
{
    return {widget(index), m_pBar->tabText(index), m_pBar->tabData(index), m_pBar->tabIcon(index)};
}

int CPageTabWindow::InsertTab(int index, const TabContent& tab)
{
    // Inserting a page this window holds already would list it twice: it only moves.
    const int held = indexOf(tab.page);
    if (held >= 0) {
        const int to = index < 0 ? count() - 1 : qBound(0, index, count() - 1);
        m_pBar->moveTab(held, to);
        return to;
    }
    const int at = insertTab(index, tab.page, tab.icon, tab.text);
    m_pBar->setTabData(at, tab.data);
    return at;
}

void CPageTabWindow::SelectTab(int index)
{
    if (index >= VisibleTabCount()) {
        m_pBar->moveTab(index, 0);
        index = 0;
    }
    setCurrentIndex(index);
    setWindowState(Qt::WindowActive);
    activateWindow();
}

bool CPageTabWindow::BandContains(const QPoint& globalPos, int bandHeight) const
{
    const QRect area = geometry();
    return globalPos.x() > area.x() && globalPos.x() < area.x() + area.width() && globalPos.y() > area.y() &&
           globalPos.y() < area.y() + bandHeight;
}

void CPageTabWindow::AddNewTab()
{
    ++CGlobalContext::GetInstance()->m_nOpenPages;
    auto* page = new CNewtab(this);
    insertTab(0, page, PageTitle(TAB_NONE));
    setCurrentIndex(0);
    UpdateTabLayout();
    connect(page, &CNewtab::sig_TabOpen, this, &CPageTabWindow::slot_TabOpen);
}

int CPageTabWindow::AppendTab(tab_type kind)
{
    if (kind == TAB_DEVICECFG)
        return 0;
    if (kind == TAB_NONE) {
        AddNewTab();
        return 1;
    }
    if (!FindPageKind(kind))
        return 1;
    CGlobalContext* context = CGlobalContext::GetInstance();
    if (!MayOpenPage(kind, context->m_nUserRights))
        return 0;
    QString title = PageTitle(kind);
    int liveSlot = 0;
    if (kind == TAB_LIVEVIEW) {
        // Four live-view pages at most, whatever a restore file names.
        liveSlot = context->GetFreeLiveViewSlot();
        if (liveSlot < 0)
            return 0;
        title = LiveViewTitle(liveSlot);
    }
    QWidget* page = PageOf(kind, liveSlot);
    if (!page || indexOf(page) >= 0)
        return 0;
    if (kind == TAB_LIVEVIEW)
        context->m_bLiveViewPageOpen[liveSlot] = 1;
    ++context->m_nOpenPages;
    const int current = currentIndex();
    insertTab(count(), page, title);
    if (current >= 0)
        setCurrentIndex(current);
    return 1;
}

void CPageTabWindow::OpenPage(tab_type kind, bool replaceCurrent)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    if (!FindPageKind(kind) || kind == TAB_NONE || !MayOpenPage(kind, context->m_nUserRights))
        return;
    // The context's page-opening flag is the tab-found flag: the search sets it when it
    // selected an open tab, in whichever window.
    context->m_bPageOpening = 0;
    if (kind == TAB_LIVEVIEW)
        emit sig_previewown(PageTitle(TAB_LIVEVIEW));
    else
        emit sig_tabown(PageTitle(kind));
    if (context->m_bPageOpening)
        return;

    QString title = PageTitle(kind);
    int liveSlot = 0;
    if (kind == TAB_LIVEVIEW) {
        liveSlot = context->GetFreeLiveViewSlot();
        if (liveSlot < 0)
            return;
        title = LiveViewTitle(liveSlot);
    }
    QWidget* page = PageOf(kind, liveSlot);
    if (!page)
        return;
    // The search covers every window that can hold a tab; should this one hold the page
    // anyway, it is only selected.
    if (indexOf(page) >= 0) {
        SelectTab(indexOf(page));
        return;
    }
    const int current = qMax(currentIndex(), 0);
    const int replaced = count() > 0 ? current + 1 : -1;
    insertTab(current, page, title);
    if (replaceCurrent && replaced >= 0 && replaced < count())
        RemoveReplacedTab(replaced);
    setCurrentIndex(current);
    UpdateTabLayout();
}

void CPageTabWindow::RemoveReplacedTab(int index)
{
    QWidget* page = widget(index);
    removeTab(index);
    if (qobject_cast<CNewtab*>(page))
        page->deleteLater();
}

void CPageTabWindow::UpdateTabLayout()
{
    m_nTabCapacity = qMax(0, (width() - ReservedWidth()) / kTabSlotWidth);
    const int visible = count() > m_nTabCapacity ? m_nTabCapacity : count();
    m_pBar->SetVisibleTabCount(visible);
    // The bar takes its new width now, before the window paints: a row left as wide as it was
    // before a restore would cover the icons and title buttons.
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString sheet = ReadSkinStyleSheet(context->m_strQssPath + TabSheetFile(), context->m_strSkinPath);
    // Setting a sheet polishes the bar again, so only a change is set.
    if (sheet != m_pBar->styleSheet())
        m_pBar->setStyleSheet(sheet);
    PlaceTabRowButtons();
    update();
}

void CPageTabWindow::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    UpdateTabLayout();
}

void CPageTabWindow::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    // The bar has its final place only once the window shows.
    PlaceTabRowButtons();
}

void CPageTabWindow::RemoveSubTabSlot(int index)
{
    if (index < 0 || index >= count())
        return;
    // The page stays, hidden: its playing windows stop rather than stream unseen.
    QWidget* const page = widget(index);
    if (page->metaObject()->indexOfSlot("slot_closeAllWnd()") >= 0)
        QMetaObject::invokeMethod(page, "slot_closeAllWnd", Qt::DirectConnection);
    RemoveReplacedTab(index);
    --CGlobalContext::GetInstance()->m_nOpenPages;
    UpdateTabLayout();
    if (count() == 0)
        LastTabClosed();
}

void CPageTabWindow::slot_AddTabClicked()
{
    if (CGlobalContext::GetInstance()->m_nOpenPages < kMaxOpenTabs)
        AddNewTab();
}

void CPageTabWindow::ShowTabList(const QPoint& globalPos)
{
    m_tabListActions.clear();
    if (m_pTabListMenu)
        m_pTabListMenu->deleteLater();
    m_pTabListMenu = new QMenu(this);
    m_pTabListMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = VisibleTabCount(); i < count(); ++i) {
        auto* action = new CAction(CPageTabBar::LiteralText(TabName(i)), m_pTabListMenu);
        m_pTabListMenu->addAction(action);
        connect(action, &QAction::triggered, this, &CPageTabWindow::SetTabSelectedSlot);
        m_tabListActions.append(action);
    }
    m_pTabListMenu->popup(globalPos);
}

void CPageTabWindow::SetTabSelectedSlot()
{
    for (int position = 0; position < m_tabListActions.size(); ++position) {
        const CAction* action = m_tabListActions.at(position);
        if (!action || !action->IsTriggered())
            continue;
        const int index = position + VisibleTabCount();
        if (index < count()) {
            m_pBar->moveTab(index, 0);
            setCurrentIndex(0);
        }
        return;
    }
}
