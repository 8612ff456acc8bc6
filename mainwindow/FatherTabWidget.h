#pragma once

#include <QWidget>

// The client's main window.
class FatherTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FatherTabWidget(QWidget* parent = nullptr);

    // Reopens the pages and live windows of the last run, as the settings allow.
    void LoadPreview();
};
