/*
 * Carries out the tour scheduler's requests on live windows. Each call looks up the window's
 * record afresh, judges it by play state and kind, and hands opens and closes to CDeviceHandle.
 * The tour kind stored when a window is opened is what later tells the tour's own video from an
 * operator's. The scheduler is a member of the singleton, so its thread must end before the object
 * is deleted.
 */
#include "CProjectCommandHandler.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInstanceSlot.h"
#include "XMLChannel.h"

namespace {

CInstanceSlot<CProjectCommandHandler> g_instance;

// The scheduler drives the first live-view page only.
constexpr int kTourPage = 0;
// Closing uses the live kind even for tour windows; CDeviceHandle::CloseWindow gives both kinds
// page type 0.
constexpr int kOperatorWindow = WND_KIND_LIVE;

CPlayWndInfo* TourWindow(int window)
{
    return CGlobalContext::GetInstance()->GetLiveWndInfo(kTourPage, window);
}

bool IsTourVideo(const CPlayWndInfo& wnd)
{
    return wnd.m_nPlayState == PLAY_LIVE && wnd.m_nWndKind == WND_KIND_TOUR;
}

} // namespace

CProjectCommandHandler* CProjectCommandHandler::GetInstance()
{
    return g_instance.Get([] { return new CProjectCommandHandler(); });
}

void CProjectCommandHandler::ReleaseInstance()
{
    CProjectCommandHandler* instance = g_instance.Replace(nullptr);
    // The scheduler's thread calls back into this object, so it has to be stopped before the
    // delete.
    if (instance && instance->m_monitorProject.isRunning())
        instance->m_monitorProject.Stop();
    delete instance;
}

CProjectCommandHandler::CProjectCommandHandler()
    : m_monitorProject(this, CDataCenter::GetInstance())
{
}

CProjectCommandHandler::~CProjectCommandHandler() = default;

bool CProjectCommandHandler::IsBusy(int window)
{
    const CPlayWndInfo* wnd = TourWindow(window);
    if (!wnd)
        return true;
    // An idle window and one playing the tour's video are free; a live view opened by the operator
    // is busy.
    return wnd->m_nPlayState != PLAY_IDLE && !IsTourVideo(*wnd);
}

int CProjectCommandHandler::SetWindowCount(int count)
{
    CDeviceHandle* handle = CDeviceHandle::GetInstance();
    // A window the operator took stays his until he closes it, as the drop's prompt told him.
    for (int window = 0; window < count; ++window) {
        // Windows are closed before the new count is requested. A count of 0 or less closes
        // nothing and leaves the layout alone.
        if (!IsBusy(window))
            handle->CloseWindow(window, kOperatorWindow);
    }
    if (count > 0)
        handle->SetShowWndCount(count);
    return 0;
}

QString CProjectCommandHandler::GetWindowKey(int window)
{
    const CPlayWndInfo* wnd = TourWindow(window);
    if (!wnd)
        return QString();
    // The scheduler compares this text with MakeChannelKey, so both must keep the same form. The
    // device number is printed unsigned: -1 becomes 4294967295.
    return QStringLiteral("%1:%2").arg(static_cast<unsigned>(wnd->m_nDevId)).arg(wnd->m_nChannel);
}

int CProjectCommandHandler::OpenChannel(XMLChannel* channel, int window)
{
    const CPlayWndInfo* wnd = TourWindow(window);
    if (!wnd)
        return -1;
    if (wnd->m_nDevId == channel->id && wnd->m_nChannel == channel->no)
        return 0;
    // The tour kind passed here is what IsTourVideo looks for later. It also makes OpenRealPlay
    // skip the channel claim that live windows need.
    CDeviceHandle::GetInstance()->OpenRealPlay(channel->id, channel->no, channel->subStream, wnd->m_nWndNo,
                                               WND_KIND_TOUR, 1, 0, 0, 0, 0);
    return 0;
}

int CProjectCommandHandler::Reserved(int, int, int, int)
{
    return 0;
}

int CProjectCommandHandler::CloseChannel(int deviceId, int channel, int window)
{
    const CPlayWndInfo* wnd = TourWindow(window);
    if (!wnd || wnd->m_nPlayState == PLAY_IDLE)
        return 0;
    if (wnd->m_nPlayState == PLAY_LIVE && wnd->m_nWndKind != WND_KIND_TOUR && wnd->IsChannel(deviceId, channel))
        return 0;
    CDeviceHandle::GetInstance()->CloseWindow(window, kOperatorWindow);
    return 0;
}
