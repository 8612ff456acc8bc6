#pragma once

#include <QLineEdit>
#include <QPointer>

class QPushButton;

// A path field with a browse button over its right end. The path is chosen with the button:
// a wav file, an xml file, a binary file or a folder, by mode.
class CFileLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum Mode { FOLDER_OR_BINARY_MODE = 0, WAV_FILE_MODE = 1, XML_FILE_MODE = 2 };

    explicit CFileLineEdit(QWidget* parent = nullptr);
    // The button lives on the parent, so it goes with the edit rather than stay behind.
    ~CFileLineEdit() override;

    // Set by the owner after construction.
    int m_mode = FOLDER_OR_BINARY_MODE;
    bool m_binaryFile = false;

public slots:
    void button_click();

protected:
    void resizeEvent(QResizeEvent* event) override;

    // The standard choosers; an empty result means cancelled.
    virtual QString ChooseFile(const QString& caption, const QString& startPath, const QString& filter);
    virtual QString ChooseFolder(const QString& caption, const QString& startFolder);

private:
    void BrowseFile(const QString& caption, const QString& filter);
    void BrowseFolder();

    QPointer<QPushButton> m_browseButton;
};
