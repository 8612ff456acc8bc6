#pragma once

#include <QProcess>
#include <QStringList>

// A ddns_test_server started for one test (or benchmark) on 127.0.0.1 with a free port; it
// ends when this object closes its standard input.
class DdnsServerProcess
{
public:
    ~DdnsServerProcess();

    // The server from the run tree.
    static QString DefaultProgram();

    // Starts the server with the given arguments and waits until it listens.
    bool Start(const QStringList& arguments, const QString& program = DefaultProgram());
    void Stop();
    quint16 Port() const { return m_nPort; }
    QString ErrorText();

private:
    QProcess m_process;
    quint16 m_nPort = 0;
};
