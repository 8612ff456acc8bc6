#include "CGuiCenter.h"

#include "GuiThread.h"

#include <QWidget>
#include <QtDebug>

#include <map>

namespace {

// Installed at start-up and read when a page is made, both on the GUI thread.
std::map<int, CGuiCenter::PageFactory>& Factories()
{
    static std::map<int, CGuiCenter::PageFactory> factories;
    return factories;
}

} // namespace

void CGuiCenter::SetPageFactory(tab_type kind, PageFactory factory)
{
    ASSERT_GUI_THREAD();
    if (factory)
        Factories()[kind] = std::move(factory);
    else
        Factories().erase(kind);
}

CGuiCenter* CGuiCenter::GetInstance()
{
    static CGuiCenter* const instance = new CGuiCenter();
    return instance;
}

CGuiCenter::CGuiCenter()
{
    ASSERT_GUI_THREAD();
    for (auto& page : m_liveViews)
        page.store(nullptr);
    for (auto& page : m_pages)
        page.store(nullptr);
    connect(this, &CGuiCenter::sig_Creat, this, &CGuiCenter::slot_Creat);
    slot_Creat(TAB_EVENT);
}

std::atomic<QWidget*>* CGuiCenter::Slot(int kind, int liveSlot)
{
    if (kind == TAB_LIVEVIEW)
        return liveSlot >= 0 && liveSlot < LIVE_VIEW_SLOTS ? &m_liveViews[liveSlot] : nullptr;
    switch (kind) {
    case TAB_EVENT:
    case TAB_PLAYBACK:
    case TAB_EMAP:
    case TAB_LOG:
    case TAB_DEVICECFG:
    case TAB_USER:
    case TAB_DEVICES:
    case TAB_TOURTASK:
    case TAB_EVENTCFG:
    case TAB_RECORDPLAN:
        return &m_pages[kind];
    default:
        return nullptr;
    }
}

QWidget* CGuiCenter::GetLiveViewWidget(int slot)
{
    std::atomic<QWidget*>* page = Slot(TAB_LIVEVIEW, slot);
    if (!page)
        return nullptr;
    if (QWidget* existing = page->load())
        return existing;
    m_nLiveViewSlot.store(slot);
    emit sig_Creat(TAB_LIVEVIEW);
    QWidget* made = page->load();
    if (!made)
        qDebug() << "error";
    return made;
}

QWidget* CGuiCenter::GetPage(int kind)
{
    std::atomic<QWidget*>* page = Slot(kind, 0);
    if (QWidget* existing = page->load())
        return existing;
    emit sig_Creat(kind);
    QWidget* made = page->load();
    if (!made)
        qDebug() << "error";
    return made;
}

void CGuiCenter::slot_Creat(int kind)
{
    ASSERT_GUI_THREAD();
    const int liveSlot = kind == TAB_LIVEVIEW ? m_nLiveViewSlot.load() : 0;
    std::atomic<QWidget*>* page = Slot(kind, liveSlot);
    // A request queued from another thread may meet a page made since.
    if (!page || page->load())
        return;
    const auto factory = Factories().find(kind);
    if (factory == Factories().end())
        return;
    QWidget* made = factory->second(liveSlot);
    page->store(made);
    // A page goes with the window that holds it when that window is destroyed; the registry
    // then makes a new one on the next demand instead of handing out a dead one.
    if (made) {
        connect(made, &QObject::destroyed, this, [page, made] {
            QWidget* expected = made;
            page->compare_exchange_strong(expected, nullptr);
        });
        emit sig_PageMade(kind, made);
    }
}
