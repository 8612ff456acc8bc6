// The configuration handler: the requests it posts and the signals and store changes its
// replies become.

#include "CConfigureHandle.h"
#include "CHandleRegistry.h"
#include "HandlerStoreFixture.h"
#include "RecordingMainWindowCalls.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Everything but the id and the device stays zero, including nMsgType. nParam[6] is the slot in
// which the posted requests below carry their device too, so a request built here has the device
// where the handler looks for it.
Inner_Msg_t RequestOf(int msgId, int devId)
{
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nParam[6] = devId;
    return request;
}

} // namespace

// Two directions are tested. Request tests call a method of m_handle and read what the recorder
// holds in Posted(); reply tests feed OnResponse with a request and the ReplyTo made from it, then
// look at signals, the store or the recorded images.
class tst_ConfigureHandle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestsCarryTheirPayload_data();
    void requestsCarryTheirPayload();
    void channelNamesGoToTheDeviceFirst();
    void networkRecordsTravelInTheTexts();
    void channelNameReplies_data();
    void channelNameReplies();
    void digitalTourReplies_data();
    void digitalTourReplies();
    void screenDivReplies_data();
    void screenDivReplies();
    void alarmOutputReplies_data();
    void alarmOutputReplies();

private:
    std::unique_ptr<HandlerStoreFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    // Borrowed from GetInstance and given back through ReleaseInstance, so it must not be deleted
    // here.
    CConfigureHandle* m_handle = nullptr;
};

// Runs before each data row, not just once per test function, so no posted message or stored value
// carries over from one row to the next. The handler is fetched last, when the store and the
// recorder already exist.
void tst_ConfigureHandle::init()
{
    m_store = std::make_unique<HandlerStoreFixture>();
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    m_handle = CConfigureHandle::GetInstance();
}

// Reverse order of init: the handler goes first, while the store and the recorder it works with
// are still alive.
void tst_ConfigureHandle::cleanup()
{
    CConfigureHandle::ReleaseInstance();
    m_mainWindow.reset();
    m_store.reset();
}

void tst_ConfigureHandle::requestsCarryTheirPayload_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("msgId");
    // The expected zeros count as well: a request that writes into a slot it has no value for
    // fails its row.
    QTest::addColumn<QList<int>>("params"); // nParam[0] to nParam[9]
    // Called as GetRemoteConfig(7, 2, 33, 40, 41, 6). The arguments all differ, so a swapped pair
    // shows: 7 lands in nParam[6], 2 in [1], 33 in [7], 40 in [5], 41 in [4] and 6 in [0].
    QTest::newRow("GetRemoteConfig") << 0 << 262 << QList<int>{6, 2, 0, 0, 41, 40, 7, 33, 0, 0};
    // Same layout as the read, but the setter takes no counterpart to the 40, so nParam[5] stays
    // 0.
    QTest::newRow("SetRemoteConfig") << 1 << 263 << QList<int>{6, 2, 0, 0, 41, 0, 7, 33, 0, 0};
    QTest::newRow("GetChannelName") << 2 << 264 << QList<int>{0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
    QTest::newRow("GetDigiChTour") << 3 << 267 << QList<int>{0, 0, 0, 0, 41, 0, 7, 5, 0, 0};
    QTest::newRow("SetDigiChTour") << 4 << 268 << QList<int>{0, 0, 0, 0, 41, 0, 7, 5, 0, 0};
    // The argument order differs from the other calls: LinkDecoderCfg(8, 2, 7, 5) has the device
    // third. 8 and 2 go to nParam[8] and [9], 7 to [6] and 5 to [7].
    QTest::newRow("LinkDecoderCfg") << 5 << 269 << QList<int>{0, 0, 0, 0, 0, 0, 7, 5, 8, 2};
    QTest::newRow("GetScreenDiv") << 6 << 270 << QList<int>{0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
    QTest::newRow("SetScreenDiv") << 7 << 271 << QList<int>{1, 3, 0, 0, 0, 0, 7, 0, 0, 0};
    QTest::newRow("SetAlarmOutput") << 8 << 273 << QList<int>{1, 2, 0, 0, 0, 0, 7, 1, 0, 0};
    // A login posts the same request as the GetScreenDiv row; the signal checked at the end of the
    // test is what sets it apart.
    QTest::newRow("OnDeviceLogined") << 9 << 270 << QList<int>{0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
}

void tst_ConfigureHandle::requestsCarryTheirPayload()
{
    QFETCH(int, operation);
    QFETCH(int, msgId);
    QFETCH(QList<int>, params);
    // A spy records only what is emitted after its construction, so it has to exist before the
    // operation runs.
    QSignalSpy logined(m_handle, &CConfigureHandle::sig_deviceLogined);
    switch (operation) {
    case 0:
        m_handle->GetRemoteConfig(7, 2, 33, 40, 41, 6);
        break;
    case 1:
        m_handle->SetRemoteConfig(7, 2, 33, 41, 6);
        break;
    case 2:
        m_handle->GetChannelName(7);
        break;
    case 3:
        m_handle->GetDigiChTour(7, 5, 41);
        break;
    case 4:
        m_handle->SetDigiChTour(7, 5, 41);
        break;
    case 5:
        m_handle->LinkDecoderCfg(8, 2, 7, 5);
        break;
    case 6:
        m_handle->GetScreenDiv(7);
        break;
    case 7:
        m_handle->SetScreenDiv(7, 1, 3);
        break;
    case 8:
        m_handle->SetAlarmOutput(7, 2, 1, 1);
        break;
    case 9:
        m_handle->OnDeviceLogined(7);
        break;
    }
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    // QCOMPARE leaves the function when it fails, so posted[0] below is read only if exactly one
    // message was recorded.
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, msgId);
    QCOMPARE(posted[0].nMsgType, int(INNER_MSG_REQUEST));
    for (int index = 0; index < params.size(); ++index)
        QCOMPARE(posted[0].nParam[index], params[index]);
    // Only row 9, OnDeviceLogined, may announce a login; the plain requests must not.
    QCOMPARE(logined.count(), operation == 9 ? 1 : 0);
}

// The record is too large for an integer slot, so the request carries a registry key in nParam[4]
// and the receiver resolves it. The test plays that receiver.
void tst_ConfigureHandle::channelNamesGoToTheDeviceFirst()
{
    const int device = m_store->AddDevice();
    VG_CHANNELNAME_CFG names{};
    std::strcpy(names.channels[1].szName, "Gate");
    m_handle->SetChannelName(device, names);
    // Not in the store until the device accepted them.
    VG_CHANNELNAME_CFG stored{};
    // The store is new for this test, so -1 means that SetChannelName left nothing in it.
    QCOMPARE(m_store->Store()->GetChannelNameCfg(device, &stored), -1);
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_CFG_SET_CHANNEL_NAME));
    QCOMPARE(posted[0].nParam[6], device);
    const VG_CHANNELNAME_CFG* handed = CHandleRegistry::Resolve<VG_CHANNELNAME_CFG>(posted[0].nParam[4]);
    QVERIFY(handed);
    QCOMPARE(QByteArray(handed->channels[1].szName), QByteArray("Gate"));
    // The key is given back after the last use of handed. The check also proves that the entry was
    // still registered and had not been released by the handler itself.
    QVERIFY(CHandleRegistry::Release(posted[0].nParam[4]));
}

