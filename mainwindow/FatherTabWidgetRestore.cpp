// The last run's pages and live windows: lastPage.xml and preview.xml in the organisation
// folder, written at quit and read once at start-up.

#include "FatherTabWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPUandRAM.h"
#include "CTitleFrame.h"
#include "ChildTabWidget.h"
#include "DeviceRef.h"
#include "GuiThread.h"
#include "PageKinds.h"
#include "WindowOnScreen.h"
#include "XmlFile.h"

#include <QGuiApplication>
#include <QScreen>

#include <tinyxml2.h>

#include <algorithm>

namespace {

const char kLastPageFile[] = "/lastPage.xml";
const char kPreviewFile[] = "/preview.xml";
// The main window's place, size and maximised state, kept whatever the start-page setting.
const char kMainWindowFile[] = "/mainWindow.xml";
// Basic/Init: the start page only, the start page and a live-view page; any other value
// reopens the last pages.
constexpr int kInitStartPage = 0;
constexpr int kInitLiveView = 1;
constexpr int kInitLastPages = 2;
constexpr int kMainWindowNo = -1;
// On the main window's page: 1 when it was maximised.
const char kMaximisedAttribute[] = "Max";
constexpr int kTourPlanName_chars = 255;

// The kind of a tab from its title; the device configuration is written too, and never reopened.
int KindOfTitle(const QString& title)
{
    if (title == PageTitle(TAB_NONE))
        return TAB_NONE;
    for (int slot = 0; slot < kLiveViewSlots; ++slot) {
        if (title == LiveViewTitle(slot))
            return TAB_LIVEVIEW;
    }
    for (tab_type kind : {TAB_EVENT, TAB_PLAYBACK, TAB_EMAP, TAB_LOG, TAB_USER, TAB_DEVICES, TAB_TOURTASK,
                          TAB_EVENTCFG, TAB_RECORDPLAN, TAB_DEVICECFG}) {
        if (title == PageTitle(kind))
            return kind;
    }
    // A title no page has reopens as a start page.
    return TAB_NONE;
}

// `position` is where the window stands when not maximised.
tinyxml2::XMLElement* WritePage(tinyxml2::XMLElement* root, int number, const CPageTabWindow* window,
                                const QPoint& position)
{
    tinyxml2::XMLElement* page = root->InsertNewChildElement("Page");
    page->SetAttribute("No", number);
    page->SetAttribute("Current", window->currentIndex());
    page->SetAttribute("X", position.x());
    page->SetAttribute("Y", position.y());
    for (int index = 0; index < window->count(); ++index)
        page->InsertNewChildElement("Tab")->SetAttribute("tabType", KindOfTitle(window->TabName(index)));
    return page;
}

// "DevID" and "ChannelNo" as the file holds them, joined into a channel key.
QString ChannelKeyOf(const tinyxml2::XMLElement* wnd)
{
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(wnd->Attribute("DevID")),
                                       QString::fromUtf8(wnd->Attribute("ChannelNo")));
}

} // namespace

bool FatherTabWidget::HasChannelViewRight(const QString& key)
{
    const QMap<QString, QString>& rights = CGlobalContext::GetInstance()->userChannelRights;
    if (rights.value(QStringLiteral("admin")) == QLatin1String("admin"))
        return true;
    const auto found = rights.constFind(key);
    return found != rights.constEnd() && (found->toInt() & 1) != 0;
}

void FatherTabWidget::SavePreview()
{
    ASSERT_GUI_THREAD();
    CDataCenter::GetInstance()->SaveOnExit();
    CGlobalContext* const context = CGlobalContext::GetInstance();
    SaveMainWindowGeometry(context->m_strOrgPath + QLatin1String(kMainWindowFile));
    if (context->m_nInitPage == kInitLastPages)
        SaveLastPages(context->m_strOrgPath + QLatin1String(kLastPageFile));
    // An overloaded machine may have dropped windows: the file keeps the last good run.
    if (m_pGauge && m_pGauge->Overloaded())
        return;
    if (context->m_bRecoverPreview)
        SaveLiveWindows(context->m_strOrgPath + QLatin1String(kPreviewFile));
}

void FatherTabWidget::SaveLastPages(const QString& path) const
{
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* const root = StartXmlDocument(document, "LastPage");
    // A maximised main window keeps the place it goes back to, and comes back maximised: its
    // maximised geometry alone would bring it back as a window of the start size in the corner.
    tinyxml2::XMLElement* const mainPage = WritePage(root, kMainWindowNo, this, m_pFrame->NormalGeometry().topLeft());
    mainPage->SetAttribute(kMaximisedAttribute, m_pFrame->IsMaximised() ? 1 : 0);
    for (int number = 0; number < TEAR_OFF_WINDOWS; ++number) {
        if (m_pTearOffWindows[number] && m_pTearOffWindows[number]->count() > 0)
            WritePage(root, number, m_pTearOffWindows[number], m_pTearOffWindows[number]->pos());
    }
    WriteXmlFile(document, path);
}

