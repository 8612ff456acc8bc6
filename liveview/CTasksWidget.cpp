/*
 * Keeps a plan's tasks and their tiles in step while the user adds, edits, deletes and reorders
 * them. The list and the flow layout share one order: the add button at position 0, then the tile
 * of task n at position n + 1, and slot_swap depends on it. The editor works on a task outside the
 * plan, so a cancelled dialog leaves the plan untouched. The scheme lock is taken only for the
 * short change that follows.
 */
#include "CTasksWidget.h"

#include "CInitLanguage.h"
#include "CTaskEditDialog.h"
#include "CTaskItem.h"
#include "FlowLayout.h"
#include "MonitorSchemeLock.h"
#include "XMLPlan.h"

#include <QPushButton>

#include <utility>

namespace {

constexpr int kNewTaskWindows = 4;
constexpr int kNewTaskTime_s = 10;

} // namespace

// The editor gets the store from the parameter, because m_pStore is declared after m_pEditor and
// is not yet set at that point. It has no parent widget, so the unique_ptr alone owns it.
CTasksWidget::CTasksWidget(QWidget* parent, CDataCenter* store)
    : QWidget(parent)
    , m_pEditor(std::make_unique<CTaskEditDialog>(nullptr, store))
    , m_pStore(store)
{
    m_pFlowLayout = new FlowLayout(this);
    m_pFlowLayout->setContentsMargins(50, 30, 50, 30);
    m_pFlowLayout->SetItemSize(kTileWidth, kTileHeight);
    m_pEditor->resize(960, 720);
}

CTasksWidget::~CTasksWidget() = default;

// Makes a task that belongs to no plan: slot_AddTask hands it over once accepted,
// slot_btnEditclick uses it as a scratch copy.
std::unique_ptr<XMLTask> CTasksWidget::NewTask()
{
    return std::make_unique<XMLTask>(-1, TranslateKey("TourTask.New Task").toUtf8().constData(), kNewTaskWindows,
                                     kNewTaskTime_s);
}

void CTasksWidget::SetPlan(XMLPlan* plan)
{
    // The old tiles go first, so none is left pointing at a task of the previous plan.
    while (!m_tiles.isEmpty())
        delete m_tiles.takeLast();
    m_pPlan = plan;
    if (!plan)
        return;
    auto* add = new QPushButton(this);
    add->setObjectName(QStringLiteral("btnAddTask"));
    connect(add, &QPushButton::clicked, this, &CTasksWidget::slot_AddTask);
    m_tiles.append(add);
    m_pFlowLayout->AddFixedSizeWidget(add);
    for (const auto& task : plan->Tasks())
        AddTile(task.get());
}

CTaskItem* CTasksWidget::AddTile(XMLTask* task)
{
    auto* tile = new CTaskItem(this, m_pStore);
    tile->SetTask(task);
    connect(tile, &CTaskItem::sig_btnEditclick, this, &CTasksWidget::slot_btnEditclick);
    connect(tile, &CTaskItem::sig_btnDeleteclick, this, &CTasksWidget::slot_btnDeleteclick);
    connect(tile, &CTaskItem::sig_save, this, &CTasksWidget::sig_save);
    connect(tile, &CTaskItem::sig_swap, this, &CTasksWidget::slot_swap);
    m_tiles.append(tile);
    m_pFlowLayout->AddFixedSizeWidget(tile);
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    return tile;
}

void CTasksWidget::slot_AddTask()
{
    if (!m_pPlan)
        return;
    std::unique_ptr<XMLTask> task = NewTask();
    m_pEditor->SetTask(task.get());
    const int accepted = m_pEditor->exec();
    // The editor must forget the task before this function frees it or gives it away.
    m_pEditor->SetTask(nullptr);
    if (accepted != QDialog::Accepted)
        return;
    // Taken before the move, which leaves the unique_ptr empty; the new tile still needs the
    // address.
    XMLTask* added = task.get();
    {
        MonitorSchemeLock lock(m_pStore);
        m_pPlan->AddTask(std::move(task));
    }
    AddTile(added);
    emit sig_save();
}

void CTasksWidget::slot_btnEditclick()
{
    auto* tile = qobject_cast<CTaskItem*>(sender());
    if (!tile || !tile->GetTask())
        return;
    std::unique_ptr<XMLTask> scratch = NewTask();
    if (scratch->CopyFrom(tile->GetTask()) != 0)
        return;
    // The lock is not held while the dialog is open, as exec lasts as long as the user takes.
    m_pEditor->SetTask(scratch.get());
    const int accepted = m_pEditor->exec();
    m_pEditor->SetTask(nullptr);
    if (accepted != QDialog::Accepted)
        return;
    {
        MonitorSchemeLock lock(m_pStore);
        tile->GetTask()->CopyFrom(scratch.get());
    }
    tile->Refresh();
    emit sig_save();
}

void CTasksWidget::slot_btnDeleteclick()
{
    auto* tile = qobject_cast<CTaskItem*>(sender());
    // A tile already taken out of the list but still waiting for its deletion fails this test, so
    // a repeated signal deletes nothing more.
    if (!tile || !m_pPlan || !m_tiles.contains(tile))
        return;
    {
        MonitorSchemeLock lock(m_pStore);
        m_pPlan->DeleteTask(tile->GetTask()->GetId());
    }
    m_tiles.removeOne(tile);
    // The tile's own button is still emitting.
    m_pFlowLayout->removeWidget(tile);
    // The tile lives on until the event loop runs again, so it is hidden at once.
    tile->hide();
    tile->deleteLater();
    emit sig_save();
}

void CTasksWidget::slot_swap(long long source, long long target)
{
    // The addresses are only compared, not followed; an unknown one gives -1 and is dropped below.
    const int i = m_tiles.indexOf(reinterpret_cast<QWidget*>(source));
    const int j = m_tiles.indexOf(reinterpret_cast<QWidget*>(target));
    // Position 0 is the add button.
    if (i < 1 || j < 1 || !m_pPlan)
        return;
    m_tiles.swapItemsAt(i, j);
    m_pFlowLayout->SwapItem(i, j);
    MonitorSchemeLock lock(m_pStore);
    // The add button shifts positions by one: tiles 1 and 3 stand for tasks 0 and 2.
    m_pPlan->SwapTasks(i - 1, j - 1);
}
