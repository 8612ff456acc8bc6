#pragma once

class MyMimeData;

// The editor's picture list drags a MyMimeData that carries the picture's id, never the list
// entry's address; the map view's drop reads it back.
void SetMapPictureId(MyMimeData& payload, int pictureId);
// The picture id of a payload, -1 when it carries none.
int MapPictureId(const MyMimeData& payload);
