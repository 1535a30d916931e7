// «Объединение организаций» as a user meets it through the program's own main
// window: on a database that holds its own organisation and one received
// organisation with a client folder of the same name and a client of the same
// code (and a point of one name), the page before the run names the clashes
// and says what the merge does with them, and the run keeps every client with
// all its visits and history, names the received point with its organisation
// in the lists, and makes the daily reports' and trainings' folders of one
// name one folder, level by level; merged once, the database holds one
// organisation and the wizard says there is nothing to merge, without offering
// the run. The wizard's first page says what the merge will do. The own card's
// values show whole in «Параметры программы». In «Организации» a double-click
// on the received organisation opens its card to read, which says whether its
// packages still come, and its removal says that merged data stay and tells
// what went without a table's name.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "exchange/widgets/org_wizards.h"
#include "framework/widgets/grid/grid_ctrl.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "framework/widgets/wizard/wizard_pane.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBrowser>

using namespace UserPath;

namespace {
void Seed(SchemaTestDatabase& db) {
    const char* statements[] = {
        "INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES (0,'OWN','Наша организация'),"
        "(5,'ORG5','Северный филиал')",
        // The same folder in both organisations, a client of one code in
        // each, and a client of the received one alone.
        "INSERT INTO clientdata (ROWID,cClientCode,cGlobalCode,bIsFolder,nGroupID,nEthnicity,"
        "nRelCount,nRegionDataID) VALUES "
        "(20,'Клиенты: Центральная область',NULL,1,0,0,0,0),"
        "(21,'Клиенты: Центральная область`5.20',NULL,1,0,0,0,5),"
        "(30,'КЛМ0101Ч','КЛМ0101Ч',0,20,0,0,0),"
        "(31,'КЛМ0101Ч`5.30','КЛМ0101Ч`5.30',0,21,0,0,5),"
        "(32,'НОП0202Ж`5.31','НОП0202Ж`5.31',0,21,0,0,5)",
        "INSERT INTO clientdatachanges (ROWID,nClientID,dDate,nLastLinkID,nRegionDataID) VALUES "
        "(1,30,'2024-01-10',30,0),(2,31,'2024-01-11',NULL,5),(3,31,'2024-02-11',31,5),"
        "(4,32,'2024-02-12',32,5)",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) VALUES (1,0,0,'Пункт',1,1,0,0,0),(2,0,0,'Выезд`5.1',1,1,0,0,5),"
        "(3,0,0,'Выезд',1,1,0,0,0)",
        // The year's folder of daily reports in both, each with a month's
        // folder inside (whose names the server holds equal, though one has
        // a small letter and a blank at its end); the same year's folder of
        // trainings in both.
        "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorkPlace,nGroupID,bIsFolder,cComment,"
        "nRegionDataID) VALUES (1,'2024-03-01',-1,1,0,0,NULL,0),(2,'2024-03-02',-1,2,0,0,NULL,5),"
        "(3,'2024-03-03',-1,2,12,0,NULL,5),"
        "(10,NULL,-1,-1,0,1,'Отчеты за 2024 год',0),(11,NULL,-1,-1,0,1,'Отчеты за 2024 год',5),"
        "(12,NULL,-1,-1,11,1,'март ',5),(13,NULL,-1,-1,10,1,'Март',0)",
        "INSERT INTO traininglist (ROWID,cName,nGroupID,bIsFolder,dDate,nRegionDataID) VALUES "
        "(1,'2024',0,1,NULL,0),(2,'2024',0,1,NULL,5),(3,'Группа взаимопомощи',2,0,'2024-03-05',5)",
        "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,nRegionDataID) VALUES "
        "(1,1,30,3,1,0),(2,2,31,3,2,5),(3,2,32,3,3,5)",
    };
    db.ExecAll(statements);
}

const QStringList kMerge = {QStringLiteral("Услуги"), QStringLiteral("Обслуживание базы данных"),
                            QStringLiteral("Объединение организаций")};

// What the wizard showed and did, read while it is open.
struct WizardSeen {
    QString first; // the first page, as text
    QString page;  // the page before the run, as text
    bool runOffered = false;
    QString log; // the run's log, empty when it did not run
    bool succeeded = false;
};

