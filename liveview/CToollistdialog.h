#pragma once

#include "CTitleDialog.h"
#include "InnerMsg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
struct PRESETINFO;

// The PTZ tour editor of one live-view page's panel: eight tours of the bound channel, each a
// table of points (preset number, stay in seconds). It shows what the store holds for the
// channel at every opening, asks the logic for presets and tours the store lacks, and OK
// rewrites the selected tour on the device: the tour's deletion, then one point per row, in
// order. GUI thread only.
class CToollistdialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum Column { COL_PRESET, COL_STAY, COL_OPERATION, COLUMNS };
    static constexpr int kTours = 8;
    // The longest stay a stored point keeps, and the most points a device's tour holds.
    static constexpr int kMaxStay_s = 255;
    static constexpr int kMaxPresetNo = 128;
    static constexpr int kMaxPoints = 64;

    CToollistdialog(int nPage, QWidget* parent);

    // Selects tour index (0-7) and shows its table.
    void SetTourIndex(int index);
    void SetTourName(const QString& name);
    // Binds the editor to a window's channel: requests what the store lacks and shows the
    // stored tours.
    void LoadChannel(int nWnd, int devId, int channel);
    // The replies to a tour read (255) and a point added (256); others are ignored.
    void OnPtzReply(const Inner_Msg_t& request, const Inner_Msg_t& response);
    // The table of tour number 1-8; any other number gives the first.
    QTableWidget* GetTourTable(int tourNo) const;

signals:
    void sig_comTourIDChanged(int index);
    void sig_upTourname(int index, QString name);

private slots:
    void btnOk_click();
    void btnCancel_click();
    void btnAdd_click();
    void btnDelete_click();
    void comTourIDChanged(int index);

private:
    void BuildForm(QWidget* centralWidget);
    void SetupTourTable(QTableWidget* table);
    void AddDefaultRow(QTableWidget* table);
    void AddPointRow(int tourNo, const PRESETINFO& point);
    void AppendRow(QTableWidget* table, const QString& preset, const QString& stay, int pointNo);
    void ReloadTours();
    void RemovePointRow(int tourNo, int preset, int pointNo);
    // Whether every row of the table holds a preset 1-128 and a stay the device can keep.
    bool RowsValid(QTableWidget* table) const;
    void ShowMessage(const QString& key);
    // The bound window, when it still shows the bound channel live.
    bool BoundWindowLive() const;

    int m_nPage = 0;
    int m_nWnd = -1;
    int m_nDevId = 0;
    int m_nChannel = 0;
    QLabel* labTourID = nullptr;
    QComboBox* comTourID = nullptr;
    QLabel* labTourname = nullptr;
    QLineEdit* lineTourline = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QTableWidget* m_tables[kTours] = {};
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
