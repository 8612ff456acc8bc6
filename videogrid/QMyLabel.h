#pragma once

#include <QEvent>
#include <QLabel>

class QDropEvent;
class QTreeWidgetItem;

// The video label of a cell: the area in which the window's picture is shown. The program's
// renderer attaches to it as a plain QWidget: the software renderer paints its latest picture in
// the label's own paint events, the hardware renderer draws into a native window over it. Until a
// picture comes, and again after the video is removed, the label paints the window's message or
// the idle picture over its background.
class QMyLabel : public QLabel
{
    Q_OBJECT
    // Readable by name outside the grid library, which keeps this class's type to itself.
    Q_PROPERTY(QString message READ Message)
public:
    // Posted to the label (from any thread) to ask the grid to stop this window's video.
    static constexpr QEvent::Type CloseRequestEvent = static_cast<QEvent::Type>(11024);

    explicit QMyLabel(QWidget* parent = nullptr);

    // Loads the skin's idle picture the first time any label asks; later calls do nothing.
    static void LoadIdlePictureOnce(const QString& skinFolder);

    // Stores the text and repaints, only when it differs.
    void SetMessage(const QString& text);
    QString Message() const { return m_strMessage; }
    // 1 in tour cells: white messages, and drops from the tour editor's channel tree.
    void SetTourMode(int mode) { m_nTourMode = mode; }
    int TourMode() const { return m_nTourMode; }

    // False while a renderer shows video here. The label's own painting is then off while the
    // hardware renderer draws (it would be wasted under the video), and stays on for the software
    // renderer, which paints through the label's paint events.
    void SetRefreshEnabled(bool on);
    bool IsRefreshEnabled() const { return m_bRefreshEnabled; }

signals:
    void sig_sendClose();
    void sig_DragEvent(QTreeWidgetItem* item);
    // Not emitted here: the program's decode channel tells the label the size of the video it
    // shows ((0, 0) when the video is removed).
    void sig_VideoResize(int width, int height);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyRefresh();
    // The dragged item when the payload may be dropped here, else null.
    QTreeWidgetItem* AcceptedItem(const QDropEvent* event) const;

    QString m_strMessage;
    int m_nTourMode = 0;
    bool m_bRefreshEnabled = true;
};
