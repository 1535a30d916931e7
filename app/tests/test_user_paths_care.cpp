// The wizards that change the data under every window, as a user meets them
// through «Услуги → Обслуживание базы данных» of the program's own main
// window: «Восстановление из резевной копии» and «Объединение организаций»
// open over the windows the user has open (a journal, a daily report being
// typed, a built report) and, left with «Отмена», leave every one of them as
// it was. The merge closes the windows when the user starts it, the restore
// only asks them (its restart closes them): a window whose changes the user
// does not let go keeps the work from starting, and the wizard waits on its
// page. «Тестирование базы данных» names what it
// repaired and where the changed rows can be seen.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "diary/daily_report_form.h"
#include "framework/core/backup/sql_backup.h"
#include "framework/core/backup/sql_restore.h"
#include "framework/core/report/rep_doc.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "framework/widgets/report_view/rep_view.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "framework/widgets/wizard/wizard_pane.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace UserPath;

namespace {
const QString kServices = QStringLiteral("Услуги");
const QString kCare = QStringLiteral("Обслуживание базы данных");
const QString kRestore = QStringLiteral("Восстановление из резевной копии");
const QString kMerge = QStringLiteral("Объединение организаций");
const QString kReport = QStringLiteral("Охват за период");
} // namespace

class TestUserPathsCare : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsCare() : UserPathTest(QStringLiteral("upcare"), {}, Windows::Closed) {}

    // Report windows show their pages in a browser engine, which must be
    // set up before the application object exists.
    static void initMain() { CRepPane::PrepareApplication(); }

