// The client card as a user types into it, through the program's own main
// window: a drug the directory lacks is refused at its field, a start of
// drug use yet to come is refused saying why, a birth date
// typed into the birth-year field gives its year, a participation start
// before the birth year is asked about, an age the options refuse names the
// option and where it is set, the warning of a code
// another client has (typed in any case) blinks without moving the form, and
// the visits tab
// shows the client's visits without deleting any (its «Изменить» opens the
// visit's report, its «Группировка» switches the list) and opens the report
// of the client's visits for its client.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "clients/card/client_card.h"
#include "clients/card/clients_journal.h"
#include "clients/card/visits_tab.h"
#include "clients/core/client_code_rules.h"
#include "diary/core/client_visit_writer.h"
#include "diary/daily_report_form.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/html_static.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/pages/tab.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "model/options/kelda_options.h"
#include "reports/visits/views/period_views.h"
#include "tests/support/wait.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>
#include <atomic>
#include <chrono>
#include <thread>

using namespace UserPath;

namespace {
const QString kJournalTitle = QStringLiteral("Клиенты проекта");
enum : int { kPoint = 9201, kWorker = 9202, kHeroin = 9203, kSyringes = 9204, kMethadone = 9205 };
enum : int { kDrugUser = 9301, kVisitor = 9302, kTwin = 9303 };

void Seed(SchemaTestDatabase& db) {
    db.Exec(QStringLiteral(
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nSpecFlags,nSortCode) VALUES (9201,0,0,'Пункт у вокзала',1,1,0,0,0,100),"
        "(9202,0,0,'Соколова',2,0,0,0,0,100),(9203,0,0,'Героин',4,1,0,0,0,100),"
        "(9204,0,0,'Шприц 5 мл',3,65537,0,0,0,100),(9205,0,0,'Метадон',4,1,0,0,0,100)"));
    db.Exec(QStringLiteral(
        "INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,bIsFolder,nGroupID,nSex,"
        "nBirthYear,dBirthDate,bNewCode,dEnterDate,nEthnicity,nRelCount,nRegionDataID) VALUES "
        "(9301,'НАР0185ч','',0,0,1,1985,'1985-01-01',1,'2024-01-01',0,0,0),"
        "(9302,'ВИЗ0286ж','',0,0,2,1986,'1986-01-01',1,'2024-01-01',0,0,0),"
        "(9303,'ДВО0387ч','',0,0,1,1987,'1987-01-01',1,'2024-01-01',0,0,0)"));
    db.Exec(QStringLiteral("INSERT INTO drugusedata (ROWID,nClientID,dDate,nBasicDrug,nMainRoute,"
                           "nUseFrequency,nSecondaryDrug,nLastLinkID) VALUES "
                           "(9401,9301,'2024-02-01',9203,1,4,9205,9301)"));
    // The visit as the card's «Добавить визит» writes it: into its report,
    // the report's checksum with it.
    CClientVisit visit;
    visit.clientId = kVisitor;
    visit.date = QDate(2024, 5, 14);
    visit.workPlace = kPoint;
    visit.worker = kWorker;
    visit.lines = {CClientVisitLine{kSyringes, QStringLiteral("3")}};
    qint64 report = -1;
    CDiaryVerdict refusal;
    QString error;
    if (!WriteClientVisit(db.Connection(), visit, &report, &refusal, &error))
        qFatal("%s", qPrintable(error + refusal.text));
}
} // namespace

class TestUserPathsCard : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsCard() : UserPathTest(QStringLiteral("upcard"), Seed, Windows::Closed) {}
    // The report of the client's visits is a page of the browser engine.
    static void initMain() { CRepPane::PrepareApplication(); }

