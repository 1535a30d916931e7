// «Прием данных» through the program's own main window, as a user receives
// another organisation's package: the log counts what was taken in, never
// this installation's own rows the package carries back (they stay as they
// are), and the page, which counts the package's rows, says so; a file
// that cannot be received is named on the page before the run, «Загрузить»
// stays off while it is chosen, and comes on again once another file is; the
// questions about data older than those held keep them when the user
// presses Enter.
#include "app/tests/user_paths.h"
#include "exchange/transfer/exchange_helper.h"
#include "framework/core/exchange/sql_export_wizard.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "framework/widgets/wizard/wizard_pane.h"
#include "tests/support/schema_test_database.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>

using namespace UserPath;

namespace {
// An installation of its own organisation: a service point in a town, a
// worker, a material, `clients` clients and a report with a visit of each.
void SeedOrg(const TestDatabase& db, const QString& org, int clients) {
    db.Exec(QStringLiteral("DELETE FROM orginf"));
    db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'%1')").arg(org));
    db.Exec(
        QStringLiteral(
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nRegionDataID) VALUES (1,0,0,'Пункт %1',1,2,0,1,0),(3,0,0,'Работник %1',2,0,0,0,0),"
            "(4,0,0,'Шприц',3,65537,0,0,0)")
            .arg(org));
    db.Exec(QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
                           "nWorkPlace,nGroupID,bIsFolder,nRegionDataID) VALUES "
                           "(1,'2024-03-04',3,-1,-1,1,0,0,0)"));
    for (int i = 1; i <= clients; ++i) {
        db.Exec(
            QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,"
                           "bIsFolder,nGroupID,nEthnicity,nRelCount) VALUES "
                           "(%1,'%2%3',1990,1,0,0,0,0)")
                .arg(i)
                .arg(org == QLatin1String("OWN") ? QStringLiteral("АБВ") : QStringLiteral("ГДЕ"))
                .arg(1000 + i));
        db.Exec(QStringLiteral("INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,"
                               "NPP,nVedID) VALUES (%1,1,%1,4,5,%1,0)")
                    .arg(i));
    }
}

constexpr int kOwnClients = 5;
constexpr int kOtherClients = 2;

void Seed(SchemaTestDatabase& db) {
    SeedOrg(db, QStringLiteral("OWN"), kOwnClients);
}

const QStringList kImportItem{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                              QStringLiteral("Прием данных")};
const QStringList kExportItem{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                              QStringLiteral("Передача данных")};
} // namespace

