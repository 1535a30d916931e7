// Long jobs through the program's own main window, each stopped while its
// statement waits on the server (another copy of the program holds the table
// it reads): «Отмена» ends the statement on the server and the job, the
// window answers all the while, the server keeps no statement of the job, the
// files and tables are all as before, and the page and its log say it in
// Russian without a statement. Closing the wizard while the job runs asks
// first, then ends the job and the wizard.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "db/mysql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "framework/widgets/wizard/wizard_pane.h"
#include "tests/support/user_text.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace UserPath;

namespace {
// How long the server may take to let a closed session go.
constexpr int kSessionGoneMs = 5000;

void Seed(SchemaTestDatabase& db) {
    const char* statements[] = {
        "INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OWN')",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) VALUES (1,0,0,'Пункт',1,2,0,0,0),(3,0,0,'Работник',2,0,0,0,0),"
        "(4,0,0,'Шприц',3,65537,0,0,0)",
        "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,nEthnicity,"
        "nRelCount) VALUES (1,'АБВ0190Ч',1990,1,0,0,0,0)",
        "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,nWorkPlace,nGroupID,"
        "bIsFolder,nRegionDataID) VALUES (1,'2021-03-04',3,-1,-1,1,0,0,0)",
        "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,NPP,nVedID) VALUES "
        "(1,1,1,4,5,1,0)",
    };
    for (const char* s : statements)
        db.Exec(QString::fromUtf8(s));
}

// Every file under a folder (its path inside it) with a digest of its bytes.
QMap<QString, QByteArray> FolderState(const QString& folder) {
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.insert(QDir(folder).relativeFilePath(path),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return state;
}

// What one stopped run showed.
struct StoppedRun {
    bool shown = false;    // the wizard came up
    bool stopped = false;  // the job's statement was seen waiting and stopped
    bool ended = false;    // the job ended after the stop
    bool answered = false; // the window handled a queued call while the job waited
    bool succeeded = true;
    bool closed = false; // the wizard went away (closing it)
    QString status;      // the line under the bar at the end
    QString log;
};
} // namespace

class TestUserPathsJobs : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsJobs() : UserPathTest(QStringLiteral("upjobs"), Seed, Windows::Closed) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }
    ~TestUserPathsJobs() override { SetExternalOpener({}); }

