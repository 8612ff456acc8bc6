/*
 * Finds the language files and skins of the program, selects the configured language and
 * translates texts with it. Init must come before Load: it lists the files that Load then searches
 * by name. Load opens a reader on the chosen file, and Translate looks keys up there, giving the
 * key itself back when it has no text. The current language is kept both as an index into the list
 * and as a name, and the name can be set even when no file matches.
 */
#include "CInitLanguage.h"

#include "CIniFile.h"
#include "CInstanceSlot.h"
#include "CLangIniReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <algorithm>

namespace {
CInstanceSlot<CInitLanguage> g_language;
const QString kFallbackLanguage = QStringLiteral("English");
} // namespace

CInitLanguage* CInitLanguage::GetInstance()
{
    return g_language.Get([] { return new CInitLanguage; });
}

// Pointers obtained from GetInstance earlier must not be used after this.
void CInitLanguage::ReleaseInstance()
{
    delete g_language.Replace(nullptr);
}

CInitLanguage::~CInitLanguage() = default;

// Succeeds even when no language or skin is found; the result of Load tells whether a language is
// selected.
bool CInitLanguage::Init(const QString& programFolder)
{
    m_strProgramFolder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    FillLanguageList();
    FillSkinList();
    return true;
}

void CInitLanguage::FillSkinList()
{
    // Reset together with the list, so that it cannot point at a skin that is gone.
    m_pCurSkin = nullptr;
    m_skins.clear();
    QDir dir(m_strProgramFolder);
    if (!dir.cd(m_strSkinFolderName))
        return;
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The stored path starts at the skin folder's name, not at the program folder.
    for (const QString& folder : folders)
        m_skins.append({folder, m_strSkinFolderName + QLatin1Char('/') + folder});
}

QString CInitLanguage::GetCurSkinName() const
{
    return m_pCurSkin ? m_pCurSkin->name : QString();
}

QString CInitLanguage::GetCurSkinPath() const
{
    return m_pCurSkin ? m_pCurSkin->path : QString();
}

void CInitLanguage::FillLanguageList()
{
    // The selection points into the list: a new list starts without one.
    m_nCurLanguage = -1;
    // The reader belongs to the old selection; until Load runs again, Translate returns its keys
    // unchanged.
    m_pReader.reset();
    m_languages.clear();
    QDir dir(m_strProgramFolder);
    if (!dir.cd(QStringLiteral("../Language")))
        return;
    // The order is whatever the directory yields, so an index is good for this list alone;
    // settings identify a language by name.
    const QStringList files = dir.entryList({QStringLiteral("*ini")}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& fileName : files) {
        const QString path = m_strProgramFolder + QStringLiteral("/../Language/") + fileName;
        const CIniFile info(path);
        const QString name = info.Text(QStringLiteral("Info"), QStringLiteral("Language"));
        // A file that does not name its language is left out, since Load could not select it.
        if (!name.isEmpty())
            m_languages.append({path, name, info.Text(QStringLiteral("Info"), QStringLiteral("Author"))});
    }
}

// Selects the language named in the settings file, by default Config.ini in the Organization
// folder next to the program's own. Returns whether a language is selected.
bool CInitLanguage::Load(const QString& settingsPath)
{
    const QString path = settingsPath.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/../Organization/Config.ini")
                             : settingsPath;
    const QString named = CLangIniReader(path).Get(QStringLiteral("System/Language"));
    int index = LanguageIndex(named);
    // Raw keys are no language an operator reads: a language without a file, or none named, is
    // shown in English. The setting stays as it is.
    if (index < 0 && named != kFallbackLanguage) {
        // If the settings name "German" and no such file exists, the index becomes that of
        // "English". If that is missing as well, the index stays -1, no reader is opened and texts
        // appear as their keys.
        index = LanguageIndex(kFallbackLanguage);
        if (index >= 0)
            qWarning("Config.ini System/Language \"%s\" has no language file; the texts are shown in English",
                     qPrintable(named));
    }
    // With no file to go by, the configured name is still kept, because ToLocale needs nothing but
    // the name: "Russian" gives the Russian locale even without a language file.
    m_strLanguageName = index >= 0 ? m_languages.at(index).name : named;
    if (index >= 0) {
        m_nCurLanguage = index;
        m_pReader = std::make_unique<CLangIniReader>(m_languages.at(index).path);
    }
    return m_nCurLanguage >= 0;
}

// The comparison is case-sensitive, so a setting of "english" does not match "English". Returns -1
// when the name is not listed.
int CInitLanguage::LanguageIndex(const QString& name) const
{
    for (int i = 0; i < m_languages.size(); ++i) {
        if (m_languages.at(i).name == name)
            return i;
    }
    return -1;
}

QString CInitLanguage::Translate(const QString& key) const
{
    if (!m_pReader)
        return key;
    const QString value = m_pReader->Get(QStringLiteral("String/") + key);
    // A missing text and an empty one are treated alike: the key is shown rather than a blank.
    return value.isEmpty() ? key : value;
}

// The title the widget has now serves as the key, so call this while it is still untranslated.
void CInitLanguage::TranslateWindowTitle(QWidget* widget) const
{
    if (widget && !widget->windowTitle().isEmpty())
        widget->setWindowTitle(Translate(widget->windowTitle()));
}

QString CInitLanguage::GetLanguageFile() const
{
    return m_nCurLanguage >= 0 ? m_languages.at(m_nCurLanguage).path : QString();
}

QString CInitLanguage::GetLanguagePath() const
{
    return GetLanguageFile();
}

// An unlisted name gives -1, which becomes 0, so 0 can mean the first language or none at all.
// With an empty list 0 is not a valid index, which GetLanguageName covers with its own range
// check.
int CInitLanguage::GetCurLanguageIndex() const
{
    return std::max(LanguageIndex(m_strLanguageName), 0);
}

void CInitLanguage::GetLanguageName(int index, QString& name) const
{
    // Out of range, the caller's string is emptied rather than left as it was.
    name = (index >= 0 && index < m_languages.size()) ? m_languages.at(index).name : QString();
}

void CInitLanguage::ToLocale(QLocale& locale) const
{
    struct LocaleRow
    {
        const char* name;
        QLocale::Language language;
        QLocale::Territory territory;
    };
    // The names are compared exactly with the language's own name from its file, so they must keep
    // that spelling, odd or not.
    static const LocaleRow rows[] = {
        {"Chinese", QLocale::Chinese, QLocale::China},        {"TradChinese", QLocale::Chinese, QLocale::Taiwan},
        {"English", QLocale::English, QLocale::UnitedStates}, {"FRANCAIS", QLocale::French, QLocale::France},
        {"Polan", QLocale::Polish, QLocale::Poland},          {"Russian", QLocale::Russian, QLocale::Russia},
        {"Spanish", QLocale::Spanish, QLocale::Spain},
    };
    for (const LocaleRow& row : rows) {
        if (m_strLanguageName == QLatin1String(row.name)) {
            locale = QLocale(row.language, row.territory);
            return;
        }
    }
    // An unknown language still sets the locale, so the caller's earlier value never remains.
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
}

// Lets code translate a text without handling the instance; the fallback to the key applies here
// too.
QString TranslateKey(const QString& key)
{
    return CInitLanguage::GetInstance()->Translate(key);
}
