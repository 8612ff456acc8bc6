/*
 * Lets the user edit a device's channel names on one or two pages of fields. ExecForDevice
 * requests the names and waits in a local event loop until onGetChannelName brings the answer or
 * the time limit passes. The names live in m_names, and the fields show one page of them, so each
 * page turn and OK first stores the visible fields there. OK then sends the whole set back through
 * CConfigureHandle.
 */
#include "CChannelNameWidget.h"

#include "CConfigureHandle.h"
#include "FixedText.h"
#include "GuiThread.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counts characters as QString does, not the bytes of the UTF-8 text that StorePage writes.
constexpr int kMaxNameCharacters = 32;

} // namespace

CChannelNameWidget::CChannelNameWidget(QWidget* parent)
    : CTitleDialog(parent, true)
    , m_names(std::make_unique<VG_CHANNELNAME_CFG>())
{
    ASSERT_GUI_THREAD();
    // Must come before the connections, since it creates the buttons they refer to.
    BuildForm();
    connect(m_btnOK, &QPushButton::clicked, this, &CChannelNameWidget::slot_onOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &CChannelNameWidget::slot_onCancelClick);
    connect(m_btnPre, &QToolButton::clicked, this, &CChannelNameWidget::slot_onPrevious);
    connect(m_btnNext, &QToolButton::clicked, this, &CChannelNameWidget::slot_onNextPage);
}

CChannelNameWidget::~CChannelNameWidget() = default;

void CChannelNameWidget::BuildForm()
{
    setObjectName(QStringLiteral("CChannelNameWidget"));
    setWindowTitle(QStringLiteral("CChannelNameWidget"));
    resize(381, 393);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 10, 370, 361);
    auto* gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    for (int k = 0; k < POSITIONS; ++k) {
        // The first pair has no suffix and the second gets "_2", so the object names count from 1
        // while k counts from 0.
        const QString suffix = k == 0 ? QString() : QStringLiteral("_%1").arg(k + 1);
        auto* label = new QLabel(QString::number(k + 1), widget);
        label->setObjectName(QStringLiteral("label") + suffix);
        auto* field = new QLineEdit(widget);
        field->setObjectName(QStringLiteral("lineEdit") + suffix);
        field->setMaxLength(kMaxNameCharacters);
        // Two names share a row. For k = 5 this gives row 2 and column 3, with the field in column
        // 4.
        const int row = k / 2;
        const int column = k % 2 == 0 ? 0 : 3;
        gridLayout->addWidget(label, row, column);
        gridLayout->addWidget(field, row, column + 1);
        m_labels[k] = label;
        m_fields[k] = field;
    }
    m_btnPre = new QToolButton(widget);
    m_btnPre->setObjectName(QStringLiteral("m_btnPre"));
    m_btnPre->setText(QStringLiteral("<"));
    m_btnNext = new QToolButton(widget);
    m_btnNext->setObjectName(QStringLiteral("m_btnNext"));
    m_btnNext->setText(QStringLiteral(">"));
    m_btnOK = new QPushButton(QStringLiteral("OK"), widget);
    m_btnOK->setObjectName(QStringLiteral("m_btnOK"));
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), widget);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    // The buttons have fixed rows 8 and 9, so more than 16 positions would run into them.
    gridLayout->addWidget(m_btnPre, 8, 2);
    gridLayout->addWidget(m_btnNext, 8, 3);
    gridLayout->addWidget(m_btnOK, 9, 1);
    gridLayout->addWidget(m_btnCancel, 9, 4);
    m_contentLayout->addWidget(widget);
}

