#pragma once

#include <QListWidget>
#include <QTimer>

#include <functional>

// What the backup program says each plan channel is doing (its label over its state), read from
// the status file it keeps in the record folder; the file being written is the row's tool tip.
// Read every two seconds while shown. Empty while the program is not running, when the file
// would only tell what it did last. GUI thread only.
class CBackupStatusList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int kRefresh_ms = 2000;

    // statusFile gives the file's path when asked (the record folder may change in the
    // settings); running tells whether the program runs.
    CBackupStatusList(QWidget* parent, std::function<QString()> statusFile, std::function<bool()> running);

    // Reads the file again now.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const std::function<QString()> m_statusFile;
    const std::function<bool()> m_running;
    QTimer m_timer;
};
