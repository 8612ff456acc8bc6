/*
 * Makes a hot point out of a device label by replacing its text, kind and icon.
 */
#include "CMapImageItem.h"

#include "CInitLanguage.h"
#include "CountedXmlFile.h"

CMapImageItem::CMapImageItem(tinyxml2::XMLElement* node, bool editable, QGraphicsItem* parent)
    : CMapLabelItem(node, editable, parent)
{
    // The base constructor has already derived a device text and kind from the element; both are
    // overwritten here.
    m_text = QStringLiteral("%1:%2").arg(TranslateKey(QStringLiteral("Emap.Map")), AttributeText(node, "name"));
    m_kind = KindHotPoint;
}

void CMapImageItem::drawIcon(QPainter* painter)
{
    drawSkinIcon(painter, QStringLiteral("/Emap/map_scene.png"));
}
