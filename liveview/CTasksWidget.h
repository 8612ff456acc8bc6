#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class CDataCenter;
class CTaskEditDialog;
class CTaskItem;
class FlowLayout;
class QPushButton;
class XMLPlan;
class XMLTask;

// The tasks of one tour plan as a wrapping grid of tiles, an add button first. Adding and
// editing go through one task editor; every change but reordering is reported with sig_save,
// reordering reaches the file with the next save. Changes of the plan are made under the
// store's monitor-scheme lock, since the tour scheduler may be reading the plan. GUI thread only.
class CTasksWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTileWidth = 190;
    static constexpr int kTileHeight = 122;

    CTasksWidget(QWidget* parent, CDataCenter* store);
    ~CTasksWidget() override;

    // The plan shown (not owned); null empties the area, the add button too.
    void SetPlan(XMLPlan* plan);
    XMLPlan* GetPlan() const { return m_pPlan; }
    // The add button, then one tile per task in the plan's order.
    const QList<QWidget*>& Tiles() const { return m_tiles; }
    CTaskEditDialog* Editor() const { return m_pEditor.get(); }

signals:
    void sig_save();

public slots:
    void slot_AddTask();
    void slot_btnEditclick();
    void slot_btnDeleteclick();
    void slot_swap(long long source, long long target);

private:
    CTaskItem* AddTile(XMLTask* task);
    static std::unique_ptr<XMLTask> NewTask();

    FlowLayout* m_pFlowLayout = nullptr;
    QList<QWidget*> m_tiles;
    std::unique_ptr<CTaskEditDialog> m_pEditor;
    XMLPlan* m_pPlan = nullptr;
    CDataCenter* m_pStore = nullptr;
};
