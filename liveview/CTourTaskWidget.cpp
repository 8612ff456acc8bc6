/*
 * Keeps a checkable list of tour plans in step with the plans of the monitor scheme. Each list
 * item carries the address of its plan, so a slot gets from a row straight to the plan object.
 * Adding, renaming and deleting alter the scheme under MonitorSchemeLock, then save it and emit
 * sig_updatecmb, which comes back to slot_updateCmbTourPlan and runs the announce callback.
 * Selecting a row feeds the title and the task tiles. The check-all box is recomputed from the
 * rows each time instead of being counted along.
 */
#include "CTourTaskWidget.h"
#include "WheelNeedsFocus.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CIconButton.h"
#include "CInitLanguage.h"
#include "CLineDelegate.h"
#include "CTasksWidget.h"
#include "MonitorSchemeLock.h"
#include "SkinStyleSheet.h"
#include "XMLMonitorScheme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The context's tour-running flag while the live view runs a tour.
constexpr int kTourRunning = 1;

} // namespace

// BuildForm hands m_pStore to the task tiles, so the store has to be set in the initialiser list,
// and the lines after BuildForm use the widgets it creates.
CTourTaskWidget::CTourTaskWidget(QWidget* parent, CDataCenter* store, std::function<void()> announcePlans)
    : QWidget(parent)
    , m_pStore(store)
    , m_announcePlans(std::move(announcePlans))
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/tourtasksheet.qss"), context->m_strSkinPath));
    BuildForm();
    m_pBtnAdd->setText(TranslateKey("TourTask.Add"));
    m_pBtnAdd->SetImage(context->m_strSkinPath + QStringLiteral("/TourTask/ADD.png"));
    m_pBtnDelete->setText(TranslateKey("TourTask.Delete"));
    m_pBtnDelete->SetImage(context->m_strSkinPath + QStringLiteral("/TourTask/ListDelete.png"));
    m_pCheckAll->setText(TranslateKey("TourTask.Selete All Plans"));
    // Runs before the signals are connected below, so filling the list does not reach closeEditor
    // and save the scheme that was just read.
    LoadPlans();
    m_pTourlist->setItemDelegate(new CLineDelegate(m_pTourlist));

    connect(this, &CTourTaskWidget::sig_updatecmb, this, &CTourTaskWidget::slot_updateCmbTourPlan);
    connect(m_pTasksWidget, &CTasksWidget::sig_save, this, &CTourTaskWidget::slot_save);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &CTourTaskWidget::slot_addItem);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &CTourTaskWidget::slot_delete);
    connect(m_pCheckAll, &QCheckBox::clicked, this, &CTourTaskWidget::slot_Allclick);
    // itemClicked comes only from the user's mouse, so code that sets check states has to call
    // slot_onListItemCheckChange itself.
    connect(m_pTourlist, &QListWidget::itemClicked, this, &CTourTaskWidget::slot_onListItemCheckChange);
    connect(m_pTourlist, &QListWidget::currentRowChanged, this, &CTourTaskWidget::slot_currentRowChanged);
    // itemChanged fires for a new check state as well as for edited text, so ticking a plan passes
    // through closeEditor too.
    connect(m_pTourlist, &QListWidget::itemChanged, this, &CTourTaskWidget::closeEditor);
    WheelNeedsFocus(this);
}

// The child widgets are deleted by their Qt parents. The store is only borrowed and is left alone.
CTourTaskWidget::~CTourTaskWidget() = default;

