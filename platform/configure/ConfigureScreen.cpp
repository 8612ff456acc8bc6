/*
 * Builds the four tabs and turns their buttons into requests to the host, all of which pass
 * through Get and Set. Replies arrive in zeroed local buffers and are decoded by byte offset with
 * WordAt and TextAt. A change of device takes two steps: SetDevice marks it, and the next Refresh
 * reads the summary and decides from m_bNewDevice and m_bUnsaved whether the option boxes are
 * cleared. An upgrade is only requested here; its progress comes back separately through
 * ShowProgress.
 */
#include "ConfigureScreen.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <atomic>
#include <cstring>

namespace {

// Shared by the whole process and not reset when a preview starts, so numbering continues across
// previews. The drawing hook is static and has no screen to keep the count in.
std::atomic<int> g_drawnFrames{0};
// The preview's data when the pictures are to be shown without a drawing hook.
char* const kNoDrawHook = reinterpret_cast<char*>(1);
constexpr int kWholeDevice = -1;
constexpr int kUpgradeFromFile = 0;
constexpr int kUpgradeFromServer = 1;

// Copied with memcpy because a byte buffer need not be aligned for an int. The caller must keep
// offset + 4 within the record.
int WordAt(const unsigned char* record, int offset)
{
    int value = 0;
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}

// Stops at the first zero or after `bytes` bytes, so a field filled to its end without a
// terminator does not run into the next one.
QString TextAt(const unsigned char* record, int offset, int bytes)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return QString::fromUtf8(text, static_cast<int>(strnlen(text, static_cast<size_t>(bytes))));
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Holds the texts by reference, so they must outlive the screen. Nothing is read from a device
// here: the callbacks are not set yet, and the first Refresh fills the summary.
ConfigureScreen::ConfigureScreen(QWidget* host, const ConfigureTexts& texts)
    : QWidget(host)
    , m_texts(texts)
{
    setObjectName(QStringLiteral("ConfigureScreen"));
    auto* layout = new QVBoxLayout(this);
    m_pDevice = new QLabel(this);
    m_pDevice->setObjectName(QStringLiteral("deviceAddress"));
    layout->addWidget(m_pDevice);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("configureTabs"));
    m_pTabs->addTab(MakeSummaryTab(), Text("Configure.Summary"));
    m_pSettingsTab = MakeSettingsTab();
    m_pTabs->addTab(m_pSettingsTab, Text("Configure.Settings"));
    m_pTabs->addTab(MakePreviewTab(), Text("Configure.Preview"));
    m_pTabs->addTab(MakeMaintenanceTab(), Text("Configure.Maintenance"));
    layout->addWidget(m_pTabs);
    // The settings are read whenever their tab is shown, but for a change not saved yet: the
    // device's values would replace the operator's.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pTabs->widget(index) == m_pSettingsTab && !m_bUnsaved)
            ReadSettings();
    });
    // The record's user value stays 0; DrawFrameCounter ignores it.
    m_hook.callback = &ConfigureScreen::DrawFrameCounter;
}

QWidget* ConfigureScreen::MakeSummaryTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    m_pSummary = new QLabel(tab);
    m_pSummary->setObjectName(QStringLiteral("summaryText"));
    m_pSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_pSummary);
    return tab;
}

QWidget* ConfigureScreen::MakeSettingsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout;
    // The position of a box is its word's place in the record: box i holds bytes i * 4 to i * 4 +
    // 3, so the one labelled 4 holds bytes 12 to 15. ShowOptions and SaveSettings both rely on
    // this order.
    for (int i = 0; i < kConfigureOptionWords; ++i) {
        auto* option = new QSpinBox(tab);
        option->setObjectName(QStringLiteral("option%1").arg(i + 1));
        // The full int range, since a spin box clamps what it is given and would otherwise alter a
        // device's word. The minimum is written as a subtraction because 2147483648 does not fit
        // an int.
        option->setRange(-2147483647 - 1, 2147483647);
        m_options[static_cast<size_t>(i)] = option;
        // A value edited since the last read or save is not on the device: "Settings saved" or
        // "Settings read" beside it would say it was.
        connect(option, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
            // setValue emits this signal too, so without the check ShowOptions would mark its own
            // values as edits.
            if (m_bShowingOptions)
                return;
            m_bUnsaved = true;
            m_pSettingsState->setText(Text("Configure.Not saved yet"));
        });
        form->addRow(Text("Configure.Option") + QStringLiteral(" %1").arg(i + 1), option);
    }
    layout->addLayout(form);
    m_pNetwork = new QLabel(tab);
    m_pNetwork->setObjectName(QStringLiteral("networkText"));
    layout->addWidget(m_pNetwork);
    auto* buttons = new QHBoxLayout;
    QPushButton* refresh = Button(Text("Configure.Refresh"), "btnRefresh", tab);
    QPushButton* save = Button(Text("Configure.Save"), "btnSave", tab);
    buttons->addWidget(refresh);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_pSettingsState = new QLabel(tab);
    m_pSettingsState->setObjectName(QStringLiteral("settingsState"));
    m_pSettingsState->setWordWrap(true);
    layout->addWidget(m_pSettingsState);
    layout->addStretch();
    connect(refresh, &QPushButton::clicked, this, &ConfigureScreen::ReadSettings);
    connect(save, &QPushButton::clicked, this, &ConfigureScreen::SaveSettings);
    return tab;
}

