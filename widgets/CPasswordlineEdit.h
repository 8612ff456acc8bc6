#pragma once

#include <QLineEdit>

// A password field that announces the focus before it takes it, so its page can prepare
// (the users page clears a placeholder password).
class CPasswordlineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPasswordlineEdit(QWidget* parent = nullptr);

signals:
    void sig_focusIn();

protected:
    void focusInEvent(QFocusEvent* event) override;
};
