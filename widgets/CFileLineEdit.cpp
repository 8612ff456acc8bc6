/*
 * Lets the user fill the field from a file or folder chooser opened by the button. The click
 * handler picks the chooser by mode, and the result goes into the text only when something was
 * chosen and, for a file, when it can be opened. The two Choose methods are virtual, so a subclass
 * can supply a path without showing a dialog.
 */
#include "CFileLineEdit.h"

#include "CGlobalContext.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

CFileLineEdit::CFileLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // A sibling rather than a child, so it is drawn over the edit's frame as the skin's picture.
    m_browseButton = new QPushButton(parent);
    m_browseButton->setObjectName(QStringLiteral("filebrowsebutton"));
    m_browseButton->setStyleSheet(QStringLiteral("border-image: url(") + CGlobalContext::GetInstance()->m_strSkinPath +
                                  QStringLiteral("/Dialog/file.png);border: 0px solid;padding:0px"));
    // The field takes no focus by click or Tab, so the path is not typed in.
    setFocusPolicy(Qt::NoFocus);
    connect(m_browseButton, &QPushButton::clicked, this, &CFileLineEdit::button_click);
}

CFileLineEdit::~CFileLineEdit()
{
    // If the parent has already deleted the button, the QPointer is null and this does nothing.
    delete m_browseButton;
}

void CFileLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const QRect area = geometry();
    // Parent coordinates suit the sibling button: an edit at 10,20 sized 200 by 24 puts it at
    // 186,21, sized 23 by 22. The text margin below keeps long paths from running under it.
    m_browseButton->setGeometry(area.x() + area.width() - area.height(), area.y() + 1, area.height() - 1,
                                area.height() - 2);
    setTextMargins(0, 0, m_browseButton->width(), 0);
}

void CFileLineEdit::button_click()
{
    // Captions and filters are file-type names and patterns, shown as they stand.
    if (m_mode == WAV_FILE_MODE)
        BrowseFile(QStringLiteral("Select a wav file"), QStringLiteral("Wav File(*.wav)"));
    else if (m_mode == XML_FILE_MODE)
        BrowseFile(QStringLiteral("Select a xml file"), QStringLiteral("Xml File(*.xml)"));
    else if (m_binaryFile)
        BrowseFile(QString(), QStringLiteral("*.bin;;*.*"));
    else
        BrowseFolder();
}

void CFileLineEdit::BrowseFile(const QString& caption, const QString& filter)
{
    const QString chosen = ChooseFile(caption, text(), filter);
    if (chosen.isEmpty())
        return;
    QFile file(chosen);
    // Opened only to prove it is readable; otherwise the old path stays.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QFileInfo info(file);
    setText(info.absolutePath() + QLatin1Char('/') + info.fileName());
}

void CFileLineEdit::BrowseFolder()
{
    QString chosen = ChooseFolder(text(), QDir::currentPath());
    if (chosen.isEmpty())
        return;
    chosen.replace(QLatin1Char('\\'), QLatin1Char('/'));
    setText(chosen);
}

QString CFileLineEdit::ChooseFile(const QString& caption, const QString& startPath, const QString& filter)
{
    return QFileDialog::getOpenFileName(this, caption, startPath, filter);
}

QString CFileLineEdit::ChooseFolder(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(this, caption, startFolder, QFileDialog::ShowDirsOnly);
}
