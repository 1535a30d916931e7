// The restore wizard with the page for archives of the previous program
// generation, on a schema database: the wizard offers their files, says
// what the chosen archive is, runs the conversion on its own page and puts
// the converted database in place; a conversion that stops (a mapping entry
// still to be filled in) leaves the live database as it was and tells the
// user what to fill in.
#include "db/mysql_connection.h"
#include "exchange/oldarchive/tests/old_archive_fixture.h"
#include "exchange/widgets/restore_converter_kelda1.h"
#include "framework/widgets/forms/file_edit.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/table_fingerprint.h"
#include "tests/support/wizard_run.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

class TestRestoreKelda1 : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString Archive(const QString& name) {
        const QString path = m_dir.filePath(name);
        return WriteBytes(path, BackupArchive(101, OldTables())) ? path : QString();
    }
    QString Mapping(const QString& name, const QByteArray& content) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? path
                                                                                        : QString();
    }

    // The wizard on the live database with the old archives' page, on the
    // archive given.
    struct Run {
        CSQLRestoreWizard wizard;
        CSQLRestoreWizard_Converter_Kelda1* page = new CSQLRestoreWizard_Converter_Kelda1;
        Run(CxSQL* sql, const QString& mapping, const QString& archive) : wizard(sql) {
            wizard.AddConverter(page);
            page->Converter().SetMappingFilePath(mapping);
            wizard.show();
            wizard.findChild<CxFileEdit*>()->SetPath(archive);
        }
    };

