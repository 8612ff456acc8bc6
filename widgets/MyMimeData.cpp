/*
 * Wraps a tree item and the widget it came from as drag data, which a receiver turns back into the
 * typed payload through FromMimeData.
 */
#include "MyMimeData.h"

#include <QWidget>

#include <cstring>

MyMimeData::MyMimeData()
    : m_formats{QStringLiteral("mydata")}
{
}

void MyMimeData::SetItem(QTreeWidgetItem* item)
{
    m_item = item;
}

QTreeWidgetItem* MyMimeData::GetItem() const
{
    return m_item;
}

void MyMimeData::SetSourceWidget(QWidget* source)
{
    m_source = source;
}

QWidget* MyMimeData::GetSourceWidget() const
{
    return m_source.data();
}

bool MyMimeData::hasFormat(const QString& mimeType) const
{
    // The base class still answers for formats stored the usual way, such as the text.
    return m_formats.contains(mimeType) || QMimeData::hasFormat(mimeType);
}

const MyMimeData* MyMimeData::FromMimeData(const QMimeData* data)
{
    // The match is exact, so a derived class with its own meta-object gives null.
    if (!data || std::strcmp(data->metaObject()->className(), "MyMimeData") != 0)
        return nullptr;
    return static_cast<const MyMimeData*>(data);
}
