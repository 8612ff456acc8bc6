#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSize>

// Collects what the play SDK hands out on one port: pictures from the display callback and
// file-end notices. Callbacks arrive on the SDK's threads.
class PlaySdkProbe
{
public:
    static void OnPicture(int port, char* data, int length, int width, int height, int stamp, int type, void* user);
    static void OnFileEnd(int port, void* user);

    int Pictures() const;
    int FileEnds() const;
    // The picture sizes in the order they changed (one entry per run of equal sizes).
    QList<QSize> SizeRuns() const;
    int PicturesOfSize(const QSize& size) const;
    QByteArray LastPicture() const;
    // Pictures whose length was not the I420 size of their width and height, or on another port.
    int Malformed() const;
    void SetExpectedPort(int port);

private:
    mutable QMutex m_mutex;
    int m_expectedPort = -1;
    int m_pictures = 0;
    int m_fileEnds = 0;
    int m_malformed = 0;
    QList<QSize> m_sizeRuns;
    QHash<QSize, int> m_sizeCounts;
    QByteArray m_last;
};