// Creates the child widgets and stores the ones the slots need. Style sheet selectors can address
// the object names, so renaming one can cost a widget its look.
void CTourTaskWidget::BuildForm()
{
    setObjectName(QStringLiteral("CTourTaskWidget"));
    resize(905, 572);
    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout->addWidget(centralWidget, 0, 0);
    auto* horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);

    auto* leftwnd = new QWidget(centralWidget);
    leftwnd->setObjectName(QStringLiteral("leftwnd"));
    // A fixed width sends all extra room to the right side. At the initial width of 905, the
    // margins take 22, this column 210 and the spacing 6, which leaves 667 for title and tiles.
    // The two buttons need 75 + 6 + 75 = 156 of the 210.
    leftwnd->setFixedWidth(210);
    auto* verticalLayout = new QVBoxLayout(leftwnd);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 15, 0, 15);
    m_pBtnAdd = new CIconButton(leftwnd);
    m_pBtnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_pBtnAdd->setFixedWidth(75);
    m_pBtnDelete = new CIconButton(leftwnd);
    m_pBtnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_pBtnDelete->setFixedWidth(75);
    buttons->addWidget(m_pBtnAdd);
    buttons->addWidget(m_pBtnDelete);
    verticalLayout->addLayout(buttons);

    auto* allWidget = new QWidget(leftwnd);
    allWidget->setObjectName(QStringLiteral("AllWidget"));
    allWidget->setFixedHeight(30);
    auto* allLayout = new QHBoxLayout(allWidget);
    allLayout->setObjectName(QStringLiteral("horizontalLayout_5"));
    allLayout->setSpacing(0);
    allLayout->setContentsMargins(0, 0, 0, 0);
    m_pCheckAll = new QCheckBox(allWidget);
    m_pCheckAll->setObjectName(QStringLiteral("checkAll"));
    m_pCheckAll->setFixedHeight(30);
    allLayout->addWidget(m_pCheckAll);
    verticalLayout->addWidget(allWidget);

    m_pTourlist = new QListWidget(leftwnd);
    m_pTourlist->setObjectName(QStringLiteral("Tourlist"));
    verticalLayout->addWidget(m_pTourlist);
    horizontalLayout->addWidget(leftwnd);

    auto* right = new QWidget(centralWidget);
    right->setObjectName(QStringLiteral("widget_2"));
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_pLabTitle = new QLabel(right);
    m_pLabTitle->setObjectName(QStringLiteral("labTitle"));
    m_pLabTitle->setMinimumHeight(30);
    rightLayout->addWidget(m_pLabTitle);
    m_pTasksWidget = new CTasksWidget(right, m_pStore);
    m_pTasksWidget->setObjectName(QStringLiteral("TasksWidget"));
    m_pTasksWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightLayout->addWidget(m_pTasksWidget);
    horizontalLayout->addWidget(right);
}

// Reads back the address that AddPlanItem stored. A null item gives a null plan, which
// slot_currentRowChanged relies on when no row is selected. The pointer is valid only while the
// scheme still holds the plan, so an item must not outlive its plan.
XMLPlan* CTourTaskWidget::PlanOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<XMLPlan*>(item->data(Qt::UserRole).toLongLong()) : nullptr;
}

// Appends an unchecked, editable row for the plan. The item borrows the plan and does not own it;
// the address travels through the variant as a 64-bit integer, and PlanOf must use the same role
// and type to get it back.
QListWidgetItem* CTourTaskWidget::AddPlanItem(XMLPlan* plan)
{
    auto* item = new QListWidgetItem(QString::fromUtf8(plan->GetName()));
    item->setData(Qt::UserRole, reinterpret_cast<qint64>(plan));
    item->setCheckState(Qt::Unchecked);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Filled in before it joins the list, so none of this counts as a change of the item.
    m_pTourlist->addItem(item);
    return item;
}

void CTourTaskWidget::LoadPlans()
{
    for (const auto& plan : m_pStore->GetMonitorScheme()->Plans())
        AddPlanItem(plan.get());
}

// The running plan is identified by its address, not by GetId(), so the comparison casts the
// pointer the same way. A matching id counts only while the running flag is set.
bool CTourTaskWidget::IsRunningPlan(const XMLPlan* plan) const
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    return context->m_nTourRunning == kTourRunning && context->m_nRunningPlanId == reinterpret_cast<qint64>(plan);
}

// Adds a plan under the translated default name, selects it and saves. Selecting the row fires
// currentRowChanged, which puts the new plan into the title and the task tiles.
void CTourTaskWidget::slot_addItem()
{
    const QString name = TranslateKey("TourTask.New TourPlan");
    XMLPlan* plan = nullptr;
    {
        // The inner block ends the lock as soon as the plan exists, before the list signals and
        // the save run.
        MonitorSchemeLock lock(m_pStore);
        plan = m_pStore->GetMonitorScheme()->AddPlan(name.toUtf8().constData());
    }
    // Every plan id is taken.
    if (!plan)
        return;
    QListWidgetItem* item = AddPlanItem(plan);
    // The new row is unchecked, which can change the check-all box: with 3 of 3 checked, the list
    // now has 3 of 4 and the box turns partial.
    slot_onListItemCheckChange(item);
    m_pTourlist->setCurrentItem(item);
    slot_save();
    emit sig_updatecmb();
}

