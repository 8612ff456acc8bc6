#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QToolButton>

class QVBoxLayout;

// The frameless base of the client's dialogs: a title bar with a title and a close button, a
// content area below it, moving by dragging near the top edge, and the skin's dialog style sheet,
// which addresses the parts by their object names ("CTitleDialog", "titlebar", "labtitle",
// "close", "background").
//
// The grid library compiles its own copy with WELO_GRID_BUILD defined: its constructor takes only
// the parent and is always translucent, and the skin comes from the grid's own skin settings.
class CTitleDialog : public QDialog
{
    Q_OBJECT
public:
#ifdef WELO_GRID_BUILD
    explicit CTitleDialog(QWidget* parent);
#else
    CTitleDialog(QWidget* parent, bool translucent);
#endif
    ~CTitleDialog() override;

    void SetTitle(QString title);
    void SetCloseVisible(bool visible);
    void SetTitleAlignLeft();

    // Presses this close to the top edge start a drag of the window.
    static constexpr int DRAG_ZONE_HEIGHT = 50;

public slots:
    virtual void slot_Closewindow();
    void slot_Close();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Closing only hides the dialog: no reject(), and exec() returns the result last set.
    void closeEvent(QCloseEvent* event) override;

    // The skin's "/dialogsheet.qss" with the skin folder put in place of ".*?".
    static QString DialogStyleSheet();
    // Puts a subclass's form into the content area: a parentless dialog named `formName` with a
    // "verticalLayout" (no spacing or margins) around a "centralWidget", which is returned.
    QWidget* AddContentForm(const QString& formName, QSize size);

    QVBoxLayout* m_contentLayout = nullptr;

private:
    void Build(bool translucent);

    bool m_dragging = false;
    QPoint m_pressWindowPos;
    QPoint m_pressGlobalPos;
    QFrame m_titleBar;
    QLabel m_titleLabel;
    QToolButton m_closeButton;
    QVBoxLayout* m_mainLayout = nullptr;
};