QWidget* ConfigureScreen::MakePreviewTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    m_pPreview = new QWidget(tab);
    m_pPreview->setObjectName(QStringLiteral("previewTarget"));
    m_pPreview->setMinimumSize(176, 144);
    // Without this the widget would not paint the black background set in its palette.
    m_pPreview->setAutoFillBackground(true);
    QPalette black = m_pPreview->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pPreview->setPalette(black);
    layout->addWidget(m_pPreview, 1);
    auto* controls = new QHBoxLayout;
    m_pPreviewChannel = new QSpinBox(tab);
    m_pPreviewChannel->setObjectName(QStringLiteral("previewChannel"));
    // Provisional limits; Refresh sets the maximum from the device's channel count.
    m_pPreviewChannel->setRange(0, 63);
    m_pPreviewHookOn = new QCheckBox(Text("Configure.Frame counter"), tab);
    m_pPreviewHookOn->setObjectName(QStringLiteral("previewCounter"));
    m_pPreviewHookOn->setChecked(true);
    QPushButton* start = Button(Text("Configure.Start"), "btnPreviewStart", tab);
    QPushButton* stop = Button(Text("Configure.Stop"), "btnPreviewStop", tab);
    controls->addWidget(new QLabel(Text("Configure.Channel"), tab));
    controls->addWidget(m_pPreviewChannel);
    controls->addWidget(m_pPreviewHookOn);
    controls->addWidget(start);
    controls->addWidget(stop);
    controls->addStretch();
    layout->addLayout(controls);
    m_pPreviewState = new QLabel(tab);
    m_pPreviewState->setObjectName(QStringLiteral("previewState"));
    layout->addWidget(m_pPreviewState);
    connect(start, &QPushButton::clicked, this, &ConfigureScreen::StartPreview);
    connect(stop, &QPushButton::clicked, this, &ConfigureScreen::StopPreview);
    return tab;
}

QWidget* ConfigureScreen::MakeMaintenanceTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    QPushButton* relogin = Button(Text("Configure.Relogin"), "btnRelogin", tab);
    layout->addWidget(relogin);
    auto* file = new QHBoxLayout;
    m_pFirmware = new QLineEdit(tab);
    m_pFirmware->setObjectName(QStringLiteral("firmwarePath"));
    QPushButton* browse = Button(Text("Configure.Browse..."), "btnBrowse", tab);
    QPushButton* fromFile = Button(Text("Configure.Upgrade from file"), "btnUpgradeFile", tab);
    file->addWidget(m_pFirmware, 1);
    file->addWidget(browse);
    file->addWidget(fromFile);
    layout->addLayout(file);
    QPushButton* fromServer = Button(Text("Configure.Upgrade from server"), "btnUpgradeServer", tab);
    layout->addWidget(fromServer);
    m_pProgress = new QProgressBar(tab);
    m_pProgress->setObjectName(QStringLiteral("upgradeProgress"));
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    layout->addWidget(m_pProgress);
    m_pUpgradeState = new QLabel(tab);
    m_pUpgradeState->setObjectName(QStringLiteral("upgradeState"));
    layout->addWidget(m_pUpgradeState);
    layout->addStretch();
    connect(relogin, &QPushButton::clicked, this, &ConfigureScreen::Relogin);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, Text("Configure.Firmware"));
        if (!path.isEmpty())
            m_pFirmware->setText(path);
    });
    connect(fromFile, &QPushButton::clicked, this, &ConfigureScreen::UpgradeFromFile);
    connect(fromServer, &QPushButton::clicked, this, &ConfigureScreen::UpgradeFromServer);
    return tab;
}

void ConfigureScreen::SetCallbacks(ConfigureGetCallback get, ConfigureSetCallback set, unsigned long user)
{
    m_get = get;
    m_set = set;
    m_user = user;
}

// Returns -1 when the host has set no callback. Callers test only for 0, so that counts as an
// ordinary failure and the buffer keeps its zeros.
int ConfigureScreen::Get(int type, int channel, void* buffer)
{
    return m_get ? m_get(type, channel, 0, buffer, m_user, 0) : -1;
}

