#pragma once

#include <QDialog>
#include <QPixmap>

class CWaitingDialog;
class QLabel;
class QVBoxLayout;

// The loading splash: the login picture with a turning spinner and a painted "loading..." text,
// shown while the client loads after the login. GUI thread only.
class CLogining : public QDialog
{
    Q_OBJECT
public:
    explicit CLogining(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_labGif = nullptr;
    QLabel* m_labtext = nullptr;
    CWaitingDialog* m_waiting = nullptr;
};
