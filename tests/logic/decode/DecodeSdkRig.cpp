/*
 * Sets up a program folder with play SDK libraries and a description file, then has a CSdkManager
 * load it. The constructor does this without reporting failure, so IsReady has to be asked before
 * a test relies on the SDKs. The DecodeTest helpers encode frames and push them into a channel.
 */
#include "DecodeSdkRig.h"

#include "CDecodeChannel.h"
#include "CGlobalContext.h"
#include "CPlaySdkApi.h"
#include "NyTestStream.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr int kFeedTimeout_ms = 20000;

QByteArray NetEntry(int fac, int decode)
{
    // The first arg() fills both %1 places: NetEntry(6, 3) names libAbsentNet6.so with fac 6 and
    // decode 3.
    return QStringLiteral("<NetSDKName path=\"libAbsentNet%1.so\" fac=\"%1\" Dirpath=\".\" Info=\"Net %1\" "
                          "decode=\"%2\"/>")
        .arg(fac)
        .arg(decode)
        .toUtf8();
}

QByteArray PlayEntry(const QString& path, int fac)
{
    return QStringLiteral("<PlaySDKName path=\"%1\" fac=\"%2\" Dirpath=\".\"/>").arg(path).arg(fac).toUtf8();
}

} // namespace

DecodeSdkRig::DecodeSdkRig()
{
    CGlobalContext::CreateInstance(m_fixture.ProgramFolder());
    m_fixture.InstallPlaySdk(QStringLiteral("libNyPlaySDK.so"));
    m_fixture.InstallPlaySdk(QStringLiteral("libPlay3.so"));
    m_fixture.InstallPlaySdk(QStringLiteral("libPlay5.so"));
    m_fixture.WriteSdkInfo("<NetSDK><Total Number=\"4\">" + NetEntry(0, 0) + NetEntry(1, 2) + NetEntry(3, 4) +
                           NetEntry(6, 3) + "</Total></NetSDK><PlaySDK><Total Number=\"3\">" +
                           PlayEntry("libNyPlaySDK.so", 0) + PlayEntry("libPlay3.so", 3) + PlayEntry("libPlay5.so", 5) +
                           "</Total></PlaySDK>");
    const QString programFolder = m_fixture.ProgramFolder();
    m_manager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    // Init comes last because the libraries and the description must already be in the folder.
    m_manager->Init();
}

DecodeSdkRig::~DecodeSdkRig()
{
    // Runs before the members are destroyed, so the manager and the folder outlive the context.
    CGlobalContext::ReleaseInstance();
}

bool DecodeSdkRig::IsReady() const
{
    for (int fac : {0, 3, 5}) {
        if (!m_manager->GetPlaySdk(fac) || !m_manager->GetPlaySdk(fac)->HasModule())
            return false;
    }
    return true;
}

namespace DecodeTest {

std::vector<std::vector<uint8_t>> BarFrames(int width, int height, int count)
{
    NyTestStreamSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = count;
    return NyTestStream::EncodeFrames(spec);
}

bool Feed(CDecodeChannel& channel, const std::vector<std::vector<uint8_t>>& frames)
{
    // One timer covers the whole call, not each frame. A refused frame is offered again, which
    // keeps the frames in order.
    QElapsedTimer waited;
    waited.start();
    for (const std::vector<uint8_t>& frame : frames) {
        while (!channel.InputData(channel.GetPort(), frame.data(), static_cast<int>(frame.size()), 0)) {
            if (waited.elapsed() > kFeedTimeout_ms)
                return false;
            QThread::msleep(1); // the port's buffer is full: the decoder catches up
        }
    }
    return true;
}

} // namespace DecodeTest
