// The libraries' exported interfaces, as the dynamic symbol tables show them.

#include "DeviceSimProcess.h"
#include "DynamicSymbols.h"

#include <QtTest>

namespace {

// The list comes in by value, so the sort works on a copy and the caller's list keeps its order.
// The rows further down can therefore group their names by topic. After sorting, only the set of
// names decides the comparison, although a name entered twice would still count twice.
QStringList Sorted(QStringList names)
{
    // The default sort is case sensitive and goes by character code, capitals before small
    // letters. BRAV_Upgrade therefore lands ahead of Brav_InitSDK, and NET_SDK_AddDevice ahead of
    // NetSdk_Ord1. Digits are compared as text too: NetSdk_Ord10 follows NetSdk_Ord1 and comes
    // before NetSdk_Ord3. The list on the other side of the comparison has to arrive in this same
    // order, or equal sets of names would still compare as different.
    names.sort();
    return names;
}

} // namespace

// A table-driven test: Qt Test calls exports() once for each row that exports_data() adds, so a
// failure in one library does not stop the others from being checked. The class holds no state,
// and no simulator is started here; DeviceSimProcess only supplies the folder the libraries are
// found in. Because this Q_OBJECT class is defined in a .cpp file, its moc output is included at
// the end of the file.
class tst_NySdkExports : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the two slots by name: the data function must be called exactly like its test
    // with _data added. Rename one and the other must follow, because the test would otherwise run
    // without rows and its QFETCH lines would find nothing to read.
    void exports_data();
    void exports();
};

