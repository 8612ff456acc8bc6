// The cloud-account panels and dialogs on the real main window: what they remember, what they
// post to the logic, and what the results pushed through the window's pump make them do.
#include "CForget.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "CLoginAli.h"
#include "CLogindanale.h"
#include "CRegistered.h"
#include "MainWindowRig.h"
#include "MessageView.h"
#include "ModalAnswer.h"
#include "NotifyMessages.h"
#include "StoredSecret.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Looks through the whole widget subtree by object name and type. findChild() returns null when
// nothing matches, and the callers use the result without a check, so a renamed widget shows up as
// a crash in the test.
template <class T>
T* Child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

// The logic's side: the login module records the cloud notifications that reach it.
MainWindowRig::Modules RecordingLoginModule(RecordingModule*& module)
{
    // The caller's pointer is filled when the rig's constructor builds the hub, not when this list
    // is made, so the variable has to outlive that call. A list that is not empty also keeps the
    // rig from adding its default configuration module.
    return {{MODULE_LOGINDEVICE, [&module](CProcessBase* router) {
                 module = new RecordingModule(MODULE_LOGINDEVICE, router);
                 return module;
             }}};
}

// The meaning of the two numbers depends on the message: the Ali login result carries a success
// flag and an error code, the Dana results carry just an error, with 0 for success.
Inner_Msg_t Result(int msgId, int value, int extra = 0)
{
    Inner_Msg_t message = MainWindowRig::Notify(msgId);
    WriteMsg(CloudAnswerMsg{value, extra}, message);
    return message;
}

// Opens the file anew on each call, at the path of the current context, so a rig has to be alive.
QString ConfigText(const QString& group, const QString& key)
{
    return CIniFile(CGlobalContext::GetInstance()->ConfigFilePath()).Text(group, key);
}

bool ConfigHas(const QString& group, const QString& key)
{
    return CIniFile(CGlobalContext::GetInstance()->ConfigFilePath()).Contains(group, key);
}

void WriteConfig(const QString& group, const QMap<QString, QVariant>& values)
{
    CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        config.SetValue(group, it.key(), it.value());
    // The panels read the file through objects of their own, so the values are written out before
    // this one goes.
    config.Sync();
}

// setText() replaces the whole content and does not emit textEdited(), unlike real typing.
void Type(QWidget& panel, const QString& account, const QString& password)
{
    Child<QLineEdit>(panel, "lineUserName")->setText(account);
    Child<QLineEdit>(panel, "linePassword")->setText(password);
}
} // namespace

// Each test builds its rig first and its panel afterwards. Locals are destroyed in reverse order,
// so the panel is gone before the rig takes down the window and the context. Clicks on a panel are
// checked in the login module's log; answers are simulated by pushing results into the rig, which
// delivers them through the window's pump.
class tst_CloudPanels : public QObject
{
    Q_OBJECT
private slots:
    void rememberedFields_data();
    void rememberedFields();
    void loginRemembersOnlyWhatIsChecked_data();
    void loginRemembersOnlyWhatIsChecked();
    void fieldChecksPostNothing_data();
    void fieldChecksPostNothing();
    void aliResults_data();
    void aliResults();
    void danaResults_data();
    void danaResults();
    void unansweredLoginTimesOut();
    void codeButtonWaitsForSuccess();
    void confirmationClosesAtOnce_data();
    void confirmationClosesAtOnce();
};

void tst_CloudPanels::rememberedFields_data()
{
    QTest::addColumn<int>("rememberUser");
    QTest::addColumn<int>("rememberPass");
    QTest::addColumn<QString>("storedPass");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    const QString sealed = EncodeStoredSecret("s3cret");
    // Name and password are in the file in every row; the two flags alone decide what the fields
    // show.
    QTest::newRow("nothing remembered") << 0 << 0 << sealed << "" << "";
    QTest::newRow("name only") << 1 << 0 << sealed << "me@example.org" << "";
    QTest::newRow("password only") << 0 << 1 << sealed << "" << "s3cret";
    QTest::newRow("both") << 1 << 1 << sealed << "me@example.org" << "s3cret";
    // The stored password is not sealed here, and the panel has to show it as it stands.
    QTest::newRow("plain password of an older file") << 1 << 1 << "s3cret" << "me@example.org" << "s3cret";
}