private:
    // Another copy of the program, on the same database.
    std::unique_ptr<CxMySQL> Other() {
        auto other = std::make_unique<CxMySQL>();
        SQLConnectXML info = Db().Info();
        return other->Connect(&info) ? std::move(other) : nullptr;
    }
    // The session (other than the test's and the other copy's) whose
    // statement waits for the table or the rows the other copy holds; 0
    // while none.
    qint64 Waiter(CxMySQL* other) {
        CxResult res = other->Execute(QStringLiteral(
            "SELECT GREATEST((SELECT IFNULL(MAX(ID),0) FROM information_schema.PROCESSLIST WHERE "
            "DB=DATABASE() AND ID<>CONNECTION_ID() AND STATE LIKE 'Waiting for table%lock'),"
            "(SELECT IFNULL(MAX(trx_mysql_thread_id),0) FROM information_schema.INNODB_TRX "
            "WHERE trx_state='LOCK WAIT' AND trx_mysql_thread_id<>CONNECTION_ID()))"));
        return res.FetchRow() ? res.SFieldValue(0).toLongLong() : -1;
    }
    // Whether the server still has that session.
    bool SessionThere(CxMySQL* other, qint64 id) {
        CxResult res = other->Execute(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1")
                .arg(id));
        return !res.FetchRow() || res.SFieldValue(0) != QLatin1String("0");
    }

    // Starts the menu item's wizard, goes on from its pages with «Далее >»
    // (prepare may type into the first), runs it with runText and, once its
    // statement waits for the table `other` holds, presses «Отмена» (close
    // false) or closes the wizard (close true, answering the question with
    // «Да»).
    StoppedRun RunStopped(const std::function<bool()>& open, const QString& runText, CxMySQL* other,
                          bool close, const std::function<void(CWizardDlg*)>& prepare = {}) {
        StoppedRun run;
        qint64 session = 0;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            run.shown = true;
            QPointer<CWizardDlg> alive(wizard);
            if (prepare)
                prepare(wizard);
            while (wizard->NextButton()->isVisible() && Press(wizard, QStringLiteral("Далее >")))
                ;
            QTimer watch;
            // The server renews its list of transactions only when nobody
            // read it for a tenth of a second.
            watch.setInterval(250);
            connect(&watch, &QTimer::timeout, this, [&] {
                if (session != 0)
                    return;
                session = Waiter(other);
                if (session <= 0) {
                    session = 0;
                    return;
                }
                // A call queued to the window is handled while the job waits.
                QTimer::singleShot(0, this, [&] { run.answered = true; });
                QTest::qWait(50);
                run.stopped = true;
                if (close) {
                    Answers().Answer(QStringLiteral("Да"));
                    wizard->close();
                } else {
                    Press(wizard, QStringLiteral("Отмена"));
                }
            });
            watch.start();
            // Returns once the job has ended.
            Press(wizard, runText);
            watch.stop();
            if (!alive)
                return;
            run.ended = wizard->GetState() == CWizardDlg::State::Done;
            run.succeeded = wizard->Succeeded();
            run.closed = !wizard->isVisible();
            if (auto* status =
                    wizard->GetProcessorPage()->findChild<QLabel*>(QStringLiteral("WizardStatus")))
                run.status = status->text();
            run.log = wizard->GetProcessorPage()->GetLogText();
            if (!run.closed)
                Press(wizard, QStringLiteral("Готово"));
        });
        open();
        SetModalDriver({});
        Settle();
        // The job's sessions close as it ends; the server lets them go a
        // moment later. A statement still there would wait on for the table
        // the other copy holds until the end of this test.
        if (session > 0) {
            const QDeadlineTimer limit(kSessionGoneMs);
            while (SessionThere(other, session) && !limit.hasExpired())
                QTest::qWait(20);
            run.stopped = run.stopped && !SessionThere(other, session);
        }
        return run;
    }

    // Runs the job as RunStopped does while another copy holds what it
    // needs: the statement `hold` (LOCK TABLES, or a locking read, which
    // runs in a transaction of its own); lets it go after the run.
    StoppedRun RunHeld(const QString& hold, const std::function<bool()>& open,
                       const QString& runText, bool close = false,
                       const std::function<void(CWizardDlg*)>& prepare = {}) {
        std::unique_ptr<CxMySQL> other = Other();
        const bool tables = hold.startsWith(QLatin1String("LOCK TABLES"));
        if (!other || (!tables && !other->Execute(QStringLiteral("BEGIN")).isValid()) ||
            !other->Execute(hold).isValid())
            return StoppedRun();
        const StoppedRun run = RunStopped(open, runText, other.get(), close, prepare);
        static_cast<void>(
            other->Execute(tables ? QStringLiteral("UNLOCK TABLES") : QStringLiteral("ROLLBACK")));
        return run;
    }
    // The menu item's job, for RunHeld.
    StoppedRun RunHeld(const QString& hold, const QStringList& item, const QString& runText,
                       bool close = false, const std::function<void(CWizardDlg*)>& prepare = {}) {
        return RunHeld(
            hold, [this, item] { return TriggerMenu(Frame(), item); }, runText, close, prepare);
    }
    // Types the path into the wizard's chooser as a user does.
    static void TypePath(CWizardDlg* wizard, const QString& path) {
        auto* chooser = wizard->findChild<CxFileEdit*>();
        QVERIFY(chooser);
        QLineEdit* edit = chooser->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        TypeText(edit, path);
        Settle();
    }
    // Runs the menu item's wizard to its end as a user does: types the path
    // into its chooser, goes on with «Далее >», starts it with runText and
    // closes it with «Готово»; whether it succeeded.
    bool Complete(const QStringList& item, const QString& path, const QString& runText) {
        bool done = false;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypePath(wizard, path);
            done = Press(wizard, QStringLiteral("Далее >")) && Press(wizard, runText) &&
                   wizard->Succeeded();
            Press(wizard, QStringLiteral("Готово"));
        });
        const bool triggered = TriggerMenu(Frame(), item);
        SetModalDriver({});
        return triggered && done;
    }
    // Makes a backup to the path through «Создать резервную копию».
    bool Backup(const QString& path) {
        return Complete(kBackupItem, path, QStringLiteral("Создать копию")) &&
               QFileInfo::exists(path);
    }
    // The log's lines read as messages for the user.
    static QString LogFault(const QString& log, const QStringList& hidden) {
        for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
            const QString fault = UserTextFault(line, hidden);
            if (!fault.isEmpty())
                return fault;
        }
        return QString();
    }
    // Every row of the tables a package import writes, in one text.
    QString ExchangedChecksum() {
        CxResult sums = Db().Connection()->Execute(
            QStringLiteral("CHECKSUM TABLE orginf,dir,clientdata,dailyreport,dailyvisits,"
                           "cmp_loadids,dbsettings"));
        QString all;
        while (sums.FetchRow())
            all += sums.SFieldValue(0) + u'=' + sums.SFieldValue(1) + u';';
        return all;
    }
    // What a run stopped with «Отмена» while its statement waited must have
    // shown: the wizard, the statement gone from the server, the window
    // answering meanwhile, the job ended as stopped, the status and the log
    // (saying `said`) in Russian without a statement; empty when it did.
    static QString StopFault(const StoppedRun& run, const QString& said,
                             const QStringList& hidden) {
        if (!run.shown)
            return QStringLiteral("the wizard did not come up");
        if (!run.stopped)
            return QStringLiteral("no statement of the job was stopped and gone: ") + run.log;
        if (!run.answered)
            return QStringLiteral("the window did not answer while the job waited");
        if (!run.ended || run.succeeded)
            return QStringLiteral("the job did not end as stopped: ") + run.log;
        if (run.status != QStringLiteral("Прервано пользователем"))
            return QStringLiteral("status: ") + run.status;
        if (!said.isEmpty() && !run.log.contains(said))
            return QStringLiteral("the log does not say «%1»: ").arg(said) + run.log;
        return LogFault(run.log, hidden);
    }
    QString ClientsChecksum() {
        return Db().Scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(',',ROWID,cClientCode,"
                                          "nBirthYear) ORDER BY ROWID) FROM clientdata"));
    }

    const QStringList kBackupItem{QStringLiteral("Услуги"),
                                  QStringLiteral("Создать резервную копию")};
    const QStringList kRestoreItem{QStringLiteral("Услуги"),
                                   QStringLiteral("Обслуживание базы данных"),
                                   QStringLiteral("Восстановление из резевной копии")};
    QTemporaryDir m_home;

