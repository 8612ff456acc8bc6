#pragma once

#include "CTitleDialog.h"
#include "SdkRecords.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The names of one device's channels, 16 at a time on at most two pages, written back to the
// device as one record. The organisation tree owns one editor, shows it for a device and hands
// it the names the configuration handler reads (onGetChannelName). GUI thread only.
class CChannelNameWidget : public CTitleDialog
{
    Q_OBJECT
public:
    enum { POSITIONS = 16, EDITABLE_ENTRIES = 32 };
    // ExecForDevice's results.
    enum ReadResult { NAMES_READ = 0, READ_FAILED = -1, READ_TIMED_OUT = -2 };
    // How long the read may take before it counts as failed.
    static constexpr int kReadLimit_ms = 15000;

    explicit CChannelNameWidget(QWidget* parent);
    ~CChannelNameWidget() override;

    // Asks the device for its names and returns once they or a failure arrived, or the limit
    // passed; user input waits meanwhile.
    int ExecForDevice(int nDevId, int nCount);
    int DeviceId() const { return m_nDevId; }
    // Tests shorten the read limit.
    void SetReadLimit(int limit_ms) { m_nReadLimit_ms = limit_ms; }

signals:
    void sig_exit();
    // OK sent the names of the device to be written.
    void sig_NamesSent(int nDevId);

public slots:
    void slot_onOkClick();
    void slot_onCancelClick();
    void slot_onPrevious();
    void slot_onNextPage();
    void onGetChannelName(VG_CHANNELNAME_CFG cfg, int nResult);

private:
    void BuildForm();
    void ShowFirstPage(const VG_CHANNELNAME_CFG& names, int count);
    void ShowPage(int first);
    // Fields of enabled positions into the entries from first on.
    void StorePage(int first);

    std::unique_ptr<VG_CHANNELNAME_CFG> m_names;
    int m_nCount = 0;
    int m_nDevId = 0;
    int m_nResult = NAMES_READ;
    int m_nReadLimit_ms = kReadLimit_ms;
    bool m_bFirstPage = true;
    std::array<QLabel*, POSITIONS> m_labels{};
    std::array<QLineEdit*, POSITIONS> m_fields{};
    QWidget* widget = nullptr;
    QToolButton* m_btnPre = nullptr;
    QToolButton* m_btnNext = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
