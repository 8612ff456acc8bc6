#pragma once

#include <QListWidgetItem>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// An entry of the editor's picture list: the picture's icon and name, pointing at its IMG
// element of the editor's map document, which it does not own. GUI thread only.
class CMyListWidgetItem : public QListWidgetItem
{
public:
    CMyListWidgetItem(const QIcon& icon, const QString& text)
        : QListWidgetItem(icon, text)
    {
    }

    tinyxml2::XMLElement* image() const { return m_image; }
    void setImage(tinyxml2::XMLElement* image) { m_image = image; }

private:
    tinyxml2::XMLElement* m_image = nullptr;
};