// Goes through the wizard as a user does: from the first page to the one
// before the run, which is read; «Выполнить» when offered and `run`, then
// «Готово»; else «Отмена».
WizardSeen GoThrough(QWidget* dialog, bool run) {
    WizardSeen seen;
    auto* wizard = qobject_cast<CWizardDlg*>(dialog);
    if (!wizard)
        return seen;
    for (QTextBrowser* text : wizard->CurrentPage()->findChildren<QTextBrowser*>())
        if (text->isVisibleTo(wizard))
            seen.first += text->toPlainText();
    while (wizard->CurrentPage() != wizard->GetProcessorPage() &&
           Press(wizard, QStringLiteral("Далее >"))) {
    }
    // The merge's plan is read off the window; the page shows it then.
    if (auto* merge = qobject_cast<CMergeOrgsWizard*>(wizard))
        static_cast<void>(QTest::qWaitFor([merge] { return !merge->IsReadingPlan(); }));
    for (QTextBrowser* text : wizard->GetProcessorPage()->findChildren<QTextBrowser*>())
        if (text->isVisibleTo(wizard))
            seen.page += text->toPlainText();
    seen.runOffered = wizard->RunButton()->isVisible() && wizard->RunButton()->isEnabled();
    if (run && seen.runOffered && Press(wizard, wizard->RunButton()->text())) {
        seen.log = wizard->GetProcessorPage()->GetLogText();
        seen.succeeded = wizard->Succeeded();
        Press(wizard, QStringLiteral("Готово"));
    } else {
        Press(wizard, QStringLiteral("Отмена"));
    }
    return seen;
}
} // namespace

class TestUserPathsOrgs : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsOrgs() : UserPathTest(QStringLiteral("uporgs"), Seed, Windows::Closed) {}

private:
    // «Организации» opened from the menu: its list, null when it did not
    // open.
    CxSQLListCtrl* OpenOrgList() {
        if (!TriggerMenu(Frame(), {QStringLiteral("Справочники"), QStringLiteral("Организации")}))
            return nullptr;
        QWidget* view = ActiveView(Frame());
        return view ? view->findChild<CxSQLListCtrl*>() : nullptr;
    }

    // What the received organisation's card showed, opened by a double-click
    // in «Организации».
    struct CardSeen {
        QString values; // the values, each followed by ';'
        QString note;   // the text above them
        bool editable = true;
    };
    CardSeen OpenReceivedCard() {
        CardSeen seen;
        CxSQLListCtrl* list = OpenOrgList();
        if (!list || !QTest::qWaitFor([&] { return list->Model()->FindRow(5) >= 0; }))
            return seen;
        const QModelIndex row = list->View()->model()->index(list->Model()->FindRow(5), 1);
        ModalWatcher modals([&](QWidget* dialog) {
            if (auto* grid = dialog->findChild<CGridCtrl*>()) {
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    seen.values += grid->model()->index(r, 1).data().toString() + u';';
                seen.editable =
                    grid->model()->flags(grid->model()->index(1, 1)) & Qt::ItemIsEditable;
            }
            if (auto* note = dialog->findChild<QLabel*>(QStringLiteral("OrgInfoNote")))
                seen.note = note->text();
            Press(dialog, QStringLiteral("Закрыть"));
        });
        const QRect cell = list->View()->visualRect(row);
        QTest::mouseClick(list->View()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->View()->viewport(), Qt::LeftButton, {}, cell.center());
        if (modals.Take() != QStringList{QStringLiteral("Информация об организации")})
            seen = CardSeen();
        return seen;
    }

