// The application's commands of daily sheets: the loading command and the
// journal's load into a folder run the loading wizard modally with their
// folder. The stencil command, which asks where to save, is driven through
// the main window in test_user_paths_sheets.
#include "app/command_ids.h"
#include "app/tests/app_shell_fixture.h"
#include "diary/diary_journal.h"
#include "diary/xml_load.h"
#include "framework/widgets/cmd_target.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/pages/tab.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

class TestSheetCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    AppShellFixture m_shell;
    // Holds the text of each question the program asks; initTestCase answers every one of them
    // yes.
    QStringList m_messages;

    // Runs the command as the menu does; answers the wizard it showed
    // modally ("" when none) and the folder it was made for.
    QString Wizard(const std::function<void()>& run, qint64* folder, QString* folderName) {
        // Holds the class name of the last modal dialog the run showed, and stays empty if none
        // was shown.
        QString shown;
        // The driver gets each dialog the command opens modally; the folder id and the text of the
        // «folder» line edit are read only from a CXMLLoad wizard.
        SetModalDriver([&](QDialog* dialog) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            if (auto* wizard = qobject_cast<CXMLLoad*>(dialog)) {
                *folder = wizard->Folder();
                *folderName = wizard->findChild<QLineEdit*>(QStringLiteral("folder"))->text();
            }
        });
        run();
        // The driver captures this call's locals by reference, so it is removed before they go out
        // of scope.
        SetModalDriver({});
        return shown;
    }

private slots:
    void initTestCase() {
        // TMPDIR points into the test's temporary directory, so temporary files made by the
        // commands stay inside it.
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
        QString error;
        QVERIFY2(m_shell.Open(m_dir.path(), QStringLiteral("sheetcmd"), OneProjectConfiguration(),
                              &error,
                              [](SchemaTestDatabase& db) {
                                  db.Exec(QStringLiteral(
                                      "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,"
                                      "nDirType,nType,bHidden,nSpecFlags) "
                                      "VALUES (1,0,0,'Пункт 1',1,1,0,0),(5,0,0,'Иванова',2,0,0,0),"
                                      "(9,0,0,'Шприц',3,65537,0,0)"));
                                  // Report 900 is a folder (bIsFolder=1) whose caption «Март» is
                                  // the folder name the journal's load must pass to the wizard.
                                  db.Exec(QStringLiteral(
                                      "INSERT INTO dailyreport (ROWID,cComment,bIsFolder,nGroupID,"
                                      "nRegionDataID) VALUES (900,'Март',1,0,0)"));
                              }),
                 qPrintable(error));
        // Registers the application's commands, so that CxAppCommands::OnCmdMsg can handle
        // ID_SHEET_LOAD.
        m_shell.App().RegisterAppCommands();
        SetMessageAnswerer([this](CxAskKind, const QString& text) {
            m_messages << text;
            return int(IDYES);
        });
    }
    void cleanupTestCase() {
        SetMessageAnswerer({});
        SetExternalOpener({});
        m_shell.Close();
    }
    void init() {
        m_messages.clear();
        // Each test starts with no recorded questions and no application queries left queued by an
        // earlier one.
        CTarvikApp::TakeAppQueries();
    }

    void loadingRunsTheWizardWithItsFolder() {
        qint64 folder = -1;
        QString name;
        // The menu's loading command has no folder to give, so the wizard is made for folder 0 and
        // shows «Папка не задана».
        QCOMPARE(Wizard([] { QVERIFY(CxAppCommands::OnCmdMsg(ID_SHEET_LOAD, nullptr)); }, &folder,
                        &name),
                 QStringLiteral("CXMLLoad"));
        QCOMPARE(folder, 0);
        QCOMPARE(name, QStringLiteral("Папка не задана"));

        // The journal's load into the folder it shows.
        QVERIFY(CxDocManager::Instance()->ProcessAddress(QStringLiteral("opendoc:CJDiaryMain")));
        auto* journal = qobject_cast<CJDiaryMain*>(CxDocManager::Instance()->ActiveView());
        QVERIFY(journal);
        auto* list = qobject_cast<CJDiary*>(journal->Tab()->GetTabWindow(0, false));
        // The journal list must be showing folder 900 before its load-here command is checked.
        QVERIFY(list && list->OpenFolder(900));
        CxCmdUI ui;
        // The load-here command has to be enabled while a folder is shown; otherwise it could not
        // be run from the journal.
        QVERIFY(list->CanProcessCommand(CJDiary::ID_LOAD_SHEETS_HERE, ui) && ui.enabled);
        QCOMPARE(Wizard([list] { list->OnCmdMsg(CJDiary::ID_LOAD_SHEETS_HERE, nullptr); }, &folder,
                        &name),
                 QStringLiteral("CXMLLoad"));
        QCOMPARE(folder, 900);
        QCOMPARE(name, QStringLiteral("Март"));
        // The list holds exactly one question, the confirmation naming the folder. It comes from
        // the journal's load, because the menu's loading command asks nothing before showing the
        // wizard.
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("Начать загрузку ведомостей в папку \"Март\"?")});
    }
};

QTEST_MAIN(TestSheetCommands)
#include "test_sheet_commands.moc"
