#pragma once

#include "CTitleDialog.h"
#include "PlaybackRecords.h"

class QLabel;
class QPushButton;
class QTimeEdit;

// The small modal dialog in which the operator picks the start and the end of a time clip on one
// day of a channel's recordings. The caller fills m_clip (device, channel, tBegin at any moment of
// the clip's day, nFileSize 0), runs exec() and reads m_clip back when it returned 1; 0 means the
// dialog was closed from its title bar. GUI thread only.
class CTimeClipDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CTimeClipDialog(QWidget* parent);
    ~CTimeClipDialog() override;

    // The clip; tBegin and tEnd are its ends once accepted, seconds since 1970.
    Record_File_Info_t m_clip;

public slots:
    // Accepts the times when the start lies before the end, else shows why not and stays open.
    void btnDownSeleted_click();

private:
    void BuildForm(QWidget* centralWidget);

    QTimeEdit* m_startEdit = nullptr;
    QTimeEdit* m_endEdit = nullptr;
    QLabel* m_hintLabel = nullptr;
};