// Unlike the channel names, these records are copied into the message: the configuration into
// szText1 and the login into szText2, for both setters.
void tst_ConfigureHandle::networkRecordsTravelInTheTexts()
{
    VG_NET_CONFIGURE network{};
    std::strcpy(network.szIp, "10.0.0.7");
    network.nPort = 8001;
    VG_CONFIG_NET_COMMON common{};
    // A port other than 8001 keeps the two configurations distinguishable.
    common.nPort = 8002;
    LOGININFO login{};
    login.nDevFac = 3;
    std::strcpy(login.szIp, "10.0.0.6");
    m_handle->SetNetConfig(network, login);
    m_handle->SetNetConfigOverNet(common, login);
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    QCOMPARE(posted.size(), size_t(2));
    QCOMPARE(posted[0].nMsgId, int(MSG_CFG_SET_NET_CONFIG));
    // The text fields hold binary records here. memcmp over the full size is needed because a
    // string comparison would stop at the first zero byte.
    QCOMPARE(std::memcmp(posted[0].szText1, &network, sizeof(network)), 0);
    QCOMPARE(std::memcmp(posted[0].szText2, &login, sizeof(login)), 0);
    QCOMPARE(posted[1].nMsgId, int(MSG_CFG_SET_NET_OVER_NET));
    QCOMPARE(std::memcmp(posted[1].szText1, &common, sizeof(common)), 0);
    QCOMPARE(std::memcmp(posted[1].szText2, &login, sizeof(login)), 0);
}

void tst_ConfigureHandle::channelNameReplies_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("refreshed");
    QTest::addColumn<int>("failedRead");
    // For these two ids 0 is success and -1 failure. Both successes refresh the names, but only a
    // failed read (264) is reported through sig_GetChannelNameResult; a failed 265 emits neither
    // signal.
    QTest::newRow("264 done") << 264 << 0 << 1 << 0;
    QTest::newRow("264 failed") << 264 << -1 << 0 << 1;
    QTest::newRow("265 done") << 265 << 0 << 1 << 0;
    QTest::newRow("265 failed") << 265 << -1 << 0 << 0;
}

void tst_ConfigureHandle::channelNameReplies()
{
    QFETCH(int, msgId);
    QFETCH(int, result);
    QFETCH(int, refreshed);
    QFETCH(int, failedRead);
    QSignalSpy refresh(m_handle, &CConfigureHandle::sig_RefreshChannelName);
    QSignalSpy readFailed(m_handle, &CConfigureHandle::sig_GetChannelNameResult);
    const Inner_Msg_t request = RequestOf(msgId, 12);
    // OnResponse returns 0 in the failed rows as well, so its return value does not tell whether
    // the device accepted the request.
    QCOMPARE(m_handle->OnResponse(request, ReplyTo(request, result)), 0);
    QCOMPARE(refresh.count(), refreshed);
    // first() needs a non-empty list, hence the guard.
    if (refreshed)
        QCOMPARE(refresh.first().at(0).value<long>(), 12L);
    QCOMPARE(readFailed.count(), failedRead);
    if (failedRead) {
        QCOMPARE(readFailed.first().at(0).value<long>(), 12L);
        QCOMPARE(readFailed.first().at(1).toInt(), -1);
    }
}

