// The database care windows on the private server, driven as a user drives
// them: a backup through its wizard (and the backup reminder it resets), the
// restore wizard with a good file, a damaged one it refuses before touching
// the database (the file read off the window) and one whose damage shows
// only while loading, the database
// test window with a repair the server refuses, the change journal read page
// by page, and the optimisation window.
#include "framework/core/app/program_marks.h"
#include "framework/core/backup/backup_reminder.h"
#include "framework/core/dbtest/change_journal.h"
#include "framework/core/dbtest/db_test.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/error_text.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/maintenance/change_journal_model.h"
#include "framework/widgets/maintenance/change_journal_view.h"
#include "framework/widgets/maintenance/optimize_db_dialog.h"
#include "framework/widgets/maintenance/test_db_dialog.h"
#include "framework/widgets/wizard/backup_wizard.h"
#include "framework/widgets/wizard/restore_wizard.h"
#include "loader/indexed_file.h"
#include "tests/support/test_database.h"
#include "tests/support/wizard_run.h"

#include <QAbstractItemModelTester>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Moves rows whose parent folder is gone to the root, journalled.
class FolderRepair : public CvDBTest {
public:
    QString GetTestName() const override { return QStringLiteral("Папки"); }
    int GetOrder() const override { return 1; }
    bool FullTest() override {
        CvLogRef journal(GetSQL(), GetTestName());
        CxResult rows = Query(QStringLiteral("SELECT id FROM items WHERE parent=99"));
        if (!rows.isValid())
            return false;
        while (rows.FetchRow())
            journal.Log(QStringLiteral("Перенос в корень"),
                        QStringLiteral("Запись ") + rows.SFieldValue(0));
        if (!RunRepair(QStringLiteral("перенос"),
                       {QStringLiteral("UPDATE items SET parent=0 WHERE parent=99")}, &journal))
            return false;
        NoteRepair(QStringLiteral("Перенесено в корень: {num}"), rows.RowsCount(), true);
        return true;
    }
};
IMPLEMENT_DBTEST(FolderRepair);

// A repair the server refuses: a value that does not fit the key.
class RefusedRepair : public CvDBTest {
public:
    QString GetTestName() const override { return QStringLiteral("Коды"); }
    int GetOrder() const override { return 2; }
    bool FullTest() override {
        CvLogRef journal(GetSQL(), GetTestName());
        journal.Log(QStringLiteral("Исправление кода"), QStringLiteral("Запись 1"));
        return RunRepair(QStringLiteral("исправление"),
                         {QStringLiteral("UPDATE items SET code='same'")}, &journal);
    }
};
IMPLEMENT_DBTEST(RefusedRepair);

// The page of an archive format whose loader cannot be loaded: it takes no
// file and says why.
class UnloadableConverter : public CSQLRestoreWizard_ConverterPane {
public:
    QString GetFileFilter() override { return QStringLiteral("Архивы (old.*.arc)|old.*.arc"); }
    using CSQLRestoreWizard_ConverterPane::IsValid;
    bool IsValid(const QString&) override { return false; }
    QString GetFileInfo(const QString&) override {
        return QStringLiteral("<b>Ошибка загрузки библиотеки обработки</b>");
    }
    using CSQLRestoreWizard_ConverterPane::Process;
    bool Process(CSQLRestoreContext&) override { return false; }
};

void Fill(TestDatabase& db) {
    db.Exec(QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY, parent INT, code VARCHAR(20) "
                           "UNIQUE, name TEXT) ENGINE=InnoDB"));
    db.Exec(QStringLiteral("INSERT INTO items VALUES (1,0,'a','Первый'),(2,99,'b','Второй'),"
                           "(3,99,'c','Третий')"));
}

