#pragma once

#include "DeviceSimProcess.h"
#include "FixtureTree.h"
#include "HubTestClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class CDecodeManager;
class CNetSdkApi;
class CPlaySdkApi;
class CSdkManager;

// What the talk tests share: simulated devices 1..count (talk echo on) logged in through the run
// tree's NySDK, stored in a throw-away installation's store with status 2 and the talk-audio
// capabilities the devices report, and the decode pool on the run tree's play SDK.
class TalkRig
{
public:
    TalkRig();
    ~TalkRig();

    // False with the reason in Error() when something could not be set up. Devices after the
    // first deviceCount up to refusingCount more have no talk channel and refuse talk.
    bool Start(int deviceCount, int refusingCount = 0);
    QString Error() const { return m_error; }

    // The store's id of simulated device n (1-based).
    int DeviceId(int simulated) const { return m_deviceIds.value(simulated - 1); }
    CSdkManager& SdkManager() { return *m_sdkManager; }
    CDecodeManager& DecodeManager() { return *m_decodeManager; }
    CNetSdkApi& NetSdk();
    CPlaySdkApi& PlaySdk();
    DeviceSimProcess& Sim() { return m_sim; }

    // A counter of the simulator's "sessions" answer ("talks", "talkframes").
    int SessionValue(int simulated, const QString& name) const;
    // The talk packets the simulated device received since the last clear, oldest first.
    QList<QByteArray> TalkLog(int simulated) const;
    void ClearTalkLog(int simulated) const;

    // Whether the default audio input is the test audio server's 440 Hz source; the reason to
    // skip otherwise.
    static bool HasTestSineSource(QString* reason);

    // The talk module on this rig's SDKs, for a hub test client.
    HubTestClient::Factories TalkModule();
    // A talk message as the user interface makes it: the device in word 6, the audio type in 0.
    static Inner_Msg_t TalkMessage(int msgId, int deviceId, int audioType = 2);

private:
    bool LoginAndStore(int simulated);

    FixtureTree m_tree;
    DeviceSimProcess m_sim;
    std::unique_ptr<CSdkManager> m_sdkManager;
    std::unique_ptr<CDecodeManager> m_decodeManager;
    QList<int> m_deviceIds;
    QString m_error;
};
