// Long jobs through the program's own main window, each stopped while its
// statement waits on the server (another copy of the program holds the table,
// the rows or the named lock it needs): «Отмена», closing the wizard or
// closing the main window ends the statement on the server and the job, the
// window answers all the while, no statement of the job is left waiting, the
// files and tables are all as before, and the page and its log say it in
// Russian without a statement. Closing the wizard (or Escape) or the main
// window while the job runs asks first (the package import's wizard then
// stays, saying what the stop left); the main window closes after the job
// has ended, and then no window is left (the program ends). The wizards that
// ask for a file take it typed at once, and the restore's last page starts
// nothing at a stray Enter.
#include "app/kelda2_app.h"
#include "app/start_page.h"
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "db/mysql_connection.h"
#include "exchange/oldarchive/tests/old_archive_fixture.h"
#include "framework/core/backup/sql_restore.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/close_request_filter.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "framework/widgets/wizard/wizard_pane.h"
#include "tests/support/one_visit.h"
#include "tests/support/user_text.h"
#include "tests/support/wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <xcb/xcb.h>

using namespace UserPath;

namespace {
// Every file under a folder (its path inside it) with a digest of its bytes,
// one line each.
QString FolderState(const QString& folder) {
    QStringList state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state << QDir(folder).relativeFilePath(path) + u' ' +
                         QString::fromLatin1(
                             QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                 .toHex());
    }
    state.sort();
    return state.join(u'\n');
}

// How the user stops the job.
// CloseMainWindow is «Выход»; DesktopClose the ✕ of the main window's title
// bar (the window manager's close), twice, which the modal wizard would
// swallow.
enum class Stop { Cancel, CloseWizard, Escape, CloseMainWindow, DesktopClose };

// What one stopped run showed.
struct StoppedRun {
    bool shown = false;    // the wizard came up
    bool stopped = false;  // the job's statement was seen waiting, stopped and not left waiting
    bool ended = false;    // the job ended after the stop
    bool answered = false; // the window handled a queued call while the job waited
    bool succeeded = true;
    bool closed = false;     // the wizard went away once its job had ended
    bool mainClosed = false; // the main window went away after the wizard
    QString shownAfter;      // a window still shown after the main window closed
    QString status;          // the line under the bar at the end
    QString log;
    int barAtStop = -1; // where the bar stood when the job was stopped
    int barAtEnd = -1;
};

// One kind of long job as the user runs it: how its wizard opens, what
// another copy holds so that its statement waits, and what the job must leave
// as it was when stopped.
struct Job {
    std::function<bool()> open;
    QString runText;
    QString hold; // LOCK TABLES, a locking read (in a transaction) or GET_LOCK
    std::function<void(CWizardDlg*)> prepare;
    QStringList hidden; // names of the server's the log must not show
    QStringList said;   // what the log says of the stop
    std::function<QString()> state;
    std::function<void()> tearDown;
    // Said once the wizard closed by the user has gone (its page unseen).
    QString saidAfterClose;
    // The job (a restore) asks every window before it runs and keeps them
    // open: the start page is still there after its stop.
    bool startPageBack = false;
    // Closed (or Escape) while it runs, the wizard stays on what the stop
    // left, for the user to close.
    bool staysOnStop = false;
};
} // namespace

Q_DECLARE_METATYPE(Stop)

class TestUserPathsJobs : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsJobs() : UserPathTest(QStringLiteral("upjobs"), SeedOneVisit, Windows::Closed) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    }
    ~TestUserPathsJobs() override { SetExternalOpener({}); }

