/*
 * Builds the input fields, the calendar, the load gauges and a page of flowing tiles, and hands
 * each to the save callback as soon as it is ready. The top widgets live on the stack of their
 * Show function, so the callback has to finish with a widget before it returns. Dates, addresses
 * and load figures are fixed, which keeps the contents the same from run to run.
 */
#include "GalleryInputsAndGauges.h"

#include "CFileLineEdit.h"
#include "CIPLineEdit.h"
#include "CLoadSampler.h"
#include "CPUandRAM.h"
#include "CPasswordlineEdit.h"
#include "DefDateTimeEdit.h"
#include "DefineCalendar.h"
#include "FlowLayout.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <memory>

namespace {

// A machine at a steady load, so the shots do not depend on the machine taking them.
class SteadyLoad : public CLoadSampler
{
public:
    SteadyLoad(int cpuPercent, int memoryPercent)
        : m_cpuPercent(cpuPercent)
        , m_memoryPercent(memoryPercent)
    {
    }

    // Moves the counters on by one step per call, so the share between two readings is constant
    // however many calls lie between them. Kernel time includes idle time: at 37 percent a step
    // adds 63 idle, 63 kernel and 37 user, so the total is 63 + 37 = 100 and the busy part 100 -
    // 63 = 37.
    bool ReadSystemTimes(SystemTimes& times) override
    {
        m_times.idle += 100 - m_cpuPercent;
        m_times.kernel += 100 - m_cpuPercent;
        m_times.user += m_cpuPercent;
        times = m_times;
        return true;
    }
    int ReadMemoryLoad() override { return m_memoryPercent; }
    QString ReadOwnMemoryReport() override { return QStringLiteral("245,760 K"); }

private:
    // Has to stay within 0 to 100: the type is unsigned, so 100 - m_cpuPercent would wrap round to
    // a huge number above that.
    const quint64 m_cpuPercent;
    const int m_memoryPercent;
    SystemTimes m_times;
};

// A form panel that holds the focus itself, so no field shows a focused selection.
QFormLayout* FormPanel(QWidget& panel)
{
    panel.setObjectName(QStringLiteral("gallerypanel"));
    panel.setFocusPolicy(Qt::ClickFocus);
    // The panel is not visible yet; Qt remembers the request and applies it when the window
    // becomes active.
    panel.setFocus();
    auto* form = new QFormLayout(&panel);
    form->setContentsMargins(20, 16, 20, 16);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    return form;
}

// The row comes back without a parent; adding it to a form hands it over to the form's panel.
QWidget* FileEditRow(const QString& path, int mode)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The browse button is the edit's sibling, so the edit needs its row as parent up front.
    auto* edit = new CFileLineEdit(row);
    edit->m_mode = mode;
    edit->setText(path);
    edit->setMinimumWidth(260);
    layout->addWidget(edit);
    return row;
}

void ShowEdits(const GallerySave& save)
{
    QWidget panel;
    QFormLayout* form = FormPanel(panel);

    auto* start = new CIPLineEdit;
    start->setFixedSize(150, 28);
    const int startOctets[] = {192, 168, 1, 2};
    for (int i = 0; i < 4; ++i)
        start->SetOctet(startOctets[i], i);
    form->addRow(QStringLiteral("Start address"), start);
    auto* end = new CIPLineEdit;
    end->setFixedSize(150, 28);
    // Only the first two octets are set, so this field shows a partly entered address beside the
    // complete one above.
    end->SetOctet(192, 0);
    end->SetOctet(168, 1);
    form->addRow(QStringLiteral("End address"), end);

    auto* password = new CPasswordlineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("operator"));
    form->addRow(QStringLiteral("Password"), password);
    form->addRow(QStringLiteral("Alarm sound"),
                 FileEditRow(QStringLiteral("/usr/share/welo/sound/alarm.wav"), CFileLineEdit::WAV_FILE_MODE));
    form->addRow(QStringLiteral("Record folder"),
                 FileEditRow(QStringLiteral("/home/operator/Videos/Welo"), CFileLineEdit::FOLDER_OR_BINARY_MODE));
    save(QStringLiteral("inputedits"), &panel);
}

void ShowDateTime(const GallerySave& save)
{
    QWidget panel;
    QFormLayout* form = FormPanel(panel);
    auto* from = new DefDateTimeEdit;
    from->getDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)));
    from->setMinimumWidth(190);
    form->addRow(QStringLiteral("Start time"), from);
    auto* to = new DefDateTimeEdit;
    to->getDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    form->addRow(QStringLiteral("End time"), to);
    save(QStringLiteral("datetimeedit"), &panel);

    // The edit must carry a DefineCalendar, as the cast gives null for any other class. The
    // calendar belongs to the edit, so this shot has to be taken while the panel is still in
    // scope.
    auto* calendar = qobject_cast<DefineCalendar*>(from->calendarWidget());
    calendar->setSelectedDate(QDate(2024, 3, 5));
    // Shoots the top-level window that holds the calendar, not just the calendar inside it.
    save(QStringLiteral("calendar"), calendar->window());
}

void ShowGauges(const GallerySave& save)
{
    // Each gauge takes over a sampler of its own, so the two never share counters.
    CPUandRAM calm(nullptr, {}, std::make_unique<SteadyLoad>(37, 46));
    save(QStringLiteral("loadgauge"), &calm);
    CPUandRAM busy(nullptr, {}, std::make_unique<SteadyLoad>(92, 71));
    save(QStringLiteral("loadgauge_busy"), &busy);
}

void ShowFlowLayout(const GallerySave& save)
{
    QWidget page;
    page.setObjectName(QStringLiteral("gallerypanel"));
    page.setStyleSheet(QStringLiteral("QLabel#tile{border:1px solid palette(mid);border-radius:6px;padding:6px;}"));
    auto* flow = new FlowLayout(&page, 12, 8, 8);
    flow->SetItemSize(112, 56);
    for (int i = 1; i <= 8; ++i) {
        auto* tile = new QLabel(QStringLiteral("Channel%1\nNVR Lobby").arg(i));
        // The name ties the label to the QLabel#tile rule in the page's style sheet; without it
        // the tile has no border.
        tile->setObjectName(QStringLiteral("tile"));
        tile->setAlignment(Qt::AlignCenter);
        flow->AddFixedSizeWidget(tile);
    }
    // The height depends on how the tiles wrap, so it is asked for after all are added and for the
    // very width the page gets. At 390 pixels at most three tiles of 112 fit side by side, so
    // eight need three rows.
    page.resize(390, flow->heightForWidth(390));
    save(QStringLiteral("flowlayout"), &page);
}

} // namespace

void ShowInputsAndGauges(const GallerySave& save)
{
    ShowEdits(save);
    ShowDateTime(save);
    ShowGauges(save);
    ShowFlowLayout(save);
}