// Returns as soon as the read has ended, not when the user closes the dialog. The result tells
// whether names were read, the read failed or the time ran out.
int CChannelNameWidget::ExecForDevice(int nDevId, int nCount)
{
    ASSERT_GUI_THREAD();
    m_nCount = nCount;
    m_nDevId = nDevId;
    // Until this device's names arrive the fields may hold another device's.
    m_btnOK->setEnabled(false);
    // Set in advance: if the timer ends the loop, nothing else changes it.
    m_nResult = READ_TIMED_OUT;
    QEventLoop loop;
    // The loop and the timer are locals, so these connections end with the call and repeated calls
    // do not pile them up.
    connect(this, &CChannelNameWidget::sig_exit, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    CConfigureHandle::GetInstance()->GetChannelName(nDevId);
    limit.start(m_nReadLimit_ms);
    // Clicks and keys are not handled during the wait, so the user cannot edit or close the dialog
    // in the middle of a read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_nResult;
}

// Takes the answer to the request. On failure the fields keep their content and OK is not enabled.
void CChannelNameWidget::onGetChannelName(VG_CHANNELNAME_CFG cfg, int nResult)
{
    ASSERT_GUI_THREAD();
    m_nResult = nResult == 0 ? NAMES_READ : READ_FAILED;
    // Quitting only marks the loop as finished. When this runs inside the loop, the page below is
    // filled before ExecForDevice returns.
    emit sig_exit();
    if (nResult != 0)
        return;
    ShowFirstPage(cfg, m_nCount);
    m_btnOK->setEnabled(true);
}

void CChannelNameWidget::ShowFirstPage(const VG_CHANNELNAME_CFG& names, int count)
{
    // Both the count and the names have to be in place before ShowPage, which reads them from the
    // members.
    m_nCount = count;
    *m_names = names;
    ShowPage(0);
    m_bFirstPage = true;
    // A count equal to POSITIONS still fits one page, and the arrows stay hidden. There is no
    // third page, so names beyond twice POSITIONS are never shown.
    const bool twoPages = count > POSITIONS;
    m_btnPre->setVisible(twoPages);
    m_btnNext->setVisible(twoPages);
    m_btnPre->setEnabled(false);
    m_btnNext->setEnabled(true);
}

// Fills the fields from m_names, with `first` as the index of the page's first channel. The labels
// count from 1, so index 3 is shown as 4.
void CChannelNameWidget::ShowPage(int first)
{
    for (int k = 0; k < POSITIONS; ++k) {
        const int entry = first + k;
        m_labels[k]->setText(QString::number(entry + 1));
        // Checked before the array is read. Fields past the count are only disabled and keep their
        // old text, which is why StorePage skips them.
        const bool used = entry < m_nCount;
        if (used)
            m_fields[k]->setText(QString::fromUtf8(FixedText(m_names->channels[entry].szName)));
        m_fields[k]->setEnabled(used);
    }
}

void CChannelNameWidget::StorePage(int first)
{
    for (int k = 0; k < POSITIONS; ++k) {
        const int entry = first + k;
        // Disabled positions still show another page's names.
        if (entry >= m_nCount)
            continue;
        CopyFixedText(m_names->channels[entry].szName, m_fields[k]->text().toUtf8());
    }
}

void CChannelNameWidget::slot_onNextPage()
{
    m_btnPre->setEnabled(true);
    m_btnNext->setEnabled(false);
    m_bFirstPage = false;
    // Storing must precede showing, because ShowPage overwrites the fields and the edits of the
    // page being left would be lost.
    StorePage(0);
    ShowPage(POSITIONS);
}

void CChannelNameWidget::slot_onPrevious()
{
    m_btnPre->setEnabled(false);
    m_btnNext->setEnabled(true);
    m_bFirstPage = true;
    // The second page is stored from index POSITIONS, the same start that ShowPage was given for
    // it.
    StorePage(POSITIONS);
    ShowPage(0);
}

void CChannelNameWidget::slot_onOkClick()
{
    // Storing the visible page is enough: the other one was stored when it was left, or is still
    // as it was read.
    StorePage(m_bFirstPage ? 0 : POSITIONS);
    CConfigureHandle::GetInstance()->SetChannelName(m_nDevId, *m_names);
    // Tells that the names were handed over, not that the device accepted them; no result is
    // looked at here.
    emit sig_NamesSent(m_nDevId);
    accept();
}

void CChannelNameWidget::slot_onCancelClick()
{
    // Nothing is sent. Edits kept by a page turn stay in m_names until the next successful read
    // replaces them.
    reject();
}
