// The PTZ panel's preset page: go to, name and delete presets, and the names read back after a
// preset reply.

#include "CPTZwnd.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "DeviceRef.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "PtzPanelParts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

using namespace PtzPanelParts;

namespace {

// Items stand in number order, so a preset's number is its index plus one: index 0 is preset 1 and
// index 127 is preset 128. The slots and the read-back rely on this.
constexpr int kPresetItems = 128;
// Names are read back only for devices of this SDK factory.
constexpr int kNamedPresetsFactory = 2;
// Sent along with a saved preset in PtzSetPresetMsg; a delete request does not carry it.
constexpr int kPresetStay_s = 10;
constexpr int kPresetNameMax_bytes = 31;

// Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 is 0x80 and matches, while the
// lead byte 0xC3 gives 0xC0 and does not.
bool IsUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

// Puts the normal row and the edit row on one page, and ShowPresetEditRow shows one of them at a
// time. Both boxes get the same numbers, so an index taken from one is valid in the other.
void CPTZwnd::BuildPresetPage(QWidget* page)
{
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto* normal = new QHBoxLayout;
    auto* edit = new QHBoxLayout;
    rows->addLayout(normal);
    rows->addLayout(edit);

    comPrewset = new QComboBox(page);
    comPrewset->setObjectName(QStringLiteral("comPrewset"));
    comPrewset2 = new QComboBox(page);
    comPrewset2->setObjectName(QStringLiteral("comPrewset2"));
    comPrewset->setIconSize(QSize(1, 24));
    // Adding the first item moves the current index from -1 to 0. The slots are connected later,
    // so they do not run on a half-built page, and m_nPresetNo already starts at 1 to match index
    // 0.
    for (int number = 1; number <= kPresetItems; ++number) {
        comPrewset->addItem(RowIcon(), QString::number(number));
        comPrewset2->addItem(RowIcon(), QString::number(number));
    }
    linePrewset = new QLineEdit(page);
    linePrewset->setObjectName(QStringLiteral("linePrewset"));
    linePrewset->setPlaceholderText(TranslateKey(QStringLiteral("LiveView.Enter preset name")));
    for (QWidget* field : std::initializer_list<QWidget*>{comPrewset, comPrewset2, linePrewset})
        field->setMinimumHeight(23);
    btnPrewsetLocate = SmallButton("btnPrewsetLocate", page, QStringLiteral("LiveView.Locate"));
    btnPrewsetSet = SmallButton("btnPrewsetSet", page, QStringLiteral("LiveView.Set preset"));
    btnPrewsetBack = SmallButton("btnPrewsetBack", page, QStringLiteral("LiveView.Back"));
    btnPrewsetSave = SmallButton("btnPrewsetSave", page, QStringLiteral("LiveView.Save"));
    btnPrewsetDelete = SmallButton("btnPrewsetDelete", page, QStringLiteral("LiveView.Delete"));
    normal->addWidget(comPrewset, 1);
    normal->addWidget(btnPrewsetLocate);
    normal->addWidget(btnPrewsetSet);
    edit->addWidget(comPrewset2);
    edit->addWidget(linePrewset, 1);
    edit->addWidget(btnPrewsetBack);
    edit->addWidget(btnPrewsetSave);
    edit->addWidget(btnPrewsetDelete);
    // Touches the widgets of both rows, so it has to come after the last of them is created.
    ShowPresetEditRow(false);

    connect(btnPrewsetLocate, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetLocate_click);
    connect(btnPrewsetSet, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetSet_click);
    connect(btnPrewsetBack, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetBack_click);
    connect(btnPrewsetSave, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetSave_click);
    connect(btnPrewsetDelete, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetDelete_click);
    connect(comPrewset, &QComboBox::currentIndexChanged, this, &CPTZwnd::comPrewsetChanged);
    connect(comPrewset2, &QComboBox::currentIndexChanged, this, &CPTZwnd::comPrewset2Changed);
}

// Splits at the first blank only, so a name may contain blanks itself: "5 Front door" gives "Front
// door", while "5" and "5 " both give an empty name.
QString CPTZwnd::NameFromItemText(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

QByteArray CPTZwnd::PresetNameBytes(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kPresetNameMax_bytes)
        return bytes;
    // Example: 30 ASCII letters followed by "é" make 32 bytes. Byte 31 is the second half of "é",
    // so end steps back to 30, where the lead byte stands, and the whole character is dropped. If
    // byte 31 begins a character, all 31 bytes are kept.
    qsizetype end = kPresetNameMax_bytes;
    // Step back over the continuation bytes of a character the cut would split.
    while (end > 0 && IsUtf8Continuation(bytes[end]))
        --end;
    bytes.truncate(end);
    return bytes;
}

void CPTZwnd::ShowPresetEditRow(bool edit)
{
    for (QWidget* normal : std::initializer_list<QWidget*>{comPrewset, btnPrewsetLocate, btnPrewsetSet})
        normal->setVisible(!edit);
    for (QWidget* editing :
         std::initializer_list<QWidget*>{comPrewset2, linePrewset, btnPrewsetBack, btnPrewsetSave, btnPrewsetDelete})
        editing->setVisible(edit);
}

// Also runs when the edit row moves this box, so the number used by Locate follows a choice made
// there. Changing an item's text leaves the index, and so the number, alone.
void CPTZwnd::comPrewsetChanged(int index)
{
    m_nPresetNo = index + 1;
}

// SendFunction copies m_nPresetNo into the shared preset number before it sends command 11.
void CPTZwnd::btnPrewsetLocate_click()
{
    SendFunction(11, 0);
}

void CPTZwnd::btnPrewsetSet_click()
{
    // The name is set here because setCurrentIndex() emits nothing when comPrewset2 already has
    // that index. If the index does change, comPrewset2Changed fills in the same name again.
    linePrewset->setText(NameFromItemText(comPrewset->currentText()));
    comPrewset2->setCurrentIndex(comPrewset->currentIndex());
    ShowPresetEditRow(true);
}

// comPrewset has to move first, since the name is read from its text; the items of comPrewset2
// hold bare numbers. A name typed for the previous preset is replaced.
void CPTZwnd::comPrewset2Changed(int index)
{
    comPrewset->setCurrentIndex(index);
    linePrewset->setText(NameFromItemText(comPrewset->currentText()));
}

// Sends nothing. The typed name is overwritten when the edit row opens again, but comPrewset stays
// on the preset last chosen there.
void CPTZwnd::btnPrewsetBack_click()
{
    ShowPresetEditRow(false);
}

void CPTZwnd::btnPrewsetSave_click()
{
    StorePreset(MSG_PTZ_SET_PRESET);
}

void CPTZwnd::btnPrewsetDelete_click()
{
    StorePreset(MSG_PTZ_DEL_PRESET);
}

// The request goes to the page's active window, which is looked up at this moment. The edit row
// closes in either case, even when no live channel is there to receive the request.
void CPTZwnd::StorePreset(int msgId)
{
    const int index = comPrewset2->currentIndex();
    comPrewset->setCurrentIndex(index);
    const int number = index + 1;
    ShowPresetEditRow(false);
    // Without a live channel nothing is stored, so the list keeps what the device holds.
    const CPlayWndInfo* const wnd = ActiveLiveWnd();
    if (!wnd)
        return;
    // The list text is made from the shortened bytes, so it shows the name as sent and not the
    // longer one that was typed.
    const QByteArray name = PresetNameBytes(linePrewset->text());
    const bool naming = msgId == MSG_PTZ_SET_PRESET;
    // The list changes at once, without waiting for the reply: saving "Gate" as preset 5 gives "5
    // Gate", and deleting it gives "5".
    comPrewset->setItemText(index, naming ? QStringLiteral("%1 %2").arg(number).arg(QString::fromUtf8(name))
                                          : QString::number(number));
    Inner_Msg_t message = MakeHandlerMsg(msgId, INNER_MSG_REQUEST);
    if (naming)
        WriteMsg(PtzSetPresetMsg{wnd->m_nChannel, StepSlider->value(), kPresetStay_s, wnd->m_nDevId, number}, message);
    else
        WriteMsg(PtzDelPresetMsg{wnd->m_nChannel, wnd->m_nDevId, number}, message);
    // An unnamed preset sends its number as text, for example "5". The copy is therefore at most
    // 31 bytes long, the limit set by PresetNameBytes.
    const QByteArray sent = name.isEmpty() ? QByteArray::number(number) : name;
    std::memcpy(message.szText1, sent.constData(), static_cast<size_t>(sent.size()));
    message.nOrigKey = wnd->m_nWndNo;
    // Without an installed main window the request is not posted.
    if (IMainWindowCalls* const mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

// Changes only the texts, so the current selection and m_nPresetNo survive.
void CPTZwnd::ResetPresetItems()
{
    for (int index = 0; index < comPrewset->count(); ++index)
        comPrewset->setItemText(index, QString::number(index + 1));
}

// Names are cleared when the window is not live or its device is unknown. For other SDK factories,
// or when the store has no list for the channel, the texts stay as they are.
void CPTZwnd::UpdatePresetList(int nWnd)
{
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, nWnd);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE) {
        ResetPresetItems();
        return;
    }
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(wnd->m_nDevId));
    if (!device) {
        ResetPresetItems();
        return;
    }
    // Other SDKs keep no names on the device: the typed texts stay.
    if (device->DevFac != kNamedPresetsFactory)
        return;
    // 9480 bytes: kept off the stack.
    auto list = std::make_unique<PRESETLISTINFO>();
    std::memset(list.get(), 0, sizeof(PRESETLISTINFO));
    if (!store->GetPresetList(MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel), list.get()))
        return;
    // The store is what the device holds: a preset deleted there loses its name here too.
    ResetPresetItems();
    // The stored count is capped at the array's size, so the loop cannot read past its end; a
    // count of zero or less adds no names.
    const int count = std::min(list->nCount, static_cast<int>(std::size(list->presets)));
    for (int i = 0; i < count; ++i)
        SetPresetItem(list->presets[i]);
}

// The number comes from the device record and may lie outside the list: 0 gives index -1 and 129
// gives index 128, and both are skipped.
void CPTZwnd::SetPresetItem(const PRESETINFO& preset)
{
    const int index = preset.byPresetNo - 1;
    if (index < 0 || index >= comPrewset->count())
        return;
    // qstrnlen() stops at the end of the array, so a name that fills it without a terminator is
    // still read within bounds.
    const QByteArray name =
        PresetNameBytes(QString::fromUtf8(preset.szName, static_cast<qsizetype>(qstrnlen(preset.szName, sizeof(preset.szName)))));
    // An empty name leaves the bare number without a blank, the same form that ResetPresetItems
    // writes.
    comPrewset->setItemText(index, name.isEmpty() ? QString::number(preset.byPresetNo)
                                                  : QStringLiteral("%1 %2").arg(preset.byPresetNo).arg(QString::fromUtf8(name)));
}
