/*
 * Loads the staged play SDK library at run time and looks symbols up by name, without linking to
 * it. The library is loaded once, before the first test, and both tests then ask the same handle.
 * One of them walks a table of interface names that must be found, the other asks for two mangled
 * C++ names that must not be. No function is called through the pointers, so only the names count
 * here.
 */
#include <QLibrary>
#include <QtTest>

// The client finds the play SDK's functions by name at run time: every name of the interface
// must resolve from the staged library, and nothing else of the library may be visible.
class tst_playsdkexports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyExportResolves_data();
    void everyExportResolves();
    void internalsStayHidden();

private:
    QLibrary m_library;
};

void tst_playsdkexports::initTestCase()
{
    // With WELO_DIST_DIR unset the path begins at the file system root, as
    // /bin/SDK/libNyPlaySDK.so. When the load check fails, Qt Test runs none of the tests below.
    m_library.setFileName(qEnvironmentVariable("WELO_DIST_DIR") + QStringLiteral("/bin/SDK/libNyPlaySDK.so"));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
}

void tst_playsdkexports::everyExportResolves_data()
{
    QTest::addColumn<QString>("name");
    // Each name becomes a row of its own, so a missing export is reported by name and the rest are
    // still tried. The lookup is exact: odd spellings such as "Forhead" belong to the interface
    // and must stay as they are.
    const char* names[] = {"PlayApi_InitDDraw",
                           "PlayApi_SetStreamOpenMode",
                           "PlayApi_OpenStream",
                           "PlayApi_OpenStreamEx",
                           "PlayApi_CloseStream",
                           "PlayApi_OpenFile",
                           "PlayApi_OpenFileEx",
                           "PlayApi_CloseFile",
                           "PlayApi_StartPlay",
                           "PlayApi_StopPlay",
                           "PlayApi_InputData",
                           "PlayApi_PlaySound",
                           "PlayApi_StopSoundShare",
                           "PlayApi_StopSound",
                           "PlayApi_PlayFast",
                           "PlayApi_PlaySlow",
                           "PlayApi_PlayPause",
                           "PlayApi_PlayOneByOneForhead",
                           "PlayApi_PlayOneByOneBack",
                           "PlayApi_GetPlayPos",
                           "PlayApi_SetPlayPos",
                           "PlayApi_CatchPic",
                           "PlayApi_SetColor",
                           "PlayApi_GetColor",
                           "PlayApi_GetBufferValue",
                           "PlayApi_GetSourceBufferRemain",
                           "PlayApi_ResetBuffer",
                           "PlayApi_ResetSourceBuffer",
                           "PlayApi_RefreshPlay",
                           "PlayApi_QueryInfo",
                           "PlayApi_GetH265",
                           "PlayApi_StartDataRecord",
                           "PlayApi_StopDataRecord",
                           "PlayApi_SetVolume",
                           "PlayApi_GetVolume",
                           "PlayApi_SetParam",
                           "PlayApi_SetFileEndCallBack",
                           "PlayApi_SetFileRefCallBack",
                           "PlayApi_SetDisplayCallBack",
                           "PlayApi_SetDisplayBuf",
                           "PlayApi_SetNeedDecodePasswordCallbackFun",
                           "PlayApi_OpenAudioRecord",
                           "PlayApi_CloseAudioRecord"};
    for (const char* name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_playsdkexports::everyExportResolves()
{
    QFETCH(QString, name);
    QVERIFY(m_library.resolve(name.toLatin1().constData()) != nullptr);
}

// An unloaded library would hide these names too, so the result counts only after initTestCase()
// has passed. The strings are mangled names, in which a number gives the length of the name after
// it and the end gives the parameters: 10CPortTable4PortEi is CPortTable::Port(int). They must
// follow any change to those methods' names or parameters.
void tst_playsdkexports::internalsStayHidden()
{
    // Two of the library's own class methods.
    QVERIFY(!m_library.resolve("_ZN10CPortTable4PortEi"));
    QVERIFY(!m_library.resolve("_ZN9CPlayPort9StartPlayEv"));
}

QTEST_GUILESS_MAIN(tst_playsdkexports)
#include "tst_playsdkexports.moc"
