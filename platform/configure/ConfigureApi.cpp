// The library's exports: one screen at a time, in the host given to Configure_Init.

#include "ConfigureApi.h"

#include "ConfigureLog.h"
#include "ConfigureScreen.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The screen keeps a reference to this object, so a language loaded later affects the texts it
// looks up from then on, not the labels already built.
ConfigureTexts g_texts;
// Becomes null by itself when the host deletes its child screen, so the functions below then find
// no screen instead of a dangling pointer.
QPointer<ConfigureScreen> g_screen;

} // namespace

extern "C" {

bool Configure_Language(QString path)
{
    ConfigureLogCall("Configure_Language", path);
    return g_texts.Load(path);
}

bool Configure_Init(QWidget* host)
{
    ConfigureLogCall("Configure_Init");
    // One screen at a time: a second call is refused until the first screen is gone.
    if (!host || g_screen)
        return false;
    g_screen = new ConfigureScreen(host, g_texts);
    // A host without a layout gets a margin-free one. A host whose layout is not a QVBoxLayout
    // makes the cast null, and the screen is then only its child, in no layout.
    auto* layout = qobject_cast<QVBoxLayout*>(host->layout());
    if (!host->layout()) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (layout)
        layout->addWidget(g_screen);
    return true;
}

bool Configure_SetCallbackFunc(void* get, void* set, unsigned long user)
{
    ConfigureLogCall("Configure_SetCallbackFunc");
    if (!g_screen)
        return false;
    g_screen->SetCallbacks(reinterpret_cast<ConfigureGetCallback>(get), reinterpret_cast<ConfigureSetCallback>(set),
                           user);
    return true;
}

void Configure_IP(int addressKind, QString address)
{
    ConfigureLogCall("Configure_IP", QString::number(addressKind) + QLatin1Char(' ') + address);
    // This only names the device; Configure_Refresh must follow to read from it.
    if (g_screen)
        g_screen->SetDevice(addressKind, address);
}

bool Configure_Refresh()
{
    ConfigureLogCall("Configure_Refresh");
    if (!g_screen)
        return false;
    g_screen->Refresh();
    return true;
}

bool Configure_MoveWindow(QRect* rect, bool flag)
{
    // Logged before the check below, so a null rectangle has to be handled here too.
    ConfigureLogCall("Configure_MoveWindow", rect ? QStringLiteral("%1 %2 %3 %4 %5")
                                                        .arg(rect->x())
                                                        .arg(rect->y())
                                                        .arg(rect->width())
                                                        .arg(rect->height())
                                                        .arg(flag ? 1 : 0)
                                                  : QStringLiteral("null"));
    if (!g_screen || !rect)
        return false;
    // The rectangle is the host's own; the screen fills the host.
    g_screen->resize(rect->size());
    g_screen->setVisible(flag);
    return true;
}

void Configure_UpgradePos(int percent, int state)
{
    ConfigureLogCall("Configure_UpgradePos", QStringLiteral("%1 %2").arg(percent).arg(state));
    if (g_screen)
        g_screen->ShowProgress(percent, state);
}

bool Configure_UnInit()
{
    ConfigureLogCall("Configure_UnInit");
    if (!g_screen)
        return false;
    // Deleting also clears g_screen, so Configure_Init can succeed again.
    delete g_screen.data();
    return true;
}
}