private slots:
    // A double-click on the received organisation opens its card: its
    // facts, to read only; nothing of it can be typed over, and its next
    // package brings new ones.
    void receivedOrganisationCard() {
        const CardSeen seen = OpenReceivedCard();
        QVERIFY2(seen.values.startsWith(QStringLiteral("ORG5;Северный филиал;")),
                 qPrintable(seen.values));
        QVERIFY(!seen.editable);
        QVERIFY2(seen.note.contains(QStringLiteral("придут с ее следующим пакетом обмена")),
                 qPrintable(seen.note));
    }

    // The own card in «Параметры программы»: every value is whole in the
    // width the captions leave, a long one wrapped over lines of its row;
    // nothing scrolls sideways.
    void ownCardValuesShowWhole() {
        const QString name =
            QStringLiteral("Региональная общественная организация содействия здоровью и социальной "
                           "поддержке людей, затронутых эпидемией, «Северное сияние»");
        Db().Exec(QStringLiteral("UPDATE orginf SET cOrgName='%1' WHERE ROWID=0").arg(name));
        bool whole = false;
        QString seen;
        ModalWatcher modals([&](QWidget* dialog) {
            auto* tabs = dialog->findChild<QTabBar*>();
            for (int i = 0; tabs && i < tabs->count(); ++i)
                if (tabs->tabText(i) == QStringLiteral("Информация об организации")) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                    Settle();
                }
            auto* grid = dialog->findChild<CGridCtrl*>();
            if (grid && grid->isVisible()) {
                const int room = grid->viewport()->width();
                whole = !grid->horizontalScrollBar()->isVisible() &&
                        grid->columnWidth(0) + grid->columnWidth(1) <= room;
                for (int r = 0; r < grid->model()->rowCount(); ++r) {
                    const QString value = grid->model()->index(r, 1).data().toString();
                    seen += value + u';';
                    // The value's lines at its column's width fit its row.
                    const QRect needed = grid->fontMetrics().boundingRect(
                        QRect(0, 0, grid->columnWidth(1) - 8, 10000), Qt::TextWordWrap, value);
                    whole = whole && needed.height() <= grid->rowHeight(r);
                }
            }
            Press(dialog, QStringLiteral("Отмена"));
        });
        QVERIFY(TriggerMenu(Frame(),
                            {QStringLiteral("Услуги"), QStringLiteral("Параметры программы")}));
        QCOMPARE(modals.Take(), QStringList{QStringLiteral("Параметры программы")});
        QVERIFY2(seen.contains(name), qPrintable(seen));
        QVERIFY(whole);
    }

    // The same folder, the same client code and the same point in both
    // organisations: the page names them and what becomes of them; the run
    // makes one folder, keeps the two clients apart with their visits and
    // history, names the received point with its organisation, and every row
    // becomes own data.
    void mergeTwoOrganisations() {
        const QString visits = QStringLiteral(
            "SELECT nClientID,COUNT(*),SUM(nCount) FROM dailyvisits GROUP BY nClientID ORDER BY 1");
        const QString history = QStringLiteral(
            "SELECT nClientID,COUNT(*) FROM clientdatachanges GROUP BY nClientID ORDER BY 1");
        const QString visitsBefore = Db().Rows(visits);
        const QString historyBefore = Db().Rows(history);
        WizardSeen seen;
        ModalWatcher modals([&](QWidget* dialog) { seen = GoThrough(dialog, true); });
        QVERIFY(TriggerMenu(Frame(), kMerge));
        QCOMPARE(modals.Take(), QStringList{QStringLiteral("Объединение организаций")});
        for (const char* said : {"станут данными собственной организации",
                                 "пакеты обмена этих организаций в эту базу больше не загружаются",
                                 "обязательно сделайте резервную копию"})
            QVERIFY2(seen.first.contains(QString::fromUtf8(said)),
                     qPrintable(QString::fromUtf8(said) + u'\n' + seen.first));
        for (const char* said :
             {"«Северный филиал (ORG5)»",
              "Папки клиентов с одинаковым названием станут одной папкой",
              "«Клиенты: Центральная область»", "Клиенты с одинаковым кодом не объединяются",
              "«КЛМ0101Ч»", "Северный филиал (ORG5) — «КЛМ0101Ч`5.30»",
              "Северный филиал (ORG5) — «Выезд» станет «Выезд (Северный филиал)»",
              "Северный филиал (ORG5) — «Клиенты: Центральная область»",
              "Папки ежедневных форм с одинаковым названием станут одной папкой",
              "«Отчеты за 2024 год»: собственная организация — «Отчеты за 2024 год»; Северный "
              "филиал (ORG5) — «Отчеты за 2024 год»",
              "Папки тренингов с одинаковым названием станут одной папкой"})
            QVERIFY2(seen.page.contains(QString::fromUtf8(said)),
                     qPrintable(QString::fromUtf8(said) + u'\n' + seen.page));
        // The suffix shows only on the client that keeps it as its code.
        QCOMPARE(seen.page.count(u'`'), 1);
        QVERIFY2(seen.succeeded, qPrintable(seen.log));
        QVERIFY2(seen.log.contains(QStringLiteral("Папки «Клиенты: Центральная область» "
                                                  "объединены в одну")),
                 qPrintable(seen.log));
        QVERIFY2(seen.log.contains(QStringLiteral("остался отдельным клиентом с кодом "
                                                  "«КЛМ0101Ч`5.30»")),
                 qPrintable(seen.log));
        QVERIFY(seen.log.contains(QStringLiteral("Успешно объединено")));
        QVERIFY(!seen.log.contains(QStringLiteral("Duplicate")));

        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID,cClientCode,nGroupID FROM clientdata "
                                          "ORDER BY ROWID")),
                 QStringLiteral("20|Клиенты: Центральная область|0;30|КЛМ0101Ч|20;"
                                "31|КЛМ0101Ч`5.30|20;32|НОП0202Ж|20"));
        // The year's and the month's folders of the daily reports are one
        // each, and so is the year's folder of trainings.
        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID,nGroupID,bIsFolder FROM dailyreport "
                                          "ORDER BY ROWID")),
                 QStringLiteral("1|0|0;2|0|0;3|13|0;10|0|1;13|10|1"));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID,nGroupID FROM traininglist ORDER BY "
                                          "ROWID")),
                 QStringLiteral("1|0;3|1"));
        QVERIFY2(seen.log.contains(QStringLiteral("Папки «Март» объединены в одну")),
                 qPrintable(seen.log));
        QCOMPARE(Db().Rows(visits), visitsBefore);
        QCOMPARE(Db().Rows(history), historyBefore);
        // The point kept apart reads with its organisation, never with the
        // suffix, in the daily reports' journal too.
        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID,cString FROM dir ORDER BY ROWID")),
                 QStringLiteral("1|Пункт;2|Выезд (Северный филиал);3|Выезд"));
        QVERIFY(TriggerMenu(
            Frame(), {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}));
        auto* reports = ActiveView(Frame())->findChild<CxSQLListCtrl*>();
        QVERIFY(reports);
        QTRY_VERIFY(reports->Model()->FindRow(2) >= 0);
        QStringList cells;
        for (int column = 0; column < reports->Model()->columnCount(); ++column)
            cells
                << reports->Model()->index(reports->Model()->FindRow(2), column).data().toString();
        QVERIFY2(cells.contains(QStringLiteral("Выезд (Северный филиал)")),
                 qPrintable(cells.join(u'|')));
        for (const char* table :
             {"clientdata", "clientdatachanges", "dir", "dailyreport", "dailyvisits"})
            QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nRegionDataID<>0")
                                     .arg(QString::fromLatin1(table))),
                     QStringLiteral("0"));
    }

    // Merged once, the data are the own organisation's alone: the wizard
    // says there is nothing to merge and offers no run; nothing changes.
    void mergeOnOneOrganisation() {
        // The data tables (the settings the windows keep may change).
        const QString data = QStringLiteral(
            "CHECKSUM TABLE clientdata,clientdatachanges,dir,dailyreport,dailyvisits,orginf");
        const QString before = Db().Rows(data);
        WizardSeen seen;
        ModalWatcher modals([&](QWidget* dialog) { seen = GoThrough(dialog, true); });
        QVERIFY(TriggerMenu(Frame(), kMerge));
        QCOMPARE(modals.Take(), QStringList{QStringLiteral("Объединение организаций")});
        QVERIFY2(seen.page.contains(QStringLiteral("Объединять нечего")), qPrintable(seen.page));
        QVERIFY(!seen.runOffered);
        QVERIFY(seen.log.isEmpty());
        QCOMPARE(Db().Rows(data), before);
    }

    // Merged, the received organisation's card says that its packages no
    // longer come, so the card no longer changes.
    void mergedOrganisationCard() {
        const CardSeen seen = OpenReceivedCard();
        QVERIFY2(seen.values.startsWith(QStringLiteral("ORG5;Северный филиал;")),
                 qPrintable(seen.values));
        const QString day = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        for (const QString& said :
             {QStringLiteral("объединены с данными этой базы («Объединение организаций» ") + day,
              QStringLiteral("пакеты обмена сюда больше не загружаются")})
            QVERIFY2(seen.note.contains(said), qPrintable(seen.note));
        QVERIFY2(!seen.note.contains(QStringLiteral("следующим пакетом")), qPrintable(seen.note));
    }

    // The merged organisation removed from «Организации»: the wizard says
    // its data stay, its card goes, and the log tells what went as the user
    // knows it, never a table's name.
    void removeOrganisation() {
        CxSQLListCtrl* list = OpenOrgList();
        QVERIFY(list);
        QTRY_VERIFY(list->SelectKey(5));
        WizardSeen seen;
        ModalWatcher modals([&](QWidget* dialog) { seen = GoThrough(dialog, true); });
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(modals.Take(), QStringList{QStringLiteral("Удаление организации")});
        QVERIFY2(seen.first.contains(QStringLiteral("и останутся в базе")), qPrintable(seen.first));
        QVERIFY2(seen.succeeded, qPrintable(seen.log));
        QVERIFY2(seen.log.contains(QStringLiteral("Удалено записей:")), qPrintable(seen.log));
        QVERIFY2(!seen.log.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(seen.log));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID FROM orginf ORDER BY ROWID")),
                 QStringLiteral("0"));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdata")),
                 QStringLiteral("4"));
    }
};

QTEST_MAIN(TestUserPathsOrgs)
#include "test_user_paths_orgs.moc"
