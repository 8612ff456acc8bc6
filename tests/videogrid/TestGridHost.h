/*
 * Calls reach this host in two ways, as virtual calls through CGridHost and as slots found by
 * name, and both end in the same list, so the log keeps their order relative to each other.
 * Questions put to the host are answered from two plain fields, which a test may set, and leave no
 * line.
 */
#pragma once

#include "CGridHost.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

class QTreeWidgetItem;

// Stands in for the grid around the parts under test: it offers the slots and signals the parts
// connect to by name, and writes every request it gets into a log, one line each.
class TestGridHost : public QWidget, public CGridHost
{
    Q_OBJECT
public:
    TestGridHost() { resize(640, 480); }

    QStringList log;
    int titleWnd = -1;
    // Handed out unchanged by GetSpeedInfo; the hover tip tests leave it empty for the case
    // without an active window.
    QString speedText;

    void showTitle(int wnd) override
    {
        titleWnd = wnd;
        Log("showTitle", {wnd});
    }
    void hideTitle(int wnd) override
    {
        // After showTitle(2), a hideTitle(1) is logged but window 2 keeps the title.
        if (wnd == titleWnd)
            titleWnd = -1;
        Log("hideTitle", {wnd});
    }
    // Leaves titleWnd as it is, unlike hideTitle.
    void hideTit() override { Log("hideTit", {}); }
    void setText(QString text, int wnd) override { log << QStringLiteral("setText %1 %2").arg(text).arg(wnd); }
    void setChecked(Btn_type_EX kind, bool checked, int wnd) override { Log("setChecked", {kind, checked, wnd}); }
    void setTitleMousMsg(bool show, int wnd) override { Log("setTitleMousMsg", {show, wnd}); }
    int TitleWnd() const override { return titleWnd; }
    void slot_wndBtnClick(Btn_type_EX kind) override { Log("wndBtnClick", {kind}); }
    void setMousMsg(int wnd, bool on) override { Log("setMousMsg", {wnd, on}); }
    QString GetSpeedInfo() override { return speedText; }

signals:
    void sig_SendPtzCommand(int nWndIndex, int nCommand, int nType);
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint cur);
    void sig_SelectRegion(int nWndIndex, QPoint start, QPoint end);
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);
    void sig_sendMouseMsg(int nMouseType, int nDownUp, QPoint pt);
    void sig_btnStopClick(int nWndIndex, bool bPause);
    void sig_btnCloseClick(int nWndIndex);
    void sig_ReplaySeek(int nWndIndex, int position);

private slots:
    // Changing a slot's name or parameter types still compiles, but a connection made by name then
    // fails at run time.
    void slot_setActiveWnd(int wnd) { Log("setActiveWnd", {wnd}); }
    void slot_OnRightMouseClick(int wnd) { Log("rightClick", {wnd}); }
    void slot_OnWndBtnClicked(int wnd, Btn_type_EX kind) { Log("btnClicked", {wnd, kind}); }
    void slot_dbWndClick(int wnd, int param) { Log("dbClick", {wnd, param}); }

private:
    // Enumerators and flags become numbers: setChecked(BTN_AUDIO, true, 2) is logged as
    // "setChecked 4 1 2".
    void Log(const char* what, std::initializer_list<int> values)
    {
        QString line = QLatin1String(what);
        for (int value : values)
            line += QLatin1Char(' ') + QString::number(value);
        log << line;
    }
};
