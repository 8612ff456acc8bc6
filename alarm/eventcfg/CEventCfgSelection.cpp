// Choosing a source and an alarm kind, the toggles and record controls, and Save.
#include "CEventCfg.h"

#include "AlarmKindTexts.h"
#include "AlarmLinkLock.h"
#include "CDataCenter.h"
#include "CDefenceTimeWidget.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "InformationBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// Only greys out both columns. The records stay as they are, and slot_currentCHNNL enables the
// columns again.
void CEventCfg::slot_disable()
{
    m_pListWnd->setEnabled(false);
    m_pEventWnd->setEnabled(false);
}

// Switches the page to another source by replacing the working copy, so edits of the previous
// source that were not saved are lost. A source without a record in the model gets one here, which
// gives Save a target.
void CEventCfg::slot_currentCHNNL(int devId, int channel, int channelType)
{
    m_pListWnd->setEnabled(true);
    m_pEventWnd->setEnabled(true);
    {
        // Held over the lookup, the possible insertion and the copy, so that the alarm handler
        // does not read the model while it changes.
        AlarmLinkLock lock(m_pStore);
        CAlarmLinkManager* model = m_pStore->GetAlarmLinkManager();
        m_pStoreDevice = model->GetAlarmDevice(devId, channel, channelType);
        if (!m_pStoreDevice)
            m_pStoreDevice = model->AddAlarmDevice(devId, channel, channelType);
        m_pWorkDevice->CopyFrom(m_pStoreDevice);
    }
    // The copy's kind records are new: nothing may point into the old ones past this call.
    m_pCurAlarm = nullptr;
    m_pTabTime->SetWeekTime(nullptr);
    int first = 0;
    int count = 0;
    if (AlarmKindsOfChannelType(channelType, first, count))
        FillKinds(first, count);
    {
        // Setting row 0 emits nothing if it is already current, although the source behind it has
        // changed. The signal is therefore muted and the slot called directly below, so the kind
        // is loaded exactly once in both cases.
        const QSignalBlocker quiet(m_pListWidget);
        m_pListWidget->setCurrentRow(0);
    }
    RefreshMarks();
    slot_currentRowChanged(0);
}

// Loads the record of the chosen kind into the controls. m_pCurAlarm is set before any control is
// touched: a slot set off by filling the controls then writes the value just read into the same
// record, not into the previous kind's.
void CEventCfg::slot_currentRowChanged(int row)
{
    const QListWidgetItem* item = m_pListWidget->item(row);
    if (row < 0 || !item)
        return;
    m_pLabAlarmType->setText(item->text());
    const int kind = item->data(Qt::UserRole).toInt();
    m_pCurAlarm = m_pWorkDevice->GetAlarm(kind);
    // A kind never configured gets a record in the working copy as soon as it is selected, with
    // its schedule reset. It reaches the model with the next Save.
    if (!m_pCurAlarm) {
        m_pCurAlarm = m_pWorkDevice->AddAlarm(kind);
        m_pCurAlarm->ResetSchedule();
    }
    m_pMosaiq->SetShowWndNo(m_pCurAlarm->WndCount);
    m_pBtnOpen->setChecked(m_pCurAlarm->Open != 0);
    m_pBtnEmap->setChecked(m_pCurAlarm->Emap != 0);
    m_pBtnPicture->setChecked(m_pCurAlarm->Capture != 0);
    m_pBtnSound->setChecked(m_pCurAlarm->Sound != 0);
    m_pRecordCheck->setChecked(m_pCurAlarm->AlarmRecord != 0);
    // A change of index runs slot_cmbcurrentChanged, which stores 0 for no match. The combo
    // reports -1 again even when it had no selection: only a real change may reach the record.
    const int seconds = m_pRecordTimeCombo->findText(QString::number(m_pCurAlarm->TimeAfter));
    if (seconds != m_pRecordTimeCombo->currentIndex())
        m_pRecordTimeCombo->setCurrentIndex(seconds);
    // Follows the window count, so the texts are put on a grid that already has its size for this
    // kind.
    RebuildLinks();
    m_pTabTime->SetWeekTime(m_pCurAlarm->week);
}

