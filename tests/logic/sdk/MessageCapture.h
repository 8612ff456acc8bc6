#pragma once

#include <QByteArray>
#include <QtGlobal>

// Catches the program's debug messages (the traces the message handler files in the log) from
// construction until Take, each as its text and a line feed; the handler in place before is put
// back afterwards. One at a time. Any thread may send messages meanwhile.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Everything caught since construction (or the last Take); catching goes on.
    QByteArray Take();

    // Runs the call and gives the debug messages it sent.
    template <typename Call>
    static QByteArray WrittenBy(Call call)
    {
        MessageCapture capture;
        call();
        return capture.Take();
    }

private:
    QtMessageHandler m_previous = nullptr;
};