// Every table's definition and content.
QString Fingerprint(TestDatabase& db) {
    CxResult tables = db.Exec(QStringLiteral("SHOW TABLES"));
    QStringList parts;
    while (tables.FetchRow())
        parts << db.Rows(QStringLiteral("CHECKSUM TABLE `%1` EXTENDED").arg(tables.SFieldValue(0)));
    return parts.join(u'\n');
}
// A job of two steps, as the package import has: the first waits on a row
// the test holds until the test lets it go (or the stop ends its wait), the
// page answers the second once it has ended, which logs what it found.
class TwoSteps : public CWizardPaneProcessor {
public:
    CxJobRun::Work MakeJob() override {
        return [](CxSQL* sql, CvProgress*, CxJobLog* log, QString* error) {
            log->AddInfoMessage(QStringLiteral("первый шаг"));
            CxSQLTransaction transaction(sql);
            if (!sql->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")).isValid()) {
                *error = QStringLiteral("ожидание прервано");
                return false;
            }
            return true;
        };
    }
    CxJobRun::Work NextJob(bool* ok, QString* error) override {
        ++asked;
        if (betweenSteps)
            betweenSteps();
        if (asked > 1 || !*ok)
            return {};
        error->clear();
        return [](CxSQL*, CvProgress* progress, CxJobLog* log, QString*) {
            log->AddInfoMessage(progress->IsCancelled() ? QStringLiteral("второй шаг остановлен")
                                                        : QStringLiteral("второй шаг"));
            return !progress->IsCancelled();
        };
    }
    CxSQL* JobConnection() const override { return base; }
    CxSQL* base = nullptr;
    std::function<void()> betweenSteps;
    int asked = 0;
};

// A job that moves the bar and then steps until the user's stop reaches it.
class SteppingJob : public CWizardPaneProcessor {
public:
    CxJobRun::Work MakeJob() override {
        return [](CxSQL*, CvProgress* progress, CxJobLog*, QString*) {
            progress->BeginProgress(QStringLiteral("Работа"), -1);
            progress->SetRange(1000000, QStringLiteral("Шаги"));
            progress->Step(QStringLiteral("первый шаг"));
            const QDeadlineTimer deadline(60000);
            while (!progress->IsCancelled() && !deadline.hasExpired())
                progress->Step();
            return !progress->IsCancelled();
        };
    }
    CxSQL* JobConnection() const override { return base; }
    CxSQL* base = nullptr;
};

// A job whose step waits on the row the test holds (as a statement the
// server works on for minutes), then moves the bar once and waits for the
// test's word.
class QuietJob : public CWizardPaneProcessor {
public:
    CxJobRun::Work MakeJob() override {
        return [this](CxSQL* sql, CvProgress* progress, CxJobLog*, QString* error) {
            progress->BeginProgress(QStringLiteral("Работа"), -1);
            progress->SetRange(10, QStringLiteral("Шаги"));
            progress->Step(QStringLiteral("долгий шаг"));
            {
                CxSQLTransaction transaction(sql);
                if (!sql->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")).isValid()) {
                    *error = QStringLiteral("ожидание прервано");
                    return false;
                }
            }
            progress->Step(QStringLiteral("следующий шаг"));
            while (!go.load() && !progress->IsCancelled())
                QThread::msleep(10);
            return !progress->IsCancelled();
        };
    }
    CxSQL* JobConnection() const override { return base; }
    CxSQL* base = nullptr;
    std::atomic<bool> go{false};
};

class QuietWizard : public CWizardDlg {
public:
    explicit QuietWizard(CxSQL* sql) { job->base = sql; }
    void OnInitPages() override { SetProcessorPage(job); }
    QuietJob* job = new QuietJob;
};

class SteppingWizard : public CWizardDlg {
public:
    explicit SteppingWizard(CxSQL* sql) { job->base = sql; }
    void OnInitPages() override { SetProcessorPage(job); }
    SteppingJob* job = new SteppingJob;
};

class TwoStepWizard : public CWizardDlg {
public:
    explicit TwoStepWizard(CxSQL* sql) { job->base = sql; }
    void OnInitPages() override { SetProcessorPage(job); }
    TwoSteps* job = new TwoSteps;
};
} // namespace