class TestUserPathsExchange : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsExchange() : UserPathTest(QStringLiteral("upxch"), Seed, Windows::Closed) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<SchemaTestDatabase> m_other;
    QString m_otherPackage;
    std::unique_ptr<SchemaTestDatabase> m_third;
    QString m_thirdPackage, m_passingOn;

    static QString Summary(CWizardDlg* wizard) {
        auto* text =
            wizard->GetProcessorPage()->findChild<QTextBrowser*>(QStringLiteral("WizardSummary"));
        return text ? text->toPlainText() : QString();
    }
    // The data this installation holds, in one text.
    QString Held() {
        return Db().Rows(QStringLiteral("CHECKSUM TABLE orginf,dir,clientdata,dailyreport,"
                                        "dailyvisits,cmp_loadids"));
    }
    QString File(const QString& name) const { return m_home.filePath(name); }

    // ORG-B's package, which carries this installation's rows back: ORG-B
    // received this installation's package, then registered clients of its
    // own.
    QString OtherPackage() {
        if (!m_otherPackage.isEmpty())
            return m_otherPackage;
        const QString own = File(QStringLiteral("OWN.k2x"));
        bool sent = false;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypeWizardPath(wizard, own);
            sent = Press(wizard, QStringLiteral("Далее >")) &&
                   Press(wizard, QStringLiteral("Выгрузить")) && wizard->Succeeded();
            Press(wizard, QStringLiteral("Готово"));
        });
        const bool triggered = TriggerMenu(Frame(), kExportItem);
        SetModalDriver({});
        if (!triggered || !sent)
            return QString();
        m_other = std::make_unique<SchemaTestDatabase>(QStringLiteral("upxchb"));
        SeedOrg(*m_other, QStringLiteral("ORG-B"), kOtherClients);
        CKeldaSQLImportWizard_Helper helper;
        QString error;
        if (!CSQLImportWizard(&helper).Import(m_other->Connection(), own, nullptr, nullptr,
                                              &error) ||
            m_other->Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdata")) !=
                QString::number(kOwnClients + kOtherClients)) {
            qWarning("%s", qPrintable(error));
            return QString();
        }
        const QString path = File(QStringLiteral("ORG-B.k2x"));
        if (!CSQLExportWizard(&helper).Export(m_other->Connection(), path, nullptr, &error)) {
            qWarning("%s", qPrintable(error));
            return QString();
        }
        m_otherPackage = path;
        return path;
    }

    // ORG-C's package, and ORG-B's that passes ORG-C's rows on: ORG-B
    // received ORG-C's package before it sent its own.
    bool PassingOn() {
        if (!m_passingOn.isEmpty())
            return true;
        if (OtherPackage().isEmpty())
            return false;
        m_third = std::make_unique<SchemaTestDatabase>(QStringLiteral("upxchc"));
        SeedOrg(*m_third, QStringLiteral("ORG-C"), 1);
        CKeldaSQLImportWizard_Helper helper;
        QString error;
        const QString third = File(QStringLiteral("ORG-C.k2x"));
        const QString passing = File(QStringLiteral("ORG-B-2.k2x"));
        if (!CSQLExportWizard(&helper).Export(m_third->Connection(), third, nullptr, &error) ||
            !CSQLImportWizard(&helper).Import(m_other->Connection(), third, nullptr, nullptr,
                                              &error) ||
            !CSQLExportWizard(&helper).Export(m_other->Connection(), passing, nullptr, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        m_thirdPackage = third;
        m_passingOn = passing;
        return true;
    }
    // Receives a package here without the window, as an earlier load did.
    bool Received(const QString& package) {
        CKeldaSQLImportWizard_Helper helper;
        QString error;
        if (CSQLImportWizard(&helper).Import(Db().Connection(), package, nullptr, nullptr, &error))
            return true;
        qWarning("%s", qPrintable(error));
        return false;
    }
    // What this installation holds of an organisation's clients.
    QString HeldOf(const QString& org) {
        return Db().Rows(QStringLiteral("SELECT c.cClientCode,c.nBirthYear FROM clientdata c "
                                        "JOIN orginf o ON o.ROWID=c.nRegionDataID WHERE "
                                        "o.cOrgID='%1' ORDER BY c.cClientCode")
                             .arg(org));
    }

private slots:
    // ORG-B's package carries this installation's clients back with its
    // own: they stay as they are, ORG-B's arrive, and the log counts only
    // those.
    void ownRowsSentBackNotCounted() {
        const QString package = OtherPackage();
        QVERIFY(!package.isEmpty());
        const QString ownBefore = Db().Rows(QStringLiteral(
            "SELECT ROWID,cClientCode FROM clientdata WHERE nRegionDataID=0 ORDER BY ROWID"));
        QString log, summary;
        bool loaded = false;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypeWizardPath(wizard, package);
            // The page reads the package before it offers the load.
            loaded = Press(wizard, QStringLiteral("Далее >")) &&
                     WaitPressable(wizard, QStringLiteral("Загрузить"));
            summary = Summary(wizard);
            loaded = loaded && Press(wizard, QStringLiteral("Загрузить")) && wizard->Succeeded();
            log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(TriggerMenu(Frame(), kImportItem));
        SetModalDriver({});
        QVERIFY2(loaded, qPrintable(log));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID,cClientCode FROM clientdata WHERE "
                                          "nRegionDataID=0 ORDER BY ROWID")),
                 ownBefore);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdata c JOIN orginf o ON "
                                            "o.ROWID=c.nRegionDataID WHERE o.cOrgID='ORG-B'")),
                 QString::number(kOtherClients));
        QStringList lines;
        for (const QString& line : log.split(u'\n'))
            lines << line.trimmed();
        for (const QString& said : {QStringLiteral("Клиенты: %1").arg(kOtherClients),
                                    QStringLiteral("Визиты клиентов: %1").arg(kOtherClients)})
            QVERIFY2(lines.contains(said), qPrintable(log));
        // The page counts the package's rows, the log those taken in, each
        // saying which: the own rows sent back make the two differ.
        const QRegularExpressionMatch inPackage =
            QRegularExpression(QStringLiteral("Записей в пакете: (\\d+)")).match(summary);
        QVERIFY2(inPackage.hasMatch(), qPrintable(summary));
        const QRegularExpressionMatch taken =
            QRegularExpression(QStringLiteral("^Всего принято записей: (\\d+) из (\\d+) в пакете$"),
                               QRegularExpression::MultilineOption)
                .match(lines.join(u'\n'));
        QVERIFY2(taken.hasMatch(), qPrintable(log));
        QCOMPARE(taken.captured(2), inPackage.captured(1));
        QVERIFY2(taken.captured(1).toLongLong() < inPackage.captured(1).toLongLong(),
                 qPrintable(log));
        QCOMPARE(Answers().Take(), QStringList());
    }

    void olderDataKeptOnEnter_data() {
        QTest::addColumn<bool>("passedOn");
        QTest::addColumn<QString>("asked");
        QTest::newRow("an older package of the sender")
            << false << QStringLiteral("Более старый пакет заменил бы более новые данные");
        QTest::newRow("older rows the sender passes on")
            << true << QStringLiteral("Более старые данные заменили бы более новые");
    }
    // This installation holds newer data of an organisation than the package
    // brings: the question whether to load them anyway comes up, and Enter,
    // pressed by a user who does not read it, keeps the newer data.
    void olderDataKeptOnEnter() {
        QFETCH(bool, passedOn);
        QFETCH(QString, asked);
        QVERIFY(PassingOn());
        const QString org = passedOn ? QStringLiteral("ORG-C") : QStringLiteral("ORG-B");
        const QString package = passedOn ? m_passingOn : OtherPackage();
        QVERIFY(Received(passedOn ? m_thirdPackage : package));
        // What came after that package: the clients' data changed, the stamp
        // of a later package.
        Db().Exec(QStringLiteral("UPDATE clientdata c JOIN orginf o ON o.ROWID=c.nRegionDataID "
                                 "SET c.nBirthYear=1991 WHERE o.cOrgID='%1'")
                      .arg(org));
        const QString variable = CSQLImportWizard::LastPackageVariable(org);
        Db().Exec(QStringLiteral("REPLACE INTO dbsettings (cVariable,cValue) VALUES "
                                 "('%1','2099-01-01T00:00:00.000Z')")
                      .arg(variable));
        const QString newer = HeldOf(org);
        QVERIFY(newer.contains(QStringLiteral("1991")));
        // The questions show as to a user, who presses Enter.
        QStringList questions;
        QTimer enter;
        connect(&enter, &QTimer::timeout, this, [&questions] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            questions << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        enter.start(20);
        Answers().Answering(false);
        QString log;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypeWizardPath(wizard, package);
            QVERIFY(Press(wizard, QStringLiteral("Далее >")));
            QVERIFY(WaitPressable(wizard, QStringLiteral("Загрузить")));
            QVERIFY(Press(wizard, QStringLiteral("Загрузить")));
            log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        const bool triggered = TriggerMenu(Frame(), kImportItem);
        SetModalDriver({});
        Answers().Answering(true);
        enter.stop();
        Db().Exec(QStringLiteral("DELETE FROM dbsettings WHERE cVariable='%1'").arg(variable));
        QVERIFY(triggered);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(asked), qPrintable(questions.first()));
        QCOMPARE(HeldOf(org), newer);
        QVERIFY2(!log.contains(QStringLiteral("подтверждена")), qPrintable(log));
    }

    void refusedFileOffersNoRun_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("a byte changed") << QStringLiteral("byte") << QStringLiteral("поврежден");
        QTest::newRow("cut short")
            << QStringLiteral("cut") << QStringLiteral("скопирован не полностью");
        QTest::newRow("not a package")
            << QStringLiteral("text") << QStringLiteral("не является пакетом обмена");
    }
    // A file that cannot be received is named on the page before the run;
    // «Загрузить» is off (pressing or Enter starts nothing) until the user
    // goes back and chooses a package that can be, which then offers it, as
    // does the same file once the package was copied anew over it.
    void refusedFileOffersNoRun() {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        const QString good = OtherPackage();
        QVERIFY(!good.isEmpty());
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (damage == QLatin1String("byte"))
            bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x40);
        else if (damage == QLatin1String("cut"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes = QStringLiteral("Отчет за март\n").toUtf8();
        const QString bad = File(damage + QStringLiteral(".k2x"));
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        const QString before = Held();
        QString summary, log;
        bool offered = true, startedAnyway = true, goodOffered = false, copiedOffered = false;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            if (!wizard)
                return;
            TypeWizardPath(wizard, bad);
            QVERIFY(Press(wizard, QStringLiteral("Далее >")));
            // The page reads the file, then tells what it found.
            QVERIFY(QTest::qWaitFor([&] { return Summary(wizard).contains(said); }, 30000));
            summary = Summary(wizard);
            offered = wizard->RunButton()->isVisible() && wizard->RunButton()->isEnabled();
            // Pressing it, or Enter, starts nothing.
            const bool pressed = Press(wizard, QStringLiteral("Загрузить"));
            Key(Qt::Key_Return);
            startedAnyway = pressed || wizard->GetState() != CWizardDlg::State::Pages;
            log = wizard->GetProcessorPage()->GetLogText();
            // The sender's package copied anew over the refused file, which
            // the user chooses again.
            QVERIFY(Press(wizard, QStringLiteral("< Назад")));
            QVERIFY(QFile::remove(bad) && QFile::copy(good, bad));
            TypeWizardPath(wizard, bad);
            QVERIFY(Press(wizard, QStringLiteral("Далее >")));
            copiedOffered = WaitPressable(wizard, QStringLiteral("Загрузить")) &&
                            Summary(wizard).contains(QStringLiteral("ORG-B"));
            // Another file.
            QVERIFY(Press(wizard, QStringLiteral("< Назад")));
            TypeWizardPath(wizard, good);
            QVERIFY(Press(wizard, QStringLiteral("Далее >")));
            goodOffered = WaitPressable(wizard, QStringLiteral("Загрузить")) &&
                          Summary(wizard).contains(QStringLiteral("ORG-B"));
            Press(wizard, QStringLiteral("Отмена"));
        });
        QVERIFY(TriggerMenu(Frame(), kImportItem));
        SetModalDriver({});
        QVERIFY2(summary.contains(said), qPrintable(summary));
        QVERIFY(!offered);
        QVERIFY(!startedAnyway);
        QCOMPARE(log, QString());
        QVERIFY2(goodOffered, qPrintable(summary));
        QVERIFY(copiedOffered);
        QCOMPARE(Held(), before);
        QCOMPARE(Answers().Take(), QStringList());
    }
};

QTEST_MAIN(TestUserPathsExchange)
#include "test_user_paths_exchange.moc"
