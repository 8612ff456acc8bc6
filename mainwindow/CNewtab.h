#pragma once

#include "tab_type.h"

#include <QWidget>

class CPictureToolButton;
class QFrame;
class QLabel;

// The start page: the pages the logged-in user may open, as picture tiles in three framed
// groups (Operation, Search, Configuration), with a line of description under the group of the
// tile the pointer rests on. A click asks the window showing the page to open that kind. The
// rights are read when the page is built. GUI thread only.
class CNewtab : public QWidget
{
    Q_OBJECT
public:
    explicit CNewtab(QWidget* parent = nullptr);

signals:
    void sig_TabOpen(tab_type kind);

public slots:
    // Driven by the tiles; each finds its tile through the sender.
    void slot_tabstay();
    void slot_tableave();
    void slot_tabclick();

private:
    QFrame* NewGroup(const QString& name, const QRect& title, const QRect& hover, const QRect& row);
    // The table position of the tile that sent the signal, -1 for any other sender.
    int SenderTile() const;

    QLabel* lable_Operation_title = nullptr;
    QLabel* label_Seach_title = nullptr;
    QLabel* label_Configration_title = nullptr;
    QLabel* lable_Operation_hover = nullptr;
    QLabel* label_Seach_hover = nullptr;
    QLabel* label_Configration_hover = nullptr;
};
