/*
 * Runs the first set-up as a dialog of two stacked pages, one for the password and one for the
 * questions. Next lets the operator through once the password passes its check, and until the
 * finish the input lives only in the widgets. The finish checks the answers, writes the stores,
 * then the configuration defaults, and has the context load the configuration again. It then
 * either asks for the login dialog or opens the administrator's session itself. This order
 * matters, as each step relies on the success of the one before.
 */
#include "CInitialization.h"
#include "WheelNeedsFocus.h"

#include "CConfigSettings.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "LoginFormParts.h"
#include "LoginSession.h"
#include "PasswordCipher.h"
#include "SetupFiles.h"
#include "UserRights.h"
#include "XMLDeviceInfo.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"
#include "XMLViewInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString kLogin = QStringLiteral("Login");
// Serves as user name, role name and the name handed to the encoders. CLogin decodes a user's
// rights with the user's name, so the two sides must agree.
const QString kAdmin = QStringLiteral("admin");

const char* const kQuestionKeys[3] = {"Login.Question 1", "Login.Question 2", "Login.Question 3"};
// Row i fills the list of question i. The entries go to TranslateKey as they stand, so changing
// the spelling of one here also changes the key that is looked up.
const char* const kQuestions[3][6] = {
    {"Login.What is your favorite children's book?", "Login.What was you dream job when you were young?",
     "Login.What was the color of your first car?", "Login.What was your nickname?",
     "Login.What is your favorite siger or band?", "Login.What is the name of your favorite film?"},
    {"Login.What was the first boss?", "Login.When is your father's birthday?",
     "Login.What was the name of your first pet?", "Login.What was the brand of your first cellphone?",
     "Login.When was the name of your first wlwmentary school?", "Login.What was the first thing you learned to cook?"},
    {"Login.What is the name of your favorite film?", "Login.Where did you go the first time you flew on a plane?",
     "Login.Where is your hometown?", "Login.What was your major in college?",
     "Login.When was your first time to go to work?", "Login.What is the name of your faxor favorite sports team?"},
};

// The ten alarm keys with a sound of their own, and their files.
const char* const kAlarmSounds[10][2] = {
    {"Alarm_Motion", "/motion detect.wav"},  {"Alarm_Shelter", "/video shelter.wav"},
    {"Alarm_Lost", "/video lost.wav"},       {"Alarm_Analyze", "/analyze.wav"},
    {"Alarm_VideoFace", "/face.wav"},        {"Alarm_VideoHuman", "/human.wav"},
    {"Alarm_Alarm", "/alarm sensor.wav"},    {"Alarm_DiskFul", "/diskfull.wav"},
    {"Alarm_DiskError", "/disk error.wav"},  {"Alarm_Disconnect", "/disconnect.wav"},
};

QLabel* StepLabel(QWidget* page, const QString& name, const char* key, const QString& picture, QRect place)
{
    QLabel* label = NamedLabel(page, name, TranslateKey(QLatin1String(key)));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    // A border image is stretched over the whole label, so the picture follows the given size. The
    // quotes let the path contain spaces.
    label->setStyleSheet(QStringLiteral("border-image:url(\"%1\");font-size:14px;").arg(picture));
    return label;
}

QLabel* InformationIcon(QWidget* page, const QString& skin, QRect place)
{
    QLabel* icon = NamedLabel(page, QStringLiteral("labIcon"));
    icon->setGeometry(place);
    icon->setPixmap(QPixmap(skin + QStringLiteral("/TabImages/Information.png")));
    return icon;
}
} // namespace

CInitialization::CInitialization(QWidget* parent)
    : CTitleDialog(parent, true)
{
    setObjectName(QStringLiteral("CInitialization"));
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    QWidget* central = AddContentForm(QStringLiteral("CInitializationClass"), QSize(600, 362));
    SetTitle(TranslateKey(QStringLiteral("Login.Initialization")));
    QWidget* page = nullptr;
    QWidget* page2 = nullptr;
    m_stackedWidget = TwoPageStack(central, QRect(0, 0, 661, 362), page, page2);
    // The builders set the member pointers that the connections below use, so they come first.
    BuildPasswordPage(page, skin);
    BuildQuestionsPage(page2, skin);
    m_stackedWidget->setCurrentIndex(PAGE_PASSWORD);

    connect(m_password.linePassword, &QLineEdit::textChanged, this, &CInitialization::GradeChanged);
    connect(m_btnNext, &QPushButton::clicked, this, &CInitialization::butNext_click);
    connect(m_butCancel, &QPushButton::clicked, this, &CInitialization::butCancel_click);
    connect(m_btnOk, &QPushButton::clicked, this, &CInitialization::butFinsh_click);
    WheelNeedsFocus(this);
}