void tst_ConfigureHandle::digitalTourReplies_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("success");
    // The result convention is the opposite of the channel names: 1 is success and 0 is failure.
    // Failures still emit the signal, with false as its first argument.
    QTest::newRow("267 read") << 267 << 1 << true;
    QTest::newRow("267 failed") << 267 << 0 << false;
    QTest::newRow("268 written") << 268 << 1 << true;
    QTest::newRow("268 refused") << 268 << 0 << false;
}

void tst_ConfigureHandle::digitalTourReplies()
{
    QFETCH(int, msgId);
    QFETCH(int, result);
    QFETCH(bool, success);
    QSignalSpy read(m_handle, &CConfigureHandle::updateDigiChTourCfg);
    QSignalSpy written(m_handle, &CConfigureHandle::digiChTourSeted);
    const Inner_Msg_t request = RequestOf(msgId, 4);
    m_handle->OnResponse(request, ReplyTo(request, result));
    // 267 answers the read and 268 the write. Each has its own signal, and the last check makes
    // sure that the other one stayed silent.
    QSignalSpy& spy = msgId == 267 ? read : written;
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toBool(), success);
    QCOMPARE((msgId == 267 ? written : read).count(), 0);
}

void tst_ConfigureHandle::screenDivReplies_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cells");
    // The cells column is what the store must return after the reply: mode 0 becomes 1 cell and
    // mode 2 becomes 4. A 269 reply updates the store in the same way as a 270 reply.
    QTest::newRow("270, one channel") << 270 << 0 << 1;
    QTest::newRow("270, all channels") << 270 << 2 << 4;
    QTest::newRow("269") << 269 << 0 << 1;
}

void tst_ConfigureHandle::screenDivReplies()
{
    QFETCH(int, msgId);
    QFETCH(int, mode);
    QFETCH(int, cells);
    QSignalSpy refresh(m_handle, &CConfigureHandle::refreshDecodeScreenDiv);
    // The store shows a decoder's division only while it is logged in.
    m_store->Store()->SetDeviceStatus(21, 2);
    const Inner_Msg_t request = RequestOf(msgId, 21);
    Inner_Msg_t response = ReplyTo(request, 1);
    // Set on the finished reply, because the handler has to take the mode from the response; the
    // request leaves nParam[1] at 0.
    response.nParam[1] = mode;
    m_handle->OnResponse(request, response);
    QCOMPARE(m_store->Store()->GetScreenDiv(21), cells);
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(refresh.first().at(0).value<ulong>(), 21UL);
}

void tst_ConfigureHandle::alarmOutputReplies_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("singleCamera");
    // The image state is the inverse of the switch: on = 1 gives state 0, and on = 0 gives state
    // 1. Types 2 and 3 are marked as a single camera, type 1 is not. In the refused row no image
    // is set, so its state and camera columns are not compared.
    QTest::newRow("DVR output on") << 1 << 1 << 0 << 1 << 0 << false;
    QTest::newRow("DVR output off") << 1 << 0 << 0 << 1 << 1 << false;
    QTest::newRow("IPC output on") << 2 << 1 << 0 << 1 << 0 << true;
    QTest::newRow("type 3 output off") << 3 << 0 << 0 << 1 << 1 << true;
    QTest::newRow("refused") << 1 << 1 << -1 << 0 << 0 << false;
}

void tst_ConfigureHandle::alarmOutputReplies()
{
    QFETCH(int, devType);
    QFETCH(int, on);
    QFETCH(int, result);
    QFETCH(int, images);
    QFETCH(int, state);
    QFETCH(bool, singleCamera);
    const int device = m_store->AddDevice(devType);
    // The handler learns channel and switch position from the request: nParam[1] is the channel,
    // here 2, and nParam[0] is on or off. Both are filled in before ReplyTo builds the answer from
    // it.
    Inner_Msg_t request = RequestOf(273, device);
    request.nParam[1] = 2;
    request.nParam[0] = on;
    m_handle->OnResponse(request, ReplyTo(request, result));
    const std::vector<RecordingMainWindowCalls::ChannelImage> set = m_mainWindow->Images();
    QCOMPARE(int(set.size()), images);
    if (images) {
        QCOMPARE(set[0].devId, long(device));
        QCOMPARE(set[0].channel, 2);
        QCOMPARE(set[0].state, state);
        QCOMPARE(set[0].singleCamera, singleCamera);
        QVERIFY(set[0].alarm);
    }
}

// The test class is declared in a .cpp file, so the moc output has to be included after it for the
// Q_OBJECT code to be built.
QTEST_MAIN(tst_ConfigureHandle)
#include "tst_configurehandle.moc"
