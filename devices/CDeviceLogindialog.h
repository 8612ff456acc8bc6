#pragma once

#include "CTitleDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// Asks for the user name, password and group under which the devices chosen in the LAN search
// are added; it stores nothing itself. The three results are set only when the operator
// confirms (exec() returns 1). GUI thread only.
class CDeviceLogindialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceLogindialog(QWidget* parent = nullptr);
    ~CDeviceLogindialog() override;

    // The longest user name and password a device record keeps, in bytes of UTF-8.
    static constexpr int kMaxTextBytes = 63;

    QString userName;
    QString password;
    int groupId = 0;

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    void BuildForm(QWidget* centralWidget);
    void ShowHint(const char* key);

    QLineEdit* lineUserName = nullptr;
    QLabel* labHintUserName = nullptr;
    QLineEdit* linePassword = nullptr;
    QComboBox* cmbGroup = nullptr;
};