void FatherTabWidget::SaveMainWindowGeometry(const QString& path) const
{
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* const root = StartXmlDocument(document, "MainWindow");
    const QRect normal = m_pFrame->NormalGeometry();
    root->SetAttribute("X", normal.x());
    root->SetAttribute("Y", normal.y());
    root->SetAttribute("Width", normal.width());
    root->SetAttribute("Height", normal.height());
    root->SetAttribute(kMaximisedAttribute, m_pFrame->IsMaximised() ? 1 : 0);
    WriteXmlFile(document, path);
}

void FatherTabWidget::RestoreMainWindowGeometry(const QString& path)
{
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* const root = ReadXmlFile(document, path) ? document.FirstChildElement("MainWindow") : nullptr;
    if (!root)
        return;
    const QRect normal(root->IntAttribute("X", 0), root->IntAttribute("Y", 0), root->IntAttribute("Width", 0),
                       root->IntAttribute("Height", 0));
    // A place on a screen that is gone leaves the start place.
    const bool onScreen = std::any_of(QGuiApplication::screens().cbegin(), QGuiApplication::screens().cend(),
                                      [&](const QScreen* screen) { return screen->availableGeometry().intersects(normal); });
    if (normal.isEmpty() || !onScreen)
        return;
    setGeometry(WholeOnScreen(normal));
    if (root->IntAttribute(kMaximisedAttribute, 0) != 0 && !m_pFrame->IsMaximised())
        m_pFrame->ToggleMaximised();
}

void FatherTabWidget::SaveLiveWindows(const QString& path) const
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* const monitor = StartXmlDocument(document, "preview")->InsertNewChildElement("monitor");
    int screenNumber = 0;
    if (const CMosaiq* const grid = LiveGrid()) {
        int kind = 0;
        int index = 0;
        grid->GetSplit(kind, index);
        screenNumber = kind * 10 + index;
    }
    monitor->SetAttribute("ScreenNumber", screenNumber);
    const bool touring = context->m_nTourRunning == 1 && context->m_nTourPlanId != -1;
    monitor->SetAttribute("bProj", touring ? 1 : 0);
    monitor->SetAttribute("ProjName", touring ? QByteArray::number(context->m_nTourPlanId).constData() : "");
    const int count = qBound(0, context->m_nLiveSplit, int(CGlobalContext::LIVE_WNDS_PER_PAGE));
    for (int number = 0; number < count; ++number) {
        const CPlayWndInfo* const wnd = context->GetLiveWndInfo(0, number);
        if (!wnd || wnd->m_nWndKind != 1)
            continue;
        tinyxml2::XMLElement* const element = monitor->InsertNewChildElement("Wnd");
        element->SetAttribute("WndNo", number);
        element->SetAttribute("RealPlayType", wnd->m_nStreamType);
        element->SetAttribute("DevID", static_cast<unsigned>(wnd->m_nDevId));
        element->SetAttribute("ChannelNo", wnd->m_nChannel);
        element->SetAttribute("PlayStatus", wnd->m_nPlayState);
        element->SetAttribute("ShowType", 0);
        element->SetAttribute("NerverFocus", static_cast<unsigned>(wnd->m_nOpenArg));
    }
    WriteXmlFile(document, path);
}

CMosaiq* FatherTabWidget::LiveGrid() const
{
    QWidget* const page = CGuiCenter::GetInstance()->GetLiveViewWidget(0);
    return page ? page->findChild<CMosaiq*>() : nullptr;
}

void FatherTabWidget::LoadPreview()
{
    ASSERT_GUI_THREAD();
    CGlobalContext* const context = CGlobalContext::GetInstance();
    RestoreMainWindowGeometry(context->m_strOrgPath + QLatin1String(kMainWindowFile));
    if (context->m_nInitPage == kInitStartPage) {
        AddNewTab();
    } else if (context->m_nInitPage == kInitLiveView) {
        AddNewTab();
        // The setting names the page the client opens on: the live view is shown, the start
        // page stays beside it.
        if (AppendTab(TAB_LIVEVIEW) == 1)
            setCurrentIndex(count() - 1);
    } else {
        RestoreLastPages(context->m_strOrgPath + QLatin1String(kLastPageFile));
    }
    // Nothing could be opened without a tab.
    if (count() == 0)
        AddNewTab();
    UpdateTabLayout();
    if (context->m_bRecoverPreview)
        RestoreLiveWindows(context->m_strOrgPath + QLatin1String(kPreviewFile));
    LoginAllDevices();
}

