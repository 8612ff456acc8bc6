// The group name dialog with the main window on a throw-away organisation folder and view file:
// organisation groups and view groups added, renamed and refused, Save and Continue, and the
// organisation tree's two callers.

#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "COrganizationswnd.h"
#include "CVideoGroupAddDialog.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"
#include "XMLViewInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Expected hints are looked up by key, so the comparisons do not tie the tests to the wording of
// one language.
QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Most tests never show the dialog, so isVisible() would be false for the label whatever its
// state. isVisibleTo() asks whether it would appear if the dialog were shown. A hidden label gives
// an empty string, which the tests read as "no hint".
QString Hint(CVideoGroupAddDialog& dialog)
{
    auto* const hint = dialog.findChild<QLabel*>(QStringLiteral("labHint"));
    return hint->isVisibleTo(&dialog) ? hint->text() : QString();
}

void Type(CVideoGroupAddDialog& dialog, const QString& text)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->setText(text);
}

// click() runs the connected slots before it returns, so callers can check the result on the next
// line. It does nothing on a disabled button.
void Press(CVideoGroupAddDialog& dialog, const char* button)
{
    dialog.findChild<QPushButton*>(QLatin1String(button))->click();
}

// Reads the name back from the data centre instead of the dialog. A failed lookup gives an empty
// string, so a comparison with a real name fails without reading an unfilled ORGINFO.
QString OrgName(int orgId)
{
    ORGINFO org;
    if (CDataCenter::GetInstance()->GetOrg(orgId, &org) != 0)
        return QString();
    return QString::fromUtf8(FixedText(org.OrgName));
}

// The tests take a result above zero as "the group exists".
int OrgId(const QString& name)
{
    return CDataCenter::GetInstance()->GetOrgIdByName(name.toUtf8().constData());
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// starts with its own rig. The tests drive the dialog either directly through SaveNew() and
// SaveRename() or through its buttons, then check the stored data and the signals instead of the
// dialog's word alone.
class tst_VideoGroupAddDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyName_data();
    void emptyName();
    void addOrgGroup();
    void duplicateOrgName_data();
    void duplicateOrgName();
    void nameBytes_data();
    void nameBytes();
    void saveAndContinue();
    void renameOrgGroup();
    void renameGoneGroup();
    void viewGroups();
    void renameView();
    void treeCallers();

private:
    int AddOrg(const char* name);

    std::unique_ptr<MainWindowRig> m_rig;
    // Lives as long as the test object, unlike the rig, so init() has to clear the view file in
    // it.
    QTemporaryDir m_views;
};

void tst_VideoGroupAddDialog::init()
{
    m_rig = std::make_unique<MainWindowRig>();
    m_rig->Context()->currentUser = QStringLiteral("admin");
    m_rig->Context()->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    // The folder outlasts the rig, so groups stored by an earlier test would otherwise turn up in
    // the exact lists that viewGroups() compares. On the first run there is no file and the failed
    // removal is harmless.
    QFile::remove(m_views.filePath(QStringLiteral("viewinfo.xml")));
    m_rig->Context()->m_strViewFilePath = m_views.filePath(QStringLiteral("viewinfo.xml"));
}

void tst_VideoGroupAddDialog::cleanup()
{
    // Assigning a new rig in init() would build it before destroying the old one. Resetting here
    // keeps two rigs from existing at once.
    m_rig.reset();
}

// Sets up a group through the main window, without the dialog under test. The id is found by name
// afterwards, and the name is read as Latin-1 for that, so callers that use the id pass plain
// ASCII.
int tst_VideoGroupAddDialog::AddOrg(const char* name)
{
    ORGINFO org;
    CopyFixedText(org.OrgName, name);
    m_rig->Window()->AddGroupOrg(org);
    return OrgId(QLatin1String(name));
}

void tst_VideoGroupAddDialog::emptyName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("rename");
    QTest::newRow("organisation group") << 0 << false;
    QTest::newRow("view group") << 1 << false;
    QTest::newRow("organisation rename") << 0 << true;
    QTest::newRow("view rename") << 2 << true;
}

void tst_VideoGroupAddDialog::emptyName()
{
    QFETCH(int, type);
    QFETCH(bool, rename);
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupType(type);
    if (rename)
        dialog.SetRenameMode();
    // No text was typed and the rename rows set no m_lID, so the hint must come from the empty
    // name and not from a missing target. The row "view rename", for example, calls SaveRename()
    // with type 2.
    QVERIFY(rename ? !dialog.SaveRename() : !dialog.SaveNew());
    QCOMPARE(Hint(dialog), Tr("LiveView.Place input a Groud Name."));
}

// SetGroupType() is not called, so this also fixes the organisation group as the dialog's default
// type.
void tst_VideoGroupAddDialog::addOrgGroup()
{
    CVideoGroupAddDialog dialog(nullptr);
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddGroupOrg);
    Type(dialog, QStringLiteral("Yard"));
    QVERIFY(dialog.SaveNew());
    QCOMPARE(added.count(), 1);
    // The signal's first argument carries the new group's id. The count check above leaves the
    // test on a mismatch, so at(0) is not reached with an empty spy.
    const int id = int(added.at(0).at(0).toLongLong());
    QCOMPARE(OrgName(id), QStringLiteral("Yard"));
    ORGINFO org;
    QCOMPARE(CDataCenter::GetInstance()->GetOrg(id, &org), 0);
    QCOMPARE(org.OrgID, 0);
}

