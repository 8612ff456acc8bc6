#pragma once

#include <QMimeData>
#include <QPointer>
#include <QStringList>

class QTreeWidgetItem;

// The in-process drag payload of the client's trees (format "mydata"): the dragged item and, as
// the payload's text, the drag tag naming the kind of source tree. The grid library compiles
// the same source, so both builds share one layout.
class MyMimeData : public QMimeData
{
    Q_OBJECT
public:
    MyMimeData();

    void SetItem(QTreeWidgetItem* item);
    QTreeWidgetItem* GetItem() const;

    // The widget that started the drag (the QDrag's source). Kept in the payload so receivers
    // can check it from the drag events alone; null once that widget is gone.
    void SetSourceWidget(QWidget* source);
    QWidget* GetSourceWidget() const;

    bool hasFormat(const QString& mimeType) const override;

    // The payload behind a drag's data, or null for any other data. Compares by class name, so a
    // payload made by the program is recognised inside the grid library's own copy of the class.
    static const MyMimeData* FromMimeData(const QMimeData* data);

private:
    QTreeWidgetItem* m_item = nullptr;
    QStringList m_formats;
    QPointer<QWidget> m_source;
};
