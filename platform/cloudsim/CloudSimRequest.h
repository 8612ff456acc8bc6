#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One HTTP/1.1 request as it arrived: header lines kept in their order and spelling.
struct CloudSimRequest
{
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray Header(const QByteArray& name) const;
    bool HasHeader(const QByteArray& name) const;
};

// Collects bytes from one connection until a whole request is there. Runs on the simulator's
// thread.
class CloudSimRequestReader
{
public:
    enum class State { NeedMore, Complete, Bad };

    // Appends data; Complete once headers and Content-Length bytes of body have arrived.
    State Feed(const QByteArray& data);
    // After the headers: the client waits for "100 Continue" before sending the body.
    bool ExpectsContinue() const;
    const CloudSimRequest& Request() const { return m_request; }

private:
    bool ParseHead(const QByteArray& head);

    QByteArray m_buffer;
    CloudSimRequest m_request;
    bool m_bHeadDone = false;
    qsizetype m_nBodySize_bytes = 0;
};
