#pragma once

#include "CTitleDialog.h"

class QLineEdit;
class QPushButton;

// Asks where the device list is backed up to: a path chosen with the file button. exec()
// returns 1 after Back up, 0 after Cancel or the close button. GUI thread only.
class CDeviceExport : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceExport(QWidget* parent);
    ~CDeviceExport() override;

    QString GetLocalPath() const;

public slots:
    void butFile_click();
    void btnCancel_click();
    void btnBackup_click();

private:
    QLineEdit* lineLocalPath = nullptr;
    QPushButton* butFile = nullptr;
};
