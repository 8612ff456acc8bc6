/*
 * Runs the dialog that takes a new map picture into the maps folder. Browse fills the path field;
 * OK reads the fields, checks path and name, and has StorePicture() copy the file or use it in
 * place. The dialog is accepted after that succeeds, so a caller that sees acceptance has a stored
 * file. Each failure shows a message and leaves the dialog open with its input.
 */
#include "CEditMapSources.h"

#include "CInitLanguage.h"
#include "InformationBox.h"
#include "MapFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

CEditMapSources::CEditMapSources(QWidget* parent)
    : CTitleDialog(parent, true)
{
    // The form comes first: it creates m_filepath, which is null until then.
    BuildForm(AddContentForm(QStringLiteral("CEditMapSources"), QSize(399, 237)));
    SetTitle(TranslateKey(QStringLiteral("Emap.Add Picture")));
    // The path is not typed; it comes from the file dialog through Browse.
    m_filepath->setEnabled(false);
}

void CEditMapSources::BuildForm(QWidget* centralWidget)
{
    auto* grid = new QGridLayout(centralWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const auto label = [centralWidget](const char* objectName, const char* key) {
        auto* caption = new QLabel(TranslateKey(QLatin1String(key)), centralWidget);
        caption->setObjectName(QLatin1String(objectName));
        return caption;
    };
    const auto button = [centralWidget](const char* objectName, const char* key) {
        auto* push = new QPushButton(TranslateKey(QLatin1String(key)), centralWidget);
        push->setObjectName(QLatin1String(objectName));
        push->setMinimumSize(75, 23);
        return push;
    };
    // The fields are created before the buttons because Qt's default tab order follows creation:
    // path, name, description, then the buttons.
    m_filepath = new QLineEdit(centralWidget);
    m_filepath->setObjectName(QStringLiteral("filepath"));
    m_filepath->setMinimumHeight(23);
    m_mapName = new QLineEdit(centralWidget);
    m_mapName->setObjectName(QStringLiteral("mapName"));
    m_mapName->setMinimumHeight(23);
    m_descriptionEdit = new QTextEdit(centralWidget);
    m_descriptionEdit->setObjectName(QStringLiteral("description"));
    QPushButton* browse = button("browse", "Emap.Browse");
    QPushButton* ok = button("btnOk", "Emap.OK");
    QPushButton* cancel = button("cancel", "Emap.Cancel");
    grid->addWidget(label("label", "Emap.Picture Path:"), 0, 0);
    grid->addWidget(m_filepath, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    grid->addWidget(label("label_2", "Emap.Picture Name:"), 1, 0);
    grid->addWidget(m_mapName, 1, 1, 1, 2);
    grid->addWidget(label("label_3", "Emap.Picture Discribe:"), 2, 0);
    grid->addWidget(m_descriptionEdit, 2, 1, 1, 3);
    // The stretching spacer in column 1 keeps OK and Cancel at the right, in columns 2 and 3.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1);
    grid->addWidget(ok, 3, 2);
    grid->addWidget(cancel, 3, 3);
    // Connected by hand. A connectSlotsByName() call on top would match the names browse and
    // cancel and run those slots twice per click.
    connect(browse, &QPushButton::clicked, this, &CEditMapSources::on_browse_clicked);
    connect(ok, &QPushButton::clicked, this, &CEditMapSources::on_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &CEditMapSources::on_cancel_clicked);
}

void CEditMapSources::on_browse_clicked()
{
    // A cancelled choice returns an empty string, which empties the field, and OK then reports the
    // missing path.
    m_filepath->setText(ChooseFile(TranslateKey(QStringLiteral("Browse")), QDir::currentPath(),
                                   QStringLiteral("Images (*.png *.xpm *.jpg *.bmp)")));
}

void CEditMapSources::on_ok_clicked()
{
    // The members are filled before the checks, so they mean something to a caller just after
    // acceptance.
    m_path = m_filepath->text();
    m_name = m_mapName->text();
    m_description = m_descriptionEdit->toPlainText();
    if (m_path.isEmpty()) {
        ShowMessage(TranslateKey(QStringLiteral("Emap.The path of picture is empty!")));
        return;
    }
    if (m_name.isEmpty()) {
        ShowMessage(TranslateKey(QStringLiteral("Emap.The name of picture is empty!")));
        return;
    }
    const QString stored = StorePicture(m_path);
    if (stored.isEmpty()) {
        ShowMessage(TranslateKey(QStringLiteral("Emap.Copy picture failed!")));
        return;
    }
    // From here the path is a bare file name in the maps folder, no longer the place the user
    // picked.
    m_path = stored;
    accept();
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}

QString CEditMapSources::StorePicture(const QString& source)
{
    const QString folder = MapsFolder();
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return QString();
    const QFileInfo picture(source);
    // A picture already in the maps folder is used in place.
    if (picture.exists() && QFileInfo(picture.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
        return picture.fileName();
    const QString target = FreeMapFileName(folder, picture.fileName());
    // QFile::copy() does not overwrite: if the target appears after the name was chosen, the copy
    // fails and the existing file is kept. The folder text must end with a separator, since the
    // name is joined straight to it.
    return QFile::copy(source, folder + target) ? target : QString();
}

QString CEditMapSources::ChooseFile(const QString& caption, const QString& startFolder, const QString& filter)
{
    return QFileDialog::getOpenFileName(this, caption, startFolder, filter);
}

void CEditMapSources::ShowMessage(const QString& text)
{
    ShowInformation(text);
}

QString FreeMapFileName(const QString& folder, const QString& fileName)
{
    if (!QFileInfo::exists(folder + fileName))
        return fileName;
    // Just the last extension is split off: site.v1.png becomes site.v1_2.png, and a plain plan
    // becomes plan_2.
    const QFileInfo name(fileName);
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    // Counting starts at 2 because the unnumbered name is the first.
    for (int n = 2;; ++n) {
        const QString candidate = name.completeBaseName() + QStringLiteral("_%1").arg(n) + suffix;
        if (!QFileInfo::exists(folder + candidate))
            return candidate;
    }
}
