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

    static CInitLanguage* GetInstance();
    static void ReleaseInstance();
    virtual ~CInitLanguage();

    // Lists the language files of "../Language"; an empty folder means the application's own
    // folder.
    bool Init(const QString& programFolder);
    // Selects the language named by System/Language of the settings file.
    bool Load(const QString& settingsPath);

    QString Translate(const QString& key) const;
    void TranslateWindowTitle(QWidget* widget) const;

    QString GetLanguageFile() const;
    QString GetLanguagePath() const;
    int GetCurLanguageIndex() const;
    void GetLanguageName(int index, QString& name) const;
    void ToLocale(QLocale& locale) const;

    QString GetProgramFolder() const { return m_strProgramFolder; }

private:
    CInitLanguage() = default;
    void FillLanguageList();

    QString m_strProgramFolder;
    QString m_strLanguageName;
    QList<LanguageEntry> m_languages;
    int m_nCurLanguage = -1;
    std::unique_ptr<CLangIniReader> m_pReader;
};

// Shorthand for CInitLanguage::GetInstance()->Translate(key).
QString TranslateKey(const QString& key);
