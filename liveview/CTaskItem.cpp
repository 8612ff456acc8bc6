/*
 * Shows one tour task as a tile, lets the user rename it in place, and turns clicks and drags into
 * signals for the widget that holds the tiles. SetTask and Refresh read the name and window count
 * from the task; only slot_CloseEdit writes back, and only the name. A drag starts in
 * mouseMoveEvent with the tile as its source and ends in another tile's dropEvent, which reports
 * the pair and reorders nothing itself.
 */
#include "CTaskItem.h"

#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "CGlobalContext.h"
#include "MonitorSchemeLock.h"
#include "TaskNameRules.h"
#include "XMLTask.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The window counts that have a layout picture.
const int kPictureCounts[] = {1, 4, 6, 8, 9, 16, 25, 36, 64};

} // namespace

CTaskItem::CTaskItem(QWidget* parent, CDataCenter* store)
    : QWidget(parent)
    , m_pStore(store)
{
    setObjectName(QStringLiteral("CTaskItem"));
    setAcceptDrops(true);
    BuildForm();
    // Only the listed counts get an entry: 9 windows lead to /TourTask/9.png under the skin
    // folder, while a count such as 5 makes Refresh look up an empty path.
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    for (int count : kPictureCounts)
        m_pictures.insert(count, skin + QStringLiteral("/TourTask/%1.png").arg(count));

    connect(m_pLabel, &CDoubleLabel::sig_openedit, this, &CTaskItem::slot_OpenEdit);
    connect(m_pLineEdit, &QLineEdit::editingFinished, this, &CTaskItem::slot_CloseEdit);
    // Relaying signal to signal makes the tile the sender, and CTasksWidget's slots rely on that
    // to find the tile through sender().
    connect(m_pPushButton, &CDoubleButton::doubleclick, this, &CTaskItem::sig_btnEditclick);
    connect(m_pBtnEdit, &QPushButton::clicked, this, &CTaskItem::sig_btnEditclick);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &CTaskItem::sig_btnDeleteclick);
}

CTaskItem::~CTaskItem() = default;

void CTaskItem::BuildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pBorder = new QFrame(this);
    m_pBorder->setObjectName(QStringLiteral("border"));
    outer->addWidget(m_pBorder);
    auto* inner = new QVBoxLayout(m_pBorder);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(3);
    inner->setContentsMargins(3, 3, 3, 3);

    m_pPushButton = new CDoubleButton(m_pBorder);
    m_pPushButton->setObjectName(QStringLiteral("pushButton"));
    m_pPushButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->addWidget(m_pPushButton);

    auto* bottom = new QWidget(m_pBorder);
    bottom->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(bottom);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 3, 0, 3);
    m_pLabel = new CDoubleLabel(bottom);
    m_pLabel->setObjectName(QStringLiteral("label"));
    row->addWidget(m_pLabel);
    m_pLineEdit = new QLineEdit(bottom);
    m_pLineEdit->setObjectName(QStringLiteral("lineEdit"));
    // Must start hidden, since slot_CloseEdit takes a hidden editor to mean that no edit is under
    // way.
    m_pLineEdit->hide();
    row->addWidget(m_pLineEdit);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnEdit = new QPushButton(bottom);
    m_pBtnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_pBtnEdit->setFixedSize(21, 17);
    row->addWidget(m_pBtnEdit);
    m_pBtnDelete = new QPushButton(bottom);
    m_pBtnDelete->setObjectName(QStringLiteral("btndelete"));
    m_pBtnDelete->setFixedSize(18, 18);
    row->addWidget(m_pBtnDelete);
    inner->addWidget(bottom);
}

void CTaskItem::SetTask(XMLTask* task)
{
    m_pTask = task;
    Refresh();
}

void CTaskItem::Refresh()
{
    // Without a task the tile keeps what it last showed.
    if (!m_pTask)
        return;
    m_pLabel->setText(QString::fromUtf8(m_pTask->GetName()));
    m_pPushButton->setStyleSheet(QStringLiteral("border-image: url(%1)").arg(m_pictures.value(m_pTask->GetWindowCount())));
}

void CTaskItem::slot_OpenEdit()
{
    m_pLineEdit->setText(m_pLabel->text());
    m_pLabel->hide();
    m_pLineEdit->show();
    // The focus is needed for more than typing: losing it is one of the two ways an edit ends.
    m_pLineEdit->setFocus();
}

void CTaskItem::slot_CloseEdit()
{
    // Return and the loss of focus both end the edit; only the first one counts.
    if (m_pLineEdit->isHidden())
        return;
    const QString name = m_pLineEdit->text();
    m_pLineEdit->hide();
    m_pLabel->show();
    // The label still holds the old name here, so leaving early is all a refusal takes.
    if (!m_pTask || TaskNameRules::IsTooLong(name))
        return;
    m_pLabel->setText(name);
    {
        // The inner scope releases the lock before sig_save, so the slots that save do not run
        // under it.
        MonitorSchemeLock lock(m_pStore);
        m_pTask->SetName(name.toUtf8().constData());
    }
    emit sig_save();
}

void CTaskItem::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Compares for equality, so a press with a second button held does not move the drag's
    // starting point.
    if (event->buttons() == Qt::LeftButton)
        m_pressPoint = event->position().toPoint();
}

void CTaskItem::mouseMoveEvent(QMouseEvent* event)
{
    // Small movements stay clicks: from (10, 10) to (13, 14) is a distance of 7, below Qt's
    // default of 10, while (16, 15) gives 11 and starts the drag.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
    QWidget::mouseMoveEvent(event);
}

void CTaskItem::StartDrag()
{
    auto* mime = new QMimeData;
    mime->setText(QLatin1String(kDragText));
    // The tile is passed as the drag's source, which DraggedTile reads back on the receiving side.
    // The drag takes ownership of the mime data.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
}

CTaskItem* CTaskItem::DraggedTile(const QDropEvent* event)
{
    if (!event->mimeData() || event->mimeData()->text() != QLatin1String(kDragText))
        return nullptr;
    // The source is null for a drag from another application, and the cast turns away any widget
    // that is not a tile.
    return qobject_cast<CTaskItem*>(event->source());
}

void CTaskItem::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedTile(event))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTaskItem::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DraggedTile(event))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTaskItem::dropEvent(QDropEvent* event)
{
    CTaskItem* source = DraggedTile(event);
    if (!source || source == this)
        return;
    // The pointers travel as integers; CTasksWidget::slot_swap turns them back and looks them up
    // in its list.
    emit sig_swap(reinterpret_cast<long long>(source), reinterpret_cast<long long>(this));
}