// Each row names one shared library and the complete list of functions it must export. The lists
// are closed on both sides: adding an export to a library without adding it here fails the row,
// just as removing one does. A deliberate change of an interface therefore has to be made in the
// library and in its row together.
void tst_NySdkExports::exports_data()
{
    // The column names and types are the contract with exports(): QFETCH looks a column up by its
    // name, and the type given there must be the one registered here.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("expected");

    // The names are compared letter for letter, so Brav_QueryRecrodFile and BRAV_ZQ_GerDevState
    // have to stay spelled as they are for as long as the library exports them that way. The two
    // prefixes, Brav_ for the first 26 entries and BRAV_ for the other 26, are different symbols
    // to the loader, which distinguishes capitals from small letters. The row title states the
    // count, so it needs changing along with the list.
    QTest::newRow("NySDK: exactly the 52 functions") << QStringLiteral("libNySDK.so")
                                                     << QStringList{"Brav_InitSDK",
                                                                    "Brav_UnInitSDK",
                                                                    "Brav_LoginDevice",
                                                                    "Brav_Logout",
                                                                    "Brav_StartRealPlay",
                                                                    "Brav_StopRealPlay",
                                                                    "Brav_StartTalk",
                                                                    "Brav_StopTalk",
                                                                    "Brav_SendTalkData",
                                                                    "Brav_GetDevConfig",
                                                                    "Brav_SetDevConfig",
                                                                    "Brav_MakeKeyFrame",
                                                                    "Brav_SendPtzCtrl",
                                                                    "Brav_QueryRecrodFile",
                                                                    "Brav_PlaybackByRecordFile",
                                                                    "Brav_DownLoadByRecordFile",
                                                                    "Brav_PlaybackByTime",
                                                                    "Brav_PlaybackControl",
                                                                    "Brav_PausePlayback",
                                                                    "Brav_StopPlayback",
                                                                    "Brav_StopDownLoad",
                                                                    "Brav_SeekPlayBack",
                                                                    "Brav_SearchDevice",
                                                                    "Brav_SetMessageCallback",
                                                                    "Brav_SynDeviceTime",
                                                                    "Brav_IoControl",
                                                                    "BRAV_InitP2PServerAddress",
                                                                    "BRAV_MouseClick",
                                                                    "BRAV_Upgrade",
                                                                    "BRAV_SetDevStatusChangeCallback",
                                                                    "BRAV_AddPreLink",
                                                                    "BRAV_ZQ_GerDevState",
                                                                    "BRAV_AddDevice",
                                                                    "BRAV_AudioEnableSend",
                                                                    "BRAV_CheckUpgradeFromServer",
                                                                    "BRAV_DecDevice",
                                                                    "BRAV_DeviceEdit",
                                                                    "BRAV_DeviceShare",
                                                                    "BRAV_DownLoadByTime",
                                                                    "BRAV_ForgetPwd",
                                                                    "BRAV_ForgetPwdCheck",
                                                                    "BRAV_GetAliDeviceList",
                                                                    "BRAV_GetDeviceList",
                                                                    "BRAV_GetNyDevList",
                                                                    "BRAV_Importend",
                                                                    "BRAV_LoginAliUser",
                                                                    "BRAV_LoginNyUser",
                                                                    "BRAV_LoginUser",
                                                                    "BRAV_Registered",
                                                                    "BRAV_SetConfigOverNet",
                                                                    "BRAV_StartUpgradeFromServer",
                                                                    "BRAV_UserRegCheck"};
    // Forty numbered functions come first, then twenty with a NET_SDK_ name, sixty exports in all.
    // The numbering has gaps on purpose of the check: 2, 16 to 18 and 22, for example, are not
    // listed, so a library that exported NetSdk_Ord2 would fail this row. Do not fill the gaps to
    // make the sequence look regular. A new number belongs here only once the library defines it.
    QTest::newRow("NetSdkModule: the ordinal table and the named functions") << QStringLiteral("libNetSdkModule.so")
                                                                             << QStringList{"NetSdk_Ord1",
                                                                                            "NetSdk_Ord3",
                                                                                            "NetSdk_Ord4",
                                                                                            "NetSdk_Ord5",
                                                                                            "NetSdk_Ord6",
                                                                                            "NetSdk_Ord7",
                                                                                            "NetSdk_Ord8",
                                                                                            "NetSdk_Ord9",
                                                                                            "NetSdk_Ord10",
                                                                                            "NetSdk_Ord11",
                                                                                            "NetSdk_Ord12",
                                                                                            "NetSdk_Ord13",
                                                                                            "NetSdk_Ord14",
                                                                                            "NetSdk_Ord15",
                                                                                            "NetSdk_Ord19",
                                                                                            "NetSdk_Ord20",
                                                                                            "NetSdk_Ord21",
                                                                                            "NetSdk_Ord23",
                                                                                            "NetSdk_Ord25",
                                                                                            "NetSdk_Ord26",
                                                                                            "NetSdk_Ord27",
                                                                                            "NetSdk_Ord28",
                                                                                            "NetSdk_Ord30",
                                                                                            "NetSdk_Ord32",
                                                                                            "NetSdk_Ord35",
                                                                                            "NetSdk_Ord36",
                                                                                            "NetSdk_Ord37",
                                                                                            "NetSdk_Ord38",
                                                                                            "NetSdk_Ord39",
                                                                                            "NetSdk_Ord40",
                                                                                            "NetSdk_Ord45",
                                                                                            "NetSdk_Ord56",
                                                                                            "NetSdk_Ord57",
                                                                                            "NetSdk_Ord59",
                                                                                            "NetSdk_Ord61",
                                                                                            "NetSdk_Ord62",
                                                                                            "NetSdk_Ord63",
                                                                                            "NetSdk_Ord65",
                                                                                            "NetSdk_Ord66",
                                                                                            "NetSdk_Ord67",
                                                                                            "NET_SDK_InitTUTK",
                                                                                            "NET_SDK_InitWPLX",
                                                                                            "NET_SDK_InitDana",
                                                                                            "NET_SDK_InitAli",
                                                                                            "NET_SDK_ExitAli",
                                                                                            "NET_SDK_ClickMouse",
                                                                                            "NET_SDK_GetDevConfigV2",
                                                                                            "NET_SDK_GetFileByTime_V4",
                                                                                            "NET_SDK_DanaLoginUser",
                                                                                            "NET_SDK_DanaGetDeviceList",
                                                                                            "NET_SDK_AliLoginUser",
                                                                                            "NET_SDK_AliGetDeviceList",
                                                                                            "NET_SDK_Registered",
                                                                                            "NET_SDK_UserRegCheck",
                                                                                            "NET_SDK_ForgetPwd",
                                                                                            "NET_SDK_ForgetPwdCheck",
                                                                                            "NET_SDK_AddDevice",
                                                                                            "NET_SDK_DecDevice",
                                                                                            "NET_SDK_DeviceEdit",
                                                                                            "NET_SDK_DeviceShare"};
    // Nine functions, five that deal with servers and ports and four whose names start with
    // DevState. The long common prefix is part of each symbol name and has to be written out in
    // full, since the comparison does no prefix matching.
    QTest::newRow("NpcMpiMonTsp: port mapping and device state")
        << QStringLiteral("libNpcMpiMonTsp.so")
        << QStringList{"NPC_F_MPI_MON_DNP_GetBestSrv",
                       "NPC_F_MPI_MON_DNP_CreateDevNetPortServer",
                       "NPC_F_MPI_MON_DNP_CheckSrvConnState",
                       "NPC_F_MPI_MON_DNP_AddPortByChNo",
                       "NPC_F_MPI_MON_DNP_DelPort",
                       "NPC_F_MPI_MON_DNP_DevState_ClearList",
                       "NPC_F_MPI_MON_DNP_DevState_AddDev",
                       "NPC_F_MPI_MON_DNP_DevState_RequQueryDevState",
                       "NPC_F_MPI_MON_DNP_DevState_GetDevState"};
    // Eight functions under two prefixes: a single NPC_F_HTTP_ name and seven that start with
    // NPC_S_HTTP_SRV_. The sort puts NPC_F_ ahead of NPC_S_, which happens to be the order they
    // are written in, but nothing depends on that.
    QTest::newRow("NpcMpiMonHttp: the maker's cloud") << QStringLiteral("libNpcMpiMonHttp.so")
                                                      << QStringList{"NPC_F_HTTP_GetBestNetIpFromDomain",
                                                                     "NPC_S_HTTP_SRV_INIT",
                                                                     "NPC_S_HTTP_SRV_GET_BEST_SERVER",
                                                                     "NPC_S_HTTP_SRV_RESET",
                                                                     "NPC_S_HTTP_SRV_LOGIN",
                                                                     "NPC_S_HTTP_SRV_DEV_LIST",
                                                                     "NPC_S_HTTP_SRV_LOGOUT",
                                                                     "NPC_S_HTTP_SRV_UNINIT"};
}

// Runs once per row. The test reads the symbol table from the library file and calls none of the
// exported functions, so it checks names only. A function with the right name but a changed
// parameter list would still pass here; that kind of change has to be caught by the tests that
// call it.
void tst_NySdkExports::exports()
{
    // Both values come from the current row, and the variable names double as the column names, so
    // they cannot be renamed here alone.
    QFETCH(QString, library);
    QFETCH(QStringList, expected);
    // The libraries are expected in the SDK folder below the program's bin folder, for example
    // <bin>/SDK/libNySDK.so, so they have to be built and placed there before this test runs. Only
    // the expected side is sorted here; DefinedExports must already return its names in the same
    // order. QCOMPARE on two string lists reports differing sizes or the first index that differs.
    // One missing name early in the order shifts everything after it, so the reported pair may
    // only be the first symptom.
    QCOMPARE(DefinedExports(DeviceSimProcess::BinFolder() + QStringLiteral("/SDK/") + library), Sorted(expected));
}

// The guiless main creates a QCoreApplication, so this test runs on a machine without a display.
QTEST_GUILESS_MAIN(tst_NySdkExports)
#include "tst_nysdkexports.moc"