void tst_CloudPanels::rememberedFields()
{
    QFETCH(int, rememberUser);
    QFETCH(int, rememberPass);
    QFETCH(QString, storedPass);
    QFETCH(QString, account);
    QFETCH(QString, password);
    MainWindowRig rig;
    // Both panels keep the same four keys, each in its own group, so one set of values serves the
    // two.
    for (const char* group : {"DanaP2P", "AliP2P"}) {
        WriteConfig(group, {{"IsRememberUser", rememberUser},
                            {"StrRememberUser", "me@example.org"},
                            {"IsRememberPass", rememberPass},
                            {"StrRememberPass", storedPass}});
    }
    // Built only once the file is written: the fields are checked right after construction, with
    // nothing in between that would load them again.
    CLogindanale danale;
    CLoginAli ali;
    for (QWidget* panel : {static_cast<QWidget*>(&danale), static_cast<QWidget*>(&ali)}) {
        QCOMPARE(Child<QLineEdit>(*panel, "lineUserName")->text(), account);
        QCOMPARE(Child<QLineEdit>(*panel, "linePassword")->text(), password);
        QCOMPARE(Child<QCheckBox>(*panel, "checkRemember")->isChecked(), rememberUser != 0);
        // The box named checkAutoLogin reflects the IsRememberPass flag.
        QCOMPARE(Child<QCheckBox>(*panel, "checkAutoLogin")->isChecked(), rememberPass != 0);
    }
}

void tst_CloudPanels::loginRemembersOnlyWhatIsChecked_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("pass");
    QTest::newRow("neither") << false << false;
    QTest::newRow("name") << true << false;
    QTest::newRow("both") << true << true;
}

void tst_CloudPanels::loginRemembersOnlyWhatIsChecked()
{
    QFETCH(bool, user);
    QFETCH(bool, pass);
    RecordingModule* login = nullptr;
    MainWindowRig rig({}, RecordingLoginModule(login));
    // Old values are planted so that an unchecked box has something to remove: the checks below
    // want the key gone, not merely left unchanged.
    WriteConfig("AliP2P", {{"StrRememberUser", "old"}, {"StrRememberPass", "old"}});
    CLoginAli ali;
    Type(ali, "me", "s3cret");
    Child<QCheckBox>(ali, "checkRemember")->setChecked(user);
    Child<QCheckBox>(ali, "checkAutoLogin")->setChecked(pass);
    QTest::mouseClick(Child<QPushButton>(ali, "butLogin"), Qt::LeftButton);

    QCOMPARE(ConfigText("AliP2P", "IsRememberUser"), QString(user ? "1" : "0"));
    QCOMPARE(ConfigText("AliP2P", "IsRememberPass"), QString(pass ? "1" : "0"));
    QCOMPARE(ConfigHas("AliP2P", "StrRememberUser"), user);
    QCOMPARE(ConfigHas("AliP2P", "StrRememberPass"), pass);
    if (pass) {
        // The file must not hold the password as typed, yet decoding the stored text has to give
        // it back.
        QVERIFY(ConfigText("AliP2P", "StrRememberPass") != "s3cret");
        QCOMPARE(DecodeStoredSecret(ConfigText("AliP2P", "StrRememberPass")), QString("s3cret"));
    }
    // The post reaches the module through the hub, so the test waits for it; front() on an empty
    // log would be undefined.
    QVERIFY(login->log.WaitForCount(1));
    const Inner_Msg_Envelope_t posted = login->log.Entries().front().envelope;
    QCOMPARE(posted.nMsgId, int(MSG_CLOUD_ALI_LOGIN));
    QCOMPARE(posted.nMsgType, int(INNER_MSG_NOTIFY));
    QCOMPARE(QString::fromUtf8(posted.szText1), QString("me"));
    QCOMPARE(QString::fromUtf8(posted.szText2), QString("s3cret"));
    // No result has been pushed, so the panel is still locked, waiting for its answer.
    QVERIFY(!ali.isEnabled());
}

