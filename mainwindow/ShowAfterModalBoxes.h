#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Shows the windows that open by themselves on an alarm (the alarm pop-up, the e-map viewer) only
// while no modal box is open. Shown over a box, they hid its buttons while the box took every
// click, their own closes included, until the box was answered blind. What opens while a box is
// open waits and shows, in the order it came, once the last box is closed; the alarm sounds and is
// counted meanwhile. A window already shown stays as it is. GUI thread only.
class ShowAfterModalBoxes : public QObject
{
public:
    // `afterHeldShown` runs each time held windows have been shown.
    ShowAfterModalBoxes(QObject* parent, std::function<void()> afterHeldShown);

    // Shows the window now when no modal box is open and returns true; otherwise holds it.
    bool Show(QWidget* window);
    bool IsHolding(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchBox(QWidget* box);
    void ShowHeldLater();
    void ShowHeldWhenNoBox();

    QList<QPointer<QWidget>> m_held;
    QPointer<QWidget> m_box;
    std::function<void()> m_afterHeldShown;
};
