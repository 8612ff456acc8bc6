#pragma once

#include "CTitleDialog.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QTextEdit;

// The small modal dialog that adds a map picture: a picture file, a name and a description.
// OK copies the file into the maps folder (a file already there is used in place; a taken name
// gets _2, _3 ... before its extension) and leaves the copy's bare file name in path(). GUI
// thread.
class CEditMapSources : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget* parent);

    // After exec() returned 1: the copy's file name in the maps folder, the name, the description.
    QString path() const { return m_path; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }

public slots:
    void on_browse_clicked();
    void on_ok_clicked();
    void on_cancel_clicked();

protected:
    // The system's file-open dialog; an empty result means cancelled.
    virtual QString ChooseFile(const QString& caption, const QString& startFolder, const QString& filter);
    // The client's message box with an already translated text.
    virtual void ShowMessage(const QString& text);

private:
    void BuildForm(QWidget* centralWidget);
    // The maps-folder file name the picture is kept under; empty when it could not be copied.
    QString StorePicture(const QString& source);

    QString m_path;
    QString m_name;
    QString m_description;
    QLineEdit* m_filepath = nullptr;
    QLineEdit* m_mapName = nullptr;
    QTextEdit* m_descriptionEdit = nullptr;
};

// A file name not yet taken in the folder: the name itself, else name_2.ext, name_3.ext ...
QString FreeMapFileName(const QString& folder, const QString& fileName);
