#pragma once

#include "CTitleDialog.h"
#include "SdkRecords.h"

#include <array>

class QLabel;
class QLineEdit;

// Collects new network settings (address, mask, gateway, port) and the credentials for one
// device found by the LAN search. The caller hands in the search result, runs exec() and, when
// it returns 1, reads the credentials and the network record with the new values written in.
// Every entry is checked before the dialog accepts, so nothing malformed is ever sent; the
// first failed check shows its hint under its field. GUI thread only.
class CDeviceModifyDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceModifyDialog(QWidget* parent);
    ~CDeviceModifyDialog() override;

    void SetSearchInfo(const SEARCHDEVINFO* result);
    void HideHints();
    QString GetUserName() const;
    QString GetPassword() const;
    const VG_CONFIG_NET_COMMON& GetNetConfig() const { return m_network; }

    // The four bytes of a dotted text of exactly four parts, each part's low byte (a part that
    // is not a number gives 0); four zero bytes for any other number of parts.
    static std::array<unsigned char, 4> ParseIp(const QString& text);
    // A dotted address whose bits are ones followed by zeros.
    static bool IsContiguousMask(const QString& text);

    // The longest user name and password the request carries, in bytes of UTF-8.
    static constexpr int kMaxTextBytes = 63;

public slots:
    void btnCancel_click();
    void btnOk_click();

private:
    void BuildForm(QWidget* centralWidget);
    void ShowHint(QLabel* hint, const char* key);

    VG_CONFIG_NET_COMMON m_network{};

    QLineEdit* lineUsername = nullptr;
    QLabel* labHintUsername = nullptr;
    QLineEdit* linePassword = nullptr;
    QLineEdit* lineNewIP = nullptr;
    QLabel* labHintIP = nullptr;
    QLineEdit* lineSubMask = nullptr;
    QLabel* labHintMask = nullptr;
    QLineEdit* lineGateWay = nullptr;
    QLabel* labHintGateWay = nullptr;
    QLineEdit* linePort = nullptr;
    QLabel* labHintPort = nullptr;
};