// Whether data is null carries meaning for some types: it stops a preview, and it selects the
// server for an upgrade.
int ConfigureScreen::Set(int type, int channel, void* target, char* data)
{
    return m_set ? m_set(type, channel, target, m_user, data) : -1;
}

// Changes only the label and the mark; what the tabs show stays until Refresh. Naming the same
// address again also counts as a new device.
void ConfigureScreen::SetDevice(int addressKind, const QString& address)
{
    m_bNewDevice = true;
    // No address: no device.
    m_pDevice->setText(address.isEmpty()
                           ? QString()
                           : Text("Configure.Device") + QStringLiteral(": %1 (%2)").arg(address).arg(addressKind));
}

void ConfigureScreen::Refresh()
{
    unsigned char summary[kConfigureSummaryBytes] = {};
    // Channel 0 is passed, and only a result of 0 counts as having a device.
    const bool device = Get(CONFIGURE_SUMMARY, 0, summary) == 0;
    if (!device) {
        m_pSummary->setText(Text("Configure.No device"));
    } else {
        m_pSummary->setText(QStringLiteral("%1: %2\n%3: %4\n%5: %6\n%7: %8\n%9: %10")
                                .arg(Text("Configure.Channels"))
                                .arg(WordAt(summary, 0))
                                .arg(Text("Configure.Alarm inputs"))
                                .arg(WordAt(summary, 4))
                                .arg(Text("Configure.Alarm outputs"))
                                .arg(WordAt(summary, 8))
                                .arg(Text("Configure.Digital channels"))
                                .arg(WordAt(summary, 16))
                                .arg(Text("Configure.Device type"))
                                .arg(WordAt(summary, 28)));
        // Channels are 0-based: 8 channels give a maximum of 7, and a count of 0 still leaves
        // channel 0.
        m_pPreviewChannel->setMaximum(qMax(0, WordAt(summary, 0) - 1));
    }
    m_pProgress->setValue(0);
    m_pUpgradeState->clear();
    // Done before the clear below, because StopPreview writes its own text into the same label.
    if (m_bPreviewRunning)
        StopPreview();
    m_pPreviewState->clear();
    // The mark is used up here: another refresh without SetDevice in between treats the device as
    // the same one.
    const bool sameDevice = !m_bNewDevice;
    m_bNewDevice = false;
    if (device && sameDevice && m_bUnsaved) {
        // The operator's change to this same device stays, to be saved or read over by choice.
        m_pSettingsState->setText(Text("Configure.Change kept"));
        return;
    }
    // What the settings tab showed belongs to the former device, or is read afresh.
    ShowOptions(nullptr);
    // ShowOptions(nullptr) has just set the boxes to zero and dropped the unsaved mark, so a read
    // that follows has no edit to protect.
    m_pNetwork->clear();
    m_pSettingsState->clear();
    // Without a device there is nothing to read.
    if (device && m_pTabs->currentWidget() == m_pSettingsTab)
        ReadSettings();
}

// Replaces whatever is in the option boxes, unsaved edits included, so the automatic callers check
// for those first. The two records are read independently: a failed network read only empties its
// own line, and the state text reports the options alone.
void ConfigureScreen::ReadSettings()
{
    unsigned char options[kConfigureOptionsBytes] = {};
    const bool read = Get(CONFIGURE_OPTIONS, kWholeDevice, options) == 0;
    ShowOptions(read ? options : nullptr);
    unsigned char network[kConfigureNetworkBytes] = {};
    if (Get(CONFIGURE_NETWORK, kWholeDevice, network) == 0) {
        // Three text fields of 20 bytes each, at offsets 0, 20 and 40. The single arg call fills
        // all places in one pass, so a percent sign in the device's text is not taken for a place
        // marker.
        m_pNetwork->setText(QStringLiteral("%1 %2 / %3, %4 %5")
                                .arg(Text("Configure.Address"), TextAt(network, 0, 20), TextAt(network, 20, 20),
                                     Text("Configure.Gateway"), TextAt(network, 40, 20)));
    } else {
        m_pNetwork->clear();
    }
    m_pSettingsState->setText(read ? Text("Configure.Read") : Text("Configure.Read failed"));
}

// Null shows zeros. setValue emits its signal before it returns, so the flag has to cover exactly
// this loop; afterwards the boxes count as unedited.
void ConfigureScreen::ShowOptions(const unsigned char* options)
{
    m_bShowingOptions = true;
    for (int i = 0; i < kConfigureOptionWords; ++i)
        m_options[static_cast<size_t>(i)]->setValue(options ? WordAt(options, i * 4) : 0);
    m_bShowingOptions = false;
    m_bUnsaved = false;
}

