#pragma once

#include "CAlarmLinkChannel.h"
#include "CAlarmVideoDlg.h"
#include "CConfigureHandle.h"
#include "CDeviceHandle.h"
#include "CRecordFileStore.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "RecordingMainWindowCalls.h"

#include <QStringList>
#include <QtTest>

#include <cstring>
#include <memory>

// The pop-up on a throw-away store with one device ("device", logged in, administrator rights),
// its posts recorded, and a clock the test sets.
class AlarmVideoFixture
{
public:
    static constexpr qint64 kNow_s = 1800000000;

    AlarmVideoFixture()
    {
        m_store = std::make_unique<HandlerStoreFixture>();
        m_calls = std::make_unique<RecordingMainWindowCalls>();
        m_store->Context()->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        m_devId = m_store->AddDevice();
        SetLoggedIn(m_devId, true);
        m_dialog = std::make_unique<CAlarmVideoDlg>(nullptr);
        m_dialog->SetClock([this] { return m_now_s; });
    }
    ~AlarmVideoFixture()
    {
        m_dialog.reset();
        CDeviceHandle::ReleaseInstance();
        CConfigureHandle::ReleaseInstance();
        CRecordFileStore::ReleaseInstance();
        m_calls.reset();
        m_store.reset();
    }

    HandlerStoreFixture& Store() const { return *m_store; }
    RecordingMainWindowCalls& Calls() const { return *m_calls; }
    CAlarmVideoDlg& Dialog() const { return *m_dialog; }
    int DevId() const { return m_devId; }
    CPlayWndInfo* Cell(int wnd) const { return m_store->Context()->GetAlarmWndInfo(wnd); }

    void SetLoggedIn(int devId, bool loggedIn) const
    {
        const DeviceRef device(m_store->Store()->GetDevice(devId));
        device->LoginHandle = loggedIn ? 7 : 0;
    }

    // A cell showing a channel as an opened alarm cell does.
    void MakeLive(int wnd, int devId, int channel, int start_s = 0, int stay_s = 0) const
    {
        CPlayWndInfo* cell = Cell(wnd);
        cell->m_nDevId = devId;
        cell->m_nChannel = channel;
        cell->m_nPlayState = PLAY_LIVE;
        cell->m_nWndKind = WND_KIND_ALARM;
        cell->m_nAlarmValue[0] = start_s;
        cell->m_nAlarmValue[1] = stay_s;
    }

    // A linkage with one link of the device's channel 1 to cell 0, 20 s, main stream.
    static std::unique_ptr<CAlarmLinkChannel> Linkage(int devId, bool capture = true)
    {
        auto linkage = std::make_unique<CAlarmLinkChannel>(1);
        linkage->Open = 1;
        linkage->Capture = capture ? 1 : 0;
        linkage->WndCount = 9;
        ALARMLINKITEM link;
        link.DevID = devId;
        link.Channel = 1;
        link.window = 0;
        link.stayTime = 20;
        link.Stream = 1;
        linkage->AddLink(link);
        return linkage;
    }

    // A message as a list of "offset=value" words ("id", "type", "seq" name the head) to the
    // 832 bytes it stands for, every other byte zero. $dev, $key, $hwnd and $wait stand for the
    // device, cell 0's widget key and handle, and the parked message's key; $open for the number
    // of cell 0's last open.
    QByteArray Bytes(const QString& words, int waitKey = 0) const
    {
        Inner_Msg_t message{};
        auto* bytes = reinterpret_cast<char*>(&message);
        for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = word.section(QLatin1Char('='), 0, 0);
            QString value = word.section(QLatin1Char('='), 1);
            value.replace(QStringLiteral("$dev"), QString::number(m_devId))
                .replace(QStringLiteral("$key"), QString::number(Cell(0)->m_nWndKey))
                .replace(QStringLiteral("$hwnd"), QString::number(static_cast<int32_t>(Cell(0)->m_hWnd)))
                .replace(QStringLiteral("$wait"), QString::number(waitKey))
                .replace(QStringLiteral("$open"), QString::number(Cell(0)->m_nSerial));
            const int32_t number = value.toInt();
            const int offset = name == QLatin1String("id")     ? 0
                               : name == QLatin1String("type") ? 4
                               : name == QLatin1String("seq")  ? 8
                                                               : name.toInt();
            std::memcpy(bytes + offset, &number, sizeof(number));
        }
        return QByteArray(bytes, sizeof(message));
    }

    static QByteArray Bytes(const Inner_Msg_t& message)
    {
        return QByteArray(reinterpret_cast<const char*>(&message), sizeof(message));
    }

    qint64 m_now_s = kNow_s;

private:
    std::unique_ptr<HandlerStoreFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
    std::unique_ptr<CAlarmVideoDlg> m_dialog;
    int m_devId = 0;
};