void FatherTabWidget::RestoreLastPages(const QString& path)
{
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* const root = ReadXmlFile(document, path) ? document.FirstChildElement("LastPage") : nullptr;
    if (!root)
        return;
    for (const tinyxml2::XMLElement* page = root->FirstChildElement("Page"); page;
         page = page->NextSiblingElement("Page")) {
        const int number = page->IntAttribute("No", 0);
        if (number >= TEAR_OFF_WINDOWS)
            continue;
        CPageTabWindow* const window = number < 0 ? static_cast<CPageTabWindow*>(this) : m_pTearOffWindows[number];
        int current = page->IntAttribute("Current", 0);
        int opened = 0;
        for (const tinyxml2::XMLElement* tab = page->FirstChildElement("Tab"); tab;
             tab = tab->NextSiblingElement("Tab")) {
            // Rights are checked by the append: another user's file opens only what this user may.
            if (window->AppendTab(static_cast<tab_type>(tab->IntAttribute("tabType", 0))) != 0)
                ++opened;
            else if (current >= opened)
                --current;
        }
        window->setCurrentIndex(current);
        const QPoint position(page->IntAttribute("X", 0), page->IntAttribute("Y", 0));
        if (window == this) {
            // A window the saved geometry already maximised keeps covering its screen: the page
            // file's place is the one it goes back to, which that geometry holds as well.
            if (!m_pFrame->IsMaximised())
                move(WholeOnScreen(QRect(position, size())).topLeft());
            if (page->IntAttribute(kMaximisedAttribute, 0) != 0 && !m_pFrame->IsMaximised())
                m_pFrame->ToggleMaximised();
        } else if (window->count() > 0) {
            window->setGeometry(WholeOnScreen(QRect(position, QSize(1024, 768))));
            window->UpdateTabLayout();
            window->show();
        }
    }
}

void FatherTabWidget::RestoreLiveWindows(const QString& path)
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    CGuiCenter::GetInstance()->GetLiveViewWidget(0);
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* const preview = ReadXmlFile(document, path) ? document.FirstChildElement("preview") : nullptr;
    const tinyxml2::XMLElement* const monitor = preview ? preview->FirstChildElement("monitor") : nullptr;
    if (!monitor || !monitor->Attribute("ScreenNumber"))
        return;
    const int screenNumber = monitor->IntAttribute("ScreenNumber", -1);
    QByteArray plan;
    if (monitor->IntAttribute("bProj", 0) != 0 && monitor->Attribute("ProjName"))
        plan = QByteArray(monitor->Attribute("ProjName")).left(kTourPlanName_chars);
    if (screenNumber >= 0)
        emit sig_changePageNo(screenNumber / 10, screenNumber % 10);

    CDataCenter* const store = CDataCenter::GetInstance();
    int walked = 0;
    for (const tinyxml2::XMLElement* element = monitor->FirstChildElement(); element && walked < context->m_nLiveSplit;
         element = element->NextSiblingElement(), ++walked) {
        // A channel this user may not view keeps only its own window closed.
        if (!HasChannelViewRight(ChannelKeyOf(element)))
            continue;
        int playStatus = 0;
        int number = -1;
        unsigned devId = 0;
        int channel = 0;
        int streamType = 0;
        if (element->QueryIntAttribute("PlayStatus", &playStatus) != tinyxml2::XML_SUCCESS ||
            element->QueryIntAttribute("WndNo", &number) != tinyxml2::XML_SUCCESS ||
            element->QueryUnsignedAttribute("DevID", &devId) != tinyxml2::XML_SUCCESS ||
            element->QueryIntAttribute("ChannelNo", &channel) != tinyxml2::XML_SUCCESS ||
            element->QueryIntAttribute("RealPlayType", &streamType) != tinyxml2::XML_SUCCESS)
            continue;
        if (playStatus != PLAY_LIVE || number < 0 || number >= CGlobalContext::LIVE_WNDS_PER_PAGE)
            continue;
        if (!DeviceRef(store->GetDevice(static_cast<int>(devId))))
            continue;
        EmitSetWndMessage(number, 0, TranslateKey(QStringLiteral("Main.Connecting device now")));
        CDeviceHandle::GetInstance()->NotifyDeviceAdded(static_cast<int>(devId));
        EmitSetWndTitle(number, 0, store->GetChannelDisplayName(static_cast<int>(devId), channel));
        ReopenTarget target;
        target.devId = static_cast<int>(devId);
        target.channel = channel;
        target.streamType = streamType;
        target.openKind = 1;
        target.neverFocus = static_cast<int>(element->UnsignedAttribute("NerverFocus", 0));
        // The live-view page's reconnect timer opens it once the device is logged in.
        CDeviceHandle::GetInstance()->WaitForReopen(number, target);
    }
    // An empty plan name names no plan.
    bool numeric = false;
    const int planId = plan.toInt(&numeric);
    if (numeric && m_parts.startTourPlan)
        m_parts.startTourPlan(planId);
}
