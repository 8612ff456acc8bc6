#pragma once

#include <QListWidget>
#include <QPoint>

class CMyListWidgetItem;
class MyMimeData;

// The editor's picture list: a left-button drag carries the current picture to the map view,
// which places it as a hot point; a right press asks for the entry's context menu. GUI thread
// only; a drag runs a nested event loop until it ends.
class CListWidgetWithDrag : public QListWidget
{
    Q_OBJECT
public:
    explicit CListWidgetWithDrag(QWidget* parent = nullptr);

    // The payload a drag of that entry carries: the picture's id, no text; null for an entry
    // without an IMG element. The caller owns it.
    static MyMimeData* dragPayload(const CMyListWidgetItem* entry);

signals:
    void itemRclicked(CMyListWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void dragCurrentEntry();

    QPoint m_pressPos;
};
