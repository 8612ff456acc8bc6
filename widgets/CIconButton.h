#pragma once

#include <QPushButton>
#include <QString>

// A push button whose icon is a part of a four-part image strip: part 0 at rest in the dark
// skin, 1 hovered or checked, 2 pressed, 3 at rest in the light skin. Disabled, or without a
// strip, it leaves its icon alone.
class CIconButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent);

    void SetImage(QString path);

    enum StripPart { RestDark = 0, Hover = 1, Pressed = 2, RestLight = 3, StripParts = 4 };

public slots:
    void btnclick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowPart(int part);
    bool Follows() const { return isEnabled() && m_hasImage; }

    QString m_imagePath;
    bool m_hovered = false;
    bool m_hasImage = false;
    int m_normalIndex = RestLight;
};
