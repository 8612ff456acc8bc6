#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// One channel of the record plan's channel list as a tile: a picture, the channel's name and a
// delete button, all pictures from the record plan style sheet. GUI thread only.
class CChannelItem : public QWidget
{
    Q_OBJECT
public:
    explicit CChannelItem(QWidget* parent);

    void SetText(QString text);
    QString Text() const;
    // The list's entry the tile shows, set right after construction.
    void SetChannel(int devId, int channelNo);
    int DeviceId() const { return m_nDevId; }
    int ChannelNo() const { return m_nChannelNo; }

signals:
    // The delete button was clicked.
    void sig_delete();

private:
    void BuildForm();

    QFrame* m_border = nullptr;
    QPushButton* m_btnpic = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_btnDelete = nullptr;
    int m_nDevId = 0;
    int m_nChannelNo = 0;
};