private:
    QStringList Titles() {
        QStringList titles;
        for (QMdiSubWindow* sub : Frame().MDIArea()->subWindowList())
            titles << sub->windowTitle();
        titles.sort();
        return titles;
    }
    // A journal, a built report and a daily report with a comment typed.
    CDDiary* OpenWindows() {
        if (!TriggerMenu(Frame(), {QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")}))
            return nullptr;
        if (!TriggerMenu(Frame(), {QStringLiteral("Отчеты"), kReport}))
            return nullptr;
        auto* report = qobject_cast<CRepView*>(ActiveView(Frame()));
        if (!report)
            return nullptr;
        if (!BuildReport(report) || report->GetRepDoc()->GetHTML().isEmpty())
            return nullptr;
        if (!TriggerMenu(Frame(),
                         {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}) ||
            !TriggerToolBar(Frame(), QStringLiteral("Новая запись")))
            return nullptr;
        auto* form = qobject_cast<CDDiary*>(ActiveView(Frame()));
        if (!form)
            return nullptr;
        auto* comment = form->findChild<QLineEdit*>(QStringLiteral("cComment"));
        if (!comment)
            return nullptr;
        QTest::mouseClick(comment, Qt::LeftButton);
        Type(QStringLiteral("выезд"));
        return form;
    }

private slots:
    void cancelledKeepsEveryWindow_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("restore") << kRestore << QStringLiteral("Восстановление из резервной копии");
        QTest::newRow("merge") << kMerge << kMerge;
    }
    // Opened, looked at page by page, left with «Отмена»: every window is
    // there as it was, the typed comment and the built page included; no
    // question was asked.
    void cancelledKeepsEveryWindow() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        CDDiary* form = OpenWindows();
        QVERIFY(form);
        auto* report = FindView<CRepView>(Frame());
        QVERIFY(report);
        const QString page = report->GetRepDoc()->GetHTML();
        const QStringList before = Titles();
        QCOMPARE(before.size(), 4);
        Answers().Take();

        QStringList seen;
        ModalWatcher modals([&](QWidget* modal) {
            auto* wizard = qobject_cast<CWizardDlg*>(modal);
            if (!wizard)
                return;
            seen << wizard->windowTitle();
            // While it is open, every window is still there behind it.
            seen << QString::number(Frame().MDIArea()->subWindowList().size());
            wizard->Next();
            Press(wizard, QStringLiteral("Отмена"));
        });
        QVERIFY(TriggerMenu(Frame(), {kServices, kCare, item}));
        QCOMPARE(seen, (QStringList{title, QStringLiteral("4")}));
        QCOMPARE(Titles(), before);
        QVERIFY(FindView<CDDiary>(Frame()) == form);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("cComment"))->text(),
                 QStringLiteral("выезд"));
        QCOMPARE(report->GetRepDoc()->GetHTML(), page);
        QCOMPARE(Answers().Take(), QStringList());
        // The report typed into is left unsaved.
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(QStringLiteral("Сохранить изменения?")),
                 qPrintable(asked.first()));
    }

    // Started, the merge first closes the windows: the daily report asks
    // about its changes, and «Отмена» there keeps it, and every other window,
    // and keeps the merge from running (the wizard stays on its page); let
    // go, every window closes and the merge runs.
    void startedClosesTheWindowsFirst() {
        // A row received from another organisation, so there is something to
        // merge and the run is offered.
        Db().Exec(QStringLiteral("INSERT INTO strtoid VALUES (901,1,'получено',5)"));
        CDDiary* form = OpenWindows();
        QVERIFY(form);
        Answers().Take();
        bool ranFirst = true;
        bool ranThen = false;
        int windowsWhileWaiting = -1;
        ModalWatcher modals([&](QWidget* modal) {
            auto* wizard = qobject_cast<CWizardDlg*>(modal);
            if (!wizard)
                return;
            while (wizard->Next()) {
            }
            WaitPressable(wizard, wizard->RunButton()->text());
            Answers().Answer(QStringLiteral("Отмена"));
            ranFirst = Press(wizard, wizard->RunButton()->text()) &&
                       wizard->GetState() != CWizardDlg::State::Pages;
            windowsWhileWaiting = int(Frame().MDIArea()->subWindowList().size());
            Answers().Answer(QStringLiteral("Нет"));
            Press(wizard, wizard->RunButton()->text());
            ranThen = wizard->GetState() == CWizardDlg::State::Done && wizard->Succeeded();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(TriggerMenu(Frame(), {kServices, kCare, kMerge}));
        QVERIFY(!ranFirst);
        // «Отмена» leaves every window as it was: none closes before all
        // agreed.
        QCOMPARE(windowsWhileWaiting, 4);
        QVERIFY(ranThen);
        QCOMPARE(Frame().MDIArea()->subWindowList().size(), 0);
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.first().endsWith(QStringLiteral("Сохранить изменения?")),
                 qPrintable(asked.first()));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")),
                 QStringLiteral("0"));
    }

    // Started, the restore asks the windows with unsaved work and closes
    // none: they close with the restart a restore done brings. Stopped
    // while it waits to put the tables in place, the restore changed
    // nothing, and every window is there as it was, the daily report's
    // comment let go at the start back in place and asking again.
    void stoppedRestoreKeepsEveryWindow() {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("копия.k2backup"));
        QString error;
        QVERIFY2(CSQLBackup::Backup(Db().Connection(), path, nullptr, nullptr, &error),
                 qPrintable(error));
        CDDiary* form = OpenWindows();
        QVERIFY(form);
        const QString page = FindView<CRepView>(Frame())->GetRepDoc()->GetHTML();
        const QStringList before = Titles();
        Answers().Take();
        // Another copy holds the register: the restore waits to swap it in.
        std::unique_ptr<CxMySQL> other = Db().OpenConnection();
        QVERIFY(other && other->Execute(QStringLiteral("LOCK TABLES clientdata WRITE")).isValid());
        bool stopped = false, ended = false;
        int windowsWhileRunning = -1;
        ModalWatcher modals([&](QWidget* modal) {
            auto* wizard = qobject_cast<CWizardDlg*>(modal);
            if (!wizard)
                return;
            TypeWizardPath(wizard, path);
            Press(wizard, QStringLiteral("Далее >"));
            QTimer watch;
            watch.setInterval(20);
            const QString swapWaits =
                QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                               "STATE LIKE 'Waiting for table metadata lock' AND INFO LIKE "
                               "'RENAME TABLE%'");
            connect(&watch, &QTimer::timeout, this, [&] {
                if (stopped || wizard->GetState() != CWizardDlg::State::Running ||
                    Db().Scalar(swapWaits) == QLatin1String("0"))
                    return;
                stopped = true;
                windowsWhileRunning = int(Frame().MDIArea()->subWindowList().size());
                Press(wizard, QStringLiteral("Отмена"));
            });
            watch.start();
            Answers().Answer(QStringLiteral("Нет"));
            Press(wizard, QStringLiteral("Восстановить"));
            ended =
                QTest::qWaitFor([wizard] { return wizard->GetState() == CWizardDlg::State::Done; });
            watch.stop();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(TriggerMenu(Frame(), {kServices, kCare, kRestore}));
        static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
        CSQLRestore::WaitForStoppedDrops();
        QVERIFY(stopped);
        QVERIFY(ended);
        QCOMPARE(windowsWhileRunning, 4);
        QCOMPARE(Titles(), before);
        QVERIFY(FindView<CDDiary>(Frame()) == form);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("cComment"))->text(),
                 QStringLiteral("выезд"));
        QCOMPARE(FindView<CRepView>(Frame())->GetRepDoc()->GetHTML(), page);
        QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(QStringLiteral("Сохранить изменения?")),
                 qPrintable(asked.first()));
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(QStringLiteral("Сохранить изменения?")),
                 qPrintable(asked.first()));
    }

    void testSummarySaysWhereRepairsShow_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("inJournal");
        // A report of an existing point, its checksum missing: the checksum
        // is computed, and the journal lists nothing of it.
        QTest::newRow("checksum only")
            << QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
                              "nWorkPlace,nGroupID,bIsFolder,nCrc) VALUES "
                              "(9201,'2021-03-04',-1,-1,-1,9101,0,0,NULL)")
            << QStringLiteral("Рассчитаны недостающие контрольные суммы ведомостей: 1") << false;
        // A report of a point that is gone: the link is cleared, and the
        // journal lists the report.
        QTest::newRow("point gone")
            << QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
                              "nWorkPlace,nGroupID,bIsFolder,nCrc) VALUES "
                              "(9202,'2021-03-05',-1,-1,-1,9199,0,0,7)")
            << QStringLiteral("Ведомости со ссылкой на несуществующий пункт предоставления "
                              "услуг: 1")
            << true;
    }
    // «Тестирование базы данных» names in its summary what it repaired, and
    // points to «Журнал изменений» only for a repair whose rows are there.
    void testSummarySaysWhereRepairsShow() {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        QFETCH(bool, inJournal);
        Db().Exec(QStringLiteral("INSERT IGNORE INTO dir (ROWID,nGroupID,bIsFolder,cString,"
                                 "nDirType,nType,bHidden,nTown) VALUES "
                                 "(9101,0,0,'Пункт проверки',1,1,0,0)"));
        Db().Exec(fault);
        QString log;
        ModalWatcher modals([&](QWidget* modal) {
            auto* wizard = qobject_cast<CWizardDlg*>(modal);
            if (!wizard)
                return;
            while (wizard->Next()) {
            }
            Press(wizard, wizard->RunButton()->text());
            log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(
            TriggerMenu(Frame(), {kServices, kCare, QStringLiteral("Тестирование базы данных")}));
        const QString summary = log.mid(log.lastIndexOf(QStringLiteral("В базе данных сделаны "
                                                                       "исправления:")));
        QVERIFY2(summary.contains(told), qPrintable(log));
        QCOMPARE(summary.contains(QStringLiteral("«Журнал изменений»")), inJournal);
        QCOMPARE(summary.count(QStringLiteral("• ")), 1);
    }
};

QTEST_MAIN(TestUserPathsCare)
#include "test_user_paths_care.moc"
