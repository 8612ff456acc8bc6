#include "QMyLabel.h"

#include "MyMimeData.h"
#include "TreeItemRoles.h"
#include "VideoSurfaceProperty.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

// Drag tags of the client's trees that a video window reads.
const char* const TAG_ORGANISATION_TREE = "0";
const char* const TAG_CHANNEL_PICKER = "2";
// The organisation tree marks a device that is itself one camera with this icon kind.
constexpr int DEVICE_ICON_IPC = 3;
// Message text size relative to the label's height.
constexpr int MESSAGE_HEIGHT_DIVISOR = 8;

struct IdlePicture
{
    bool tried = false;
    QPixmap pixmap;
};

IdlePicture& SharedIdlePicture()
{
    static IdlePicture picture;
    return picture;
}

// An organisation-tree item that opens video: a channel, or a device that is one camera. An
// item without a node kind stands for no node at all.
bool IsPlayableNode(const QTreeWidgetItem* item)
{
    const QVariant kind = item->data(0, TREE_KIND_ROLE);
    if (!kind.isValid())
        return false;
    return kind.toInt() == TREE_NODE_CHANNEL ||
           (kind.toInt() == TREE_NODE_DEVICE && item->data(0, TREE_DEVICE_ROLE).toInt() == DEVICE_ICON_IPC);
}

} // namespace

QMyLabel::QMyLabel(QWidget* parent)
    : QLabel(parent)
{
    // The dropped item travels through the grid's signals, also queued and watched by spies.
    qRegisterMetaType<QTreeWidgetItem*>();
    setAcceptDrops(true);
}

void QMyLabel::LoadIdlePictureOnce(const QString& skinFolder)
{
    IdlePicture& picture = SharedIdlePicture();
    if (picture.tried)
        return;
    picture.tried = true;
    const QString path = skinFolder + QStringLiteral("/LiveView/wndBackGround.png");
    if (QFile::exists(path))
        picture.pixmap.load(path);
}

void QMyLabel::SetMessage(const QString& text)
{
    if (text == m_strMessage)
        return;
    m_strMessage = text;
    update();
}

void QMyLabel::SetRefreshEnabled(bool on)
{
    m_bRefreshEnabled = on;
    ApplyRefresh();
    if (on)
        update();
}

void QMyLabel::ApplyRefresh()
{
    setUpdatesEnabled(m_bRefreshEnabled || !property(kHardwareVideoProperty).toBool());
}

bool QMyLabel::event(QEvent* event)
{
    if (event->type() == CloseRequestEvent)
        emit sig_sendClose();
    // The renderer marks the label as it binds and unbinds, before or after the program's switch.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kHardwareVideoProperty)
        ApplyRefresh();
    return QLabel::event(event);
}

void QMyLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_strMessage.isEmpty()) {
        painter.setPen(m_nTourMode ? Qt::white : Qt::red);
        QFont messageFont = font();
        messageFont.setPixelSize(qMax(1, height() / MESSAGE_HEIGHT_DIVISOR));
        painter.setFont(messageFont);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_strMessage);
        return;
    }
    const QPixmap& idle = SharedIdlePicture().pixmap;
    if (!idle.isNull())
        painter.drawPixmap(rect(), idle);
}

QTreeWidgetItem* QMyLabel::AcceptedItem(const QDropEvent* event) const
{
    const MyMimeData* payload = MyMimeData::FromMimeData(event->mimeData());
    if (!payload)
        return nullptr;
    const QString tag = payload->text();
    if (tag != QLatin1String(TAG_ORGANISATION_TREE) && tag != QLatin1String(TAG_CHANNEL_PICKER))
        return nullptr;
    QTreeWidgetItem* item = payload->GetItem();
    if (!payload->GetSourceWidget() || !item)
        return nullptr;
    if (tag == QLatin1String(TAG_CHANNEL_PICKER))
        return m_nTourMode && item->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL ? item : nullptr;
    return IsPlayableNode(item) ? item : nullptr;
}

void QMyLabel::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void QMyLabel::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptedItem(event))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QMyLabel::dropEvent(QDropEvent* event)
{
    if (QTreeWidgetItem* item = AcceptedItem(event))
        emit sig_DragEvent(item);
}
