/*
 * Records what the SDK's callbacks deliver, with the probe passed as their user pointer. Callbacks
 * and getters take the same mutex, so a test can read counts while pictures still arrive.
 */
#include "PlaySdkProbe.h"

void PlaySdkProbe::OnPicture(int port, char* data, int length, int width, int height, int, int, void* user)
{
    auto* probe = static_cast<PlaySdkProbe*>(user);
    if (!probe)
        return;
    // Odd sides round up for the chroma planes: 5x3 gives 3 * 2 = 6 bytes a plane, so a whole
    // picture is 15 + 12 = 27 bytes.
    const int chroma = ((width + 1) / 2) * ((height + 1) / 2);
    QMutexLocker lock(&probe->m_mutex);
    ++probe->m_pictures;
    if (length != width * height + 2 * chroma || (probe->m_expectedPort >= 0 && port != probe->m_expectedPort))
        ++probe->m_malformed;
    const QSize size(width, height);
    ++probe->m_sizeCounts[size];
    if (probe->m_sizeRuns.isEmpty() || probe->m_sizeRuns.last() != size)
        probe->m_sizeRuns.append(size);
    // This constructor copies the bytes, so the last picture stays readable after the callback
    // returns and its buffer is reused.
    probe->m_last = QByteArray(data, length);
}

void PlaySdkProbe::OnFileEnd(int, void* user)
{
    auto* probe = static_cast<PlaySdkProbe*>(user);
    QMutexLocker lock(&probe->m_mutex);
    ++probe->m_fileEnds;
}

int PlaySdkProbe::Pictures() const
{
    QMutexLocker lock(&m_mutex);
    return m_pictures;
}

int PlaySdkProbe::FileEnds() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileEnds;
}

QList<QSize> PlaySdkProbe::SizeRuns() const
{
    QMutexLocker lock(&m_mutex);
    return m_sizeRuns;
}

int PlaySdkProbe::PicturesOfSize(const QSize& size) const
{
    QMutexLocker lock(&m_mutex);
    return m_sizeCounts.value(size);
}

QByteArray PlaySdkProbe::LastPicture() const
{
    QMutexLocker lock(&m_mutex);
    return m_last;
}

int PlaySdkProbe::Malformed() const
{
    QMutexLocker lock(&m_mutex);
    return m_malformed;
}

void PlaySdkProbe::SetExpectedPort(int port)
{
    QMutexLocker lock(&m_mutex);
    m_expectedPort = port;
}
