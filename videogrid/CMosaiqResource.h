#pragma once

#include <QColor>

// Colours shared by the grid's cells. Built on first use; each grid's destruction releases it
// and the next user builds it again with the same values.
class CMosaiqResource
{
public:
    static CMosaiqResource* GetInstance();
    static void Release();

    // What the video surface of each cell fills its drawing area with.
    QColor m_backColor{249, 249, 249, 255};

private:
    CMosaiqResource() = default;
};
