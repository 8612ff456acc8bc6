// The LAN search over every network SDK, one worker thread per SDK.

#include "CConfigureMdl.h"

#include "CDataCenter.h"
#include "CMyThread.h"
#include "CNetSdkApi.h"
#include "CopyFixedText.h"
#include "CSdkManager.h"
#include "ConfigureMessages.h"
#include "NotifyMessages.h"

#include <QThread>

#include <cstring>
#include <vector>

namespace {

// Searches that must not overlap: 5 waits for 0, 1 for 5, and 3 for 11 when both are loaded.
constexpr int kFacFirst = 0;
constexpr int kFacAfterFirst = 5;
constexpr int kFacLast = 1;
constexpr int kFacPaired = 11;
constexpr int kFacAfterPaired = 3;

constexpr int kSearchAddressBytes = 16;
constexpr int kWorkerPriority = QThread::InheritPriority;

// What the store keeps of a result: the name's first 32 bytes, the address, the two account
// texts, the port, the MAC text, the type and factory words and the network block.
SEARCHDEVINFO StoredPart(const SEARCHDEVINFO& found)
{
    SEARCHDEVINFO kept{};
    CopyFixedText(kept.szDevName, 33, found.szDevName);
    std::memcpy(kept.szIp, found.szIp, sizeof(kept.szIp));
    CopyFixedText(kept.szUserName, found.szUserName);
    CopyFixedText(kept.szPassWord, found.szPassWord);
    kept.nPort = found.nPort;
    std::memcpy(kept.szMac, found.szMac, sizeof(kept.szMac));
    kept.nDevType = found.nDevType;
    kept.nDevFac = found.nDevFac;
    kept.netCfg = found.netCfg;
    return kept;
}

void WaitFor(CMyThread* worker)
{
    if (worker)
        worker->wait();
}

} // namespace

void CConfigureMdl::SearchDevices(const Inner_Msg_Envelope_t& notify)
{
    const int wanted = ReadMsg<CfgSearchDeviceMsg>(notify).sdkFactory;
    SendSearchResult(0, wanted == kSearchEverySdk && m_pSdkManager ? m_pSdkManager->GetNetSdkCount() : 1, -1);
    if (!m_pSdkManager)
        return;

    std::vector<CNetSdkApi*> chosen;
    for (CNetSdkApi* sdk = m_pSdkManager->FirstNetSdk(); sdk; sdk = m_pSdkManager->NextNetSdk()) {
        if (wanted == kSearchEverySdk || sdk->GetFactoryId() == wanted)
            chosen.push_back(sdk);
    }
    const auto chosenOf = [&chosen](int fac) -> CNetSdkApi* {
        for (CNetSdkApi* sdk : chosen) {
            if (sdk->GetFactoryId() == fac)
                return sdk;
        }
        return nullptr;
    };
    CNetSdkApi* heldAfterFirst = chosenOf(kFacAfterFirst);
    CNetSdkApi* heldLast = chosenOf(kFacLast);
    CNetSdkApi* heldAfterPaired = chosenOf(kFacPaired) ? chosenOf(kFacAfterPaired) : nullptr;

    CMyThread* firstWorker = nullptr;
    CMyThread* pairedWorker = nullptr;
    for (CNetSdkApi* sdk : chosen) {
        if (sdk == heldAfterFirst || sdk == heldLast || sdk == heldAfterPaired)
            continue;
        CMyThread* worker = StartSearch(sdk);
        if (sdk->GetFactoryId() == kFacFirst)
            firstWorker = worker;
        else if (sdk->GetFactoryId() == kFacPaired)
            pairedWorker = worker;
    }
    // Blocks the module's thread for up to one search each: these SDKs share what they search
    // with the one they wait for.
    if (heldAfterPaired) {
        WaitFor(pairedWorker);
        StartSearch(heldAfterPaired);
    }
    CMyThread* afterFirstWorker = nullptr;
    if (heldAfterFirst) {
        WaitFor(firstWorker);
        afterFirstWorker = StartSearch(heldAfterFirst);
    }
    if (heldLast) {
        WaitFor(afterFirstWorker);
        StartSearch(heldLast);
    }
}

CMyThread* CConfigureMdl::StartSearch(CNetSdkApi* sdk)
{
    for (SearchSlot& slot : m_searchSlots) {
        // A slot whose last search still runs keeps its thread; the next one is tried.
        if (slot.thread->isRunning())
            continue;
        slot.pSdk = sdk;
        slot.thread->SetThreadFunc(&CConfigureMdl::SearchWorker, &slot);
        slot.thread->start(static_cast<QThread::Priority>(kWorkerPriority));
        return slot.thread.get();
    }
    // Every worker is busy: this SDK's search is refused, and the page still gets its answer.
    SendSearchResult(-1, 0, sdk->GetFactoryId());
    return nullptr;
}

void CConfigureMdl::SearchWorker(void* argument)
{
    const SearchSlot* slot = static_cast<const SearchSlot*>(argument);
    std::vector<SEARCHDEVINFO> results(kSearchResults);
    const QByteArray localAddress = static_cast<QString>(CDataCenter::GetInstance()->searchLocalIp).toUtf8();
    std::memcpy(results[0].netCfg.szHeader, localAddress.constData(),
                static_cast<size_t>(qMin<int>(static_cast<int>(localAddress.size()), kSearchAddressBytes)));
    int count = 0;
    int outcome = -1;
    if (slot->pSdk->Brav_SearchDevice(results.data(), &count, slot->pModule->m_nSearchWait_ms)) {
        const int found = qMin(count, kSearchResults);
        for (int index = 0; index < found; ++index)
            CDataCenter::GetInstance()->AddSearchResults(StoredPart(results[static_cast<size_t>(index)]));
        outcome = 0;
    }
    slot->pModule->SendSearchResult(outcome, 0, slot->pSdk->GetFactoryId());
}

void CConfigureMdl::SendSearchResult(int result, int searches, int fac)
{
    Inner_Msg_Envelope_t message{};
    message.nMsgId = MSG_NOTIFY_SEARCH_RESULT;
    message.nResult = result;
    WriteMsg(SearchResultMsg{searches, fac}, message);
    SendToGui(message);
}
