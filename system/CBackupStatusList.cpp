#include "CBackupStatusList.h"

#include "BackupStatusFile.h"
#include "CInitLanguage.h"

#include <QHash>

namespace {

// The program's state words and the texts the operator reads.
QString StateText(const QString& state)
{
    static const QHash<QString, const char*> kKeys = {
        {QLatin1String(kBackupStateRecording), LANG_KEY("RecordPlan.State recording")},
        {QLatin1String(kBackupStateConnecting), LANG_KEY("RecordPlan.State connecting")},
        {QLatin1String(kBackupStateLost), LANG_KEY("RecordPlan.State lost")},
        {QLatin1String(kBackupStateIdle), LANG_KEY("RecordPlan.State idle")},
        {QLatin1String(kBackupStateArmed), LANG_KEY("RecordPlan.State armed")},
        {QLatin1String(kBackupStatePaused), LANG_KEY("RecordPlan.State paused")},
        {QLatin1String(kBackupStateDiskFull), LANG_KEY("RecordPlan.State disk full")},
        {QLatin1String(kBackupStateNoDevice), LANG_KEY("RecordPlan.State no device")},
    };
    const auto key = kKeys.constFind(state);
    return key == kKeys.cend() ? state : TranslateKey(QString::fromLatin1(*key));
}

// States that need the operator's eye.
bool IsTrouble(const QString& state)
{
    return state == QLatin1String(kBackupStateLost) || state == QLatin1String(kBackupStateDiskFull) ||
           state == QLatin1String(kBackupStateNoDevice);
}

} // namespace

CBackupStatusList::CBackupStatusList(QWidget* parent, std::function<QString()> statusFile,
                                     std::function<bool()> running)
    : QListWidget(parent)
    , m_statusFile(std::move(statusFile))
    , m_running(std::move(running))
{
    setObjectName(QStringLiteral("listBackupStatus"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    // The column keeps its width whether the list shows or not; long rows wrap.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timer.setInterval(kRefresh_ms);
    connect(&m_timer, &QTimer::timeout, this, &CBackupStatusList::Refresh);
}

void CBackupStatusList::Refresh()
{
    const QList<BackupChannelStatus> channels =
        m_running() ? ReadBackupStatus(m_statusFile()) : QList<BackupChannelStatus>();
    // Rows are rewritten in place, so the list does not flicker or lose its scroll position.
    while (count() > channels.size())
        delete takeItem(count() - 1);
    for (int row = 0; row < channels.size(); ++row) {
        const BackupChannelStatus& channel = channels[row];
        if (row >= count())
            addItem(new QListWidgetItem);
        QListWidgetItem* line = item(row);
        line->setText(channel.label + QLatin1Char('\n') + StateText(channel.state));
        line->setToolTip(channel.file);
        line->setData(Qt::UserRole, channel.state);
        line->setForeground(IsTrouble(channel.state) ? QBrush(QColor(0xd0, 0x40, 0x30)) : QBrush());
    }
}

void CBackupStatusList::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    Refresh();
    m_timer.start();
}

void CBackupStatusList::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QListWidget::hideEvent(event);
}
