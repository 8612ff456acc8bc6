#pragma once

#include <QToolButton>

// A tool button that style sheets select by this class name (the playback tool bar's audio
// button); it adds no behaviour of its own.
class CPictureIcon : public QToolButton
{
    Q_OBJECT
public:
    explicit CPictureIcon(QWidget* parent = nullptr);
};