private:
    CxSQLListCtrl* JournalList() {
        auto* journal = FindView<CJClients>(Frame());
        return journal ? journal->findChild<CxSQLListCtrl*>() : nullptr;
    }
    void OpenJournal() {
        if (!FindWindow(Frame(), kJournalTitle))
            QVERIFY(TriggerMenu(Frame(),
                                {QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")}));
        auto* sub = qobject_cast<QMdiSubWindow*>(FindWindow(Frame(), kJournalTitle));
        QVERIFY(sub);
        Frame().MDIArea()->setActiveSubWindow(sub);
        QVERIFY(JournalList());
        JournalList()->View()->setFocus();
        Settle();
    }
    // The client's card, opened from the journal with the tool bar's
    // «Изменить».
    CDClients* OpenCard(qint64 client) {
        OpenJournal();
        if (!JournalList() || !JournalList()->SelectKey(client))
            return nullptr;
        if (!TriggerToolBar(Frame(), QStringLiteral("Изменить")))
            return nullptr;
        return qobject_cast<CDClients*>(ActiveView(Frame()));
    }
    CDClients* NewCard() {
        OpenJournal();
        if (!TriggerToolBar(Frame(), QStringLiteral("Новая запись")))
            return nullptr;
        return qobject_cast<CDClients*>(ActiveView(Frame()));
    }
    // The client's card opened on its visits tab, the list read.
    CDClientsVisits* OpenVisitsTab(qint64 client) {
        CDClients* card = OpenCard(client);
        if (!card)
            return nullptr;
        ShowTab(card, QStringLiteral("Визиты клиента"));
        auto* tab = card->findChild<CDClientsVisits*>();
        if (!tab || !tab->isVisible() ||
            !QTest::qWaitFor([tab] { return tab->List()->View()->model()->rowCount() > 0; }))
            return nullptr;
        return tab;
    }
    // Clicks the card's tab with that title.
    static void ShowTab(CDClients* card, const QString& title) {
        QTabBar* bar = card->Tab()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == title) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                Settle();
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no tab ") + title));
    }
    // Closes the active card, its changes not saved.
    void CloseUnsaved() {
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->activeSubWindow()->close();
        Settle();
        QCOMPARE(Answers().Take(),
                 QStringList{QStringLiteral("Данные изменены. Сохранить изменения?")});
    }
    QString Rows(const QString& statement) { return Db().Rows(statement); }
    // A new card from the journal with the code, the male sex and the birth
    // year typed as a user types them; the card's window, null when none
    // opened.
    QWidget* TypeNewCard(const QString& code, const QString& birth) {
        if (!NewCard())
            return nullptr;
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        Type(code);
        Click(window->findChild<QAbstractButton*>(QStringLiteral("nSex_1")));
        Click(window->findChild<QLineEdit*>(QStringLiteral("nBirthYear")));
        Type(birth);
        return window;
    }
    // The age options as they are now, set back when the guard goes.
    static auto AgeOptionsBackAtTheEnd() {
        COption_ClientData* options = g_pOption_ClientData;
        return qScopeGuard(
            [options, minAge = options->m_MinAge.Get(), maxAge = options->m_MaxAge.Get()] {
                options->m_MinAge.Set(minAge);
                options->m_MaxAge.Set(maxAge);
            });
    }
    // Removes a client a test stored, with his groups' pages.
    void ForgetClient(const QString& code) {
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE cClientCode='%1'").arg(code));
        Db().Exec(QStringLiteral("DELETE FROM clientdatachanges WHERE nClientID NOT IN "
                                 "(SELECT ROWID FROM clientdata)"));
    }

private slots:
    // A drug typed into «Основной наркотик» or «Вторичный наркотик» that the
    // directory lacks: the save is refused at that field, the typed name
    // stays there, nothing is stored (neither an empty drug nor the drug
    // the page held before).
    void unknownDrugRefusedAtItsField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("storedPage");
        QTest::newRow("main drug, new page") << "nBasicDrug" << false;
        QTest::newRow("secondary drug, stored page") << "nSecondaryDrug" << true;
    }
    void unknownDrugRefusedAtItsField() {
        QFETCH(QString, field);
        QFETCH(bool, storedPage);
        const QString rows =
            QStringLiteral("SELECT ROWID,dDate,nBasicDrug,nSecondaryDrug FROM drugusedata "
                           "WHERE nClientID=%1 ORDER BY ROWID")
                .arg(kDrugUser);
        const QString before = Rows(rows);
        CDClients* card = OpenCard(kDrugUser);
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        ShowTab(card, QStringLiteral("Наркотики и ЗТ"));
        QVERIFY(Press(window,
                      storedPage ? QStringLiteral("Редактировать") : QStringLiteral("Добавить")));
        QComboBox* drug = nullptr;
        for (auto* combo : window->findChildren<QComboBox*>(field))
            if (combo->isVisible() && combo->isEnabled())
                drug = combo;
        QVERIFY(drug);
        Click(drug);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("Кокаин"));
        QPointer<QWidget> open = window;
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QVERIFY2(open, "the card was saved and closed");
        QCOMPARE(Frame().MDIArea()->activeSubWindow(), window);
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(field + QStringLiteral(": «Кокаин» нет в списке")),
                 qPrintable(tips));
        QCOMPARE(drug->currentText(), QStringLiteral("Кокаин"));
        QCOMPARE(Rows(rows), before);
        CloseUnsaved();
        QCOMPARE(Rows(rows), before);
    }

    // A start of drug use typed as a year yet to come, or one more than 99
    // years back: the line beside the field and the refusal at the field
    // say why, and nothing is stored.
    void drugStartRefusedSayingWhy_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("why");
        const int now = QDate::currentDate().year();
        QTest::newRow("yet to come") << now + 4 << QStringLiteral("еще не наступил");
        QTest::newRow("too far back") << now - 100 << QStringLiteral("больше 99 лет назад");
    }
    void drugStartRefusedSayingWhy() {
        QFETCH(int, year);
        QFETCH(QString, why);
        const QString rows =
            QStringLiteral("SELECT ROWID,nDrugStartDate FROM drugusedata WHERE nClientID=%1")
                .arg(kDrugUser);
        const QString before = Rows(rows);
        CDClients* card = OpenCard(kDrugUser);
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        ShowTab(card, QStringLiteral("Наркотики и ЗТ"));
        QVERIFY(Press(window, QStringLiteral("Редактировать")));
        QLineEdit* start = nullptr;
        for (auto* edit : window->findChildren<QLineEdit*>(QStringLiteral("nDrugStartDate")))
            if (edit->isVisible() && edit->isEnabled())
                start = edit;
        QVERIFY(start);
        Click(start);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QString::number(year));
        auto* label = start->parentWidget()->findChild<QLabel*>(QStringLiteral("drugStartLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("%1 год (%2)").arg(year).arg(why));
        QPointer<QWidget> open = window;
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QVERIFY2(open, "the card was saved and closed");
        const QString tips = ErrorTips(window);
        QVERIFY2(
            tips.contains(QStringLiteral("nDrugStartDate: Ошибочное значение: %1 год").arg(year)) &&
                tips.contains(why),
            qPrintable(tips));
        QCOMPARE(start->text(), QString::number(year));
        QCOMPARE(Rows(rows), before);
        CloseUnsaved();
        QCOMPARE(Rows(rows), before);
    }

    // The birth date typed where the year goes: the field shows its year
    // (not the date's first four characters), the age is told from it and
    // the card stores it; letters are not taken.
    void birthDateGivesItsYear_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("with dots") << QStringLiteral("05.03.1990");
        QTest::newRow("digits only") << QStringLiteral("05031990");
        QTest::newRow("with a letter") << QStringLiteral("19г90");
    }
    void birthDateGivesItsYear() {
        QFETCH(QString, typed);
        const QString code = QStringLiteral("ГОД0590ч");
        CDClients* card = NewCard();
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        QCOMPARE(Focused()->objectName(), QStringLiteral("cClientCode"));
        Type(code);
        Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), QStringLiteral("nBirthYear"));
        Type(typed);
        auto* year = window->findChild<QLineEdit*>(QStringLiteral("nBirthYear"));
        QCOMPARE(year->text(), QStringLiteral("1990"));
        auto* age = window->findChild<QLabel*>(QStringLiteral("ageText"));
        QCOMPARE(age->text(),
                 QStringLiteral("Возраст клиента %1").arg(QDate::currentDate().year() - 1990));
        Click(window->findChild<QAbstractButton*>(QStringLiteral("nSex_1")));
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QCOMPARE(Rows(QStringLiteral(
                          "SELECT nBirthYear,dBirthDate FROM clientdata WHERE cClientCode='%1'")
                          .arg(code)),
                 QStringLiteral("1990|1990-01-01"));
        ForgetClient(code);
    }

    // A birth date left unfinished: the field says what it takes, Enter
    // saves nothing and says at the field what is wrong; the typed text stays.
    void unfinishedBirthDateRefusedAtItsField() {
        QWidget* window = TypeNewCard(QStringLiteral("НЕД0590ч"), QStringLiteral("05.03."));
        QVERIFY(window);
        auto* age = window->findChild<QLabel*>(QStringLiteral("ageText"));
        QVERIFY2(age->text().contains(QStringLiteral("05.03.1990")), qPrintable(age->text()));
        Key(Qt::Key_Return);
        Settle();
        QCOMPARE(Frame().MDIArea()->activeSubWindow(), window);
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(QStringLiteral("nBirthYear: Год рождения содержит ошибку")),
                 qPrintable(tips));
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("nBirthYear"))->text(),
                 QStringLiteral("05.03."));
        QCOMPARE(
            Rows(QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE cClientCode='НЕД0590ч'")),
            QStringLiteral("0"));
        CloseUnsaved();
    }

    // A birth year the age options refuse: the refusal at the field names
    // the option, its value and where it is set, as a wrong option refuses
    // every new card; nothing is stored.
    void ageOutsideTheOptionsSaysWhere_data() {
        QTest::addColumn<int>("minAge");
        QTest::addColumn<int>("maxAge");
        QTest::addColumn<QString>("said");
        const int age = QDate::currentDate().year() - 1989;
        QTest::newRow("below the minimum")
            << 50 << 100
            << QStringLiteral("Возраст клиента %1 меньше, чем допускает параметр «Минимальный "
                              "возраст клиента» (50).")
                   .arg(age);
        QTest::newRow("above the maximum")
            << 10 << 30
            << QStringLiteral("Возраст клиента %1 больше, чем допускает параметр «Максимальный "
                              "возраст клиента» (30).")
                   .arg(age);
    }
    void ageOutsideTheOptionsSaysWhere() {
        QFETCH(int, minAge);
        QFETCH(int, maxAge);
        QFETCH(QString, said);
        const auto restore = AgeOptionsBackAtTheEnd();
        QVERIFY(g_pOption_ClientData->m_MinAge.Set(minAge) &&
                g_pOption_ClientData->m_MaxAge.Set(maxAge));
        QWidget* window = TypeNewCard(QStringLiteral("ВОЗ0589ч"), QStringLiteral("1989"));
        QVERIFY(window);
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QCOMPARE(Frame().MDIArea()->activeSubWindow(), window);
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(QStringLiteral("nBirthYear: ") + said), qPrintable(tips));
        QVERIFY2(tips.contains(QStringLiteral("Параметр задается в окне «Параметры программы» "
                                              "(меню «Услуги»), группа «Параметры данных "
                                              "клиента».")),
                 qPrintable(tips));
        QCOMPARE(
            Rows(QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE cClientCode='ВОЗ0589ч'")),
            QStringLiteral("0"));
        CloseUnsaved();
    }

    // The card's fixed limits of 4 and 75 years hold whatever the options
    // say: the refusal names the limit, and an option set beyond it is told
    // that it does not move it; 75 years with MaxAge 100 is stored.
    void ageOutsideTheFixedLimitsSaysWhy_data() {
        QTest::addColumn<int>("minAge");
        QTest::addColumn<int>("maxAge");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("said"); // empty: stored
        const QString older = QStringLiteral("Возраст клиента 76 больше 75 лет: карточку клиента "
                                             "старше 75 лет программа не сохраняет.");
        QTest::newRow("76, MaxAge 100")
            << 10 << 100 << 76
            << older + QStringLiteral(" Параметр «Максимальный возраст клиента» (100) не "
                                      "поднимает этот предел.");
        QTest::newRow("76, MaxAge 60") << 10 << 60 << 76 << older;
        QTest::newRow("3, MinAge 0")
            << 0 << 100 << 3
            << QStringLiteral("Возраст клиента 3 меньше 4 лет: карточку клиента младше 4 лет "
                              "программа не сохраняет. Параметр «Минимальный возраст клиента» "
                              "(0) не снижает этот предел.");
        QTest::newRow("75, MaxAge 100") << 10 << 100 << 75 << QString();
    }
    void ageOutsideTheFixedLimitsSaysWhy() {
        QFETCH(int, minAge);
        QFETCH(int, maxAge);
        QFETCH(int, age);
        QFETCH(QString, said);
        const auto restore = AgeOptionsBackAtTheEnd();
        QVERIFY(g_pOption_ClientData->m_MinAge.Set(minAge) &&
                g_pOption_ClientData->m_MaxAge.Set(maxAge));
        const int year = QDate::currentDate().year() - age;
        const QString code = QStringLiteral("ФИК05%1ч").arg(year % 100, 2, 10, QLatin1Char('0'));
        QWidget* window = TypeNewCard(code, QString::number(year));
        QVERIFY(window);
        QVERIFY(Press(window, QStringLiteral("ОК")));
        const QString stored =
            QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE cClientCode='%1'").arg(code);
        if (said.isEmpty()) {
            QCOMPARE(Rows(stored), QStringLiteral("1"));
            ForgetClient(code);
            return;
        }
        QCOMPARE(Frame().MDIArea()->activeSubWindow(), window);
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(QStringLiteral("nBirthYear: ") + said), qPrintable(tips));
        if (!said.contains(QStringLiteral("Параметр")))
            QVERIFY2(!tips.contains(QStringLiteral("Параметр")), qPrintable(tips));
        QCOMPARE(Rows(stored), QStringLiteral("0"));
        CloseUnsaved();
    }

    // A participation start typed before the client's birth year is asked
    // about before anything is stored: «Нет» leaves the card open at the
    // start's field with nothing stored, «Да» stores the card as typed.
    void participationStartBeforeBirthAsked() {
        const QString code = QStringLiteral("УЧА0591ч");
        const QString stored =
            QStringLiteral("SELECT nBirthYear,dStartInPrjDate FROM clientdata WHERE "
                           "cClientCode='%1'")
                .arg(code);
        CDClients* card = NewCard();
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        Type(code);
        Key(Qt::Key_Tab);
        Type(QStringLiteral("1991"));
        auto* start = window->findChild<CDateTimeEditCtrl*>(QStringLiteral("dStartInPrjDate"));
        QVERIFY(start);
        Click(start->Editor());
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("05031990"));
        Click(window->findChild<QAbstractButton*>(QStringLiteral("nSex_1")));
        const QString question = QStringLiteral(
            "Дата начала участия в программе 05.03.1990 раньше года рождения клиента (1991). "
            "Сохранить карточку как есть?");
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QCOMPARE(Answers().Take(), QStringList{question});
        QCOMPARE(Frame().MDIArea()->activeSubWindow(), window);
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(QStringLiteral(
                     "dStartInPrjDate: Дата начала участия в программе раньше года рождения")),
                 qPrintable(tips));
        QCOMPARE(Rows(stored), QString());
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QCOMPARE(Answers().Take(), QStringList{question});
        QCOMPARE(Rows(stored), QStringLiteral("1991|1990-03-05"));
        ForgetClient(code);
    }

    // A code another client has: the warning blinks where it stands, and the
    // fields below it stay where the user aims.
    void duplicateWarningBlinksInPlace() {
        CDClients* card = NewCard();
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        Settle();
        // Where the fields stand before any warning: its coming moves nothing.
        QWidget* year = window->findChild<QWidget*>(QStringLiteral("nBirthYear"));
        QWidget* male = window->findChild<QWidget*>(QStringLiteral("nSex_1"));
        const QPoint yearAt = year->mapTo(window, QPoint());
        const QPoint maleAt = male->mapTo(window, QPoint());
        Type(QStringLiteral("ДВО0387ч"));
        Key(Qt::Key_Tab); // the code is checked as the field is left
        auto* warning = window->findChild<CHTMLStatic*>(QStringLiteral("duplicateWarning"));
        QVERIFY(warning);
        QVERIFY(WaitUntil([&] {
            return warning->isVisible() &&
                   warning->GetHTML().contains(QStringLiteral("Клиент уже есть"));
        }));
        Settle();
        QCOMPARE(year->mapTo(window, QPoint()), yearAt);
        QCOMPARE(male->mapTo(window, QPoint()), maleAt);
        // Through two turns of the blink (off and on again), the fields
        // unmoved at each look.
        int turns = 0;
        bool lit = true;
        bool moved = false;
        QVERIFY(WaitUntil([&] {
            const bool now = warning->GetHTML().contains(QStringLiteral("Клиент уже есть"));
            if (now != lit) {
                lit = now;
                ++turns;
            }
            moved = moved || year->mapTo(window, QPoint()) != yearAt ||
                    male->mapTo(window, QPoint()) != maleAt;
            return turns >= 2 || moved;
        }));
        QVERIFY(!moved);
        CloseUnsaved();
    }

    // Another client's code typed in any case is warned of as the field is
    // left, as the save then refuses it: the register compares codes
    // without regard to case.
    void codeInAnyCaseWarned_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as stored") << QStringLiteral("ДВО0387ч");
        QTest::newRow("lower case") << QStringLiteral("дво0387ч");
        QTest::newRow("the sex letter upper") << QStringLiteral("дво0387Ч");
    }
    void codeInAnyCaseWarned() {
        QFETCH(QString, typed);
        CDClients* card = NewCard();
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        auto* warning = window->findChild<CHTMLStatic*>(QStringLiteral("duplicateWarning"));
        QVERIFY(warning);
        Settle();
        Type(typed);
        Key(Qt::Key_Tab);
        QVERIFY(WaitUntil([&] { return warning->isVisible(); }));
        Type(QStringLiteral("1987"));
        Click(window->findChild<QAbstractButton*>(QStringLiteral("nSex_1")));
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QCOMPARE(Frame().MDIArea()->activeSubWindow(), window);
        QVERIFY2(ErrorTips(window).contains(QStringLiteral("уже есть в базе данных")),
                 qPrintable(ErrorTips(window)));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM clientdata")), QStringLiteral("3"));
        CTarvikApp::ClearErrorMessages();
        CloseUnsaved();
    }

    // Another client's code typed over the card's own warns; the card's own
    // code typed back takes the warning away.
    void warningGoesWithOwnCodeBack() {
        CDClients* card = OpenCard(kVisitor);
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("cClientCode"));
        auto* warning = window->findChild<CHTMLStatic*>(QStringLiteral("duplicateWarning"));
        QVERIFY(code && warning);
        code->setFocus();
        Settle();
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("ДВО0387ч"));
        Key(Qt::Key_Tab);
        QVERIFY(WaitUntil([&] { return warning->isVisible(); }));
        code->setFocus();
        Settle();
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("ВИЗ0286ж"));
        Key(Qt::Key_Tab);
        Settle();
        QVERIFY(!warning->isVisible());
        // Through a blink's turn: it does not come back.
        QTest::qWait(500);
        QVERIFY(!warning->isVisible());
        card->SetModified(false);
        Frame().MDIArea()->activeSubWindow()->close();
        Settle();
    }

    // The visits tab lists the client's visit; Delete and the context menu
    // delete nothing, the tool bar's «Удалить» is not offered, «Изменить»
    // opens the visit's report (the place to change it), «Группировка»
    // switches the list between reports and items and back.
    void visitsTabOnlyShows() {
        const QString visits =
            QStringLiteral("SELECT ROWID,nReportID,nItem,nCount FROM dailyvisits ORDER BY ROWID");
        const QString reports = QStringLiteral("SELECT ROWID,nCrc FROM dailyreport ORDER BY ROWID");
        const QString storedVisits = Rows(visits);
        const QString storedReports = Rows(reports);
        QVERIFY(!storedVisits.isEmpty());
        CDClientsVisits* tab = OpenVisitsTab(kVisitor);
        QVERIFY(tab);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        QTableView* list = tab->List()->View();
        QCOMPARE(list->model()->rowCount(), 1);
        const QRect line = list->visualRect(list->model()->index(0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        Settle();

        Key(Qt::Key_Delete);
        QCOMPARE(Answers().Take(), QStringList());
        QStringList items;
        QVERIFY(!ChooseFromContextMenu(list->viewport(), line.center(), QStringLiteral("Удалить"),
                                       &items));
        // Sorting by the column clicked, either way, after the tab's items.
        QCOMPARE(items.mid(0, 4),
                 (QStringList{QStringLiteral("Открыть отчёт"), QStringLiteral("Добавить визит"),
                              QStringLiteral("Подробно"),
                              QStringLiteral("Информация о визитах клиента")}));
        QCOMPARE(items.size(), 6);
        QVERIFY2(items[4].startsWith(QStringLiteral("Сортировать по «")), qPrintable(items[4]));
        QVERIFY(!TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(Rows(visits), storedVisits);
        QCOMPARE(Rows(reports), storedReports);

        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QVERIFY(!tab->IsGrouped());
        QCOMPARE(list->model()->rowCount(), 1);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QVERIFY(tab->IsGrouped());

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        Settle();
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Изменить")));
        auto* report = qobject_cast<CDDiary*>(ActiveView(Frame()));
        QVERIFY(report);
        QCOMPARE(qint64(report->GetDXRecord()->GetKey()),
                 Db().Scalar(QStringLiteral("SELECT nReportID FROM dailyvisits WHERE nClientID=%1")
                                 .arg(kVisitor))
                     .toLongLong());
        Frame().MDIArea()->activeSubWindow()->close();
        Settle();
        QVERIFY(window->isVisible());
        QCOMPARE(Rows(visits), storedVisits);
        QCOMPARE(Rows(reports), storedReports);
    }

    // A visit recorded in the card by the keys alone: «Добавить визит» by
    // its Alt letter puts the keys in the new visit's date; each caption of
    // the visit leads to its field by its Alt letter; Tab goes from the date
    // to the point, the worker and the grid; Ctrl+Enter saves the card,
    // which writes the visit into its report.
    void visitAddedByKeys() {
        // A client without visits yet.
        CDClients* card = OpenCard(kTwin);
        QVERIFY(card);
        ShowTab(card, QStringLiteral("Визиты клиента"));
        auto* tab = card->findChild<CDClientsVisits*>();
        QVERIFY(tab && tab->isVisible());
        tab->List()->View()->setFocus(Qt::TabFocusReason);
        Settle();
        auto* add = tab->findChild<QPushButton*>(QStringLiteral("addVisit"));
        QVERIFY(add);
        QVERIFY2(!CxMnemonics::Letter(add->text()).isNull(), qPrintable(add->text()));
        // Its Alt letter presses it (a button pressed so lets go a moment
        // later); the count typed last is saved from its cell by Ctrl+Enter.
        AltLetterOf(add->text());
        QVERIFY(WaitUntil([&] { return tab->findChild<CDClientsVisitsAdd*>() != nullptr; }));
        auto* page = tab->findChild<CDClientsVisitsAdd*>();
        QVERIFY(page && page->isVisible());
        const auto inside = [](QWidget* field) {
            return Focused() == field || field->isAncestorOf(Focused());
        };
        QVERIFY(inside(page->DateEdit()));
        int captions = 0;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->buddy())
                continue;
            ++captions;
            QVERIFY2(!CxMnemonics::Letter(label->text()).isNull(), qPrintable(label->text()));
            AltLetterOf(label->text());
            QVERIFY2(inside(label->buddy()), qPrintable(label->text()));
        }
        QCOMPARE(captions, 3);
        page->DateEdit()->setFocus(Qt::TabFocusReason);
        Settle();
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("15.05.2024"));
        Key(Qt::Key_Tab);
        QVERIFY(inside(page->WorkPlace()));
        Type(QStringLiteral("Пункт у вокзала"));
        Key(Qt::Key_Tab);
        QVERIFY(inside(page->Worker()));
        Type(QStringLiteral("Соколова"));
        Key(Qt::Key_Tab);
        QVERIFY(inside(page->Grid()));
        Type(QStringLiteral("Шприц 5 мл"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("2"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY2(!FindView<CDClients>(Frame()), qPrintable(ErrorTips(ActiveView(Frame()))));
        QCOMPARE(Db().Scalar(
                     QStringLiteral(
                         "SELECT CONCAT_WS('|',r.dDate,r.nWorkPlace,r.nWorker1,v.nItem,v.nCount) "
                         "FROM dailyvisits v JOIN dailyreport r ON r.ROWID=v.nReportID WHERE "
                         "v.nClientID=%1 AND r.dDate='2024-05-15'")
                         .arg(kTwin)),
                 QStringLiteral("2024-05-15|%1|%2|%3|2").arg(kPoint).arg(kWorker).arg(kSyringes));
    }

    // The report of the client's visits opens from the visits tab (its
    // button and its list's menu) and from the tool bar's «Другие отчеты»
    // while the tab is in front, each time with the card's client chosen.
    void clientInfoReportFromTheVisitsTab() {
        CDClientsVisits* tab = OpenVisitsTab(kVisitor);
        QVERIFY(tab);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        QTableView* list = tab->List()->View();
        QCOMPARE(list->model()->rowCount(), 1);
        const std::function<void()> ways[] = {
            [&] { QVERIFY(Press(tab, QStringLiteral("Информация о визитах"))); },
            [&] {
                QVERIFY(ChooseFromContextMenu(list->viewport(),
                                              list->visualRect(list->model()->index(0, 1)).center(),
                                              QStringLiteral("Информация о визитах клиента")));
            },
            [&] {
                QVERIFY(ChooseFromToolBarMenu(Frame(), QStringLiteral("Другие отчеты"),
                                              QStringLiteral("Информация о визите клиента")));
            },
        };
        for (const auto& open : ways) {
            Frame().MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window));
            Settle();
            open();
            if (QTest::currentTestFailed())
                return;
            Settle();
            auto* report = qobject_cast<CRepClientInfo*>(ActiveView(Frame()));
            QVERIFY(report);
            QCOMPARE(report->GetClientList()->GetSelectedID(), qint64(kVisitor));
            Frame().MDIArea()->activeSubWindow()->close();
            Settle();
        }
        QVERIFY(window->isVisible());
        Frame().MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window));
        Frame().MDIArea()->activeSubWindow()->close();
        Settle();
    }

    // A field takes no more than its column holds as the user types:
    // «Другое» of the social status stops at its column's 30 characters,
    // and the card stores what it shows.
    void fieldStopsAtItsColumn() {
        CDClients* card = OpenCard(kDrugUser);
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        ShowTab(card, QStringLiteral("Социальный статус"));
        QVERIFY(Press(window, QStringLiteral("Добавить")));
        QAbstractButton* other = nullptr;
        for (auto* b : window->findChildren<QAbstractButton*>(QStringLiteral("nEploymentStatus_6")))
            if (b->isVisible())
                other = b;
        QVERIFY(other);
        Click(other);
        QLineEdit* text = nullptr;
        for (auto* e : window->findChildren<QLineEdit*>(QStringLiteral("cOtherEployment")))
            if (e->isVisible() && e->isEnabled())
                text = e;
        QVERIFY(text);
        Click(text);
        const QString typed = QStringLiteral("Сезонная работа на рынке и подработки по вечерам");
        Type(typed);
        QCOMPARE(text->text(), typed.left(30));
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QCOMPARE(Rows(QStringLiteral("SELECT cOtherEployment FROM socialstatus WHERE nClientID=%1")
                          .arg(kDrugUser)),
                 typed.left(30));
        Db().Exec(QStringLiteral("DELETE FROM socialstatus WHERE nClientID=%1").arg(kDrugUser));
    }

    // A right-to-left override pasted into a list field: the refusal shows
    // it as a mark and reads the right way round.
    void directionMarkShownInRefusal() {
        CDClients* card = OpenCard(kDrugUser);
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        ShowTab(card, QStringLiteral("Наркотики и ЗТ"));
        QVERIFY(Press(window, QStringLiteral("Добавить")));
        QComboBox* drug = nullptr;
        for (auto* combo : window->findChildren<QComboBox*>(QStringLiteral("nBasicDrug")))
            if (combo->isVisible() && combo->isEnabled())
                drug = combo;
        QVERIFY(drug && drug->lineEdit());
        Click(drug);
        Key(Qt::Key_A, Qt::ControlModifier);
        drug->lineEdit()->insert(QString::fromUtf16(u"Ко\u202Eкаин")); // as a paste puts it
        QVERIFY(Press(window, QStringLiteral("ОК")));
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(QStringLiteral("«Ко[U+202E]каин» нет в списке")), qPrintable(tips));
        QVERIFY(!tips.contains(QChar(0x202E)));
        CloseUnsaved();
    }

    // A code with a control or direction character is refused at its field,
    // and saving the card «as it is» does not store it either.
    void codeWithControlCharactersRefused() {
        const QString code = QString::fromUtf16(u"УПР\u202E0587ч");
        CDClients* card = NewCard();
        QVERIFY(card);
        QWidget* window = Frame().MDIArea()->activeSubWindow();
        auto* codeField = window->findChild<QLineEdit*>(QStringLiteral("cClientCode"));
        QVERIFY(codeField);
        Click(codeField);
        codeField->insert(code); // as a paste puts it
        Key(Qt::Key_Tab);
        Type(QStringLiteral("1987"));
        Click(window->findChild<QAbstractButton*>(QStringLiteral("nSex_1")));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE cClientCode "
                                              "LIKE 'УПР%'");
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QVERIFY2(ErrorTips(window).contains(QStringLiteral("УПР[U+202E]0587ч")),
                 qPrintable(ErrorTips(window)));
        QVERIFY(!CTarvikApp::GetErrorMessages().join(u'\n').contains(
            QString::fromUtf16(kForceApplyCommand)));
        QVERIFY(CxDocManager::Instance()->ProcessAddress(QString::fromUtf16(kForceApplyCommand)));
        Settle();
        Answers().Take();
        QCOMPARE(Rows(stored), QStringLiteral("0"));
        CloseUnsaved();
    }

    // The settings in the database, as the program keeps them: another copy
    // lowers the maximum age, and once its change is announced this window
    // refuses by the new limit; and while another copy's build holds the
    // settings and the change counters (its LOCK TABLES), the card's OK
    // reads its limits from memory and answers at once. (Last: the plain
    // store the other tests used is gone after it.)
    void ageLimitOfAnotherCopyReadWhileItsBuildHoldsTheSettings() {
        CTarvikApp::SetProfileManager(new CxSQLProfileManager(
            g_pBaseSQLConnection.get(), QStringLiteral("profiles"), QStringLiteral("root")));
        const auto plain = qScopeGuard([] { CTarvikApp::SetProfileManager(new CxProfileManager); });
        COption_ClientData* options = g_pOption_ClientData;
        QVERIFY(options->m_MinAge.Set(10) && options->m_MaxAge.Set(100));
        CxMySQL other;
        SQLConnectXML info = Db().Info();
        QVERIFY(other.Connect(&info));
        {
            const CxSQLWrites writes(&other, {QStringLiteral("profiles")});
            const CxResult lowered = other.Execute(
                QStringLiteral("UPDATE profiles SET cValue='30' WHERE cUser='root' "
                               "AND cPath=") +
                SafeSQL(options->m_MaxAge.Section() + u'\\' + options->m_MaxAge.Key()));
            QVERIFY(lowered.isValid());
            QCOMPARE(lowered.AffectedRows(), 1);
        }
        QVERIFY(WaitUntil([&] { return options->m_MaxAge.Get() == 30; }));
        QCOMPARE(options->m_MinAge.Get(), 10);

        QWidget* window = TypeNewCard(QStringLiteral("ВОЗ0589ч"), QStringLiteral("1989"));
        QVERIFY(window);
        // The other copy's build, on a thread of its own; held until the
        // test lets it go or the window's session waits for its tables
        // (which would wait for ever): a window that waited is seen, however
        // slow the machine.
        CxResult session = g_pBaseSQLConnection->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(session.FetchRow());
        const QString windowWaits =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 "
                           "AND STATE LIKE 'Waiting for table%'")
                .arg(session.SFieldValue(0).toLongLong());
        std::atomic<int> held = 0; // 1 holding, -1 could not
        std::atomic<bool> release = false;
        std::atomic<bool> waited = false;
        std::thread build([&] {
            CxMySQL copy;
            SQLConnectXML own = info;
            if (!copy.Connect(&own) ||
                !copy.Execute(QStringLiteral("LOCK TABLES profiles WRITE, watchdog WRITE"))
                     .isValid()) {
                held = -1;
                return;
            }
            held = 1;
            while (!release && !waited) {
                CxResult waiting = copy.Execute(windowWaits);
                waited = waiting.FetchRow() && waiting.SFieldValue(0) != QLatin1String("0");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            static_cast<void>(copy.Execute(QStringLiteral("UNLOCK TABLES")));
        });
        auto joined = qScopeGuard([&] {
            release = true;
            build.join();
        });
        QVERIFY(WaitUntil([&] { return held != 0; }));
        QCOMPARE(int(held), 1);
        QVERIFY(Press(window, QStringLiteral("ОК")));
        QVERIFY(!waited);
        const QString tips = ErrorTips(window);
        QVERIFY2(tips.contains(QStringLiteral("«Максимальный возраст клиента» (30)")),
                 qPrintable(tips));
        joined.dismiss();
        release = true;
        build.join();
        QVERIFY(!waited);
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE "
                                     "cClientCode='ВОЗ0589ч'")),
                 QStringLiteral("0"));
        CloseUnsaved();
    }
};

QTEST_MAIN(TestUserPathsCard)
#include "test_user_paths_card.moc"
