#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Watches two windows meant to lie side by side and calls back when, both shown, one is resized
// over the other (a window widens by itself when its layout needs more room). It is the first
// window's child and goes with it. GUI thread only.
class OverlapWatch : public QObject
{
public:
    OverlapWatch(QWidget* first, QWidget* second, std::function<void()> onOverlap);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    std::function<void()> m_onOverlap;
    bool m_calling = false;
};