void CInitialization::BuildPasswordPage(QWidget* page, const QString& skin)
{
    // The two step labels overlap on purpose of layout: the first reaches x = 325 and the second
    // starts at 258. The second is created later and so lies on top in the shared 67 pixels. The
    // "check" picture goes to the step of this page.
    StepLabel(page, QStringLiteral("labSetting1"), "Login.1.Passward Setting", skin + "/Dialog/step1_check.png",
              QRect(0, 0, 325, 41));
    StepLabel(page, QStringLiteral("labProtecion1"), "Login.2.Passward Protection", skin + "/Dialog/step2_normal.png",
              QRect(258, 0, 321, 41));
    InformationIcon(page, skin, QRect(120, 60, 23, 23));
    NamedLabel(page, QStringLiteral("labTitle"),
               TranslateKey(QStringLiteral("Login.Please set admin password at fiest installation!")))
        ->setGeometry(160, 60, 360, 21);

    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("widget"));
    column->setGeometry(110, 90, 360, 241);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // Gives the form whose password field the constructor connects and whose text the finish
    // reads.
    m_password = BuildPasswordRows(column, layout);
    // Read only at the finish, where it decides between opening a session at once and going to the
    // login dialog.
    m_checkLogin = new QCheckBox(TranslateKey(QStringLiteral("Login.Auto Login afterRegistration")), column);
    m_checkLogin->setObjectName(QStringLiteral("checkLogin"));
    layout->addWidget(m_checkLogin);
    layout->addStretch();

    m_btnNext = NamedButton(page, QStringLiteral("btnNext"), "Login.Next", 380, 310);
    m_butCancel = NamedButton(page, QStringLiteral("butCancel"), "Login.Cancel", 480, 310);
}

void CInitialization::BuildQuestionsPage(QWidget* page, const QString& skin)
{
    // The same pair of labels as on the first page, with the "check" and "normal" pictures
    // exchanged.
    StepLabel(page, QStringLiteral("labSetting2"), "Login.1.Passward Setting", skin + "/Dialog/step1_normal.png",
              QRect(0, 0, 325, 41));
    StepLabel(page, QStringLiteral("labProtecion2"), "Login.2.Passward Protection", skin + "/Dialog/step2_check.png",
              QRect(258, 0, 331, 41));
    // The helper names its label "labIcon", so this one is renamed to keep the object names of the
    // two pages distinct.
    InformationIcon(page, skin, QRect(50, 50, 23, 23))->setObjectName(QStringLiteral("labIcon2"));
    NamedLabel(page, QStringLiteral("labTitle2"), TranslateKey(QStringLiteral("Login.Please set security questions!")))
        ->setGeometry(80, 50, 401, 21);

    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("widget_2"));
    column->setGeometry(40, 70, 451, 241);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // A transparent picture 24 high gives every item of the lists that height.
    QPixmap spacer(1, 24);
    // A new pixmap holds undefined content until it is filled.
    spacer.fill(Qt::transparent);
    const QIcon itemHeight(spacer);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto* questionRow = new QHBoxLayout;
        QLabel* question = NamedLabel(column, QStringLiteral("labQuestion") + n, TranslateKey(QLatin1String(kQuestionKeys[i])));
        question->setFixedWidth(75);
        m_comQuestion[i] = new QComboBox(column);
        m_comQuestion[i]->setObjectName(QStringLiteral("comQuestion") + n);
        m_comQuestion[i]->setMinimumHeight(23);
        // Without this, a smaller default icon size would shrink the spacer and the items with it.
        // Its width costs a single pixel.
        m_comQuestion[i]->setIconSize(QSize(1, 24));
        // The first item added to an empty list becomes the current one, so a question is selected
        // even if the operator never opens the list.
        for (const char* key : kQuestions[i])
            m_comQuestion[i]->addItem(itemHeight, TranslateKey(QLatin1String(key)));
        questionRow->addWidget(question);
        questionRow->addWidget(m_comQuestion[i]);
        layout->addLayout(questionRow);

        auto* answerRow = new QHBoxLayout;
        QLabel* answer = NamedLabel(column, QStringLiteral("labAnswer") + n, TranslateKey(QStringLiteral("Login.Answer")));
        answer->setMinimumWidth(75);
        m_lineAnswer[i] = new QLineEdit(column);
        m_lineAnswer[i]->setObjectName(QStringLiteral("lineAnswer") + n);
        m_lineAnswer[i]->setMinimumHeight(23);
        answerRow->addWidget(answer);
        answerRow->addWidget(m_lineAnswer[i]);
        layout->addLayout(answerRow);

        // The numbering goes on from the password form's labError1 and labError2: i = 0 gives
        // "labError3" and i = 2 gives "labError5".
        m_labAnswerError[i] = ErrorLabel(column, QStringLiteral("labError%1").arg(i + 3));
        // Its room is kept while hidden, so a message moves no field down onto the buttons.
        QSizePolicy keepRoom = m_labAnswerError[i]->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        m_labAnswerError[i]->setSizePolicy(keepRoom);
        m_labAnswerError[i]->hide();
        layout->addWidget(m_labAnswerError[i]);
        QLabel* const error = m_labAnswerError[i];
        // textEdited reports what the operator types and not text set by code. Typing clears the
        // message of this field alone.
        connect(m_lineAnswer[i], &QLineEdit::textEdited, error, &QLabel::hide);
    }
    m_btnOk = NamedButton(page, QStringLiteral("btnOk"), "Login.finsh", 440, 310);
    m_labLanguage = NamedLabel(page, QStringLiteral("labLanguage"));
    m_labLanguage->setGeometry(51, 311, 72, 23);
    m_labLanguage->hide();
    m_cmbLanguage = new QComboBox(page);
    m_cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    m_cmbLanguage->setGeometry(140, 311, 111, 23);
    m_cmbLanguage->hide();
}