void tst_CloudPanels::fieldChecksPostNothing_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no account") << "" << "pw" << "Account cannot be empty, please enter";
    QTest::newRow("no password") << "me" << "" << "Password cannot be empty, please enter";
    // The limit counts UTF-8 bytes, not characters: U+00E9 takes two bytes, so 128 of them make
    // 256, one over the limit.
    QTest::newRow("account over 255 bytes") << QString(128, QChar(0x00e9)) << "pw" << "Device.The entry is too long!";
    QTest::newRow("password over 255 bytes") << "me" << QString(256, 'p') << "Device.The entry is too long!";
}

void tst_CloudPanels::fieldChecksPostNothing()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);
    RecordingModule* login = nullptr;
    MainWindowRig rig({}, RecordingLoginModule(login));
    CLogindanale danale;
    // Has to exist before the click, as it collects the texts of the boxes that the click brings
    // up.
    MessageBoxAnswer boxes;
    Type(danale, account, password);
    QTest::mouseClick(Child<QPushButton>(danale, "butLogin"), Qt::LeftButton);
    QCOMPARE(boxes.texts, QStringList{TranslateKey(message)});
    QVERIFY(danale.isEnabled());
    // A refused login must not touch the remembered settings either; the new tree has no such key
    // to begin with.
    QVERIFY(!ConfigHas("DanaP2P", "IsRememberUser"));
    // Lets events run until a marker has passed the window's pump, so that the log is not looked
    // at straight after the click.
    QVERIFY(rig.WaitDispatched());
    QVERIFY(login->log.Entries().empty());
}

void tst_CloudPanels::aliResults_data()
{
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("successes");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("logged in") << 1 << 0 << 1 << QStringList();
    // With the flag at 0 the code picks the message: -3 is reported as a refusal, 0 as a network
    // error.
    QTest::newRow("refused by the cloud") << 0 << -3 << 0
                                          << QStringList{TranslateKey("Login.Login failed-invalid user name or password!")};
    QTest::newRow("cloud not reached") << 0 << 0 << 0 << QStringList{TranslateKey("Network error")};
}

void tst_CloudPanels::aliResults()
{
    QFETCH(int, ok);
    QFETCH(int, code);
    QFETCH(int, successes);
    QFETCH(QStringList, messages);
    RecordingModule* login = nullptr;
    MainWindowRig rig({}, RecordingLoginModule(login));
    CLoginAli ali;
    QSignalSpy success(&ali, &CLoginAli::sig_LoginSuccess);
    MessageBoxAnswer boxes;
    Type(ali, "me", "s3cret");
    QTest::mouseClick(Child<QPushButton>(ali, "butLogin"), Qt::LeftButton);
    // Makes the wait below meaningful: the panel is locked now, so its being enabled again shows
    // that the result was handled.
    QVERIFY(!ali.isEnabled());

    rig.Push(Result(MSG_NOTIFY_ALI_LOGIN, ok, code));
    QTRY_VERIFY_WITH_TIMEOUT(ali.isEnabled(), 10000);
    QCOMPARE(success.size(), successes);
    QCOMPARE(boxes.texts, messages);
}

