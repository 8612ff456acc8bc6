/*
 * Stores a picture id as decimal text under its own MIME format and reads it back, with -1 for a
 * missing or unreadable number.
 */
#include "MapPictureDrag.h"

#include "MyMimeData.h"

namespace {

const QString kPictureFormat = QStringLiteral("application/x-welo-map-picture");

} // namespace

void SetMapPictureId(MyMimeData& payload, int pictureId)
{
    payload.setData(kPictureFormat, QByteArray::number(pictureId));
}

int MapPictureId(const MyMimeData& payload)
{
    if (!payload.hasFormat(kPictureFormat))
        return -1;
    bool ok = false;
    const int pictureId = payload.data(kPictureFormat).toInt(&ok);
    return ok ? pictureId : -1;
}
