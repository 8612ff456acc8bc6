// The renderer a video window gets on an X server where no graphics context can be made (Qt's
// X11 platform without an OpenGL integration): the hardware renderer fails with its code and,
// unless the setting forces it, the software renderer draws the window.
#include "CWndInfo.h"
#include "GLVideoPainter.h"
#include "GLVideoRender.h"
#include "I420Picture.h"
#include "QMyLabel.h"
#include "TestPictures.h"
#include "XServerTestMain.h"
#include "WndEntry_t.h"

#include <QScreen>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(RendererChoice)

class TestRenderChoice : public QObject
{
    Q_OBJECT

private slots:
    void noContextGivesItsCode()
    {
        QMyLabel window;
        window.resize(176, 144);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        GLVideoRender render;
        QCOMPARE(render.Init(0, &window, 176, 144, true), GLVideoPainter::kNoContext);
        // Nothing is left bound: the window keeps its own painting.
        QVERIFY(!window.property("weloHardwareVideo").toBool());
        window.SetRefreshEnabled(false);
        QVERIFY(window.updatesEnabled());
    }

    void choiceDecidesTheRenderer_data()
    {
        QTest::addColumn<RendererChoice>("choice");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("auto falls back to software") << RendererChoice::Auto << true;
        QTest::newRow("software") << RendererChoice::Software << true;
        QTest::newRow("gpu forced waits for the hardware") << RendererChoice::Gpu << false;
    }

    void choiceDecidesTheRenderer()
    {
        QFETCH(RendererChoice, choice);
        QFETCH(bool, drawn);
        QMyLabel window;
        window.resize(176, 144);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WndEntry_t* entry = new WndEntry_t(&window, WND_KIND_LIVE);
        {
            CWndInfo info(entry, 1000, 60000, choice);
            QVERIFY(info.Resize(176, 144) == 0);
            info.Play();
            const std::vector<uint8_t> bars = TestColourBars::I420(176, 144);
            const int length = static_cast<int>(bars.size());
            // False: no renderer stands for the window.
            QCOMPARE(info.InputFrame(bars.data(), length), drawn);
            if (drawn) {
                QImage shown;
                QTRY_VERIFY_WITH_TIMEOUT(
                    (shown = window.screen()->grabWindow(window.winId()).toImage(),
                     ColoursNear(shown.pixel(5, 70) & 0xFFFFFF, TestColourBars::Rgb(0), 10) &&
                         ColoursNear(shown.pixel(170, 70) & 0xFFFFFF, TestColourBars::Rgb(7), 10)),
                    10000);
            }
        }
        WndEntryRelease(entry);
    }
};

int main(int argc, char** argv)
{
    // An X11 platform on which no OpenGL context can be made.
    return RunOnPrivateXServer<TestRenderChoice>(argc, argv, {{"QT_XCB_GL_INTEGRATION", "none"}});
}

#include "tst_renderchoice.moc"