// All option words go out in one record, so words the operator did not touch are written as well,
// with the values shown.
void ConfigureScreen::SaveSettings()
{
    unsigned char options[kConfigureOptionsBytes] = {};
    for (int i = 0; i < kConfigureOptionWords; ++i) {
        const int value = m_options[static_cast<size_t>(i)]->value();
        std::memcpy(options + i * 4, &value, sizeof(value));
    }
    const bool saved = Set(CONFIGURE_OPTIONS, kWholeDevice, options, nullptr) == 0;
    // A failed save leaves the boxes marked as unsaved, so returning to the tab does not read over
    // them.
    m_bUnsaved = !saved;
    m_pSettingsState->setText(saved ? Text("Configure.Saved") : Text("Configure.Save failed"));
}

// fetch_add returns the count before the addition, so the first picture is number 1. A call
// without a painter is still counted.
void ConfigureScreen::DrawFrameCounter(QPainter* painter, long)
{
    const int frame = g_drawnFrames.fetch_add(1) + 1;
    if (!painter)
        return;
    painter->setPen(Qt::yellow);
    painter->drawText(QPoint(8, 20), QStringLiteral("frame %1").arg(frame));
}

// Both choices give non-null data, which is what makes the request a start. The value 1 is only a
// marker and must not be dereferenced.
void ConfigureScreen::StartPreview()
{
    // The hook record is only read during the call.
    char* data = m_pPreviewHookOn->isChecked() ? reinterpret_cast<char*>(&m_hook) : kNoDrawHook;
    // The host opens nothing for a device it cannot reach: no picture is to be waited for.
    m_bPreviewRunning = Set(CONFIGURE_PREVIEW, m_pPreviewChannel->value(), m_pPreview, data) == 0;
    m_pPreviewState->setText(m_bPreviewRunning ? Text("Configure.Started") : Text("Configure.Not started"));
}

// Null data makes this a stop. The result is ignored: the screen regards the preview as stopped
// either way, and the update asks for the black background to be painted again.
void ConfigureScreen::StopPreview()
{
    Set(CONFIGURE_PREVIEW, m_pPreviewChannel->value(), m_pPreview, nullptr);
    m_bPreviewRunning = false;
    m_pPreviewState->setText(Text("Configure.Stopped"));
    m_pPreview->update();
}

void ConfigureScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event comes for enabling as well as disabling, and also when a parent is disabled,
    // hence the isEnabled test.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_bPreviewRunning)
        StopPreview();
}

void ConfigureScreen::Relogin()
{
    Set(CONFIGURE_RELOGIN, 0, nullptr, nullptr);
}

// An empty path must be caught here: Upgrade would pass it on as null data, which asks for an
// upgrade from the server.
void ConfigureScreen::UpgradeFromFile()
{
    const QString path = m_pFirmware->text().trimmed();
    if (path.isEmpty()) {
        m_pUpgradeState->setText(Text("Configure.Choose a firmware file"));
        return;
    }
    Upgrade(kUpgradeFromFile, path.toUtf8());
}

void ConfigureScreen::UpgradeFromServer()
{
    Upgrade(kUpgradeFromServer, QByteArray());
}

void ConfigureScreen::Upgrade(int source, const QByteArray& path)
{
    // Reset before the request, so progress the host reports from inside the callback is not
    // overwritten afterwards.
    m_pProgress->setValue(0);
    m_pUpgradeState->setText(Text("Configure.Upgrading"));
    // A local copy gives the callback a writable char*. It and the record exist only until this
    // method returns, so the host must copy what it needs later.
    QByteArray data = path;
    unsigned char record[kConfigureUpgradeBytes] = {};
    std::memcpy(record, &source, sizeof(source));
    // The result of the request itself; progress and the outcome arrive later.
    Set(CONFIGURE_UPGRADE, 0, record, path.isEmpty() ? nullptr : data.data());
}

void ConfigureScreen::ShowProgress(int percent, int state)
{
    // Clamped to the bar's range: 120 shows as 100 and -5 as 0. QProgressBar ignores a value
    // outside its range, which would leave the old position standing.
    m_pProgress->setValue(qBound(0, percent, 100));
    switch (state) {
    case CONFIGURE_UPGRADE_RUNNING:
        m_pUpgradeState->setText(Text("Configure.Upgrading"));
        break;
    case CONFIGURE_UPGRADE_DONE:
        m_pUpgradeState->setText(Text("Configure.Upgrade done"));
        break;
    case CONFIGURE_UPGRADE_CURRENT:
        m_pUpgradeState->setText(Text("Configure.Latest firmware"));
        break;
    case CONFIGURE_UPGRADE_NOT_SUPPORTED:
        m_pUpgradeState->setText(Text("Configure.Upgrade not supported"));
        break;
    default:
        // A state the screen does not know ends the upgrade too rather than leave it running.
        m_pUpgradeState->setText(Text("Configure.Upgrade failed"));
        break;
    }
}
