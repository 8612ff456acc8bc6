#pragma once

#include "CMapLabelItem.h"

// A hot point of a map: a label bound to an IIMG element that leads to the map of another
// picture. Its text is the language text of "Emap.Map" and the picture's name.
class CMapImageItem : public CMapLabelItem
{
    Q_OBJECT
public:
    CMapImageItem(tinyxml2::XMLElement* node, bool editable, QGraphicsItem* parent = nullptr);

protected:
    void drawIcon(QPainter* painter) override;
};
