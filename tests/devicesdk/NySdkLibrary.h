/*
 * Binds a fixed list of NySDK functions to typed pointers at run time, so a caller can drive the
 * library without linking to it. The one macro list is expanded twice, first to declare a pointer
 * member for a name and then in Load to look that name up, so the two cannot drift apart. Load has
 * to succeed before a pointer is called. A second handle, to the device library underneath, only
 * gets its file name in Load and serves later to turn that library's last error into text.
 */
#pragma once

#include "NetSdkModule.h"
#include "NySdkApi.h"

#include <QLibrary>
#include <QString>

// NySDK loaded from the run tree's SDK folder the way the client loads it: by path, with every
// function looked up by name.
class NySdkLibrary
{
public:
    // clang-format off
#define NYSDK_TEST_FUNCTIONS(X)                                                                    \
    X(Brav_InitSDK) X(Brav_UnInitSDK) X(Brav_SetMessageCallback) X(BRAV_InitP2PServerAddress)      \
    X(Brav_LoginDevice) X(Brav_Logout) X(BRAV_AddPreLink) X(Brav_StartRealPlay) X(Brav_StopRealPlay) \
    X(Brav_MakeKeyFrame) X(BRAV_AudioEnableSend) X(Brav_StartTalk) X(Brav_StopTalk)                \
    X(Brav_SendTalkData) X(Brav_SendPtzCtrl) X(BRAV_MouseClick) X(Brav_IoControl)                  \
    X(Brav_GetDevConfig) X(Brav_SetDevConfig) X(BRAV_SetConfigOverNet) X(Brav_QueryRecrodFile)     \
    X(Brav_PlaybackByRecordFile) X(Brav_DownLoadByRecordFile) X(Brav_PlaybackByTime)               \
    X(BRAV_DownLoadByTime) X(Brav_PlaybackControl) X(Brav_PausePlayback) X(Brav_StopPlayback)      \
    X(Brav_StopDownLoad) X(Brav_SeekPlayBack) X(Brav_SearchDevice) X(Brav_SynDeviceTime)           \
    X(BRAV_Upgrade) X(BRAV_CheckUpgradeFromServer) X(BRAV_StartUpgradeFromServer)                  \
    X(BRAV_ZQ_GerDevState) X(BRAV_SetDevStatusChangeCallback) X(BRAV_LoginNyUser)                   \
    X(BRAV_GetNyDevList) X(BRAV_Importend) X(BRAV_LoginUser) X(BRAV_GetDeviceList)
    // clang-format on
#define NYSDK_TEST_MEMBER(name) decltype(&::name) name = nullptr;
    // Each pointer takes its type from the global declaration of the same name, so a signature
    // changed there is followed here. They start as null, which lets cleanup code test whether a
    // function was found.
    NYSDK_TEST_FUNCTIONS(NYSDK_TEST_MEMBER)
#undef NYSDK_TEST_MEMBER

    static QString Path(const QString& bin_folder)
    {
        return bin_folder + QStringLiteral("/SDK/libNySDK.so");
    }

    bool Load(const QString& bin_folder)
    {
        // Only the name is set here: QLibrary loads on demand, at the first resolve in
        // LastDeviceError.
        m_device_library.setFileName(bin_folder + QStringLiteral("/SDK/libNetSdkModule.so"));
        m_library.setFileName(Path(bin_folder));
        if (!m_library.load())
            return false;
        bool all = true;
#define NYSDK_TEST_RESOLVE(name)                                                                                       \
    name = reinterpret_cast<decltype(&::name)>(m_library.resolve(#name));                                              \
    all = all && name != nullptr;
        // A missing name does not end the lookups. The result turns false but the remaining names
        // are still resolved, so after a failed Load some pointers can be set and others null.
        NYSDK_TEST_FUNCTIONS(NYSDK_TEST_RESOLVE)
#undef NYSDK_TEST_RESOLVE
        return all;
    }

    QString ErrorString() const
    {
        return m_library.errorString();
    }

    // Why the calling thread's last failed call into the device library NySDK drives failed:
    // NySDK itself answers an open that failed with 0 and nothing more.
    QString LastDeviceError()
    {
        using LastError = int (*)();
        const auto last = reinterpret_cast<LastError>(m_device_library.resolve("NetSdk_Ord3"));
        // Null means the library could not be loaded or lacks the symbol; the text then says so
        // rather than showing a made-up code.
        if (!last)
            return QStringLiteral("device library not asked: ") + m_device_library.errorString();
        const int error = last();
        return QStringLiteral("device library error %1 (%2)").arg(error).arg(DeviceErrorName(error));
    }

    static QString DeviceErrorName(int error)
    {
        // A code without a case becomes "unknown"; LastDeviceError prints the number beside the
        // name, so it can still be told apart.
        switch (error) {
        case NETSDK_ERR_NONE:
            return QStringLiteral("none");
        case NETSDK_ERR_INVALID_HANDLE:
            return QStringLiteral("invalid handle");
        case NETSDK_ERR_CONNECT:
            return QStringLiteral("no connection");
        case NETSDK_ERR_NO_SUCH_CHANNEL:
            return QStringLiteral("no such channel");
        case NETSDK_ERR_NOT_LOGGED_IN:
            return QStringLiteral("not logged in");
        case NETSDK_ERR_TIMEOUT:
            return QStringLiteral("no answer in time");
        case NETSDK_ERR_BAD_CREDENTIALS:
            return QStringLiteral("bad credentials");
        case NETSDK_ERR_DEVICE:
            return QStringLiteral("refused by the device");
        default:
            return QStringLiteral("unknown");
        }
    }

private:
    // Destroying a QLibrary does not unload the library, so NySDK stays in the process after this
    // object is gone.
    QLibrary m_library;
    // The one NySDK loaded: loading it again by its path finds the same copy.
    QLibrary m_device_library;
};