private:
    // The newest session of the server: the job's sessions come after it.
    qint64 LastSession(CxMySQL* other) {
        CxResult res =
            other->Execute(QStringLiteral("SELECT MAX(ID) FROM information_schema.PROCESSLIST"));
        return res.FetchRow() ? res.SFieldValue(0).toLongLong() : -1;
    }
    // A session opened after `since`, on this database (or on a work
    // database beside it, named after it), whose statement waits for what
    // the other copy holds: a table or a named lock (as the server lists
    // them), or rows (as the storage engine's own report says, which is made
    // when asked: its table of transactions is a copy renewed only when
    // nobody read it for a tenth of a second, and other programs on the
    // server read it too); 0 while none, -1 when the server does not say.
    // Sessions of other programs on the server are never taken.
    qint64 Waiter(CxMySQL* other, qint64 since) {
        CxResult listed = other->Execute(
            QStringLiteral("SELECT IFNULL(MAX(ID),0) FROM information_schema.PROCESSLIST WHERE "
                           "ID>%1 AND ID<>CONNECTION_ID() AND (DB=DATABASE() OR DB LIKE "
                           "CONCAT(DATABASE(),'\\_%')) AND (STATE LIKE 'Waiting for%lock' OR "
                           "STATE='User lock')")
                .arg(since));
        if (!listed.FetchRow())
            return -1;
        if (const qint64 id = listed.SFieldValue(0).toLongLong(); id > 0)
            return id;
        CxResult engine = other->Execute(QStringLiteral("SHOW ENGINE INNODB STATUS"));
        if (!engine.FetchRow())
            return -1;
        const QString table = QStringLiteral("of table `%1`.").arg(Db().Name());
        static const QRegularExpression thread(QStringLiteral("thread id (\\d+)"));
        qint64 found = 0;
        for (const QString& trx :
             engine.SFieldValue(2).split(QStringLiteral("---TRANSACTION "), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch id = thread.match(trx);
            if (trx.contains(QLatin1String("LOCK WAIT")) && id.hasMatch() &&
                trx.contains(table, Qt::CaseInsensitive) && id.captured(1).toLongLong() > since)
                found = std::max(found, id.captured(1).toLongLong());
        }
        return found;
    }

    // Starts the job's wizard, goes on from its pages with «Далее >»
    // (prepare may type into the first), runs it and, once its statement
    // waits for what `other` holds, stops it as `how` says (a question is
    // answered «Да»).
    StoppedRun RunStopped(const Job& job, CxMySQL* other, Stop how) {
        StoppedRun run;
        qint64 session = 0;
        const qint64 since = LastSession(other);
        if (since < 0)
            return run;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            run.shown = true;
            QPointer<CWizardDlg> alive(wizard);
            if (job.prepare)
                job.prepare(wizard);
            while (wizard->NextButton()->isVisible() && Press(wizard, QStringLiteral("Далее >")))
                ;
            QTimer watch;
            watch.setInterval(100);
            connect(&watch, &QTimer::timeout, this, [&] {
                // Only the job's own wait counts: a session that waits
                // before the job has started (the page reading its plan, a
                // run of an earlier case ending) would have the stop pressed
                // on the pages, and the job run unstopped.
                if (session != 0 || !alive || alive->GetState() != CWizardDlg::State::Running)
                    return;
                session = Waiter(other, since);
                if (session <= 0) {
                    session = 0;
                    return;
                }
                // A call queued to the window is handled while the job waits.
                QTimer::singleShot(0, this, [&] { run.answered = true; });
                WaitUntil([&] { return run.answered; });
                run.stopped = true;
                if (auto* bar = wizard->GetProcessorPage()->findChild<QProgressBar*>())
                    run.barAtStop = bar->value();
                switch (how) {
                case Stop::Cancel:
                    Press(wizard, QStringLiteral("Отмена"));
                    break;
                case Stop::CloseWizard:
                    Answers().Answer(QStringLiteral("Да"));
                    if (!job.saidAfterClose.isEmpty())
                        Answers().Answer(QStringLiteral("OK"));
                    wizard->close();
                    break;
                case Stop::Escape:
                    Answers().Answer(QStringLiteral("Да"));
                    if (!job.saidAfterClose.isEmpty())
                        Answers().Answer(QStringLiteral("OK"));
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                                : wizard,
                                    Qt::Key_Escape);
                    break;
                case Stop::CloseMainWindow:
                    Answers().Answer(QStringLiteral("Да"));
                    Frame().close();
                    break;
                case Stop::DesktopClose:
                    Answers().Answer(QStringLiteral("Да"));
                    DesktopClose();
                    DesktopClose();
                    break;
                }
            });
            watch.start();
            // Returns once the job has ended.
            WaitPressable(wizard, job.runText);
            Press(wizard, job.runText);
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
            if (auto* bar = wizard->GetProcessorPage()->findChild<QProgressBar*>())
                run.barAtEnd = bar->value();
            // The job's sessions have closed: none of them still waits (a
            // stopped statement has left its wait before the job hears of
            // the stop).
            run.stopped = run.stopped && Waiter(other, since) == 0;
            if (!run.closed)
                Press(wizard, QStringLiteral("Готово"));
        });
        job.open();
        SetModalDriver({});
        Settle();
        if (how == Stop::CloseMainWindow || how == Stop::DesktopClose) {
            run.mainClosed = !Frame().isVisible();
            // The program ends once no window is shown.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    run.shownAfter =
                        window->windowTitle() + u' ' + window->metaObject()->className();
            Frame().show();
            Settle();
        }
        return run;
    }

    // Runs the job as RunStopped does while another copy holds what it
    // needs; lets it go after the run.
    StoppedRun RunHeld(const Job& job, Stop how) {
        std::unique_ptr<CxMySQL> other = Db().OpenConnection();
        const bool tables = job.hold.startsWith(QLatin1String("LOCK TABLES"));
        const bool rows = job.hold.contains(QLatin1String("FOR UPDATE"));
        if (!other || (rows && !other->Execute(QStringLiteral("BEGIN")).isValid()) ||
            !other->Execute(job.hold).isValid())
            return StoppedRun();
        const StoppedRun run = RunStopped(job, other.get(), how);
        static_cast<void>(other->Execute(tables ? QStringLiteral("UNLOCK TABLES")
                                         : rows ? QStringLiteral("ROLLBACK")
                                                : QStringLiteral("DO RELEASE_ALL_LOCKS()")));
        return run;
    }

    // What a wizard showed once its job had run.
    struct WizardEnd {
        bool open = false; // still shown
        QString status;    // the line under its bar
    };
    // Starts the job's wizard, goes on from its pages with «Далее >» and runs
    // it; once its statement waits for what `other` holds (a session opened
    // after `since`), `whenHeld` acts once, as the user does. `wizard`
    // follows the wizard while it stands. Answers what the wizard showed
    // after the job; «Готово» then closes it.
    WizardEnd RunActingWhenHeld(const Job& job, CxMySQL* other, qint64 since,
                                QPointer<CWizardDlg>* wizard,
                                const std::function<void()>& whenHeld) {
        WizardEnd end;
        SetModalDriver([&](QDialog* dialog) {
            auto* shown = qobject_cast<CWizardDlg*>(dialog);
            if (!shown)
                return;
            *wizard = shown;
            job.prepare(shown);
            while (shown->NextButton()->isVisible() && Press(shown, QStringLiteral("Далее >")))
                ;
            QTimer watch;
            watch.setInterval(100);
            bool acted = false;
            connect(&watch, &QTimer::timeout, this, [&] {
                if (acted || !*wizard || shown->GetState() != CWizardDlg::State::Running ||
                    Waiter(other, since) <= 0)
                    return;
                acted = true;
                whenHeld();
            });
            watch.start();
            Press(shown, job.runText);
            watch.stop();
            if (!*wizard)
                return;
            end.open = shown->isVisible();
            if (auto* label = shown->findChild<QLabel*>(QStringLiteral("WizardStatus")))
                end.status = label->text();
            if (end.open)
                Press(shown, QStringLiteral("Готово"));
        });
        job.open();
        SetModalDriver({});
        return end;
    }
    // Waits until the job of `wizard` has ended behind the question the
    // user is asked meanwhile; false when the wizard has gone.
    static bool WaitJobEnded(const QPointer<CWizardDlg>& wizard) {
        WaitUntil([&wizard] {
            auto* run = wizard ? wizard->findChild<CxJobRun*>() : nullptr;
            return !wizard || (run && run->HasEnded());
        });
        return wizard != nullptr;
    }
    // The window manager's close of the main window, as the X server sends
    // it (with atoms of the test's own: the test platform has no X server).
    void DesktopClose() {
        constexpr CxCloseRequestFilter::Atoms kAtoms{301, 302};
        if (!m_desktop)
            m_desktop = std::make_unique<CxCloseRequestFilter>(
                &Frame(), kAtoms, [this] { Frame().OnCloseRequested(); });
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = quint32(Frame().winId());
        event.type = kAtoms.protocols;
        event.data.data32[0] = kAtoms.deleteWindow;
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event,
                                                                &result);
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
            TypeWizardPath(wizard, path);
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
    QString ClientsChecksum() {
        return Db().Scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(',',ROWID,cClientCode,"
                                          "nBirthYear) ORDER BY ROWID) FROM clientdata"));
    }
    // The tables of the database, and the databases named after it.
    QString Tables() {
        return Db().Scalar(
                   QStringLiteral("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                                  "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()")) +
               u';' +
               Db().Scalar(QStringLiteral(
                   "SELECT GROUP_CONCAT(SCHEMA_NAME) FROM information_schema.SCHEMATA WHERE "
                   "SCHEMA_NAME LIKE CONCAT(DATABASE(),'\\_%')"));
    }
    // «Главное окно» of the menu «Файл».
    bool OpenStartPage() {
        return TriggerMenu(Frame(), {QStringLiteral("Файл"), QStringLiteral("Главное окно")}) &&
               StartPageShown();
    }
    bool StartPageShown() {
        for (CKelda2View* view : Frame().findChildren<CKelda2View*>())
            if (view->isVisible())
                return true;
        return false;
    }
    // A change to the register no earlier run made: a file or a backup
    // written by the stopped job would differ.
    void ChangeClients() {
        Db().Exec(QStringLiteral("UPDATE clientdata SET nBirthYear=%1 WHERE ROWID=1")
                      .arg(1900 + ++m_changes));
    }

    // Makes what the job needs (its files written before, its rows) and
    // tells how it runs; false when that could not be made.
    bool MakeJob(const QString& kind, Job* job) {
        const QString folder = m_home.filePath(QStringLiteral("работа %1").arg(++m_runs));
        if (!QDir().mkpath(folder))
            return false;
        auto typePath = [](const QString& path) {
            return [path](CWizardDlg* wizard) { TypeWizardPath(wizard, path); };
        };
        auto menu = [this](const QStringList& item) {
            return [this, item] { return TriggerMenu(Frame(), item); };
        };
        job->hold = QStringLiteral("LOCK TABLES clientdata WRITE");
        job->hidden = {QStringLiteral("clientdata")};
        if (kind == QLatin1String("CSV export")) {
            // The export waits for the client register; the folder keeps the
            // files of the export before, each as it was, none written half.
            const QStringList item{QStringLiteral("Файл"), QStringLiteral("Экспорт"),
                                   QStringLiteral("Экспорт данных в формате CSV")};
            if (!Complete(item, folder, QStringLiteral("Экспортировать")) ||
                !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ClientData.csv"))))
                return false;
            ChangeClients();
            job->open = menu(item);
            job->runText = QStringLiteral("Экспортировать");
            job->prepare = typePath(folder);
            job->said = QStringList{QStringLiteral("Экспорт прерван пользователем"),
                                    QStringLiteral("Файлы экспорта не записаны.")};
            job->state = [folder] { return FolderState(folder); };
        } else if (kind == QLatin1String("CSV export to a new folder") ||
                   kind == QLatin1String("accounting export to a new folder")) {
            // The export makes the folder typed, two levels of it, and waits
            // for the table another copy holds: stopped, it leaves neither
            // level, and the folder above them that was there stays.
            const bool csv = kind.startsWith(QLatin1String("CSV"));
            const QString made = QDir(folder).filePath(QStringLiteral("новая/папка"));
            if (!csv)
                job->hold = QStringLiteral("LOCK TABLES clientdatachanges WRITE");
            job->hidden = {csv ? QStringLiteral("clientdata")
                               : QStringLiteral("clientdatachanges")};
            job->open =
                menu(csv ? QStringList{QStringLiteral("Файл"), QStringLiteral("Экспорт"),
                                       QStringLiteral("Экспорт данных в формате CSV")}
                         : QStringList{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                                       QStringLiteral("Выгрузка в dbf формате")});
            job->runText = csv ? QStringLiteral("Экспортировать") : QStringLiteral("Выгрузить");
            job->prepare = typePath(made);
            job->state = [folder] {
                return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',') +
                       u';' + QString::number(QFileInfo(folder).isDir());
            };
        } else if (kind == QLatin1String("backup")) {
            // The backup made before stays as it was, with nothing beside it.
            const QString path = QDir(folder).filePath(QStringLiteral("база.k2backup"));
            if (!Backup(path))
                return false;
            ChangeClients();
            job->open = menu(kBackupItem);
            job->runText = QStringLiteral("Создать копию");
            job->prepare = typePath(path);
            job->said = QStringList{QStringLiteral("Файл резервной копии не записан.")};
            job->state = [folder] { return FolderState(folder); };
        } else if (kind == QLatin1String("restore")) {
            // The restore waits to put the register in place: the database
            // is all as it was (the change since the backup stays), and no
            // table of the restore is left.
            const QString path =
                QDir(folder).filePath(QStringLiteral("для восстановления.k2backup"));
            if (!Backup(path))
                return false;
            ChangeClients();
            if (!OpenStartPage())
                return false;
            job->open = menu(kRestoreItem);
            job->runText = QStringLiteral("Восстановить");
            job->prepare = typePath(path);
            // The log follows the restore's phases up to the wait.
            job->said = QStringList{QStringLiteral("Загрузка таблиц из резервной копии"),
                                    QStringLiteral("Замена таблиц базы данных")};
            job->state = [this] { return ClientsChecksum() + u';' + Tables(); };
            job->saidAfterClose =
                QStringLiteral("База данных осталась такой, какой была до восстановления.");
            job->startPageBack = true;
        } else if (kind == QLatin1String("old archive restore")) {
            // The conversion of an archive of the previous program waits
            // for the named lock of its work database: stopped there, the
            // database is all as it was and no work database is left.
            const QString path = QDir(folder).filePath(QStringLiteral("kldbkp.1.bkz"));
            if (!WriteBytes(path, BackupArchive(101, OldTables())) || !OpenStartPage())
                return false;
            job->hold = QStringLiteral(
                "SELECT GET_LOCK(CONCAT('dblock_',LEFT(MD5(CONCAT(LEFT(DATABASE(),52),"
                "'_krs_convert')),20)),0)");
            job->open = menu(kRestoreItem);
            job->runText = QStringLiteral("Восстановить");
            job->prepare = typePath(path);
            job->said = QStringList{QStringLiteral("прервано пользователем")};
            job->state = [this] { return ExchangedChecksum() + ClientsChecksum() + Tables(); };
            job->saidAfterClose =
                QStringLiteral("База данных осталась такой, какой была до восстановления.");
            job->startPageBack = true;
        } else if (kind == QLatin1String("optimisation")) {
            // The optimisation waits to rebuild the register.
            job->open = menu({QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                              QStringLiteral("Оптимизация базы данных")});
            job->runText = QStringLiteral("Выполнить");
            job->said = QStringList{QStringLiteral("Оптимизация прервана пользователем")};
            job->state = [this] { return ClientsChecksum(); };
        } else if (kind == QLatin1String("package export")) {
            // The package export waits to read the register: the folder holds
            // what it held before (no package, whole or half).
            // The export goes only with every service point in a town.
            Db().Exec(QStringLiteral("UPDATE dir SET nTown=1 WHERE ROWID=1"));
            job->open = menu(kPackageExportItem);
            job->runText = QStringLiteral("Выгрузить");
            job->prepare = typePath(QDir(folder).filePath(QStringLiteral("OWN_20240101.k2x")));
            job->state = [folder] { return FolderState(folder); };
        } else if (kind == QLatin1String("package import")) {
            // The import merges the package while another copy holds the
            // visits' rows: the rows it had already replaced come back with
            // the rest (nothing of the package, no load noted).
            Db().Exec(QStringLiteral("UPDATE dir SET nTown=1 WHERE ROWID=1"));
            const QString path = QDir(folder).filePath(QStringLiteral("пакет для приема.k2x"));
            if (!Complete(kPackageExportItem, path, QStringLiteral("Выгрузить")))
                return false;
            // This installation takes a name of its own: the package is then
            // another organisation's.
            Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='HQ' WHERE ROWID=0"));
            job->hold = QStringLiteral("SELECT * FROM dailyvisits FOR UPDATE");
            job->hidden = {QStringLiteral("dailyvisits")};
            job->open = menu({QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                              QStringLiteral("Прием данных")});
            job->runText = QStringLiteral("Загрузить");
            job->prepare = typePath(path);
            job->said = QStringList{QStringLiteral("Загрузка прервана пользователем"),
                                    QStringLiteral("База данных не изменена.")};
            job->staysOnStop = true;
            job->state = [this] { return ExchangedChecksum(); };
            job->tearDown = [this] {
                Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN' WHERE ROWID=0"));
            };
        } else if (kind == QLatin1String("accounting export")) {
            // The export for the accounting program reads the groups of
            // clients while another copy holds them: the folder keeps every
            // file of the export before as it was, also the first ones this
            // run had written.
            const QStringList item{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                                   QStringLiteral("Выгрузка в dbf формате")};
            if (!Complete(item, folder, QStringLiteral("Выгрузить")) ||
                QDir(folder).entryList(QDir::Files).size() != 17)
                return false;
            // The organisation's name changes meanwhile: the first file of
            // this export would differ.
            Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN2' WHERE ROWID=0"));
            job->hold = QStringLiteral("LOCK TABLES clientdatachanges WRITE");
            job->hidden = {QStringLiteral("clientdatachanges")};
            job->open = menu(item);
            job->runText = QStringLiteral("Выгрузить");
            job->prepare = typePath(folder);
            job->said = QStringList{QStringLiteral("Выгрузка прервана пользователем")};
            job->state = [folder] { return FolderState(folder); };
            job->tearDown = [this] {
                Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN' WHERE ROWID=0"));
            };
        } else if (kind == QLatin1String("database tests")) {
            // The tests wait for the register with a client to repair (in a
            // folder that is gone): the register and the change journal are
            // as they were.
            Db().Exec(QStringLiteral(
                "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
                "nEthnicity,nRelCount) VALUES (2,'ГДЕ0190Ч',1990,1,0,99,0,0)"));
            job->hold = QStringLiteral("SELECT * FROM clientdata FOR UPDATE");
            job->open = menu({QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                              QStringLiteral("Тестирование базы данных")});
            job->runText = QStringLiteral("Начать проверку");
            job->said = QStringList{QStringLiteral("Тестирование прервано пользователем")};
            job->state = [this] {
                return ClientsChecksum() + u';' +
                       (Db().Scalar(
                            QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                           "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='changelog'")) ==
                                QLatin1String("1")
                            ? Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM changelog"))
                            : QStringLiteral("0"));
            };
            job->tearDown = [this] {
                Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=2"));
            };
        } else if (kind == QLatin1String("organisations merge")) {
            // The merge waits for the register: every row it had changed in
            // its transaction is as it was.
            Db().Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (5,'ФИЛИАЛ')"));
            Db().Exec(QStringLiteral(
                "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
                "nEthnicity,nRelCount,nRegionDataID) VALUES (5,'ЖЗИ0190Ч`5',1990,1,0,0,0,0,5)"));
            job->hold = QStringLiteral("SELECT * FROM clientdata FOR UPDATE");
            job->open = menu({QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                              QStringLiteral("Объединение организаций")});
            job->runText = QStringLiteral("Выполнить");
            job->said =
                QStringList{QStringLiteral("Прервано пользователем; база данных не изменена")};
            job->state = [this] { return ExchangedChecksum(); };
            job->tearDown = [this] {
                Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=5"));
                Db().Exec(QStringLiteral("DELETE FROM orginf WHERE ROWID=5"));
            };
        } else if (kind == QLatin1String("organisation removal")) {
            // The removal from «Организации» waits for the organisation's
            // clients: every row it had removed in its transaction is back.
            Db().Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (6,'ДРУГАЯ')"));
            Db().Exec(QStringLiteral(
                "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
                "nEthnicity,nRelCount,nRegionDataID) VALUES (6,'КЛМ0190Ч`6',1990,1,0,0,0,0,6)"));
            if (!TriggerMenu(Frame(),
                             {QStringLiteral("Справочники"), QStringLiteral("Организации")}))
                return false;
            QWidget* view = ActiveView(Frame());
            auto* list = view ? view->findChild<CxSQLListCtrl*>() : nullptr;
            if (!list || !WaitUntil([list] { return list->SelectKey(6); }))
                return false;
            job->hold = QStringLiteral("SELECT * FROM clientdata FOR UPDATE");
            job->open = [this] { return TriggerToolBar(Frame(), QStringLiteral("Удалить")); };
            job->runText = QStringLiteral("Выполнить");
            job->said =
                QStringList{QStringLiteral("Прервано пользователем; база данных не изменена")};
            job->state = [this] { return ExchangedChecksum(); };
            job->tearDown = [this] {
                Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=6"));
                Db().Exec(QStringLiteral("DELETE FROM orginf WHERE ROWID=6"));
            };
        } else {
            return false;
        }
        return true;
    }

    // What a stopped run must have shown: the wizard, the statement stopped
    // and none left waiting, the window answering meanwhile, the job ended
    // as stopped, the status and the log (saying `said`) in Russian without
    // a statement, the wizard closed when it was closed, and after the main
    // window no window left; empty when it did.
    static QString StopFault(const StoppedRun& run, const Job& job, Stop how) {
        if (!run.shown)
            return QStringLiteral("the wizard did not come up");
        if (!run.stopped)
            return QStringLiteral("no statement of the job was stopped, or one still waits: ") +
                   run.log;
        if (!run.answered)
            return QStringLiteral("the window did not answer while the job waited");
        if (!run.ended || run.succeeded)
            return QStringLiteral("the job did not end as stopped: ") + run.log;
        if (run.status != QStringLiteral("Прервано пользователем"))
            return QStringLiteral("status: ") + run.status;
        if (run.barAtEnd < run.barAtStop)
            return QStringLiteral("the bar went back from %1 to %2")
                .arg(run.barAtStop)
                .arg(run.barAtEnd);
        for (const QString& text : job.said)
            if (!run.log.contains(text))
                return QStringLiteral("the log does not say «%1»: ").arg(text) + run.log;
        // The user's stop is no failure of a table or a statement.
        if (run.log.contains(QStringLiteral("Ошибка"), Qt::CaseInsensitive))
            return QStringLiteral("the stop is told as a failure: ") + run.log;
        const bool byUser = how == Stop::CloseWizard || how == Stop::Escape;
        if (run.closed != (how != Stop::Cancel && !(byUser && job.staysOnStop)))
            return QStringLiteral("the wizard closed: %1").arg(run.closed);
        if ((how == Stop::CloseMainWindow || how == Stop::DesktopClose) && !run.mainClosed)
            return QStringLiteral("the main window stayed");
        if (!run.shownAfter.isEmpty())
            return QStringLiteral("shown after the main window closed: ") + run.shownAfter;
        return LogFault(run.log, job.hidden);
    }

    const QStringList kBackupItem{QStringLiteral("Услуги"),
                                  QStringLiteral("Создать резервную копию")};
    const QStringList kRestoreItem{QStringLiteral("Услуги"),
                                   QStringLiteral("Обслуживание базы данных"),
                                   QStringLiteral("Восстановление из резевной копии")};
    const QStringList kPackageExportItem{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                                         QStringLiteral("Передача данных")};
    QTemporaryDir m_home;
    std::unique_ptr<CxCloseRequestFilter> m_desktop;
    int m_runs = 0;
    int m_changes = 0;

private slots:
    void init() {
        SetExternalOpener([](const QUrl&) { return true; });
    }

    void jobStopped_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Stop>("how");
        for (const char* kind :
             {"CSV export", "backup", "restore", "old archive restore", "optimisation",
              "package export", "package import", "accounting export", "database tests",
              "organisations merge", "organisation removal"}) {
            QTest::addRow("%s, «Отмена»", kind) << QString::fromUtf8(kind) << Stop::Cancel;
            QTest::addRow("%s, Escape", kind) << QString::fromUtf8(kind) << Stop::Escape;
            QTest::addRow("%s, the main window closed", kind)
                << QString::fromUtf8(kind) << Stop::CloseMainWindow;
            QTest::addRow("%s, the main window's ✕", kind)
                << QString::fromUtf8(kind) << Stop::DesktopClose;
        }
        for (const char* kind : {"CSV export", "restore", "old archive restore", "package import"})
            QTest::addRow("%s, the wizard closed", kind)
                << QString::fromUtf8(kind) << Stop::CloseWizard;
        for (const char* kind : {"CSV export to a new folder", "accounting export to a new folder"})
            QTest::addRow("%s, «Отмена»", kind) << QString::fromUtf8(kind) << Stop::Cancel;
    }
    // Each long job, stopped while its statement waits for what another copy
    // holds, ends at once and leaves its files and tables as they were; a
    // question comes only when the user closes a window.
    void jobStopped() {
        QFETCH(QString, kind);
        QFETCH(Stop, how);
        Job job;
        QVERIFY2(MakeJob(kind, &job), qPrintable(kind));
        const QString before = job.state();
        Answers().Take();
        const StoppedRun run = RunHeld(job, how);
        const QString fault = StopFault(run, job, how);
        // A stopped restore's staging copy goes on a connection of its own,
        // which may outlast the stop.
        CSQLRestore::WaitForStoppedDrops();
        const QString after = job.state();
        // The program goes on: the start page the job kept is there.
        const bool startPage = StartPageShown();
        Frame().CloseAllWindows();
        if (job.tearDown)
            job.tearDown();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(after, before);
        QCOMPARE(startPage,
                 job.startPageBack && how != Stop::CloseMainWindow && how != Stop::DesktopClose);
        const bool closed = how == Stop::CloseWizard || how == Stop::Escape;
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), how == Stop::Cancel                       ? 0
                              : closed && !job.saidAfterClose.isEmpty() ? 2
                                                                        : 1);
        if (said.size() == 2)
            QVERIFY2(said.last().contains(job.saidAfterClose), qPrintable(said.last()));
        // A wizard that stays does not say it will close.
        if (closed && job.staysOnStop)
            QVERIFY2(!said.first().contains(QStringLiteral("закрыть окно")),
                     qPrintable(said.first()));
        QVERIFY(Answers().AllUsed());
    }

    // Escape asks whether to stop; a job that ends while the question is up
    // has done its work (the package written whole): «Да» then leaves the
    // wizard open on what the job did, as «Отмена» pressed too late does,
    // never closing it unseen over a finished package.
    void jobEndedBehindTheQuestion() {
        Job job;
        QVERIFY(MakeJob(QStringLiteral("package export"), &job));
        const QString before = job.state();
        std::unique_ptr<CxMySQL> other = Db().OpenConnection();
        QVERIFY(other && other->Execute(job.hold).isValid());
        const qint64 since = LastSession(other.get());
        QPointer<CWizardDlg> shown;
        bool ended = false;
        Answers().Take();
        Answers().WhileUp([&](const QString&, const QStringList&) {
            // The other copy lets go, and the job ends behind the question.
            static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
            ended = WaitJobEnded(shown);
        });
        Answers().Answer(QStringLiteral("Да"));
        const WizardEnd end = RunActingWhenHeld(job, other.get(), since, &shown, [&] {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : shown.data(),
                            Qt::Key_Escape);
        });
        Answers().WhileUp({});
        Settle();
        static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
        const QString after = job.state();
        Frame().CloseAllWindows();
        if (job.tearDown)
            job.tearDown();
        QVERIFY(ended);
        QVERIFY(end.open);
        QCOMPARE(end.status, QStringLiteral("Выполнено: работа была завершена до остановки"));
        QVERIFY2(after != before, qPrintable(after));
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(Answers().AllUsed());
    }

    void closeQuestionAfterTheJobEnded_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");   // the box shown, read and pressed as the user does
        QTest::addColumn<QString>("quit"); // the answer to whether to quit
        QTest::newRow("package export, quit")
            << QStringLiteral("package export") << false << QStringLiteral("Да");
        QTest::newRow("package export, stay")
            << QStringLiteral("package export") << false << QStringLiteral("Нет");
        QTest::newRow("package export, the box shown, quit")
            << QStringLiteral("package export") << true << QStringLiteral("Да");
        QTest::newRow("restore, quit")
            << QStringLiteral("restore") << false << QStringLiteral("Да");
    }
    // The main window's ✕ during a job asks whether to stop it; when the job
    // ends behind the question, nothing is left to stop: the question goes
    // and the user is asked only whether to quit. «Да» ends the program over
    // the work done whole (a restore does not restart it), «Нет» keeps it on
    // the wizard's page saying how the job ended.
    void closeQuestionAfterTheJobEnded() {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QFETCH(QString, quit);
        Job job;
        QVERIFY(MakeJob(kind, &job));
        const QString before = job.state();
        std::unique_ptr<CxMySQL> other = Db().OpenConnection();
        QVERIFY(other && other->Execute(job.hold).isValid());
        const qint64 since = LastSession(other.get());
        int restarts = 0;
        CKelda2App::SetRestarter([&restarts] { ++restarts; });
        QPointer<CWizardDlg> running;
        QStringList asked;
        bool endedBehind = false;
        // The other copy lets go while the stop is asked, and the job ends
        // behind the question.
        const auto letGo = [&] {
            static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
            endedBehind = WaitJobEnded(running);
        };
        Answers().Take();
        Answers().Answering(!shown);
        QTimer boxes;
        if (shown) {
            // The box as the user sees it: its text read while it is up, and
            // «Да» pressed once it asks only whether to quit.
            connect(&boxes, &QTimer::timeout, this, [&] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(window);
                    if (!box || !box->isVisible())
                        continue;
                    if (asked.isEmpty() || asked.last() != box->text())
                        asked << box->text();
                    if (asked.size() == 1 && !endedBehind) {
                        letGo();
                    } else if (asked.size() == 2) {
                        for (QAbstractButton* button : box->buttons())
                            if (CxButtonText(button->text()) == quit)
                                button->click();
                    } else if (asked.size() > 2) {
                        box->done(QDialog::Rejected);
                    }
                }
            });
            boxes.start(20);
        } else {
            Answers().WhileUp([&](const QString&, const QStringList&) {
                if (!endedBehind)
                    letGo();
            });
            // The stop answered as the box stood when the user read it.
            Answers().Answer(QStringLiteral("Да"));
            Answers().Answer(quit);
        }
        const WizardEnd end =
            RunActingWhenHeld(job, other.get(), since, &running, [this] { DesktopClose(); });
        boxes.stop();
        Answers().WhileUp({});
        Answers().Answering(true);
        Settle();
        const bool mainClosed = !Frame().isVisible();
        Frame().show();
        Settle();
        CKelda2App::SetRestarter({});
        static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
        const QString after = job.state();
        Frame().CloseAllWindows();
        if (job.tearDown)
            job.tearDown();
        if (!shown)
            asked = Answers().Take();
        QVERIFY(endedBehind);
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.first().contains(QStringLiteral("Остановить ее")),
                 qPrintable(asked.first()));
        QVERIFY2(asked.last().contains(QStringLiteral("Работа уже закончилась")) &&
                     asked.last().contains(QStringLiteral("Выйти из программы?")) &&
                     !asked.last().contains(QStringLiteral("Остановить")),
                 qPrintable(asked.last()));
        QCOMPARE(mainClosed, quit == QStringLiteral("Да"));
        QCOMPARE(end.open, quit != QStringLiteral("Да"));
        if (end.open)
            QCOMPARE(end.status, QStringLiteral("Выполнено"));
        // The work was done whole: the package written, the copy restored.
        QVERIFY2(after != before, qPrintable(after));
        QCOMPARE(restarts, 0);
        QVERIFY(Answers().AllUsed());
    }

    // A restore stopped while it fills its staging tables: the statement the
    // stop reaches (most often in its COMMIT, where the server's bulk fill of
    // an empty table does its work) puts nothing on the user's error list,
    // the server's English least of all, and the database stays as it was.
    void restoreStoppedWhileLoading() {
        // Enough clients for the fill of their table to take a while.
        constexpr int kClients = 100000;
        const QString path = m_home.filePath(QStringLiteral("stopped while loading.k2backup"));
        Db().Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,"
                                 "bIsFolder,nGroupID,nEthnicity,nRelCount) SELECT 1000000+seq,"
                                 "CONCAT('ТСТ',seq),1990,1,0,0,0,0 FROM seq_1_to_%1")
                      .arg(kClients));
        const bool backedUp = Backup(path);
        const QString before = ExchangedChecksum();
        const quint64 mark = CTarvikApp::ErrorMessageMark();
        bool stopped = false, succeeded = true;
        QString log;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypeWizardPath(wizard, path);
            Press(wizard, QStringLiteral("Далее >"));
            QTimer watch;
            watch.setInterval(20);
            // The stop is pressed once the fill of the clients' staging
            // table has come to its COMMIT.
            const QString inCommit = QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB=DATABASE() AND "
                "STATE='Commit' AND INFO LIKE 'INSERT INTO `\\_krs\\_new\\_%'");
            connect(&watch, &QTimer::timeout, this, [&] {
                if (stopped || wizard->GetState() != CWizardDlg::State::Running ||
                    Db().Scalar(inCommit) == QLatin1String("0"))
                    return;
                stopped = true;
                Press(wizard, QStringLiteral("Отмена"));
            });
            watch.start();
            Press(wizard, QStringLiteral("Восстановить"));
            watch.stop();
            succeeded = wizard->Succeeded();
            log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        const bool triggered = TriggerMenu(Frame(), kRestoreItem);
        SetModalDriver({});
        CSQLRestore::WaitForStoppedDrops();
        const QString after = ExchangedChecksum();
        const QStringList errors = CTarvikApp::ErrorMessagesSince(mark);
        Frame().CloseAllWindows();
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID>1000000"));
        QVERIFY(backedUp);
        QVERIFY(triggered);
        QVERIFY2(stopped, qPrintable(log));
        QVERIFY(!succeeded);
        QVERIFY2(log.contains(QStringLiteral("прервано пользователем")), qPrintable(log));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(after, before);
    }

    // The wizards that ask for a file take it typed as soon as they open,
    // Enter going on from the field. On the last page before the run a
    // stray Enter starts nothing where the run cannot be undone: the
    // restore's page (headed by what it replaces, no button by default),
    // «Прием данных» of another installation's package (no button by
    // default: the load replaces that organisation's data) and of this
    // installation's own (refused on the page itself, «Загрузить» disabled).
    void fileTypedAndEnter_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("paneTitle");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("runEnabled");
        QTest::newRow("restore") << QStringLiteral("restore")
                                 << QStringLiteral("Замена данных базы данных")
                                 << QStringLiteral("Все данные базы данных будут заменены") << true;
        QTest::newRow("package") << QStringLiteral("package") << QStringLiteral("Выполнение")
                                 << QStringLiteral("будут заменены данными пакета") << true;
        QTest::newRow("own package")
            << QStringLiteral("own package") << QStringLiteral("Выполнение")
            << QStringLiteral("свои данные повторно не загружаются") << false;
    }
    void fileTypedAndEnter() {
        QFETCH(QString, kind);
        QFETCH(QString, paneTitle);
        QFETCH(QString, summary);
        QFETCH(bool, runEnabled);
        const QString folder = m_home.filePath(QStringLiteral("клавиши %1").arg(++m_runs));
        QVERIFY(QDir().mkpath(folder));
        QString path;
        QStringList item;
        if (kind == QLatin1String("restore")) {
            path = QDir(folder).filePath(QStringLiteral("копия.k2backup"));
            QVERIFY(Backup(path));
            ChangeClients();
            item = kRestoreItem;
        } else {
            Db().Exec(QStringLiteral("UPDATE dir SET nTown=1 WHERE ROWID=1"));
            path = QDir(folder).filePath(QStringLiteral("свой пакет.k2x"));
            QVERIFY(Complete(kPackageExportItem, path, QStringLiteral("Выгрузить")));
            item = {QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                    QStringLiteral("Прием данных")};
            // This installation takes a name of its own: the package is then
            // another organisation's.
            if (kind == QLatin1String("package"))
                Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='HQ' WHERE ROWID=0"));
        }
        const auto ownName = qScopeGuard(
            [this] { Db().Exec(QStringLiteral("UPDATE orginf SET cOrgID='OWN' WHERE ROWID=0")); });
        const QString before = ClientsChecksum() + u';' + Tables() + ExchangedChecksum();
        bool typedInField = false;
        QString shownTitle, shownSummary;
        bool runShown = false, runDefault = true, runOn = !runEnabled;
        CWizardDlg::State after = CWizardDlg::State::Done;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            auto* chooser = wizard->findChild<CxFileEdit*>();
            QVERIFY(chooser);
            // The user looks at the window before typing.
            QVERIFY(WaitUntil([wizard] { return wizard->isActiveWindow(); }));
            typedInField = QApplication::focusWidget() == chooser->findChild<QLineEdit*>();
            if (!typedInField)
                return;
            Type(path);
            // A backup is read off the window: the user presses Enter once
            // the page has told what it holds.
            QVERIFY(WaitFileChecked(*wizard));
            Key(Qt::Key_Return);
            if (wizard->CurrentPage() != wizard->GetProcessorPage())
                return;
            shownTitle = wizard->findChild<QLabel*>(QStringLiteral("WizardPaneTitle"))->text();
            const auto summaryText = [wizard] {
                return wizard->GetProcessorPage()
                    ->findChild<QTextBrowser*>(QStringLiteral("WizardSummary"))
                    ->toPlainText();
            };
            // A package is read off the window; the user reads the page
            // once it tells what the package holds.
            QVERIFY(WaitUntil(
                [&] { return !summaryText().contains(QStringLiteral("Проверка файла пакета…")); }));
            shownSummary = summaryText();
            runShown = wizard->RunButton()->isVisible();
            runDefault = wizard->RunButton()->isDefault();
            runOn = wizard->RunButton()->isEnabled();
            Key(Qt::Key_Return);
            after = wizard->GetState();
            Key(Qt::Key_Escape);
        });
        QVERIFY(TriggerMenu(Frame(), item));
        SetModalDriver({});
        Settle();
        QVERIFY(typedInField);
        QCOMPARE(shownTitle, paneTitle);
        QVERIFY2(shownSummary.contains(summary), qPrintable(shownSummary));
        QVERIFY(runShown);
        QVERIFY(!runDefault || !runOn);
        QCOMPARE(runOn, runEnabled);
        QCOMPARE(after, CWizardDlg::State::Pages);
        QCOMPARE(ClientsChecksum() + u';' + Tables() + ExchangedChecksum(), before);
        QCOMPARE(Answers().Take(), QStringList());
    }

    // The restore's file page reads the backup off the window and tells
    // what it found: a damaged backup is refused on the page, in the user's
    // words, and «Далее» stays off; nothing changes.
    void restoreRefusesADamagedBackupOnItsPage() {
        const QString folder = m_home.filePath(QStringLiteral("повреждена %1").arg(++m_runs));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("копия.k2backup"));
        QVERIFY(Backup(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 middle = file.size() / 2;
        QVERIFY(file.seek(middle));
        const char byte = file.read(1).at(0);
        QVERIFY(file.seek(middle) && file.write(QByteArray(1, char(byte ^ 0x10))) == 1);
        file.close();
        const QString before = ClientsChecksum() + u';' + Tables();
        QString shown;
        bool nextOn = true;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypeWizardPath(wizard, path);
            shown =
                wizard->findChild<QTextBrowser*>(QStringLiteral("RestoreFileInfo"))->toPlainText();
            nextOn = wizard->NextButton()->isEnabled();
            Key(Qt::Key_Return);
            nextOn = nextOn || wizard->CurrentPage() != wizard->Pages().constFirst();
            Key(Qt::Key_Escape);
        });
        QVERIFY(TriggerMenu(Frame(), kRestoreItem));
        SetModalDriver({});
        Settle();
        QVERIFY2(shown.startsWith(QStringLiteral("Файл нельзя восстановить")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("поврежден")), qPrintable(shown));
        QCOMPARE(UserTextFault(shown, {}), QString());
        QVERIFY(!nextOn);
        QCOMPARE(ClientsChecksum() + u';' + Tables(), before);
        QCOMPARE(Answers().Take(), QStringList());
    }
};

QTEST_MAIN(TestUserPathsJobs)
#include "test_user_paths_jobs.moc"
