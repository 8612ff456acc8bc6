#pragma once

#include <QWidget>

class QToolButton;

// The pop-up in which the operator picks the split of a page: ten normal and ten custom splits,
// each shown as a picture of its layout, and a button that opens the custom split editor.
class CSplitCustomDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitCustomDialog(QWidget* parent = nullptr);

signals:
    // kind 0 a normal split, 1 a custom split; index 0 to 9.
    void sig_btnWndSwidch(int kind, int index);

public slots:
    void slot_btnWndSwidch();
    void btnEditclicked();
    // Redraws the custom pictures, so edits made in the editor show the next time the menu opens.
    void slot_setbtnCIcon();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();

    QList<QToolButton*> m_normalButtons;
    QList<QToolButton*> m_customButtons;
    QToolButton* m_btnEditSplit = nullptr;
};