class TestCareWindows : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    QString m_backup;

private slots:
    void initTestCase() {
        // The windows name backup files by the program's extension.
        CxProgramMarks marks;
        marks.backupExtension = QStringLiteral("k2backup");
        SetProgramMarks(marks);
        CTarvikApp::SetAllUsersFile(m_dir.filePath(QStringLiteral("AllUsers.conf")));
        m_db = std::make_unique<TestDatabase>(QStringLiteral("care"));
        Fill(*m_db);
    }
    void cleanupTestCase() {
        m_db.reset();
        CTarvikApp::SetAllUsersFile(QString());
    }

    // The wizard offers a file in the folder used last, writes the backup
    // with its progress and log, and the start page's count starts again.
    void backup() {
        CTarvikApp::WriteAllUsersString(QLatin1String(kBackupSettingsSection),
                                        QLatin1String(kBackupDaysEntry), QStringLiteral("12"));
        CTarvikApp::WriteProfileString(QLatin1String(CSQLBackupWizard::kFolderSection),
                                       QLatin1String(CSQLBackupWizard::kFolderEntry), m_dir.path());
        CSQLBackupWizard wizard(m_db->Connection());
        wizard.show();
        auto* file = wizard.findChild<CxFileEdit*>();
        QVERIFY(file->GetPath().startsWith(m_dir.path() + u'/' + m_db->Name() + u'_'));
        QVERIFY(file->GetPath().endsWith(QStringLiteral(".k2backup")));
        file->SetPath(m_dir.filePath(QStringLiteral("no/such/folder/x.k2backup")));
        QVERIFY(!wizard.NextButton()->isEnabled());
        m_backup = m_dir.filePath(QStringLiteral("care.k2backup"));
        file->SetPath(m_backup);
        QVERIFY(wizard.Next());
        QVERIFY(RunWizard(wizard));
        QVERIFY(QFile::exists(m_backup));
        QVERIFY(wizard.GetProcessorPage()->GetLogText().contains(
            QStringLiteral("Резервная копия записана и проверена")));
        QCOMPARE(CTarvikApp::GetAllUsersString(QLatin1String(kBackupSettingsSection),
                                               QLatin1String(kBackupDaysEntry)),
                 QStringLiteral("0"));
    }

    // "Отмена" pressed while the backup runs reaches the engine, which stops
    // and leaves no file.
    void backupStopped() {
        CSQLBackupWizard wizard(m_db->Connection());
        wizard.show();
        const QString path = m_dir.filePath(QStringLiteral("stopped.k2backup"));
        wizard.findChild<CxFileEdit*>()->SetPath(path);
        QVERIFY(wizard.Next());
        // The first progress call lets the window answer the press.
        QTimer::singleShot(0, &wizard, [&] { wizard.CancelButton()->click(); });
        QVERIFY(!RunWizard(wizard));
        QVERIFY(wizard.WasCancelled());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(
            QDir(m_dir.path()).entryList({QStringLiteral("stopped*")}, QDir::Files | QDir::Hidden),
            QStringList());
        QVERIFY(wizard.GetProcessorPage()->GetLogText().contains(QStringLiteral("прервано")));
    }

    // A file damaged where the whole-file checksum sees it is refused on the
    // page; one damaged inside a data part (its whole checksum made right)
    // passes the page and fails while loading. Neither touches the database.
    void restoreRefusesDamage() {
        QVERIFY(!m_backup.isEmpty());
        QFile good(m_backup);
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        m_db->Exec(QStringLiteral("UPDATE items SET name='после копии' WHERE id=1"));
        const QString before = Fingerprint(*m_db);

        QByteArray flipped = bytes;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
        const QString flippedPath = m_dir.filePath(QStringLiteral("flipped.k2backup"));
        QFile out(flippedPath);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(flipped) == flipped.size());
        out.close();
        {
            CSQLRestoreWizard wizard(m_db->Connection());
            wizard.show();
            wizard.findChild<CxFileEdit*>()->SetPath(flippedPath);
            QVERIFY(WaitFileChecked(wizard));
            QVERIFY(!wizard.Next());
            QVERIFY(wizard.findChild<QTextBrowser*>(QStringLiteral("RestoreFileInfo"))
                        ->toPlainText()
                        .contains(QStringLiteral("поврежден")));
            QVERIFY(!wizard.NextButton()->isEnabled());
        }

        QByteArray part = bytes;
        {
            CIndexedFile file;
            QVERIFY(file.Open(m_backup.toStdString(), CIndexedFile::modeRead));
            const auto it = file.Directory().find("Data/0/0");
            QVERIFY(it != file.Directory().end());
            const qint64 at = it->second.nOffset + std::min<qint64>(20, it->second.nLength - 1);
            part[at] = char(part[at] ^ 0x01);
        }
        const quint32 crc = CIndexedFile::Checksum(part.constData(), size_t(part.size() - 128));
        for (int i = 0; i < 4; ++i)
            part[part.size() - 128 + 52 + i] = char((crc >> (8 * i)) & 0xFF);
        const QString partPath = m_dir.filePath(QStringLiteral("part.k2backup"));
        QFile partFile(partPath);
        QVERIFY(partFile.open(QIODevice::WriteOnly) && partFile.write(part) == part.size());
        partFile.close();
        {
            CSQLRestoreWizard wizard(m_db->Connection());
            wizard.show();
            wizard.findChild<CxFileEdit*>()->SetPath(partPath);
            QVERIFY(WaitFileChecked(wizard));
            QVERIFY(wizard.Next());
            QVERIFY(!RunWizard(wizard));
            QVERIFY(!wizard.NeedRestart());
            QVERIFY(wizard.GetProcessorPage()->ErrorCount() > 0);
            QVERIFY(wizard.GetProcessorPage()->GetLogText().contains(QStringLiteral("поврежден")));
        }
        QCOMPARE(Fingerprint(*m_db), before);
    }

    // The file page reads the chosen file off the window: while the file
    // does not answer (a pipe whose writer sends nothing yet), the window
    // answers, the page says it is checking and «Далее» is off; once the
    // file has answered, the page tells what it holds (here: nothing of a
    // backup).
    void restoreChecksTheFileOffTheWindow() {
        const QString path = m_dir.filePath(QStringLiteral("pipe.k2backup"));
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        std::atomic<bool> release{false};
        std::thread writer([&] {
            // Bounded, so a read on the window's thread (the fault) ends and
            // the checks below fail instead of waiting for ever.
            const QDeadlineTimer limit(30000);
            while (!release && !limit.hasExpired())
                QThread::msleep(5);
            // The page's read opens the pipe once a writer has: it goes on.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
        CSQLRestoreWizard wizard(m_db->Connection());
        wizard.show();
        wizard.findChild<CxFileEdit*>()->SetPath(path);
        const auto info = [&wizard] {
            return wizard.findChild<QTextBrowser*>(QStringLiteral("RestoreFileInfo"))
                ->toPlainText();
        };
        // The window's loop turns while the read waits for the file.
        bool answered = false;
        QTimer::singleShot(0, &wizard, [&] { answered = true; });
        const bool turned = QTest::qWaitFor([&] { return answered; });
        const QString whileReading = info();
        const bool nextWhileReading = wizard.NextButton()->isEnabled() || wizard.Next();
        release = true;
        writer.join();
        QVERIFY(turned);
        QCOMPARE(whileReading, QStringLiteral("Проверка файла резервной копии…"));
        QVERIFY(!nextWhileReading);
        QVERIFY(WaitFileChecked(wizard));
        QVERIFY2(info().startsWith(QStringLiteral("Файл нельзя восстановить")), qPrintable(info()));
        QVERIFY(!wizard.NextButton()->isEnabled());
    }

    // A file that nobody takes is refused on the page with the reason: the
    // converter's own when it is named as that converter's archives.
    void restoreExplainsRefusedFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("archive of a converter without its loader")
            << "old.1.arc"
            << "Ошибка загрузки библиотеки обработки";
        QTest::newRow("any other file") << "notes.txt"
                                        << "не является резервной копией";
    }
    void restoreExplainsRefusedFiles() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("не архив") > 0);
        file.close();
        CSQLRestoreWizard wizard(m_db->Connection());
        wizard.AddConverter(new UnloadableConverter);
        wizard.show();
        wizard.findChild<CxFileEdit*>()->SetPath(path);
        QVERIFY(WaitFileChecked(wizard));
        QVERIFY(!wizard.Next());
        const QString info =
            wizard.findChild<QTextBrowser*>(QStringLiteral("RestoreFileInfo"))->toPlainText();
        QVERIFY2(info.startsWith(QStringLiteral("Файл нельзя восстановить")), qPrintable(info));
        QVERIFY2(info.contains(reason), qPrintable(info));
        QVERIFY(!wizard.NextButton()->isEnabled());
    }

    // A good file: what it holds, the warning, the restore; the program
    // must start again.
    void restore() {
        m_db->Exec(QStringLiteral("UPDATE items SET name='после копии' WHERE id=1"));
        CSQLRestoreWizard wizard(m_db->Connection());
        wizard.show();
        wizard.findChild<CxFileEdit*>()->SetPath(m_backup);
        QVERIFY(WaitFileChecked(wizard));
        QVERIFY(wizard.Next());
        const QString info =
            wizard.findChild<QTextBrowser*>(QStringLiteral("RestoreFileInfo"))->toPlainText();
        QVERIFY2(info.contains(m_db->Name()), qPrintable(info));
        QVERIFY(wizard.GetProcessorPage()->GetSummary().contains(QStringLiteral("Внимание")));
        QVERIFY(RunWizard(wizard));
        QVERIFY(wizard.NeedRestart());
        QCOMPARE(m_db->Scalar(QStringLiteral("SELECT name FROM items WHERE id=1")),
                 QStringLiteral("Первый"));
        QVERIFY(wizard.GetProcessorPage()->GetLogText().contains(QStringLiteral("перезапущена")));
    }

    // The tests run in their order; a repair the server refuses shows as a
    // failure with its reason and leaves neither its change nor its journal
    // lines; the other repair is told with what it changed, and the journal
    // shows it row by row. A run that finds nothing says nothing changed.
    void testWindow() {
        m_db->Exec(QStringLiteral("UPDATE items SET parent=99 WHERE id IN (2,3)"));
        CTestDBDlg dialog(m_db->Connection());
        dialog.show();
        const QString summary = dialog.GetProcessorPage()->GetSummary();
        QVERIFY(summary.indexOf(QStringLiteral("Папки")) < summary.indexOf(QStringLiteral("Коды")));
        QVERIFY(!RunWizard(dialog));
        QVERIFY(!dialog.Succeeded());
        QCOMPARE(dialog.Results().size(), 2);
        QVERIFY(dialog.Results()[0].ok);
        QVERIFY(!dialog.Results()[1].ok);
        const QString log = dialog.GetProcessorPage()->GetLogText();
        QVERIFY2(log.contains(QStringLiteral("Папки: исправлено\nПеренесено в корень: 2")),
                 qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("в порядке")), qPrintable(log));
        // Russian first, the server's own words after.
        QVERIFY2(log.contains(QStringLiteral("Коды: Такая запись уже есть")) &&
                     log.contains(QStringLiteral("(Duplicate entry")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("В базе данных сделаны исправления:\n• Перенесено в "
                                             "корень: 2 (измененные записи перечислены в «Журнал "
                                             "изменений»)")),
                 qPrintable(log));
        QVERIFY(dialog.GetProcessorPage()->ErrorCount() >= 1);
        QCOMPARE(m_db->Rows(QStringLiteral("SELECT id,parent,code FROM items ORDER BY id")),
                 QStringLiteral("1|0|a;2|0|b;3|0|c"));

        CvLogRefView journal(m_db->Connection());
        QCOMPARE(journal.Model()->rowCount(), 2);
        QCOMPARE(journal.Model()->Entry(0).source, QStringLiteral("Папки"));
        QVERIFY(journal.DetailText().startsWith(QStringLiteral("Перенос в корень\nЗапись ")));
    }

    // Newest first, a page at a time; a database without a journal has none.
    void journalModel() {
        TestDatabase empty(QStringLiteral("nojournal"));
        CvLogRefModel none(empty.Connection());
        QVERIFY(none.Reload());
        QCOMPARE(none.rowCount(), 0);

        TestDatabase db(QStringLiteral("journal"));
        QString error;
        QVERIFY(CvLogRef::EnsureTable(db.Connection(), &error));
        CvLogRef writer(db.Connection(), QStringLiteral("Проверка"));
        const int total = CvLogRefModel::kPageSize * 2 + 17;
        for (int i = 1; i <= total; ++i)
            writer.Log(QStringLiteral("Запись %1").arg(i), QStringLiteral("строка 1\nстрока 2"));
        QVERIFY(writer.Write(&error));
        CvLogRefModel model(db.Connection());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.Reload());
        QCOMPARE(model.rowCount(), CvLogRefModel::kPageSize);
        QCOMPARE(model.index(0, CvLogRefModel::kCaption).data().toString(),
                 QStringLiteral("Запись %1").arg(total));
        QCOMPARE(model.index(0, CvLogRefModel::kText).data().toString(),
                 QStringLiteral("строка 1"));
        QCOMPARE(model.index(0, CvLogRefModel::kText).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("строка 1\nстрока 2"));
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), total);
        QCOMPARE(model.index(total - 1, CvLogRefModel::kCaption).data().toString(),
                 QStringLiteral("Запись 1"));
    }

    // A page that cannot be read, at the first reading or while the list
    // scrolls on, is said in the window; the rows read before it stay and
    // the list stops asking for more.
    void journalReadFailure_data() {
        QTest::addColumn<bool>("whileScrolling");
        QTest::newRow("first page") << false;
        QTest::newRow("next page") << true;
    }
    void journalReadFailure() {
        QFETCH(bool, whileScrolling);
        TestDatabase db(QStringLiteral("badjournal"));
        QString error;
        QVERIFY(CvLogRef::EnsureTable(db.Connection(), &error));
        CvLogRef writer(db.Connection(), QStringLiteral("Проверка"));
        for (int i = 0; i < CvLogRefModel::kPageSize + 5; ++i)
            writer.Log(QStringLiteral("Запись"), QStringLiteral("текст"));
        QVERIFY(writer.Write(&error));
        const QString breakJournal = QStringLiteral("ALTER TABLE changelog DROP COLUMN cText");
        if (!whileScrolling)
            db.Exec(breakJournal);
        CvLogRefView view(db.Connection());
        QSignalSpy failed(view.Model(), &CvLogRefModel::readFailed);
        auto* shown = view.findChild<CxErrorText*>();
        QVERIFY(shown);
        if (whileScrolling) {
            QCOMPARE(view.Model()->rowCount(), CvLogRefModel::kPageSize);
            QVERIFY(shown->Text().isEmpty());
            db.Exec(breakJournal);
            QVERIFY(view.Model()->canFetchMore(QModelIndex()));
            view.Model()->fetchMore(QModelIndex());
            QCOMPARE(failed.size(), 1);
            QCOMPARE(view.Model()->rowCount(), CvLogRefModel::kPageSize);
        } else {
            QVERIFY(!view.Model()->Reload());
            QCOMPARE(failed.size(), 1);
            QCOMPARE(view.Model()->rowCount(), 0);
        }
        QVERIFY(!view.Model()->canFetchMore(QModelIndex()));
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("cText")));
        QVERIFY2(shown->Text().startsWith(QStringLiteral("Не удалось прочитать журнал")),
                 qPrintable(shown->Text()));
    }

    // «Выполнить» starts the job and returns while its first step runs: the
    // window's own loop turns meanwhile and no loop of the wizard's waits.
    // The page answers the second step once the first has ended; a stop
    // pressed between them reaches the second, and a wizard that goes while
    // its job runs stops it and waits for it before its pages go.
    void jobStepsRunWhileTheWindowAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("log");
        QTest::newRow("two steps") << "let go" << true << "первый шаг\nвторой шаг";
        QTest::newRow("stopped between steps")
            << "stop between" << false << "первый шаг\nвторой шаг остановлен";
        QTest::newRow("stopped in the first step")
            << "stop" << false << "первый шаг\nожидание прервано";
        QTest::newRow("the wizard goes") << "delete" << false << QString();
    }
    void jobStepsRunWhileTheWindowAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, succeeded);
        QFETCH(QString, log);
        m_db->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS held (n INT) ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("INSERT INTO held SELECT 1 FROM DUAL WHERE NOT EXISTS "
                                  "(SELECT * FROM held)"));
        m_db->Exec(QStringLiteral("START TRANSACTION"));
        m_db->Exec(QStringLiteral("SELECT * FROM held FOR UPDATE"));
        auto wizard = std::make_unique<TwoStepWizard>(m_db->Connection());
        QPointer<TwoStepWizard> alive(wizard.get());
        wizard->show();
        QSignalSpy ended(wizard.get(), &CWizardDlg::jobEnded);
        if (how == QLatin1String("stop between"))
            wizard->job->betweenSteps = [&] {
                if (wizard->job->asked == 1)
                    wizard->Cancel();
            };
        QVERIFY(wizard->Run());
        const bool runningAfterRun = wizard->GetState() == CWizardDlg::State::Running;
        const QString waits =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                           "WHERE DB='%1' AND INFO LIKE 'SELECT * FROM held FOR UPDATE'")
                .arg(m_db->Name());
        const bool waiting =
            QTest::qWaitFor([&] { return m_db->Scalar(waits) == QStringLiteral("1"); }, 30000);
        bool stopped = true;
        if (how == QLatin1String("stop")) {
            wizard->Cancel();
            // The stop goes out on a thread of its own: the wait ends soon
            // after «Отмена», before the row is let go.
            stopped =
                QTest::qWaitFor([&] { return m_db->Scalar(waits) == QStringLiteral("0"); }, 30000);
        }
        if (how == QLatin1String("delete"))
            wizard.reset();
        const QString stillWaiting = m_db->Scalar(waits);
        m_db->Exec(QStringLiteral("ROLLBACK"));
        QVERIFY(runningAfterRun);
        QVERIFY(waiting);
        QVERIFY(stopped);
        if (!wizard) {
            // The job had ended when the wizard was gone: its wait was
            // stopped, not let go.
            QVERIFY(!alive);
            QCOMPARE(stillWaiting, QStringLiteral("0"));
            return;
        }
        QVERIFY(WaitWizardJob(wizard.get()));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(wizard->Succeeded(), succeeded);
        QCOMPARE(wizard->job->GetLogText(), log);
        QCOMPARE(wizard->WasCancelled(), !succeeded);
    }

    // The job's progress moves the bar and the line under it while the
    // window answers; "Отмена" reaches the job, which stops; then the wizard
    // says so and stays open for its log.
    void progressAndStop() {
        SteppingWizard wizard(m_db->Connection());
        wizard.show();
        auto* bar = wizard.findChild<QProgressBar*>();
        auto* status = wizard.findChild<QLabel*>(QStringLiteral("WizardStatus"));
        auto* caption = wizard.findChild<QLabel*>(QStringLiteral("WizardCaption"));
        QVERIFY(bar && status && caption);
        QVERIFY(wizard.Run());
        QVERIFY(QTest::qWaitFor([&] { return bar->value() > 1; }, 30000));
        QCOMPARE(caption->text(), QStringLiteral("Шаги"));
        QCOMPARE(status->text(), QStringLiteral("первый шаг"));
        QCOMPARE(bar->maximum(), 1000000);
        QVERIFY(wizard.CancelButton()->isEnabled());
        QTest::mouseClick(wizard.CancelButton(), Qt::LeftButton);
        QVERIFY(WaitWizardJob(&wizard));
        QVERIFY(!wizard.Succeeded());
        QVERIFY(wizard.WasCancelled());
        QCOMPARE(status->text(), QStringLiteral("Прервано пользователем"));
        // A stopped bar stays where it stood, neither full nor reset.
        QVERIFY(bar->value() > 1 && bar->value() < bar->maximum());
        QVERIFY(wizard.isVisible());
        QVERIFY(wizard.FinishButton()->isVisible());
    }

    // A step that does not move the bar for a while (one long statement)
    // shows a busy bar and how long it has taken; the step after it shows
    // the counted bar again, and a stop in it leaves the bar where it stood.
    void quietStepShowsItIsAlive_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("goes on") << false;
        QTest::newRow("stopped") << true;
    }
    void quietStepShowsItIsAlive() {
        QFETCH(bool, stop);
        m_db->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS held (n INT) ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("INSERT INTO held SELECT 1 FROM DUAL WHERE NOT EXISTS "
                                  "(SELECT * FROM held)"));
        m_db->Exec(QStringLiteral("START TRANSACTION"));
        m_db->Exec(QStringLiteral("SELECT * FROM held FOR UPDATE"));
        QuietWizard wizard(m_db->Connection());
        wizard.show();
        auto* bar = wizard.findChild<QProgressBar*>();
        auto* status = wizard.findChild<QLabel*>(QStringLiteral("WizardStatus"));
        QVERIFY(bar && status);
        QVERIFY(wizard.Run());
        const bool busy = QTest::qWaitFor(
            [&] {
                return bar->maximum() == 0 &&
                       status->text().startsWith(QStringLiteral("долгий шаг (прошло 0:0"));
            },
            30000);
        const QString busyText = status->text();
        if (stop) {
            wizard.Cancel();
            const bool ended = WaitWizardJob(&wizard);
            m_db->Exec(QStringLiteral("ROLLBACK"));
            QVERIFY2(busy, qPrintable(busyText));
            QVERIFY(ended);
            QVERIFY(wizard.WasCancelled());
            QCOMPARE(status->text(), QStringLiteral("Прервано пользователем"));
            QVERIFY(QTest::qWaitFor([&] { return bar->maximum() == 10; }, 30000));
            QCOMPARE(bar->value(), 1);
            return;
        }
        m_db->Exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(busy, qPrintable(busyText));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return bar->maximum() == 10 && bar->value() == 2 &&
                       status->text() == QStringLiteral("следующий шаг");
            },
            30000));
        wizard.job->go.store(true);
        QVERIFY(WaitWizardJob(&wizard));
        QVERIFY(wizard.Succeeded());
        QCOMPARE(status->text(), QStringLiteral("Выполнено"));
        QCOMPARE(bar->value(), bar->maximum());
    }

    void optimizeWindow() {
        COptimizeDBDlg dialog(m_db->Connection());
        dialog.show();
        QVERIFY(RunWizard(dialog));
        const QString log = dialog.GetProcessorPage()->GetLogText();
        QVERIFY2(log.contains(QStringLiteral("Служебные данные: готово")) &&
                     !log.contains(QLatin1String("items")),
                 qPrintable(log));
    }
};

QTEST_MAIN(TestCareWindows)
#include "test_care_windows.moc"