void tst_VideoGroupAddDialog::duplicateOrgName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a group") << QStringLiteral("Yard");
    QTest::newRow("a cloud account's group") << Tr("danale");
}

void tst_VideoGroupAddDialog::duplicateOrgName()
{
    QFETCH(QString, name);
    AddOrg("Yard");
    AddOrg(Tr("danale").toUtf8().constData());
    CVideoGroupAddDialog dialog(nullptr);
    // Created after both AddOrg() calls, so signals from the setup cannot get into the count.
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddGroupOrg);
    Type(dialog, name);
    QVERIFY(!dialog.SaveNew());
    QCOMPARE(Hint(dialog), Tr("LiveView.Groud name existed."));
    QCOMPARE(added.count(), 0);
    // Renaming another group to it is refused too.
    const int other = AddOrg("Gate");
    // The same dialog is switched over and nothing is typed again. Only the mode and the target
    // group change before the second attempt.
    dialog.SetRenameMode();
    dialog.m_lID = other;
    QVERIFY(!dialog.SaveRename());
    QCOMPARE(OrgName(other), QStringLiteral("Gate"));
}

void tst_VideoGroupAddDialog::nameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    // The limit counts UTF-8 bytes: 63 are accepted and 64 refused.
    QTest::newRow("63 bytes") << QString(63, QLatin1Char('a')) << true;
    QTest::newRow("64 bytes") << QString(64, QLatin1Char('a')) << false;
    // 21 characters of three bytes each.
    QTest::newRow("63 bytes of UTF-8") << QString(21, QChar(0x4E2D)) << true;
    // Only 22 characters, but 22 * 3 = 66 bytes, so a check on the character count would wrongly
    // accept this name.
    QTest::newRow("66 bytes of UTF-8") << QString(22, QChar(0x4E2D)) << false;
}

void tst_VideoGroupAddDialog::nameBytes()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    CVideoGroupAddDialog dialog(nullptr);
    Type(dialog, name);
    QCOMPARE(dialog.SaveNew(), taken);
    // One flag gives all three expectations: an accepted name has an id and no hint, a refused one
    // has no id and the length hint.
    QCOMPARE(OrgId(name) > 0, taken);
    QCOMPARE(Hint(dialog), taken ? QString() : Tr("LiveView.Groud name is too long."));
}

void tst_VideoGroupAddDialog::saveAndContinue()
{
    CVideoGroupAddDialog dialog(nullptr);
    // The test tells a closed dialog from an open one by isVisible(), which means nothing unless
    // the dialog was shown first.
    dialog.show();
    auto* const edit = dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"));
    Press(dialog, "btnSaveContinue");
    QCOMPARE(Hint(dialog), Tr("LiveView.Place input a Groud Name."));
    QVERIFY(edit->text().isEmpty());
    Type(dialog, QStringLiteral("North"));
    Press(dialog, "btnSaveContinue");
    Type(dialog, QStringLiteral("South"));
    Press(dialog, "btnSaveContinue");
    // A successful save empties the field for the next name and leaves the dialog open.
    QVERIFY(edit->text().isEmpty());
    QVERIFY(dialog.isVisible());
    QVERIFY(OrgId(QStringLiteral("North")) > 0);
    QVERIFY(OrgId(QStringLiteral("South")) > 0);
    // OK adds the last one and closes.
    Type(dialog, QStringLiteral("East"));
    Press(dialog, "btnOk");
    QVERIFY(!dialog.isVisible());
    QVERIFY(OrgId(QStringLiteral("East")) > 0);
}

void tst_VideoGroupAddDialog::renameOrgGroup()
{
    const int yard = AddOrg("Yard");
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetRenameMode();
    dialog.m_lID = yard;
    // isHidden() reports the button's own state. isVisible() would be false for every child here,
    // because the dialog is not shown.
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("btnSaveContinue"))->isHidden());
    QSignalSpy edited(m_rig->Window(), &FatherTabWidget::sig_EditGroupOrg);
    // Its own name again is no duplicate.
    Type(dialog, QStringLiteral("Yard"));
    QVERIFY(dialog.SaveRename());
    Type(dialog, QStringLiteral("Back yard"));
    QVERIFY(dialog.SaveRename());
    // Saving the unchanged name counts as an edit as well: one signal for "Yard" and one for "Back
    // yard".
    QCOMPARE(edited.count(), 2);
    QCOMPARE(OrgName(yard), QStringLiteral("Back yard"));
}

void tst_VideoGroupAddDialog::renameGoneGroup()
{
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetRenameMode();
    // No group is added on this fresh rig, so the id has no group behind it.
    dialog.m_lID = 99;
    dialog.show();
    Type(dialog, QStringLiteral("Gone"));
    Press(dialog, "btnOk");
    QVERIFY(dialog.isVisible());
    // The failed rename keeps the dialog open but shows no hint, since the name itself passed the
    // checks.
    QCOMPARE(Hint(dialog), QString());
}

