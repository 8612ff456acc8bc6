#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <memory>

class CLangIniReader;
class QWidget;

// Marks a text key that is looked up later (in a table, say), so the language-file checker
// finds it. Expands to the literal itself.
#define LANG_KEY(text) text

// The process-wide text lookup: every shown text is a key ("Context.English text") replaced by
// its translation from the current language file, or shown unchanged when it has none.
class CInitLanguage
{
public:
    struct LanguageEntry
    {
        QString path;
        QString name;
        QString author;
    };
    // A sub-folder of the skin folder: its name and its path relative to the program folder.
    struct SkinEntry
    {
        QString name;
        QString path;
    };

    static CInitLanguage* GetInstance();
    static void ReleaseInstance();
    virtual ~CInitLanguage();

    // Lists the language files of "../Language" and the sub-folders of the skin folder; an
    // empty folder means the application's own folder.
    bool Init(const QString& programFolder);
    // Selects the language named by System/Language of the settings file; English when that
    // names no language file or is missing.
    bool Load(const QString& settingsPath);

    QString Translate(const QString& key) const;
    void TranslateWindowTitle(QWidget* widget) const;

    QString GetLanguageFile() const;
    QString GetLanguagePath() const;
    int GetCurLanguageIndex() const;
    void GetLanguageName(int index, QString& name) const;
    void ToLocale(QLocale& locale) const;

    QString GetProgramFolder() const { return m_strProgramFolder; }
    // The folder, inside the program folder, whose sub-folders Init lists as skins; "skin" at
    // first. The skin in use comes from the settings, not from this list.
    void SetSkinFolderName(const QString& name) { m_strSkinFolderName = name; }
    const QList<SkinEntry>& GetSkinEntries() const { return m_skins; }
    // Of the current skin entry: empty, as nothing chooses one.
    QString GetCurSkinName() const;
    QString GetCurSkinPath() const;

private:
    CInitLanguage() = default;
    void FillLanguageList();
    void FillSkinList();
    // The position of the language of that name in the list; -1 when none has it.
    int LanguageIndex(const QString& name) const;

    QString m_strProgramFolder;
    QString m_strLanguageName;
    QString m_strSkinFolderName = QStringLiteral("skin");
    QList<LanguageEntry> m_languages;
    QList<SkinEntry> m_skins;
    const SkinEntry* m_pCurSkin = nullptr;
    int m_nCurLanguage = -1;
    std::unique_ptr<CLangIniReader> m_pReader;
};

// Shorthand for CInitLanguage::GetInstance()->Translate(key).
QString TranslateKey(const QString& key);