void CTourTaskWidget::slot_delete()
{
    // Goes from the last row to the first because removing a row shifts those below it. With rows
    // 1 and 2 checked, row 2 goes first and row 1 keeps its index.
    for (int row = m_pTourlist->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_pTourlist->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        XMLPlan* plan = PlanOf(item);
        // The plan of a running tour stays, with a hint, and the loop carries on with the other
        // checked plans.
        if (IsRunningPlan(plan)) {
            auto* hint = new CHintDialog(this);
            hint->SetHint(TranslateKey("TourTask.Executing TourPlan cannot be deleted!"), CHintDialog::PLAIN_HINT);
            hint->ShowHint();
            continue;
        }
        // The task tiles let go of the plan before it is deleted, otherwise they would keep a
        // pointer to a destroyed object.
        if (m_pTasksWidget->GetPlan() == plan)
            m_pTasksWidget->SetPlan(nullptr);
        {
            MonitorSchemeLock lock(m_pStore);
            m_pStore->GetMonitorScheme()->DeletePlan(plan->GetId());
        }
        // takeItem hands the item to the caller, hence the delete. If it was the current row, the
        // list picks another one and slot_currentRowChanged shows that plan, or clears title and
        // tiles when none is left.
        delete m_pTourlist->takeItem(row);
    }
    slot_save();
    emit sig_updatecmb();
}

// Copies the current row's text into the title and the plan's name. The row is the list's current
// one, not the argument; with no current row, only the save and the announcement happen.
void CTourTaskWidget::closeEditor(QListWidgetItem*)
{
    QListWidgetItem* current = m_pTourlist->currentItem();
    if (m_pTourlist->currentRow() >= 0 && current) {
        m_pLabTitle->setText(current->text());
        MonitorSchemeLock lock(m_pStore);
        PlanOf(current)->SetName(current->text().toUtf8().constData());
    }
    slot_save();
    emit sig_updatecmb();
}

// Row -1 means that nothing is selected: the title is emptied and the tiles get a null plan.
void CTourTaskWidget::slot_currentRowChanged(int row)
{
    QListWidgetItem* item = row >= 0 ? m_pTourlist->item(row) : nullptr;
    m_pLabTitle->setText(item ? item->text() : QString());
    m_pTasksWidget->SetPlan(PlanOf(item));
}

// Gives each row the state the click left in the box. Every row that really changes fires
// itemChanged and so runs closeEditor.
void CTourTaskWidget::slot_Allclick()
{
    const Qt::CheckState state = m_pCheckAll->checkState();
    if (state == Qt::PartiallyChecked)
        return;
    for (int row = 0; row < m_pTourlist->count(); ++row)
        m_pTourlist->item(row)->setCheckState(state);
    // Brings the box back in line with the rows and ends its three-state mode. If that mode stayed
    // on, a click on an empty box would lead to partial, which this slot ignores. On an empty list
    // the box falls back to unchecked.
    slot_onListItemCheckChange(nullptr);
}

void CTourTaskWidget::slot_onListItemCheckChange(QListWidgetItem*)
{
    int checked = 0;
    for (int row = 0; row < m_pTourlist->count(); ++row) {
        if (m_pTourlist->item(row)->checkState() == Qt::Checked)
            ++checked;
    }
    const int count = m_pTourlist->count();
    // Zero is tested first so that an empty list, where checked and count are both 0, shows as
    // unchecked. With 4 rows, 0 gives unchecked, 4 gives checked and 1 to 3 give partial.
    const Qt::CheckState state = checked == 0 ? Qt::Unchecked : checked == count ? Qt::Checked : Qt::PartiallyChecked;
    // Only the list makes the box partial; a click on it checks or clears all.
    m_pCheckAll->setTristate(state == Qt::PartiallyChecked);
    m_pCheckAll->setCheckState(state);
}

// The slots that take the scheme lock have released it by the time they call this.
void CTourTaskWidget::slot_save()
{
    m_pStore->GetMonitorScheme()->Save();
}

void CTourTaskWidget::slot_updateCmbTourPlan()
{
    // An empty std::function throws when called, so a page built without a callback skips the
    // announcement.
    if (m_announcePlans)
        m_announcePlans();
}
