#pragma once

#include <QWidget>

#include <functional>

class CDataCenter;
class CIconButton;
class CTasksWidget;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class XMLPlan;

// The tour and task page: the tour plans of the monitor-scheme store in a checkable list, with
// buttons to add a plan and delete the checked ones (never the plan a tour runs), and the tiles
// of the selected plan's tasks. Every change is written to MonitorScheme.xml at once; changes
// of the plan list are announced so the live view refreshes its tour combo. Changes of plans
// are made under the store's monitor-scheme lock. GUI thread only.
class CTourTaskWidget : public QWidget
{
    Q_OBJECT
public:
    // announcePlans tells the main window that the plan list changed.
    CTourTaskWidget(QWidget* parent, CDataCenter* store, std::function<void()> announcePlans);
    ~CTourTaskWidget() override;

    QListWidget* PlanList() const { return m_pTourlist; }
    QCheckBox* CheckAll() const { return m_pCheckAll; }
    QLabel* Title() const { return m_pLabTitle; }
    CTasksWidget* Tasks() const { return m_pTasksWidget; }
    // The plan behind a list item.
    static XMLPlan* PlanOf(const QListWidgetItem* item);

signals:
    void sig_updatecmb();

public slots:
    void slot_addItem();
    void slot_Allclick();
    void slot_delete();
    void slot_onListItemCheckChange(QListWidgetItem* item);
    void slot_currentRowChanged(int row);
    void closeEditor(QListWidgetItem* item);
    void slot_save();
    void slot_updateCmbTourPlan();

private:
    void BuildForm();
    void LoadPlans();
    QListWidgetItem* AddPlanItem(XMLPlan* plan);
    bool IsRunningPlan(const XMLPlan* plan) const;

    CDataCenter* m_pStore = nullptr;
    std::function<void()> m_announcePlans;
    CIconButton* m_pBtnAdd = nullptr;
    CIconButton* m_pBtnDelete = nullptr;
    QCheckBox* m_pCheckAll = nullptr;
    QListWidget* m_pTourlist = nullptr;
    QLabel* m_pLabTitle = nullptr;
    CTasksWidget* m_pTasksWidget = nullptr;
};
