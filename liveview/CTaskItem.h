#pragma once

#include <QMap>
#include <QPoint>
#include <QString>
#include <QWidget>

class CDataCenter;
class CDoubleButton;
class CDoubleLabel;
class QFrame;
class QLineEdit;
class QPushButton;
class XMLTask;

// One task of a tour plan as a tile: its name (renamed in place by a double click) over a
// picture of its window layout, with edit and delete buttons. Tiles are reordered by dragging
// one onto another. GUI thread only.
class CTaskItem : public QWidget
{
    Q_OBJECT
public:
    // The text a tile's drag carries.
    static constexpr char kDragText[] = "?";

    CTaskItem(QWidget* parent, CDataCenter* store);
    ~CTaskItem() override;

    // The plan's task shown (not owned).
    void SetTask(XMLTask* task);
    XMLTask* GetTask() const { return m_pTask; }
    // Shows the task's name and layout picture again.
    void Refresh();

    CDoubleButton* Picture() const { return m_pPushButton; }
    CDoubleLabel* NameLabel() const { return m_pLabel; }
    QLineEdit* NameEdit() const { return m_pLineEdit; }

signals:
    void sig_btnEditclick();
    void sig_btnDeleteclick();
    void sig_save();
    // Tile pointers: the dragged tile and the one it was dropped on.
    void sig_swap(long long source, long long target);

public slots:
    void slot_OpenEdit();
    // Stores the edited name and saves; a name too long for the task is refused and the old
    // one stays.
    void slot_CloseEdit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildForm();
    void StartDrag();
    // The other tile a drag comes from, or null.
    static CTaskItem* DraggedTile(const QDropEvent* event);

    QFrame* m_pBorder = nullptr;
    CDoubleButton* m_pPushButton = nullptr;
    CDoubleLabel* m_pLabel = nullptr;
    QLineEdit* m_pLineEdit = nullptr;
    QPushButton* m_pBtnEdit = nullptr;
    QPushButton* m_pBtnDelete = nullptr;
    QMap<int, QString> m_pictures;
    XMLTask* m_pTask = nullptr;
    QPoint m_pressPoint;
    CDataCenter* m_pStore = nullptr;
};
