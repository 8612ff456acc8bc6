#pragma once

#include "CInformation.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QStringList>

#include <functional>

// Answers the modal dialogs of one class that the code under test opens with exec(): when one
// is shown, the answer runs inside its event loop. Keeps the dialogs' count.
template <class Dialog>
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(Dialog*)> answer)
        : m_answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    ~ModalAnswer() override { qApp->removeEventFilter(this); }

    int Count() const { return m_count; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<Dialog*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++m_count;
            QMetaObject::invokeMethod(
                dialog, [this, dialog] { m_answer(dialog); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void(Dialog*)> m_answer;
    int m_count = 0;
};

// Presses OK on every message box and keeps the texts they showed.
class MessageBoxAnswer : public ModalAnswer<CInformation>
{
public:
    MessageBoxAnswer()
        : ModalAnswer<CInformation>([this](CInformation* box) {
            texts << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
            box->btnOk_click();
        })
    {
    }
    QStringList texts;
};