void tst_VideoGroupAddDialog::viewGroups()
{
    QSignalSpy windowUpdates(m_rig->Window(), &FatherTabWidget::sig_updateView);
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupType(CVideoGroupAddDialog::VIEW_GROUP);
    // Relays the dialog's signal through the window's signal of the same name, where the spy
    // listens.
    connect(&dialog, &CVideoGroupAddDialog::sig_updateView, m_rig->Window(), &FatherTabWidget::sig_updateView);
    Type(dialog, QStringLiteral("Lobby"));
    QVERIFY(dialog.SaveNew());
    Type(dialog, QStringLiteral("Roof"));
    QVERIFY(dialog.SaveNew());
    Type(dialog, QStringLiteral("Lobby"));
    QVERIFY(!dialog.SaveNew());
    QCOMPARE(Hint(dialog), Tr("LiveView.Groud name existed."));
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    // QMap returns values in key order, so this also expects the first group's id to sort before
    // the second's.
    QCOMPARE(groups.values(), (QStringList{QStringLiteral("Lobby"), QStringLiteral("Roof")}));
    // Two saves succeeded. The refused third one must not announce an update.
    QCOMPARE(windowUpdates.count(), 2);

    // Renaming to an existing name is accepted.
    CVideoGroupAddDialog rename(nullptr);
    rename.SetGroupType(CVideoGroupAddDialog::VIEW_GROUP);
    rename.SetRenameMode();
    // The file's ids are text while m_lID is a number, hence the conversion.
    rename.m_lID = groups.key(QStringLiteral("Roof")).toInt();
    Type(rename, QStringLiteral("Lobby"));
    QVERIFY(rename.SaveRename());
    groups.clear();
    XMLViewInfo::GetGroups(groups);
    QCOMPARE(groups.values(), (QStringList{QStringLiteral("Lobby"), QStringLiteral("Lobby")}));
}

void tst_VideoGroupAddDialog::renameView()
{
    XMLViewInfo::AddGroup(QStringLiteral("Lobby"));
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    VIEWINFO view;
    // init() removed the view file, so the group just added is the only one and firstKey() is its
    // id.
    view.Groudid = groups.firstKey();
    view.Name = QStringLiteral("Doors");
    view.ScreenNumber = QStringLiteral("4");
    XMLViewInfo::AddView(view);
    QMap<QString, QString> views;
    XMLViewInfo::GetViewsOfGroup(groups.firstKey(), views);
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupType(CVideoGroupAddDialog::VIEW);
    dialog.SetRenameMode();
    dialog.m_lID = views.firstKey().toInt();
    QSignalSpy updates(&dialog, &CVideoGroupAddDialog::sig_updateView);
    Type(dialog, QStringLiteral("Gates"));
    QVERIFY(dialog.SaveRename());
    QCOMPARE(updates.count(), 1);
    views.clear();
    XMLViewInfo::GetViewsOfGroup(groups.firstKey(), views);
    QCOMPARE(views.values(), QStringList{QStringLiteral("Gates")});
}

void tst_VideoGroupAddDialog::treeCallers()
{
    const int yard = AddOrg("Yard");
    COrganizationswnd tree(0, nullptr);
    QStringList seen;
    // Has to exist before the menu actions run, because it answers the dialogs they open. The same
    // callback serves both and picks the name by the dialog's mode.
    ModalAnswer<CVideoGroupAddDialog> answer([&seen](CVideoGroupAddDialog* dialog) {
        // Records how the tree set the dialog up before anything is typed. With a yard id of 5,
        // the two entries would be "0 1 0" for adding and "0 0 5" for editing.
        seen << QStringLiteral("%1 %2 %3").arg(dialog->m_nGroupType).arg(dialog->m_bAddMode).arg(dialog->m_lID);
        const bool added = dialog->m_bAddMode;
        Type(*dialog, added ? QStringLiteral("Gate") : QStringLiteral("Back yard"));
        Press(*dialog, "btnOk");
    });
    tree.RunMenuAction(COrganizationswnd::MENU_ADD_GROUP);
    // The edit action takes its target from the current item.
    tree.Tree()->setCurrentItem(tree.GroupItem(yard));
    tree.RunMenuAction(COrganizationswnd::MENU_EDIT_GROUP);
    QCOMPARE(seen, (QStringList{QStringLiteral("0 1 0"), QStringLiteral("0 0 %1").arg(yard)}));
    const int gate = OrgId(QStringLiteral("Gate"));
    QVERIFY(gate > 0);
    // The test asks for no reload, so the tree has to pick up the added and the renamed group on
    // its own.
    QVERIFY(tree.GroupItem(gate));
    QCOMPARE(tree.GroupItem(yard)->text(0), QStringLiteral("Back yard"));
}

// QTEST_MAIN supplies the application object the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_VideoGroupAddDialog)
#include "tst_videogroupadddialog.moc"
