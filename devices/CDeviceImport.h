#pragma once

#include "CTitleDialog.h"

class CFileLineEdit;
class QLineEdit;
class QTabWidget;

// Asks what to import: a device-list file (tab 0) or the devices of a maker's-cloud account
// (tab 1, its name and password). exec() returns 1 after Import, 0 after Cancel or the close
// button. GUI thread only.
class CDeviceImport : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceImport(QWidget* parent);
    ~CDeviceImport() override;

    int GetCurrentTab() const;
    QString GetLocalPath() const;
    QString GetUserName() const;
    QString GetPassword() const;

public slots:
    void btnImport_click();
    void btnCancel_click();

private:
    QTabWidget* tabDeviceImport = nullptr;
    CFileLineEdit* lineLocalPath = nullptr;
    QLineEdit* lineUserName = nullptr;
    QLineEdit* linePassword = nullptr;
};
