// The whole video path: a colour-bar stream decoded by the real play SDK (bound through the SDK
// description like the client binds it), handed by a decode channel to the frame player and
// drawn by the Qt renderer into a window. A wrong plane order, stride or scaling shows as wrong
// colours at the bar centres of the grabbed window.
#include "CDecodeManager.h"
#include "CDecodeSoftChannel.h"
#include "ColourBars.h"
#include "DecodeSdkRig.h"
#include "NewPlayer.h"
#include "VideoWindow.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_decodepipeline {

using namespace DecodeTest;

namespace {

constexpr int kWait_ms = 20000;
constexpr int kTolerance = 24;

// The first picture of the generated stream: eight bars of equal width over the whole height,
// in the order of ColourBars. Checked at each bar's centre, a quarter and three quarters down.
bool ShowsFirstPicture(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int bar = 0; bar < ColourBars::kBarCount; ++bar) {
        const int x = (2 * bar + 1) * image.width() / (2 * ColourBars::kBarCount);
        for (const int y : {image.height() / 4, image.height() * 3 / 4}) {
            const QRgb pixel = image.pixel(x, y);
            if (!ColourBars::Near({qRed(pixel), qGreen(pixel), qBlue(pixel)}, ColourBars::BarColour(bar), kTolerance))
                return false;
        }
    }
    return true;
}

} // namespace

class tst_DecodePipeline : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void colourBarsReachTheWindow_data();
    void colourBarsReachTheWindow();

private:
    std::unique_ptr<DecodeSdkRig> m_rig;
};

void tst_DecodePipeline::initTestCase()
{
    m_rig = std::make_unique<DecodeSdkRig>();
    QVERIFY(m_rig->IsReady());
    NewPlayer::GetInstance();
}

void tst_DecodePipeline::colourBarsReachTheWindow_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("window");
    QTest::newRow("enlarged") << QSize(320, 240) << QSize(480, 360);
    QTest::newRow("reduced") << QSize(704, 576) << QSize(352, 288);
    QTest::newRow("odd window") << QSize(352, 288) << QSize(301, 203);
}

void tst_DecodePipeline::colourBarsReachTheWindow()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, window);
    CDecodeManager pool(&m_rig->Manager(), [] { return qint64(0); });
    QVERIFY(pool.CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT));
    int number = -1;
    QCOMPARE(pool.AllocChannel(&number), 0);
    CDecodeChannel* const channel = pool.GetChannel(number);
    QVERIFY(channel);

    VideoWindow shown;
    shown.resize(window);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    channel->AddWindow(&shown, shown.winId(), 1);
    QVERIFY(channel->OpenStreamEx(channel->GetPort(), 0, true));
    QVERIFY(channel->StartPlay(channel->GetPort(), shown.winId()));
    QVERIFY(Feed(*channel, BarFrames(picture.width(), picture.height(), 1)));
    QTRY_VERIFY_WITH_TIMEOUT(ShowsFirstPicture(shown.grab().toImage()), kWait_ms);

    QVERIFY(channel->StopPlay(channel->GetPort(), 0));
    QVERIFY(channel->CloseStream(channel->GetPort()));
    QCoreApplication::sendPostedEvents();
}

QTEST_MAIN(tst_DecodePipeline)
}  // namespace tst_decodepipeline

#include "tst_decodepipeline.moc"
