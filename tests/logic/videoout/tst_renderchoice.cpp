// The renderer a video window gets on an X server where no graphics context can be made (Qt's
// X11 platform without an OpenGL integration): the hardware renderer fails with its code and,
// unless the setting forces it, the software renderer draws the window. The log says the
// choice once, and again only when it changes.
#include "CWndInfo.h"
#include "GLVideoPainter.h"
#include "GLVideoRender.h"
#include "I420Picture.h"
#include "QMyLabel.h"
#include "TestPictures.h"
#include "WndEntry_t.h"
#include "XServerTestMain.h"

#include <QScreen>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(RendererChoice)

namespace {

QStringList g_rendererLines;
QtMessageHandler g_previousHandler = nullptr;

void KeepRendererLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("Video renderer: ")))
        g_rendererLines << message.mid(16);
    g_previousHandler(type, context, message);
}

// The window at the picture's size on the screen; whether it was shown.
bool Show(QMyLabel& window)
{
    window.resize(176, 144);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A window opened with that setting, played (its renderer made, and for a forced hardware
// renderer tried again every 10 ms for a while), then closed.
void OpenWindow(RendererChoice choice)
{
    QMyLabel window;
    QVERIFY(Show(window));
    WndEntry_t* entry = new WndEntry_t(&window, WND_KIND_LIVE);
    {
        CWndInfo info(entry, 1000, 10, choice);
        info.Play();
        if (choice == RendererChoice::Gpu)
            QTest::qWait(200);
    }
    WndEntryRelease(entry);
}

} // namespace

class TestRenderChoice : public QObject
{
    Q_OBJECT

private slots:
    void noContextGivesItsCode()
    {
        QMyLabel window;
        QVERIFY(Show(window));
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

    void theChoiceIsSaidOnceUntilItChanges()
    {
        g_rendererLines.clear();
        g_previousHandler = qInstallMessageHandler(KeepRendererLines);
        const auto restore = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        for (const RendererChoice choice : {RendererChoice::Software, RendererChoice::Auto, RendererChoice::Auto,
                                            RendererChoice::Auto, RendererChoice::Software, RendererChoice::Software,
                                            RendererChoice::Gpu, RendererChoice::Gpu, RendererChoice::Auto}) {
            OpenWindow(choice);
            if (QTest::currentTestFailed())
                return;
        }
        const QString noContext = QStringLiteral("none yet (gpu setting: no graphics context for the window (code %1))")
                                      .arg(GLVideoPainter::kNoContext);
        const QString autoChoice =
            QStringLiteral("software (auto setting: OpenGL here draws without graphics hardware)");
        QCOMPARE(g_rendererLines, (QStringList{QStringLiteral("software (software setting)"), autoChoice,
                                               QStringLiteral("software (software setting)"), noContext, autoChoice}));
    }

    void choiceDecidesTheRenderer()
    {
        QFETCH(RendererChoice, choice);
        QFETCH(bool, drawn);
        QMyLabel window;
        QVERIFY(Show(window));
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
                QTRY_VERIFY_WITH_TIMEOUT((shown = window.screen()->grabWindow(window.winId()).toImage(),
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