void tst_CloudPanels::danaResults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("messages");
    // The failing rows all use -7, and the expected text comes from the same lookup for that code.
    const QStringList failure{CGlobalContext::GetCloudErrorText(-7)};
    QTest::newRow("19 login") << 19 << 0 << QStringList{"sig_LoginSuccess"} << QStringList();
    QTest::newRow("19 login failed") << 19 << -7 << QStringList() << failure;
    QTest::newRow("20 registration code") << 20 << 0 << QStringList{"sig_code"} << QStringList();
    QTest::newRow("20 registration code failed") << 20 << -7 << QStringList() << failure;
    QTest::newRow("21 registered") << 21 << 0 << QStringList()
                                   << QStringList{TranslateKey("Device.User Registered success")};
    QTest::newRow("21 registration failed") << 21 << -7 << QStringList() << failure;
    // Shares its signal with 20: registration and password recovery both end their code request in
    // sig_code.
    QTest::newRow("22 recovery code") << 22 << 0 << QStringList{"sig_code"} << QStringList();
    QTest::newRow("23 password recovered") << 23 << 0 << QStringList()
                                           << QStringList{TranslateKey("Device.Retrieve password success")};
    QTest::newRow("23 recovery failed") << 23 << -7 << QStringList() << failure;
    QTest::newRow("24 device added") << 24 << 0 << QStringList{"sig_updataTable"} << QStringList();
    QTest::newRow("24 adding failed") << 24 << -7 << QStringList() << failure;
    QTest::newRow("25 device deleted") << 25 << 0 << QStringList{"sig_updataTable"} << QStringList();
    // Success of 26 and 27 is silent, with neither a signal nor a box; only a failure is reported.
    QTest::newRow("26 device edited") << 26 << 0 << QStringList() << QStringList();
    QTest::newRow("26 editing failed") << 26 << -7 << QStringList() << failure;
    QTest::newRow("27 device shared") << 27 << 0 << QStringList() << QStringList();
    QTest::newRow("27 sharing failed") << 27 << -7 << QStringList() << failure;
}

void tst_CloudPanels::danaResults()
{
    QFETCH(int, type);
    QFETCH(int, error);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, messages);
    MainWindowRig rig;
    CLogindanale danale;
    QStringList seen;
    connect(&danale, &CLogindanale::sig_LoginSuccess, this, [&seen] { seen << "sig_LoginSuccess"; });
    connect(&danale, &CLogindanale::sig_code, this, [&seen] { seen << "sig_code"; });
    connect(&danale, &CLogindanale::sig_updataTable, this, [&seen] { seen << "sig_updataTable"; });
    MessageBoxAnswer boxes;
    rig.Push(Result(type, error));
    // Needed for the silent rows: they expect 0 reactions, so the wait below would pass at once,
    // before the result was even dispatched.
    QVERIFY(rig.WaitDispatched());
    // Waits on the sum of signals and boxes, since a row may expect either; the two comparisons
    // after it tell which one came.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size() + boxes.texts.size(), emitted.size() + messages.size(), 10000);
    QCOMPARE(seen, emitted);
    QCOMPARE(boxes.texts, messages);
    QVERIFY(danale.isEnabled());
}

