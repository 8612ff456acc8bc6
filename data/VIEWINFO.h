#pragma once

#include <QList>
#include <QString>

// One saved window of a view; every field is decimal text.
struct VIEWWNDINFO
{
    QString WndNo;
    QString RealPlayType;
    QString DevID;
    QString ChannelNo;
    // 1 once a stream had been opened in the window; only such windows are reopened.
    QString PlayStatus;
    QString ShowType;
    // The extra value of the window's open request; empty reads as 0.
    QString NerverFocus;
};

// A saved view: which channel played in which window, and how many windows the grid had.
struct VIEWINFO
{
    QString id;
    QString Groudid;
    QString ScreenNumber;
    QString Name;
    QList<VIEWWNDINFO> WndList;
};