private slots:
    void convertsAndReplaces() {
        SchemaTestDatabase db(QStringLiteral("k1"));
        db.Exec(QStringLiteral("INSERT INTO towns VALUES (3,0,'Живой','Живой')"));
        const QString archive = Archive(QStringLiteral("kldbkp.1.bkz"));
        Run run(db.Connection(), Mapping(QStringLiteral("map1.txt"), kMapping), archive);
        QVERIFY(CxFileEdit::DialogFilter(run.page->GetFileFilter())
                    .contains(QStringLiteral("(kldbkp.*.bkz)")));
        QVERIFY(WaitFileChecked(run.wizard));
        QVERIFY(run.wizard.Next());
        QCOMPARE(run.wizard.CurrentPage(), run.page);
        QCOMPARE(run.wizard.GetProcessorPage(), run.page);
        const QString info =
            run.wizard.findChild<QTextBrowser*>(QStringLiteral("RestoreFileInfo"))->toPlainText();
        QVERIFY2(info.startsWith(QStringLiteral("Архив Kelda - импорт данных")), qPrintable(info));
        QVERIFY(run.page->GetSummary().contains(QStringLiteral("map1.txt")));
        QVERIFY2(RunWizard(run.wizard), qPrintable(run.page->GetLogText()));
        QVERIFY(run.wizard.NeedRestart());
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cOrgID FROM orginf WHERE ROWID=0")),
                 QStringLiteral("ORG-OLD"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cString FROM dir WHERE ROWID=30")),
                 QStringLiteral("Шприц"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM towns WHERE ROWID=3")),
                 QStringLiteral("0"));
    }

    void stopsWithTheDatabaseAsItWas() {
        SchemaTestDatabase db(QStringLiteral("k1s"));
        db.Exec(QStringLiteral("INSERT INTO towns VALUES (3,0,'Живой','Живой')"));
        const QString before = TableFingerprint(db);
        QByteArray missing(kMapping);
        missing.replace("6:Программа\t196608+5\r\n", "");
        const QString mapping = Mapping(QStringLiteral("map2.txt"), missing);
        Run run(db.Connection(), mapping, Archive(QStringLiteral("kldbkp.2.bkz")));
        QVERIFY(WaitFileChecked(run.wizard));
        QVERIFY(run.wizard.Next());
        QVERIFY(!RunWizard(run.wizard));
        QVERIFY(!run.wizard.NeedRestart());
        QVERIFY(run.page->ErrorCount() > 0);
        QVERIFY2(run.page->GetLogText().contains(QStringLiteral("Вышлите файл")),
                 qPrintable(run.page->GetLogText()));
        QCOMPARE(TableFingerprint(db), before);
        QFile file(mapping);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("6:Программа\t-999")));
    }

    // «Отмена» pressed while the loader fills the staging tables or while
    // the conversion writes the current ones: the run ends as stopped, and
    // its page says the stop in Russian, with no failure, no statement and
    // none of the server's English; the database is as it was.
    void cancelledMidRunSaysTheStop_data() {
        QTest::addColumn<QString>("marker");
        QTest::newRow("loading") << QStringLiteral("Восстановление данных таблицы");
        QTest::newRow("converting") << QStringLiteral("Преобразование данных: ");
    }
    void cancelledMidRunSaysTheStop() {
        QFETCH(QString, marker);
        SchemaTestDatabase db(QStringLiteral("k1m"));
        const QString before = TableFingerprint(db);
        // Enough visits that each phase lasts well past the stop.
        QList<TestTable> tables = OldTables();
        QList<QList<TestValue>>& visits = tables[4].rows;
        for (int i = 0; i < 200000; ++i)
            visits.append({N(100), N(1 + i % 4), N(30), N(1), N(i)});
        const QString path =
            m_dir.filePath(QStringLiteral("kldbkp.m%1.bkz").arg(QTest::currentDataTag()[0]));
        QVERIFY(WriteBytes(path, BackupArchive(101, tables)));
        Run run(db.Connection(), Mapping(QStringLiteral("map4.txt"), kMapping), path);
        QVERIFY(WaitFileChecked(run.wizard));
        QVERIFY(run.wizard.Next());
        bool stopped = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!stopped && run.page->GetLogText().contains(marker)) {
                stopped = true;
                run.wizard.Cancel();
            }
        });
        watch.start();
        QVERIFY(!RunWizard(run.wizard));
        watch.stop();
        QVERIFY(stopped);
        QVERIFY(run.wizard.WasCancelled());
        QVERIFY(!run.wizard.NeedRestart());
        const QString log = run.page->GetLogText();
        QVERIFY2(log.contains(QStringLiteral("прервано пользователем")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("Ошибка"), Qt::CaseInsensitive), qPrintable(log));
        QVERIFY2(!log.contains(QRegularExpression(
                     QStringLiteral("\\b(Query|interrupted|error|INSERT|SELECT)\\b"))),
                 qPrintable(log));
        // Said once, as the stop it is.
        QCOMPARE(log.count(QStringLiteral("прервано пользователем")), 1);
        QCOMPARE(TableFingerprint(db), before);
        // The work database goes, the drop of a large one after the stop.
        QTRY_COMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA "
                                              "WHERE SCHEMA_NAME LIKE CONCAT(DATABASE(),'%') AND "
                                              "SCHEMA_NAME<>DATABASE()")),
                     QStringLiteral("0"));
    }

    // The conversion runs off the window's thread; «Отмена» pressed while
    // the converted tables wait to be put in place (another copy holds the
    // register) ends the statement on the server: the live database is as
    // it was, no work database is left, and the log says it in Russian.
    void cancelledWhileWaitingKeepsTheDatabase() {
        SchemaTestDatabase db(QStringLiteral("k1c"));
        const QString before = TableFingerprint(db);
        Run run(db.Connection(), Mapping(QStringLiteral("map3.txt"), kMapping),
                Archive(QStringLiteral("kldbkp.3.bkz")));
        QVERIFY(WaitFileChecked(run.wizard));
        QVERIFY(run.wizard.Next());
        CxMySQL other;
        SQLConnectXML info = db.Info();
        QVERIFY(other.Connect(&info));
        QVERIFY(other.Execute(QStringLiteral("LOCK TABLES clientdata WRITE")).isValid());
        bool stopped = false;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            CxResult waiting = other.Execute(QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID<>CONNECTION_ID() "
                "AND STATE LIKE 'Waiting for table%lock'"));
            if (!stopped && waiting.FetchRow() && waiting.SFieldValue(0) != QLatin1String("0")) {
                stopped = true;
                run.wizard.Cancel();
            }
        });
        watch.start();
        QVERIFY(!RunWizard(run.wizard));
        watch.stop();
        static_cast<void>(other.Execute(QStringLiteral("UNLOCK TABLES")));
        QVERIFY(stopped);
        QVERIFY(run.wizard.WasCancelled());
        QVERIFY(!run.wizard.NeedRestart());
        const QString log = run.page->GetLogText();
        QVERIFY2(log.contains(QStringLiteral("прервано пользователем")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("interrupted")), qPrintable(log));
        QCOMPARE(TableFingerprint(db), before);
        // The work database goes, the drop of a large one after the stop.
        QTRY_COMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA "
                                              "WHERE SCHEMA_NAME LIKE CONCAT(DATABASE(),'%') AND "
                                              "SCHEMA_NAME<>DATABASE()")),
                     QStringLiteral("0"));
    }
};

QTEST_MAIN(TestRestoreKelda1)
#include "test_restore_kelda1.moc"
