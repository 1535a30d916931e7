// The export windows on a schema database: each asks for its folder first
// (a folder of its own in the documents folder until one was chosen, then
// that one; a path that is no folder is refused there); the accounting
// export builds the work tables, writes its 17 files and opens the folder
// only once all were written (a file it cannot write is named and the folder
// stays shut); the analytics export writes its files and opens its folder.
#include "exchange/widgets/dbf_out.h"
#include "exchange/widgets/export_csv.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/open_external.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "tests/support/one_visit.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/wizard_run.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const char kConfiguration[] = "<CONFIGURATION><LANGUAGE>\n"
                              "<SPECIALITY><Item ID='1' Title='Врач'/></SPECIALITY>\n"
                              "<MATGROUPS><Item ID='1' Title='Шприцы'/>\n"
                              "<Item ID='65537' Title='Шприц' Group='1'/></MATGROUPS>\n"
                              "</LANGUAGE></CONFIGURATION>\n";

} // namespace

class TestExportWindows : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SchemaTestDatabase> m_db;
    QList<QUrl> m_opened;

    QString Documents() const { return m_dir.filePath(QStringLiteral("docs")); }

private slots:
    void initTestCase() {
        // The documents folder of this run, named where the desktop names it.
        const QString settings = m_dir.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(settings) && QDir().mkpath(Documents()));
        QFile dirs(QDir(settings).filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(Documents()) + "\"\n");
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings));
        SetExternalOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("expw"));
        SeedOneVisit(*m_db);
        auto* sql = new CxMySQL;
        SQLConnectXML info = m_db->Info();
        QVERIFY(sql->Connect(&info));
        g_pBaseSQLConnection.reset(sql);
        auto* config = new xKDConfiguration;
        QVERIFY(config->ParseConfig(QString::fromUtf8(kConfiguration), QStringLiteral("test")));
        CTarvikApp::SetConfig(config);
        QVERIFY(InitTables());
    }
    void cleanupTestCase() {
        SetExternalOpener({});
        CTarvikApp::SetConfig(nullptr);
        g_pBaseSQLConnection.reset();
        m_db.reset();
    }
    void init() { m_opened.clear(); }

    void accountingFilesThenFolder() {
        CDBFOut dialog;
        dialog.show();
        QCOMPARE(dialog.findChild<CxFileEdit*>()->GetPath(),
                 QDir(Documents()).filePath(QStringLiteral("1cOut")));
        QVERIFY(dialog.Next());
        QCOMPARE(dialog.GetFolder(), QDir(Documents()).filePath(QStringLiteral("1cOut")));
        QCOMPARE(dialog.RunButton()->text(), QStringLiteral("Выгрузить"));
        QVERIFY2(RunWizard(dialog), qPrintable(dialog.GetProcessorPage()->GetLogText()));
        QCOMPARE(QDir(dialog.GetFolder()).entryList(QDir::Files).size(), 17);
        QVERIFY(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM _cache_clients")).toInt() > 0);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(dialog.GetFolder())});
    }

    void accountingFailureKeepsTheFolderShut() {
        CDBFOut dialog;
        dialog.show();
        QVERIFY(dialog.Next());
        const QString blocked = QDir(dialog.GetFolder()).filePath(QStringLiteral("Mat.csv"));
        QVERIFY(QFile::remove(blocked) && QDir().mkpath(blocked));
        QVERIFY(!RunWizard(dialog));
        const QString log = dialog.GetProcessorPage()->GetLogText();
        QVERIFY2(log.contains(QStringLiteral("Mat: ")), qPrintable(log));
        QVERIFY(dialog.GetProcessorPage()->ErrorCount() >= 1);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(QDir().rmdir(blocked));
    }

    void analyticsFilesThenFolder() {
        CExportCSV wizard;
        wizard.show();
        QVERIFY(wizard.Next());
        QCOMPARE(wizard.GetFolder(), QDir(Documents()).filePath(QStringLiteral("Kelda2-CSV")));
        QCOMPARE(wizard.RunButton()->text(), QStringLiteral("Экспортировать"));
        QVERIFY2(RunWizard(wizard), qPrintable(wizard.GetProcessorPage()->GetLogText()));
        const QDir folder(wizard.GetFolder());
        QVERIFY(folder.exists(QStringLiteral("ClientData.csv")));
        QVERIFY(folder.exists(QStringLiteral("VisitsMat.csv")));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(wizard.GetFolder())});
    }

    // The folder page lets the wizard go on only with a whole path of a
    // folder (one not there yet is made by the export).
    void folderPageTakesAFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("relative") << QStringLiteral("выгрузка") << false;
        QTest::newRow("a file") << QStringLiteral("file.txt") << false;
        QTest::newRow("a folder") << QStringLiteral("docs") << true;
        QTest::newRow("not there yet") << QStringLiteral("docs/новая/папка") << true;
    }
    void folderPageTakesAFolder() {
        QFETCH(QString, path);
        QFETCH(bool, taken);
        QFile file(m_dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CExportCSV wizard;
        wizard.show();
        const QString full =
            path.isEmpty() || path == QStringLiteral("выгрузка") ? path : m_dir.filePath(path);
        wizard.findChild<CxFileEdit*>()->SetPath(full);
        QCOMPARE(wizard.NextButton()->isEnabled(), taken);
        QCOMPARE(wizard.Next(), taken);
        if (taken)
            QCOMPARE(wizard.GetFolder(), full);
    }
};

QTEST_MAIN(TestExportWindows)
#include "test_export_windows.moc"