void tst_CloudPanels::unansweredLoginTimesOut()
{
    RecordingModule* login = nullptr;
    MainWindowRig rig({}, RecordingLoginModule(login));
    CLogindanale danale;
    // Set before the click that starts the login, and short enough to expire well within the ten
    // seconds waited below. Nothing pushes a result in the meantime, so the time-out alone can
    // enable the panel.
    danale.SetAnswerTimeout(200);
    MessageBoxAnswer boxes;
    Type(danale, "me", "s3cret");
    QTest::mouseClick(Child<QPushButton>(danale, "butLogin"), Qt::LeftButton);
    QVERIFY(!danale.isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(danale.isEnabled(), 10000);
    QCOMPARE(boxes.texts, QStringList{TranslateKey("Network error")});
    // A result arriving after the time-out changes nothing more.
    rig.Push(Result(19, -7));
    QVERIFY(rig.WaitDispatched());
    // The late failure still brings up a box of its own, so the count goes from 1 to 2, while the
    // panel stays enabled.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, 10000);
    QVERIFY(danale.isEnabled());
}

void tst_CloudPanels::codeButtonWaitsForSuccess()
{
    RecordingModule* login = nullptr;
    MainWindowRig rig({}, RecordingLoginModule(login));
    CLogindanale danale;
    MessageBoxAnswer boxes;
    QList<bool> enabled;
    // Runs while the registration dialog is open and has to close it at the end, which the Cancel
    // click does. It notes the button's state after each of four steps, and the list is compared
    // once the dialog is gone.
    ModalAnswer<CRegistered> registration([&](CRegistered* dialog) {
        auto* getCode = Child<QPushButton>(*dialog, "btnGetcode");
        // The phone field is still empty, so this click ends in a box and sends no request; the
        // button stays enabled.
        QTest::mouseClick(getCode, Qt::LeftButton);
        enabled << getCode->isEnabled();
        Child<QLineEdit>(*dialog, "linePhone")->setText("me@example.org");
        QTest::mouseClick(getCode, Qt::LeftButton);
        enabled << getCode->isEnabled();
        // A failed request: the panel reports it, the button stays disabled.
        rig.Push(Result(20, -7));
        // The second box is the failure text; the first came from the click with the empty field.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, 10000);
        enabled << getCode->isEnabled();
        rig.Push(Result(20, 0));
        QTRY_VERIFY_WITH_TIMEOUT(getCode->isEnabled(), 10000);
        enabled << getCode->isEnabled();
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(danale, "butInitialization"), Qt::LeftButton);
    QCOMPARE(registration.Count(), 1);
    // In order: refused for the empty field, request sent, request failed, request succeeded.
    QCOMPARE(enabled, (QList<bool>{true, false, false, true}));
    QCOMPARE(boxes.texts,
             (QStringList{TranslateKey("phone/email can not be empty"), CGlobalContext::GetCloudErrorText(-7)}));
    QVERIFY(login->log.WaitForCount(1));
    // Exactly one id: the click with the empty field must not have posted anything.
    QCOMPARE(login->log.Ids(), std::vector<int>{MSG_CLOUD_REGISTER});
    QCOMPARE(QString::fromUtf8(login->log.Entries().front().envelope.szText1), QString("me@example.org"));
}

void tst_CloudPanels::confirmationClosesAtOnce_data()
{
    QTest::addColumn<bool>("registration");
    QTest::newRow("registration") << true;
    QTest::newRow("password recovery") << false;
}

void tst_CloudPanels::confirmationClosesAtOnce()
{
    QFETCH(bool, registration);
    RecordingModule* login = nullptr;
    MainWindowRig rig({}, RecordingLoginModule(login));
    CLogindanale danale;
    MessageBoxAnswer boxes;
    // Walks through the checks one at a time. The first OK lacks the code and the second the
    // password, so each brings up a box and leaves the dialog open; the third has every field and
    // posts. No cloud result is pushed, so the dialog has to close on that click alone.
    const auto answer = [](CloudAccountDialog* dialog) {
        Child<QLineEdit>(*dialog, "linePhone")->setText("me@example.org");
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnOK"), Qt::LeftButton);
        Child<QLineEdit>(*dialog, "lineCode")->setText("4711");
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnOK"), Qt::LeftButton);
        Child<QLineEdit>(*dialog, "linePassword")->setText("n3w");
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnOK"), Qt::LeftButton);
    };
    // Both dialogs are handled through CloudAccountDialog and use the same widget names, so one
    // answer serves registration and recovery.
    ModalAnswer<CloudAccountDialog> dialogs(answer);
    QTest::mouseClick(Child<QPushButton>(danale, registration ? "butInitialization" : "butForget"), Qt::LeftButton);
    QCOMPARE(dialogs.Count(), 1);
    QCOMPARE(boxes.texts, (QStringList{TranslateKey("verification code can not be empty"),
                                       TranslateKey("password can not be empty")}));
    QVERIFY(login->log.WaitForCount(1));
    const Inner_Msg_Envelope_t posted = login->log.Entries().front().envelope;
    // The two dialogs differ in the message id alone; account, password and code travel in the
    // same three text fields, the code last although it is entered before the password.
    QCOMPARE(posted.nMsgId, int(registration ? MSG_CLOUD_REG_CHECK : MSG_CLOUD_FORGET_PWD_CHECK));
    QCOMPARE(QString::fromUtf8(posted.szText1), QString("me@example.org"));
    QCOMPARE(QString::fromUtf8(posted.szText2), QString("n3w"));
    QCOMPARE(QString::fromUtf8(posted.szText3), QString("4711"));
}

QTEST_MAIN(tst_CloudPanels)
#include "tst_cloudpanels.moc"
