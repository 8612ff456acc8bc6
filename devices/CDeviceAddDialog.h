#pragma once

#include "CTitleDialog.h"
#include "DEVICEINFO.h"

class CGlobalContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog in which the operator enters one device by hand (add mode) or changes the
// name, user name and password of a stored one (edit mode). A saved device goes to the store
// through the main window, which announces it; a device of the Danale account goes to the logic
// as a cloud request instead. Wrong entries are reported in the red hint under their field, one
// at a time, and nothing is stored. GUI thread only.
class CDeviceAddDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceAddDialog(QWidget* parent = nullptr);
    ~CDeviceAddDialog() override;

    // Called once, right after construction: a null device selects add mode, otherwise edit
    // mode on a copy of the record (the caller keeps its own reference).
    void InitDevice(int rootOrgId, DEVICEINFO* device);

    // The longest texts the record keeps, in bytes of UTF-8 without the terminating zero.
    static constexpr int kMaxNameBytes = sizeof(DEVICEFIELDS::DevName) - 1;
    static constexpr int kMaxAddressBytes = sizeof(DEVICEFIELDS::Adress) - 1;

public slots:
    void slo_AddDevice();
    void btnCancel_click();
    void slo_cmbModel_changed(int index);
    void slo_cmbMethod_changed(int index);

private:
    enum FieldHint { HINT_NONE = 0, HINT_NAME = 1, HINT_ADDRESS = 2, HINT_PORT = 3, HINT_USER = 4 };

    void BuildForm(QWidget* centralWidget);
    void FillMethods(int sdkFactory);
    void FillGroupCombo(int orgId, QComboBox* combo, bool clearFirst);
    void ShowFieldHint(int which);
    void ClearForNextDevice();
    void SelectType(int devType);
    // The first failed check's message in its hint; false then.
    bool CheckEntries(int kind, const QString& name, const QString& address, const QString& user, const QString& port,
                      const QString& password);
    // The message key of a failed add, one for each of the main window's add results.
    static const char* AddFailureKey(int result);
    void Refuse(int which, const char* messageKey);
    void SetAddressLabel(int kind);
    // Posts a cloud request with the cloud id and the name, then closes.
    void PostCloudRequest(int msgId, const QString& cloudId, const QString& name);

    DEVICEINFO m_device;
    bool m_bEdit = false;
    int m_nRootOrgId = 0;
    CGlobalContext* m_pContext = nullptr;

    QLineEdit* lineDeviceName = nullptr;
    QLabel* labHintDName = nullptr;
    QComboBox* cmbModel = nullptr;
    QComboBox* cmbMethod = nullptr;
    QComboBox* cmbType = nullptr;
    QLabel* labIPDomain = nullptr;
    QLineEdit* lineIPDomain = nullptr;
    QLabel* labHintIPName = nullptr;
    QLabel* labPort = nullptr;
    QLineEdit* linePort = nullptr;
    QLabel* labHintPort = nullptr;
    QComboBox* cmbGroup = nullptr;
    QLineEdit* lineUserName = nullptr;
    QLabel* labHintUName = nullptr;
    QLineEdit* linePassword = nullptr;
    QPushButton* btnSaveContinue = nullptr;
    QPushButton* btnadd = nullptr;
    QPushButton* btnCancel = nullptr;
};