void CInitialization::GradeChanged(const QString& text)
{
    // Follows each change of the text, so butNext_click finds the grade of what the field holds
    // now. Before the first change it is 0.
    m_nGrade = PasswordGrade(text);
    ShowPasswordGrade(m_password, m_nGrade);
}

void CInitialization::butNext_click()
{
    // A refused password leaves the wizard on this page with the input intact.
    if (CheckNewPassword(m_password, m_nGrade))
        m_stackedWidget->setCurrentIndex(PAGE_QUESTIONS);
}

void CInitialization::butCancel_click()
{
    // Start-up ends the program; the wizard comes again at the next start.
    reject();
}

// Looks for the first problem and shows it under its own field, so at most one message is visible.
// All fields are checked for emptiness before any is checked for length: with answer 1 too long
// and answer 2 empty, the message appears under answer 2, and the length is reported at the next
// try.
bool CInitialization::CheckAnswers()
{
    const char* problem = nullptr;
    int field = 0;
    for (int i = 0; i < 3 && !problem; ++i) {
        if (m_lineAnswer[i]->text().isEmpty()) {
            problem = "Login.Please fill in answer!";
            field = i;
        }
    }
    // Longer answers would not come back whole from the cipher's stored text.
    for (int i = 0; i < 3 && !problem; ++i) {
        if (!AnswerFits(m_lineAnswer[i]->text())) {
            problem = "Login.Answer should not be more than 64 bytes!";
            field = i;
        }
    }
    // Sets all three labels each time, which also removes the message of an earlier try. Without a
    // problem all three are hidden.
    for (int i = 0; i < 3; ++i)
        m_labAnswerError[i]->setVisible(problem && i == field);
    if (!problem)
        return true;
    m_labAnswerError[field]->setText(TranslateKey(QLatin1String(problem)));
    return false;
}

// Puts the administrator's role and user and the first view group into fresh stores. It must run
// after CheckNewPassword and CheckAnswers have passed, since it reads the password field without
// checking it again.
bool CInitialization::WriteStores()
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    // An earlier set-up's records are kept under another name, never written over.
    if (!SetAsideFileWithRecords(context->m_strRoleFilePath) || !SetAsideFileWithRecords(context->m_strUserFilePath)
        || !SetAsideFileWithRecords(context->m_strViewFilePath))
        return false;

    // The role is stored before the user that refers to it, and both get the full set of menu
    // rights.
    RoleInfo_t role;
    role.name = kAdmin;
    role.right = EncodeMenuRights(ALL_MENU_RIGHTS, kAdmin);
    role.desc = QStringLiteral("admin role");
    XMLRoleInfo::CreateDefault();
    XMLRoleInfo::AddRole(role);

    QByteArray password;
    EncryptPassword(m_password.linePassword->text().toUtf8(), password, kAdmin.toUtf8());
    UserInfo_t user;
    user.name = kAdmin;
    // Latin-1 maps each byte to one character, so toLatin1() gives back the very same bytes when
    // the text is decrypted.
    user.pwd = QString::fromLatin1(password);
    // A fixed number for the role added above as the first one to the new role store; AddRole's
    // outcome is not consulted. A role added before it would upset this link.
    user.roleID = 1;
    user.right = EncodeMenuRights(ALL_MENU_RIGHTS, kAdmin);
    user.desc = QStringLiteral("admin user");
    XMLUserInfo::CreateDefault();
    XMLUserInfo::AddUser(user);

    XMLViewInfo::CreateDefault();
    // Stored as translated now, so the group keeps this name if the language changes later.
    XMLViewInfo::AddGroup(TranslateKey(QStringLiteral("ViewGroud")));

    // Devices already entered stay.
    if (!QFile::exists(context->m_strOrgPath + QStringLiteral("/data.xml")))
        XMLDeviceInfo::CreateDefault();
    return true;
}

