#include "ShowAfterModalBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

ShowAfterModalBoxes::ShowAfterModalBoxes(QObject* parent, std::function<void()> afterHeldShown)
    : QObject(parent)
    , m_afterHeldShown(std::move(afterHeldShown))
{
}

bool ShowAfterModalBoxes::Show(QWidget* window)
{
    if (!window)
        return false;
    QWidget* box = QApplication::activeModalWidget();
    // A box of the window's own was opened over it by the operator: the window is shown already.
    if (!box || window->isVisible() || window->isAncestorOf(box)) {
        window->show();
        return true;
    }
    if (!IsHolding(window))
        m_held.append(window);
    WatchBox(box);
    return false;
}

bool ShowAfterModalBoxes::IsHolding(const QWidget* window) const
{
    return std::any_of(m_held.cbegin(), m_held.cend(), [window](const QPointer<QWidget>& held) { return held == window; });
}

bool ShowAfterModalBoxes::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at once the box's hiding is done: it is then no longer the modal one, and the box
    // under it, if any, is.
    if (watched == m_box && event->type() == QEvent::Hide)
        ShowHeldLater();
    return QObject::eventFilter(watched, event);
}

void ShowAfterModalBoxes::ShowHeldLater()
{
    QTimer::singleShot(0, this, &ShowAfterModalBoxes::ShowHeldWhenNoBox);
}

void ShowAfterModalBoxes::WatchBox(QWidget* box)
{
    if (m_box == box)
        return;
    if (m_box)
        m_box->removeEventFilter(this);
    m_box = box;
    box->installEventFilter(this);
    // A box deleted while shown may go without its hide being seen.
    connect(box, &QObject::destroyed, this, &ShowAfterModalBoxes::ShowHeldLater, Qt::UniqueConnection);
}

void ShowAfterModalBoxes::ShowHeldWhenNoBox()
{
    if (m_held.isEmpty())
        return;
    if (QWidget* box = QApplication::activeModalWidget()) {
        WatchBox(box);
        return;
    }
    if (m_box)
        m_box->removeEventFilter(this);
    m_box = nullptr;
    const QList<QPointer<QWidget>> held = std::exchange(m_held, {});
    for (const QPointer<QWidget>& window : held) {
        if (window)
            window->show();
    }
    if (m_afterHeldShown)
        m_afterHeldShown();
}