// Only looks the kinds up: one without a record counts as off and, unlike on selection, gets none.
void CEventCfg::RefreshMarks()
{
    for (int row = 0; row < m_pListWidget->count(); ++row) {
        const CAlarmLinkChannel* alarm = m_pWorkDevice->GetAlarm(m_pListWidget->item(row)->data(Qt::UserRole).toInt());
        SetRowMark(row, alarm && alarm->Open != 0);
    }
}

// The mark is a child button found by its object name, so the name here must match the one given
// when the row's widget is built. A row without a widget is left alone.
void CEventCfg::SetRowMark(int row, bool on)
{
    QWidget* cell = m_pListWidget->itemWidget(m_pListWidget->item(row));
    if (auto* mark = cell ? cell->findChild<QPushButton*>(QStringLiteral("btnChoose")) : nullptr)
        mark->setVisible(on);
}

void CEventCfg::slot_btnOpenclick()
{
    if (!m_pCurAlarm)
        return;
    m_pCurAlarm->Open = m_pBtnOpen->isChecked() ? 1 : 0;
    // The list mark repeats the Open flag of the record and has to change with it.
    SetRowMark(m_pListWidget->currentRow(), m_pCurAlarm->Open != 0);
}

void CEventCfg::slot_btnEmapclick()
{
    if (m_pCurAlarm)
        m_pCurAlarm->Emap = m_pBtnEmap->isChecked() ? 1 : 0;
}

void CEventCfg::slot_btnPictureclick()
{
    if (m_pCurAlarm)
        m_pCurAlarm->Capture = m_pBtnPicture->isChecked() ? 1 : 0;
}

void CEventCfg::slot_btnSoundclick()
{
    if (m_pCurAlarm)
        m_pCurAlarm->Sound = m_pBtnSound->isChecked() ? 1 : 0;
}

// Qt::Checked has the value 2, so the state is mapped to 0 or 1 instead of being stored as it
// comes.
void CEventCfg::slot_cbkStatechange(int state)
{
    if (m_pCurAlarm)
        m_pCurAlarm->AlarmRecord = state == Qt::Checked ? 1 : 0;
}

// Stores the number shown in the combo: the text "30" gives 30. Index -1 has an empty text, which
// converts to 0.
void CEventCfg::slot_cmbcurrentChanged(int index)
{
    if (m_pCurAlarm)
        m_pCurAlarm->TimeAfter = static_cast<int16_t>(m_pRecordTimeCombo->itemText(index).toInt());
}

void CEventCfg::slot_wndNumberChanged(int count)
{
    if (m_pCurAlarm)
        m_pCurAlarm->WndCount = count;
}

// Copies the whole working source, with all its kinds and not just the selected one, into the
// model and then has the store save it. Does nothing before a source was picked.
void CEventCfg::slot_btnSaveclick()
{
    if (!m_pStoreDevice)
        return;
    {
        // The lock covers only the copy, so the alarm handler is not held up by the saving or by
        // the message boxes.
        AlarmLinkLock lock(m_pStore);
        m_pStoreDevice->CopyFrom(m_pWorkDevice.get());
    }
    // Only this thread changes the model, so writing it needs no lock.
    if (m_pStore->SaveAlarmLink() < 0) {
        // The model has already taken over the edits here, and the working copy still holds them,
        // so the user can press Save again.
        ShowInformation(TranslateKey("EventCfg.Failed to save the alarm scheme!"));
        return;
    }
    auto* hint = new CHintDialog(this);
    hint->SetHint(TranslateKey("EventCfg.Alarm scheme is saved sucessfully."), CHintDialog::PLAIN_HINT);
    hint->ShowHint();
}
