#pragma once

#include "MosaiqTypes.h"

#include <QWidget>

class CGridHost;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The grid's floating title bar: a 20-pixel strip over the cell under the mouse with the
// cell's title and its buttons. A click becomes a button kind for that cell, reported to the
// grid. The grid shows the buttons its window type offers.
class CVideoTitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CVideoTitleWidget(QWidget* parent);

    // Close only; a click on it reports close (9) and then stop alarm video (25).
    void SetAlarmMode();
    // No record, sound or instant playback.
    void SetPlaybackMode();
    void SetTitleText(const QString& text);
    // Record (1), sound (4), instant playback (5) and zoom (6); other kinds are ignored.
    void SetBtnChecked(Btn_type_EX kind, bool checked);
    void ShowRemoteControl(bool show);

public slots:
    void slot_wndBtnClick();
    void slot_onStopClick();

protected:
    void leaveEvent(QEvent* event) override;

private:
    QPushButton* AddButton(QWidget* parent, const char* name, bool checkable, const QString& toolTip);

    CGridHost* const m_pHost;
    QHBoxLayout* m_pLayout = nullptr;
    QLabel* m_pTitle = nullptr;
    QPushButton* btnRemoteControl = nullptr;
    QPushButton* btnLocalRecord = nullptr;
    QPushButton* btnsnapshot = nullptr;
    QPushButton* btnAudio = nullptr;
    QPushButton* btninstant = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnclose = nullptr;
};