// Pairs each alarm key with a sound file. "Chinese" and "English" have a folder of their own with
// one file per alarm; any other value, an empty one included, uses the folder "else" and gives all
// ten keys "/alarm sensor.wav".
QList<QPair<QString, QString>> CInitialization::AlarmSoundDefaults(const QString& programFolder, const QString& language)
{
    QString relative = QStringLiteral("/../sound/else/");
    if (language == QLatin1String("Chinese"))
        relative = QStringLiteral("/../sound/zh_cn/");
    else if (language == QLatin1String("English"))
        relative = QStringLiteral("/../sound/en/");
    const QDir folder(programFolder + relative);
    // Cleaning resolves the ".." and drops the final slash: "C:/App/bin" with "English" becomes
    // "C:/App/sound/en". The file names in the table therefore start with a slash, giving
    // "C:/App/sound/en/face.wav" for Alarm_VideoFace.
    const QString soundFolder = folder.exists() ? QDir::cleanPath(folder.absolutePath()) : QString();
    const bool ownFiles = language == QLatin1String("Chinese") || language == QLatin1String("English");
    QList<QPair<QString, QString>> sounds;
    for (const auto& entry : kAlarmSounds)
        sounds.append({QLatin1String(entry[0]), soundFolder + QLatin1String(ownFiles ? entry[1] : "/alarm sensor.wav")});
    return sounds;
}

void CInitialization::WriteDefaults()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    CIniFile config(context->ConfigFilePath());
    config.SetValue(kLogin, QStringLiteral("First"), QStringLiteral("false"));
    // Saves the text as displayed and not its key, and CForgotpwd later shows it unchanged.
    for (int i = 0; i < 3; ++i)
        config.SetValue(kLogin, QStringLiteral("Question%1").arg(i + 1), m_comQuestion[i]->currentText());
    // CheckAnswers has made sure that each answer fits. CForgotpwd encodes what is typed and
    // compares the two texts, so EncodeAnswer must give the same result for the same answer every
    // time; a change to it would invalidate the answers already stored.
    for (int i = 0; i < 3; ++i)
        config.SetValue(kLogin, QStringLiteral("Answer%1").arg(i + 1), EncodeAnswer(m_lineAnswer[i]->text()));
    const QString org = context->m_strOrgPath;
    const QString storage = QStringLiteral("Storage");
    // Relative to the installation, so a copy of it keeps to its own folders.
    const auto setPath = [&config](const QString& group, const QString& key, const QString& path) {
        config.SetValue(group, key, StoredConfigPath(config, path));
    };
    setPath(storage, QStringLiteral("PicturePath"), org + QStringLiteral("/Picture"));
    setPath(storage, QStringLiteral("HandleRecordPath"), org + QStringLiteral("/HandleRecord"));
    setPath(storage, QStringLiteral("RemoteRecordPath"), org + QStringLiteral("/RemoteRecord"));
    setPath(storage, QStringLiteral("BackupRecordPath"), org + QStringLiteral("/BackupRecordPath"));
    // Read from the configuration and not written here, so the sounds follow the language already
    // set.
    const QString language = config.Text(QStringLiteral("System"), QStringLiteral("Language"));
    for (const auto& sound : AlarmSoundDefaults(context->m_strProgramPath, language))
        setPath(QStringLiteral("Alarm"), sound.first, sound.second);
    // Must stay ahead of the LoadConfig call in butFinsh_click, which is to see these values.
    config.Sync();
}

void CInitialization::butFinsh_click()
{
    // Both early returns leave the wizard open with its input, so the operator can correct it and
    // finish again.
    if (!CheckAnswers())
        return;
    // The stores first: Login/First turns "false" only once they are written, so an interrupted
    // finish brings the wizard back at the next start.
    if (!WriteStores()) {
        CInformation box(this);
        box.SetText(TranslateKey(QStringLiteral("Login.The files of an earlier set-up could not be kept!")));
        box.exec();
        return;
    }
    WriteDefaults();
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->LoadConfig();
    // Set after LoadConfig, so the value that remains is the one chosen here, whatever was loaded.
    context->m_bLoginRequired = 0;
    // Without automatic login the flag becomes 1 and no session is opened, which leaves that to
    // the login dialog.
    if (!m_checkLogin->isChecked()) {
        context->m_bLoginRequired = 1;
        accept();
        return;
    }
    // The two flags are "remember password" and "automatic login", in the order CLogin passes
    // them. Both are true because an automatic login needs the stored password.
    WriteLoginKeys(kAdmin, m_password.linePassword->text(), true, true);
    // The channel map with the single pair admin/admin is the same one CLogin::CompleteLogin gives
    // this user, so both ways in lead to an equal session.
    OpenSession(kAdmin, ALL_MENU_RIGHTS, {{kAdmin, kAdmin}}, true);
    accept();
}
