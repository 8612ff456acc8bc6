// An operator put into the real program (preloaded, so the program is the shipped one): in the
// first run it opens the settings dialog from the title bar's settings image, picks another
// language, saves and accepts the restart question. Every run notes in the file named by
// WELO_TEST_OPERATOR_LOG when it started, when its main window came up and when it asked for
// the restart, each with its process id, so a test sees the runs from outside.
#include "CTitleFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int kStep_ms = 50;
constexpr int kIconRowLowest = 120;
constexpr int kIconRowStep = 2;

QString LogPath()
{
    return qEnvironmentVariable("WELO_TEST_OPERATOR_LOG");
}

void Note(const QByteArray& what)
{
    QFile log(LogPath());
    if (log.open(QIODevice::Append))
        log.write(what + ' ' + QByteArray::number(qint64(::getpid())) + '\n');
}

bool IsA(const QObject* object, const char* className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

QWidget* MainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (IsA(widget, "FatherTabWidget") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

class RestartOperator : public QObject
{
public:
    explicit RestartOperator(bool asksRestart)
        : QObject(qApp)
        , m_bAsksRestart(asksRestart)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
        m_timer.start(kStep_ms);
    }

private:
    void Step()
    {
        QWidget* const window = MainWindow();
        if (window && !m_bWindowNoted) {
            m_bWindowNoted = true;
            Note("window");
        }
        if (!m_bAsksRestart || !window)
            return;
        QWidget* const modal = QApplication::activeModalWidget();
        if (IsA(modal, "CSystemConfig"))
            ChangeLanguageAndSave(modal);
        else if (IsA(modal, "CInformation"))
            AcceptRestart(modal);
        else if (!modal && !m_bPressing) {
            // Pressed from a posted call: the dialog's loop runs inside the press, and a timer
            // does not fire again while its own tick is running.
            m_bPressing = true;
            QMetaObject::invokeMethod(
                this,
                [this, window = QPointer<QWidget>(window)] {
                    if (window)
                        PressNextIconRowPoint(window);
                    m_bPressing = false;
                },
                Qt::QueuedConnection);
        }
    }

    // The image's place depends on the skin's pictures and margins: the points of its column are
    // pressed from the top until the dialog comes up.
    void PressNextIconRowPoint(QWidget* window)
    {
        if (m_nPressY > kIconRowLowest)
            return;
        // The settings image ends where the gauge image starts.
        const QPointF point(window->width() - CTitleFrame::kIconRowRight - 1, m_nPressY);
        m_nPressY += kIconRowStep;
        QMouseEvent press(QEvent::MouseButtonPress, point, window->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The settings dialog runs inside this call until the program quits.
        QApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, window->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &release);
    }

    void ChangeLanguageAndSave(QWidget* dialog)
    {
        if (m_bSaved)
            return;
        auto* const languages = dialog->findChild<QComboBox*>(QStringLiteral("cmbLanguage"));
        auto* const save = dialog->findChild<QPushButton*>(QStringLiteral("btnSave"));
        if (!languages || !save || languages->count() < 2)
            return;
        languages->setCurrentIndex(languages->currentIndex() == 0 ? 1 : 0);
        m_bSaved = true;
        // Posted, like the press: the restart question's loop runs inside the click.
        QMetaObject::invokeMethod(save, &QPushButton::click, Qt::QueuedConnection);
    }

    void AcceptRestart(QWidget* question)
    {
        if (!m_bSaved || m_bAccepted)
            return;
        m_bAccepted = true;
        Note("restart");
        QMetaObject::invokeMethod(question, "btnOk_click", Qt::QueuedConnection);
    }

    QTimer m_timer;
    const bool m_bAsksRestart;
    bool m_bWindowNoted = false;
    bool m_bPressing = false;
    bool m_bSaved = false;
    bool m_bAccepted = false;
    int m_nPressY = 0;
};

void StartOperator()
{
    if (LogPath().isEmpty())
        return;
    QFile log(LogPath());
    // Only the first run asks; the run it starts only shows it came up.
    const bool firstRun = !log.exists() || log.size() == 0;
    Note("start");
    new RestartOperator(firstRun);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartOperator)
