#pragma once

#include "CSdkInfoXml.h"
#include "PerThreadCursor.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class CNetSdkApi;
class CPlaySdkApi;

// Loads every library that the SDK description file "SDK/SDKInfo.xml" of the program's folder
// names and keeps one binder per library, keyed by its factory id. Libraries are looked for in
// the SDK folder only and find their own dependencies beside them through their RUNPATH
// ($ORIGIN), so the current directory is never changed. Libraries are never unloaded.
//
// Tables and binders are written only by the constructor and Init, on one thread before any
// logic module runs; afterwards every thread reads them without a lock.
class CSdkManager : public CSdkInfoXml
{
public:
    // The process-wide manager, created on the first call (start-up makes that call right after
    // the application context exists); it reads the description file of the program's folder
    // and lives until the process ends. When the application object is destroyed, the network
    // SDK of factory id 0 is un-initialised.
    static CSdkManager* GetInstance();
    // Nothing to do: the manager and its binders outlive every caller.
    static void ReleaseInstance();

    // programFolder gives the absolute path of the program's folder whenever it is asked.
    explicit CSdkManager(std::function<QString()> programFolder);
    ~CSdkManager();
    CSdkManager(const CSdkManager&) = delete;
    CSdkManager& operator=(const CSdkManager&) = delete;

    // Re-reads the description file when the program's folder moved, then loads the network
    // SDKs and the play SDKs not loaded yet.
    void Init();

    // The binder of that factory id, null when its library is not loaded.
    CNetSdkApi* GetNetSdk(int fac) const;
    CPlaySdkApi* GetPlaySdk(int fac) const;
    // Walks in ascending factory id, null after the last; each thread walks on its own.
    CNetSdkApi* FirstNetSdk();
    CNetSdkApi* NextNetSdk();
    CPlaySdkApi* FirstPlaySdk();
    CPlaySdkApi* NextPlaySdk();
    int GetNetSdkCount() const;
    // The play factory id that decodes the streams of a network factory, -1 when no network
    // entry carries that id (also for ids outside 0-9). An entry whose library failed to load
    // still counts.
    int GetDecodeFactory(int fac) const;

    // The end of the process: Brav_UnInitSDK on the network SDK of factory id 0, if loaded.
    // No other SDK is un-initialised and no library is unloaded.
    void UnInitAtProcessEnd();

    // The client's ending, before its objects go: every loaded play SDK stops its sound and
    // closes its capture, so no callback reaches into what is being destroyed.
    void StopPlaySdkAudio();

    // The program's folder + "/SDK", the only folder libraries are loaded from.
    QString SdkDir() const { return m_strSdkDir; }

private:
    void SetProgramFolder(const QString& folder);
    void LoadNetSdks();
    void LoadPlaySdks();

    std::function<QString()> m_programFolder;
    QString m_strAppDir;
    QString m_strSdkDir;
    QMap<int, std::shared_ptr<CNetSdkApi>> m_netSdks;
    QMap<int, std::shared_ptr<CPlaySdkApi>> m_playSdks;
    std::array<int, NET_FACTORY_COUNT> m_decodeFactories{};

    QMutex m_cursorMutex;
    PerThreadCursor<int> m_netCursor;
    PerThreadCursor<int> m_playCursor;
};
