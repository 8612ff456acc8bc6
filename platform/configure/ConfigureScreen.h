#pragma once

#include "ConfigureApi.h"
#include "ConfigureTexts.h"
#include "ConfigureTypes.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTabWidget;

// The configuration screen that lives inside the host: summary, settings, preview and
// maintenance tabs, each turning its buttons into calls of the host's callbacks. GUI thread only.
class ConfigureScreen : public QWidget
{
    Q_OBJECT
public:
    ConfigureScreen(QWidget* host, const ConfigureTexts& texts);

    void SetCallbacks(ConfigureGetCallback get, ConfigureSetCallback set, unsigned long user);
    // A device named anew: the next refresh shows nothing of the one before.
    void SetDevice(int addressKind, const QString& address);
    // Reads the summary again. Of a device named anew, clears what the other tabs showed and
    // reads the settings when their tab shows; of the same device, the same, except that a change
    // not saved yet stays, said to be kept.
    void Refresh();
    void ShowProgress(int percent, int state);

    // The drawing hook of the preview: stamps the number of pictures it has drawn.
    static void DrawFrameCounter(QPainter* painter, long user);

protected:
    // A screen greyed while its preview runs stops the preview: its Stop button is greyed too.
    void changeEvent(QEvent* event) override;

private:
    QWidget* MakeSummaryTab();
    QWidget* MakeSettingsTab();
    QWidget* MakePreviewTab();
    QWidget* MakeMaintenanceTab();
    QString Text(const char* key) const { return m_texts.Text(key); }

    int Get(int type, int channel, void* buffer);
    int Set(int type, int channel, void* target, char* data);
    void ReadSettings();
    void SaveSettings();
    // Shows the option words as read; their showing is not an edit.
    void ShowOptions(const unsigned char* options);
    void StartPreview();
    void StopPreview();
    void Relogin();
    void UpgradeFromFile();
    void UpgradeFromServer();
    void Upgrade(int source, const QByteArray& path);

    const ConfigureTexts& m_texts;
    ConfigureGetCallback m_get = nullptr;
    ConfigureSetCallback m_set = nullptr;
    unsigned long m_user = 0;

    QTabWidget* m_pTabs = nullptr;
    QLabel* m_pDevice = nullptr;
    QLabel* m_pSummary = nullptr;
    QWidget* m_pSettingsTab = nullptr;
    std::array<QSpinBox*, kConfigureOptionWords> m_options{};
    QLabel* m_pNetwork = nullptr;
    QLabel* m_pSettingsState = nullptr;
    QWidget* m_pPreview = nullptr;
    QSpinBox* m_pPreviewChannel = nullptr;
    QCheckBox* m_pPreviewHookOn = nullptr;
    QLabel* m_pPreviewState = nullptr;
    bool m_bPreviewRunning = false;
    // The option boxes are being filled by the screen, not edited by the operator.
    bool m_bShowingOptions = false;
    // An option was edited since the last read or successful save: the device does not hold it.
    bool m_bUnsaved = false;
    // Configure_IP named a device since the last refresh: nothing shown is this device's.
    bool m_bNewDevice = true;
    QLineEdit* m_pFirmware = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pUpgradeState = nullptr;
    ConfigureDrawHook m_hook;
};
