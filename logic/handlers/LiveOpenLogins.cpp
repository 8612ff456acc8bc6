/*
 * Keeps one record per window of its last open, so that a failure can be tied to the login the
 * open went out on. Sent stores the record, Answered erases it, and Failed marks it until
 * TakeFailedOn collects it when that login is lost. The number check lets an answer to a replaced
 * open change nothing.
 */
#include "LiveOpenLogins.h"

void LiveOpenLogins::Sent(int wndNo, const Open& open)
{
    QMutexLocker lock(&m_mutex);
    m_opens[wndNo] = Entry{open, false, 0};
}

bool LiveOpenLogins::Find(int wndNo, int32_t number, Open* open) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_opens.find(wndNo);
    // After opens numbered 5 and 6 of one window, a late answer to 5 finds nothing here.
    if (it == m_opens.end() || it->second.failed || it->second.open.number != number)
        return false;
    *open = it->second.open;
    return true;
}

void LiveOpenLogins::Failed(int wndNo, int32_t number, qint64 now_ms)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_opens.find(wndNo);
    if (it == m_opens.end() || it->second.open.number != number)
        return;
    it->second.failed = true;
    it->second.failed_ms = now_ms;
}

void LiveOpenLogins::Answered(int wndNo, int32_t number)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_opens.find(wndNo);
    if (it != m_opens.end() && it->second.open.number == number)
        m_opens.erase(it);
}

void LiveOpenLogins::Forget(int wndNo)
{
    QMutexLocker lock(&m_mutex);
    m_opens.erase(wndNo);
}

void LiveOpenLogins::ForgetDevice(int devId)
{
    QMutexLocker lock(&m_mutex);
    // erase already returns the next element, so the loop header must not advance as well.
    for (auto it = m_opens.begin(); it != m_opens.end();)
        it = it->second.open.target.devId == devId ? m_opens.erase(it) : std::next(it);
}

void LiveOpenLogins::ForgetAll()
{
    QMutexLocker lock(&m_mutex);
    m_opens.clear();
}

// A matching record is erased whether or not it is returned: a failure at 10000 is returned at
// 40000, exactly the limit, and dropped at 40001.
std::vector<std::pair<int, ReopenTarget>> LiveOpenLogins::TakeFailedOn(int devId, int loginHandle, qint64 now_ms)
{
    std::vector<std::pair<int, ReopenTarget>> waiting;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_opens.begin(); it != m_opens.end();) {
        const Entry& entry = it->second;
        if (!entry.failed || entry.open.target.devId != devId || entry.open.loginHandle != loginHandle) {
            ++it;
            continue;
        }
        // Past its time the failure was the channel's own: the window stays closed.
        if (now_ms - entry.failed_ms <= kFailedOpenKept_ms)
            waiting.emplace_back(it->first, entry.open.target);
        it = m_opens.erase(it);
    }
    return waiting;
}