private slots:
    void init() {
        SetExternalOpener([](const QUrl&) { return true; });
    }

    void csvExportStopped_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("«Отмена»") << false;
        QTest::newRow("the wizard closed") << true;
    }
    // The export waits for the client register, which another copy holds:
    // stopped, it ends at once, and the folder keeps the files of the export
    // before, each as it was, with no file written half.
    void csvExportStopped() {
        QFETCH(bool, close);
        const QStringList item{QStringLiteral("Файл"), QStringLiteral("Экспорт"),
                               QStringLiteral("Экспорт данных в формате CSV")};
        const QString folder =
            m_home.filePath(close ? QStringLiteral("закрыт") : QStringLiteral("отмена"));
        auto chooseFolder = [&](CWizardDlg* wizard) { TypePath(wizard, folder); };
        // The export before.
        QVERIFY(Complete(item, folder, QStringLiteral("Экспортировать")));
        const QMap<QString, QByteArray> before = FolderState(folder);
        QVERIFY(before.contains(QStringLiteral("ClientData.csv")));
        // The register changes meanwhile: a file of this export would differ.
        Db().Exec(QStringLiteral("UPDATE clientdata SET nBirthYear=1991 WHERE ROWID=1"));

        const StoppedRun run = RunHeld(QStringLiteral("LOCK TABLES clientdata WRITE"), item,
                                       QStringLiteral("Экспортировать"), close, chooseFolder);
        QVERIFY(run.shown);
        QVERIFY2(run.stopped, qPrintable(run.log));
        QVERIFY(run.answered);
        QVERIFY(run.ended);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.closed, close);
        if (!close)
            QCOMPARE(run.status, QStringLiteral("Прервано пользователем"));
        QVERIFY2(run.log.contains(QStringLiteral("Экспорт прерван пользователем")),
                 qPrintable(run.log));
        const QString fault = LogFault(run.log, {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(FolderState(folder), before);
        QCOMPARE(Answers().Take().size(), close ? 1 : 0);
        QVERIFY(Answers().AllUsed());
    }

    // The backup waits for the client register, which another copy holds:
    // stopped, it ends at once, and the backup made before stays as it was,
    // with nothing beside it.
    void backupStopped() {
        const QString folder = m_home.filePath(QStringLiteral("копии"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("база.k2backup"));
        QVERIFY(Backup(path));
        const QMap<QString, QByteArray> before = FolderState(folder);
        Db().Exec(QStringLiteral("UPDATE clientdata SET nBirthYear=1992 WHERE ROWID=1"));

        const StoppedRun run = RunHeld(QStringLiteral("LOCK TABLES clientdata WRITE"), kBackupItem,
                                       QStringLiteral("Создать копию"), false,
                                       [&](CWizardDlg* wizard) { TypePath(wizard, path); });
        const QString fault = StopFault(run, QString(), {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(FolderState(folder), before);
        QVERIFY(Answers().Take().isEmpty());
    }

    // The restore waits to put the register in place, which another copy
    // holds: stopped, it ends at once, the database is all as it was (the
    // change since the backup stays), and no table of the restore is left.
    void restoreStopped() {
        const QString path = m_home.filePath(QStringLiteral("для восстановления.k2backup"));
        QVERIFY(Backup(path));
        Db().Exec(QStringLiteral("UPDATE clientdata SET nBirthYear=1993 WHERE ROWID=1"));
        const QString clients = ClientsChecksum();
        const QString tables =
            Db().Scalar(QStringLiteral("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                                       "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"));

        const StoppedRun run = RunHeld(QStringLiteral("LOCK TABLES clientdata WRITE"), kRestoreItem,
                                       QStringLiteral("Восстановить"), false,
                                       [&](CWizardDlg* wizard) { TypePath(wizard, path); });
        const QString fault = StopFault(run, QString(), {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ClientsChecksum(), clients);
        QCOMPARE(
            Db().Scalar(QStringLiteral("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                                       "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()")),
            tables);
    }

    // The optimisation waits to rebuild the register, which another copy
    // holds: stopped, it ends at once and says so in Russian, without the
    // server's words about the stop.
    void optimisationStopped() {
        const QString clients = ClientsChecksum();
        const StoppedRun run =
            RunHeld(QStringLiteral("LOCK TABLES clientdata WRITE"),
                    {QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                     QStringLiteral("Оптимизация базы данных")},
                    QStringLiteral("Выполнить"));
        const QString fault = StopFault(run, QStringLiteral("Оптимизация прервана пользователем"),
                                        {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ClientsChecksum(), clients);
    }

    // The package export waits to read the register, which another copy
    // holds: stopped, it ends at once, and the folder holds what it held
    // before (no package, whole or half).
    void packageExportStopped() {
        // The export goes only with every service point in a town.
        Db().Exec(QStringLiteral("UPDATE dir SET nTown=1 WHERE ROWID=1"));
        const QString folder = m_home.filePath(QStringLiteral("пакеты"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("OWN_20240101.k2x"));
        const QMap<QString, QByteArray> before = FolderState(folder);

        const StoppedRun run = RunHeld(QStringLiteral("LOCK TABLES clientdata WRITE"),
                                       {QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                                        QStringLiteral("Передача данных")},
                                       QStringLiteral("Выгрузить"), false,
                                       [&](CWizardDlg* wizard) { TypePath(wizard, path); });
        const QString fault = StopFault(run, QString(), {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(FolderState(folder), before);
    }

    // The package import merges the package while another copy holds the
    // visits' rows: stopped while it waits for them, the rows it had already
    // replaced come back with the rest (nothing of the package, no load
    // noted), and the page says so in Russian.
    void packageImportStopped() {
        Db().Exec(QStringLiteral("UPDATE dir SET nTown=1 WHERE ROWID=1"));
        const QString path = m_home.filePath(QStringLiteral("пакет для приема.k2x"));
        QVERIFY(Complete({QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                          QStringLiteral("Передача данных")},
                         path, QStringLiteral("Выгрузить")));
        // This installation takes a name of its own: the package is then
        // another organisation's.
        Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='HQ' WHERE ROWID=0"));
        const QString before = ExchangedChecksum();

        const StoppedRun run = RunHeld(QStringLiteral("SELECT * FROM dailyvisits FOR UPDATE"),
                                       {QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                                        QStringLiteral("Прием данных")},
                                       QStringLiteral("Загрузить"), false,
                                       [&](CWizardDlg* wizard) { TypePath(wizard, path); });
        const QString fault = StopFault(run, QStringLiteral("Загрузка прервана пользователем"),
                                        {QStringLiteral("dailyvisits")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(run.log.contains(QStringLiteral("База данных не изменена.")), qPrintable(run.log));
        QCOMPARE(ExchangedChecksum(), before);
        QVERIFY(Answers().Take().isEmpty());
        Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN' WHERE ROWID=0"));
    }

    // The export for the accounting program reads the groups of clients
    // while another copy holds them: stopped, it ends at once, and the folder
    // keeps every file of the export before as it was, also the first ones
    // this run had written.
    void accountingExportStopped() {
        const QStringList item{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                               QStringLiteral("Выгрузка в dbf формате")};
        const QString folder = m_home.filePath(QStringLiteral("бухгалтерия"));
        auto chooseFolder = [&](CWizardDlg* wizard) { TypePath(wizard, folder); };
        QVERIFY(Complete(item, folder, QStringLiteral("Выгрузить")));
        const QMap<QString, QByteArray> before = FolderState(folder);
        QCOMPARE(before.size(), 17);
        // The organisation's name changes meanwhile: the first file of this
        // export would differ.
        Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN2' WHERE ROWID=0"));

        const StoppedRun run = RunHeld(QStringLiteral("LOCK TABLES clientdatachanges WRITE"), item,
                                       QStringLiteral("Выгрузить"), false, chooseFolder);
        Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN' WHERE ROWID=0"));
        const QString fault = StopFault(run, QStringLiteral("Выгрузка прервана пользователем"),
                                        {QStringLiteral("clientdatachanges")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(FolderState(folder), before);
    }

    // The database tests wait for the register, which another copy holds,
    // with a client to repair: stopped, the run ends at once, and the
    // register and the change journal are as they were.
    void databaseTestsStopped() {
        // A client in a folder that is gone: the tests would move it.
        Db().Exec(QStringLiteral(
            "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
            "nEthnicity,nRelCount) VALUES (2,'ГДЕ0190Ч',1990,1,0,99,0,0)"));
        const QString clients = ClientsChecksum();
        const QString journal =
            Db().Scalar(QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                "TABLE_NAME='changelog'")) == QLatin1String("1")
                ? Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM changelog"))
                : QStringLiteral("0");

        const StoppedRun run =
            RunHeld(QStringLiteral("SELECT * FROM clientdata FOR UPDATE"),
                    {QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                     QStringLiteral("Тестирование базы данных")},
                    QStringLiteral("Начать проверку"));
        const QString fault = StopFault(run, QStringLiteral("Тестирование прервано пользователем"),
                                        {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ClientsChecksum(), clients);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM changelog")), journal);
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=2"));
    }

    // The merge of organisations waits for the register, which another copy
    // holds: stopped, it ends at once, and every row it had changed in its
    // transaction is as it was.
    void organisationsMergeStopped() {
        Db().Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (5,'ФИЛИАЛ')"));
        Db().Exec(QStringLiteral(
            "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
            "nEthnicity,nRelCount,nRegionDataID) VALUES (5,'ЖЗИ0190Ч`5',1990,1,0,0,0,0,5)"));
        const QString before = ExchangedChecksum();

        const StoppedRun run =
            RunHeld(QStringLiteral("SELECT * FROM clientdata FOR UPDATE"),
                    {QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                     QStringLiteral("Объединение организаций")},
                    QStringLiteral("Выполнить"));
        QVERIFY(run.shown);
        QVERIFY2(run.stopped, qPrintable(run.log));
        QVERIFY(run.answered);
        QVERIFY(run.ended);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.status, QStringLiteral("Прервано пользователем"));
        QVERIFY2(
            run.log.contains(QStringLiteral("Прервано пользователем; база данных не изменена")),
            qPrintable(run.log));
        const QString fault = LogFault(run.log, {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ExchangedChecksum(), before);
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=5"));
        Db().Exec(QStringLiteral("DELETE FROM orginf WHERE ROWID=5"));
    }

    // The removal of an organisation from «Организации» waits for its
    // clients, whose rows another copy holds: stopped, it ends at once, and
    // every row it had removed in its transaction is back.
    void organisationRemovalStopped() {
        Db().Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (6,'ДРУГАЯ')"));
        Db().Exec(QStringLiteral(
            "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
            "nEthnicity,nRelCount,nRegionDataID) VALUES (6,'КЛМ0190Ч`6',1990,1,0,0,0,0,6)"));
        const QString before = ExchangedChecksum();
        QVERIFY(
            TriggerMenu(Frame(), {QStringLiteral("Справочники"), QStringLiteral("Организации")}));
        QWidget* view = ActiveView(Frame());
        auto* list = view ? view->findChild<CxSQLListCtrl*>() : nullptr;
        QVERIFY(list);
        QTRY_VERIFY(list->SelectKey(6));
        const StoppedRun run = RunHeld(
            QStringLiteral("SELECT * FROM clientdata FOR UPDATE"),
            [this] { return TriggerToolBar(Frame(), QStringLiteral("Удалить")); },
            QStringLiteral("Выполнить"));
        const QString fault =
            StopFault(run, QStringLiteral("Прервано пользователем; база данных не изменена"),
                      {QStringLiteral("clientdata")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ExchangedChecksum(), before);
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=6"));
        Db().Exec(QStringLiteral("DELETE FROM orginf WHERE ROWID=6"));
    }
};

QTEST_MAIN(TestUserPathsJobs)
#include "test_user_paths_jobs.moc"
