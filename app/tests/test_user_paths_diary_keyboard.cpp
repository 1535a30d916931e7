// A daily report as a worker who types fast drives it at the keyboard, on the
// program's own main window the size of a laptop's screen: a client code the
// register lacks is refused at its cell, named by row and code, before any
// question about a large count, and once mended the question comes and the
// list no longer holds the mended refusal; after a refused save the sheet
// keeps its rows in view above the message list; a copied report shows
// «Добавить ведомость» at its full height; a save refused because another
// copy saved first leaves OK as it was and, answered «Да», leaves one
// window on the report, not the stale one beside a new one, and that
// window gives the keys back to the journal once saved; Escape asks
// before the form closes, naming what would be lost. Materials chosen, the
// keys stand in a client code cell; a code typed into a count cell stays as
// typed, refused at its cell. «Добавить ведомость» by its Alt letter opens
// its menu on the first item, and the sheet added takes the keys.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "db/mysql_connection.h"
#include "diary/core/tests/diary_test_data.h"
#include "diary/daily_report_form.h"
#include "diary/diary_journal.h"
#include "diary/redirections_page.h"
#include "diary/sheet_view.h"
#include "diary/visits_grid.h"
#include "diary/visits_page.h"
#include "framework/core/sql_writes.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/lists/list_sel_order.h"
#include "framework/widgets/mnemonics.h"
#include "framework/widgets/pages/tab.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

using namespace UserPath;
using namespace diarytest;

namespace {
// A material whose caption takes several lines of its column.
constexpr int kLongCaption = 190;

// Materials of a day's sheet typed ahead from paper, besides «Шприц 2мл».
const char* const kTypedAhead[] = {"Мужские презервативы", "Спиртовые салфетки", "Шприц 3мл",
                                   "Шприц 5мл", "Бинт"};

void Seed(SchemaTestDatabase& db) {
    FillDirectory(db);
    for (int i = 0; i < int(std::size(kTypedAhead)); ++i)
        db.Exec(QStringLiteral("INSERT INTO dir (ROWID,nDirType,cString,nType,nSpecFlags,bHidden,"
                               "nGroupID,bIsFolder,nTown,nSortCode) VALUES (%1,3,'%2',65538,0,0,0,"
                               "0,0,%3)")
                    .arg(180 + i)
                    .arg(QString::fromUtf8(kTypedAhead[i]))
                    .arg(11 + i));
    db.Exec(QStringLiteral("INSERT INTO dir (ROWID,nDirType,cString,nType,nSpecFlags,bHidden,"
                           "nGroupID,bIsFolder,nTown,nSortCode) VALUES (%1,3,'Консультация "
                           "нарколога: предоставлена консультация или тестирование внутри "
                           "проекта',65538,0,0,0,0,0,90)")
                .arg(kLongCaption));
}
} // namespace

class TestUserPathsDiaryKeyboard : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsDiaryKeyboard()
        : UserPathTest(QStringLiteral("updiarykeys"), Seed, Windows::Closed) {}

private:
    CDDiary* ActiveForm() { return qobject_cast<CDDiary*>(ActiveView(Frame())); }
    QList<CDDiary*> Forms() {
        QList<CDDiary*> forms;
        for (QMdiSubWindow* sub : Frame().MDIArea()->subWindowList())
            if (auto* child = qobject_cast<CxMDIChildWnd*>(sub))
                if (auto* form = qobject_cast<CDDiary*>(child->View()))
                    forms << form;
        return forms;
    }
    static void ListKey(Qt::Key key) {
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, key);
        else
            Key(key);
        Settle();
    }
    static void ClickCell(QTableView* grid, int row, int column) {
        // Scrolled to first, as the user scrolls a long sheet.
        grid->scrollTo(grid->model()->index(row, column));
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        Settle();
    }
    static int Column(QTableView* grid, const QString& caption) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    QString Cells(qint64 report) { return diarytest::Cells(Db(), int(report), 0); }
    // The clients of a long day's sheet.
    static constexpr int kMoreClients = 1000;
    QString ListText() {
        CxErrorListWnd* list = CxErrorListWnd::Get();
        return list ? list->Lines().join(u'\n') : QString();
    }
    // A report of yesterday with one client who received 5 syringes, and
    // after it `more` clients of their own who received one each; such a
    // day's sheet has a column too whose caption of several lines makes its
    // header tall.
    qint64 StoredReport(int more = 0) {
        const qint64 id = AddYesterdaysReport(Db(), true);
        if (more > 0) {
            Db().Exec(QStringLiteral("INSERT INTO dailyvisitssubhdr (nReportID,nVedID,nKeyFirst,"
                                     "nKeySecond,nWidth,nPos) VALUES (%1,0,%2,-1,100,2)")
                          .arg(id)
                          .arg(kLongCaption));
            Db().Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nVedID,NPP,nClientID,"
                                     "nItem,nCount) VALUES (%1,0,0,%2,%3,1)")
                          .arg(id)
                          .arg(kClientA)
                          .arg(kLongCaption));
        }
        for (int i = 1; i <= more; ++i) {
            const int client = kMoreClients + i;
            Db().Exec(QStringLiteral("INSERT IGNORE INTO clientdata (ROWID,cClientCode,bIsFolder,"
                                     "nGroupID,nEthnicity,nRelCount) VALUES "
                                     "(%1,'ТСТ%2%3Ж',0,0,0,0)")
                          .arg(client)
                          .arg(i, 2, 10, QLatin1Char('0'))
                          .arg(90));
            Db().Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nVedID,NPP,nClientID,"
                                     "nItem,nCount) VALUES (%1,0,%2,%3,%4,1)")
                          .arg(id)
                          .arg(i)
                          .arg(client)
                          .arg(kSyringe));
        }
        return id;
    }
    // The journal's list of reports, as it stands; null while it is closed.
    CJDiary* Journal() {
        auto* journal = FindView<CJDiaryMain>(Frame());
        return journal ? qobject_cast<CJDiary*>(
                             journal->Tab()->GetTabWindow(journal->Tab()->GetCurSel()))
                       : nullptr;
    }
    CJDiary* JournalAt(qint64 report) {
        if (!FindView<CJDiaryMain>(Frame()) &&
            !TriggerMenu(Frame(),
                         {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}))
            return nullptr;
        CJDiary* list = Journal();
        if (!list)
            return nullptr;
        list->Model()->Reload();
        if (!list->SelectKey(report))
            return nullptr;
        list->View()->setFocus();
        Settle();
        return list;
    }
    // A letter pressed with Alt, as the keyboard sends it: Qt's key of its
    // capital and the letter typed.
    static void AltLetter(QChar letter) {
        QTest::sendKeyEvent(QTest::Click, Focused(), Qt::Key(letter.toUpper().unicode()),
                            QString(letter), Qt::AltModifier);
        Settle();
    }
    // The offscreen platform of the tests gives the main window back its
    // activation after a dialog or a popup only when asked, as a screen does
    // by itself.
    bool Reactivate() {
        Frame().activateWindow();
        return QTest::qWaitForWindowActive(&Frame());
    }
    // A new report from the journal by Insert, the day typed into its date,
    // its point and worker into their lists, Tab from field to field; null
    // when it did not open.
    CDDiary* NewReport(const QDate& day) {
        if (!JournalAt(StoredReport()))
            return nullptr;
        Key(Qt::Key_Insert);
        CDDiary* form = ActiveForm();
        if (!form || !form->FirstField()->isAncestorOf(Focused()))
            return nullptr;
        Type(day.toString(QStringLiteral("ddMMyyyy")));
        // The fields in the order Tab reaches them; the project is a list
        // to choose from, Down takes its first.
        const QList<std::pair<const char*, QString>> fields{
            {"nWorkPlace", QStringLiteral("Пункт 1")},
            {"nProject", QString()},
            {"nWorker1", QStringLiteral("Иванова")}};
        for (const auto& [name, typed] : fields) {
            auto* list = form->findChild<QComboBox*>(QLatin1String(name));
            for (int i = 0; i < 10 && list && Focused() != list; ++i)
                Key(Qt::Key_Tab);
            if (!list || Focused() != list)
                return nullptr;
            if (typed.isEmpty()) {
                Key(Qt::Key_Down);
                continue;
            }
            Type(typed);
            ListKey(Qt::Key_Down);
            ListKey(Qt::Key_Return);
            if (list->currentText() != typed)
                return nullptr;
        }
        return form;
    }
    // «Материалы и услуги» by its Alt letter; in the chooser the arrows go to
    // each name, Space ticks it, Enter is «Выбрать».
    void ChooseMaterials(CDDiaryVisits* page, const QStringList& names) {
        bool chosen = false;
        ModalWatcher chooser([&names, &chosen](QWidget* dialog) {
            auto* choice = dialog->findChild<CxListSelOrder*>();
            if (!choice)
                return;
            QListView* view = choice->View();
            view->setFocus();
            for (const QString& name : names) {
                QTest::keyClick(view, Qt::Key_Home);
                for (int i = 0; i < view->model()->rowCount() &&
                                view->currentIndex().data().toString() != name;
                     ++i)
                    QTest::keyClick(view, Qt::Key_Down);
                QTest::keyClick(view, Qt::Key_Space);
            }
            QTest::keyClick(view, Qt::Key_Return);
            chosen = true;
        });
        auto* button = page->findChild<QPushButton*>(QStringLiteral("materials"));
        QVERIFY(button);
        const QChar letter = CxMnemonics::Letter(button->text());
        QVERIFY2(!letter.isNull(), qPrintable(button->text()));
        AltLetter(letter.toLower());
        // The button shows itself pressed for a moment before its click.
        QTRY_VERIFY(chosen);
        QVERIFY(Reactivate());
    }
    // «Добавить ведомость» by its Alt letter, then in its menu Down `downs`
    // times and Enter; false when the button has no letter or no menu came.
    // The item the menu opened on goes to `active`; an Enter that chose
    // nothing leaves the menu open, which is closed and told by `leftOpen`.
    bool AddSheetByKeys(CDDiary* form, int downs, QString* active, bool* leftOpen) {
        auto* add = form->findChild<QPushButton*>(QStringLiteral("addSheet"));
        const QChar letter = add ? CxMnemonics::Letter(add->text()) : QChar();
        if (letter.isNull())
            return false;
        // The menu is modal: the keys reach it from inside its own loop.
        QTimer menuKeys;
        connect(&menuKeys, &QTimer::timeout, &menuKeys, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            menuKeys.stop();
            *active = menu->activeAction() ? Plain(menu->activeAction()->text()) : QString();
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            // Enter that chose nothing would leave the test waiting on it.
            *leftOpen = QApplication::activePopupWidget() == menu;
            if (*leftOpen)
                menu->close();
        });
        menuKeys.start(10);
        AltLetter(letter.toLower());
        // The button shows itself pressed for a moment before its click.
        return QTest::qWaitFor([&] { return !menuKeys.isActive(); }) && Reactivate();
    }
    // The report opened from the journal by Enter, and its first sheet's grid.
    CDDiaryVisitsGrid* OpenSheet(qint64 report, CDDiary** form) {
        *form = nullptr;
        if (!JournalAt(report))
            return nullptr;
        Key(Qt::Key_Return);
        *form = ActiveForm();
        auto* page = *form ? qobject_cast<CDDiaryVisits*>((*form)->Page(0)) : nullptr;
        return page ? page->Grid() : nullptr;
    }
    // A code typed into the row's client cell, Enter.
    static void TypeCode(QTableView* grid, int row, const QString& code) {
        ClickCell(grid, row, 0);
        Type(code);
        ListKey(Qt::Key_Return);
    }
    // The value typed over the current cell, Enter, the report saved by
    // Ctrl+Enter; the newest report's ROWID.
    qint64 MendAndSave(const QString& value) {
        Type(value);
        Key(Qt::Key_Return);
        Key(Qt::Key_Return, Qt::ControlModifier);
        return Db().Scalar(QStringLiteral("SELECT MAX(ROWID) FROM dailyreport")).toLongLong();
    }
    static void TypeCount(QTableView* grid, int row, int column, const QString& count) {
        ClickCell(grid, row, column);
        Type(count);
        Key(Qt::Key_Return);
    }

private slots:
    void init() {
        Frame().resize(1366, 768);
        Settle();
        CxErrorListWnd::Get()->Clear();
        CxErrorListWnd::Get()->hide();
        Answers().Take();
    }

    // A slip in a code beside a count above the limit: the code is refused
    // first, at its cell, naming row and code, and nothing is asked; mended,
    // the question about the count comes and the list drops the refusal.
    void unknownCodeRefusedBeforeAnyQuestion() {
        const qint64 report = StoredReport();
        CDDiary* form = nullptr;
        CDDiaryVisitsGrid* grid = OpenSheet(report, &form);
        QVERIFY(form && grid);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        QVERIFY(syringes > 0);
        TypeCode(grid, 1, QStringLiteral("ЯЯЯ0101ч"));
        TypeCount(grid, 1, syringes, QStringLiteral("5000"));

        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Answers().Take(), QStringList());
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));
        const QString place = QStringLiteral("«Визиты», строка 2 (ЯЯЯ0101ч)");
        QVERIFY2(ErrorTips(form).contains(place + QStringLiteral("\nКод клиента не найден в базе")),
                 qPrintable(ErrorTips(form)));
        QVERIFY2(ListText().contains(place + QStringLiteral(": Код клиента не найден в базе")),
                 qPrintable(ListText()));
        // The worker stands on the cell to mend.
        QCOMPARE(Focused(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));

        Type(QStringLiteral("ГДЕ1585Ж"));
        ListKey(Qt::Key_Return);
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("«Визиты», строка 2 (ГДЕ1585Ж), «Шприц "
                                                       "2мл»: количество 5000 больше 1000")),
                 qPrintable(asked.first()));
        QVERIFY2(!ListText().contains(QStringLiteral("не найден")), qPrintable(ListText()));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));

        Answers().Answer(QStringLiteral("Да"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5;1:202:101:5000"));
    }

    // A new day at the keyboard: «Материалы и услуги», a material ticked,
    // Enter, and the keys stand in «Код клиента» of the first row (of the
    // row they were in, when the materials are chosen again), so that the
    // code typed goes there. A code typed into a count cell by a slip stays
    // as typed, red with the reason at the cell, never cut to its digits as
    // a count; the save is refused at that cell until the count is mended.
    void newDayTypedAfterChoosingMaterials_data() {
        QTest::addColumn<bool>("again"); // the materials chosen a second time
        QTest::newRow("materials chosen") << false;
        QTest::newRow("materials chosen again, in the second row's count") << true;
    }
    void newDayTypedAfterChoosingMaterials() {
        QFETCH(bool, again);
        // A day of its own: another report of the day would be asked about.
        CDDiary* form = NewReport(QDate::currentDate().addDays(again ? -4 : -3));
        QVERIFY(form);
        const QString reports = Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport"));
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        CDDiaryVisitsGrid* grid = page->Grid();
        ChooseMaterials(page, {QStringLiteral("Шприц 2мл")});
        QCOMPARE(grid->model()->columnCount(), 2);
        int row = 0;
        if (again) {
            // A client with 2 syringes, the keys in the next row's count.
            QCOMPARE(Focused(), static_cast<QWidget*>(grid));
            Type(QStringLiteral("АБВ0190Ч"));
            ListKey(Qt::Key_Return);
            Key(Qt::Key_Up);
            Key(Qt::Key_Right);
            Type(QStringLiteral("2"));
            Key(Qt::Key_Return);
            QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
            ChooseMaterials(page, {QStringLiteral("Горячее питание")});
            QCOMPARE(grid->model()->columnCount(), 3);
            row = 1;
        }
        QCOMPARE(Focused(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->currentIndex(), grid->model()->index(row, 0));

        Type(QStringLiteral("ГДЕ1585Ж"));
        ListKey(Qt::Key_Return);
        QCOMPARE(grid->model()->index(row, 0).data().toString(), QStringLiteral("ГДЕ1585Ж"));
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        Key(Qt::Key_Up);
        for (int c = 0; c < syringes; ++c)
            Key(Qt::Key_Right);
        Type(QStringLiteral("АЦА2469ж"));
        Key(Qt::Key_Return);
        const QModelIndex cell = grid->model()->index(row, syringes);
        QCOMPARE(cell.data().toString(), QStringLiteral("АЦА2469ж"));
        const QString refusal(
            QStringLiteral("Количество должно быть числом, а введено «АЦА2469ж»."));
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), refusal);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // The keys go on below it; reached again, the cell says why.
        QCOMPARE(grid->currentIndex(), grid->model()->index(row + 1, syringes));
        Key(Qt::Key_Up);
        QVERIFY2(ErrorTips(form).contains(refusal), qPrintable(ErrorTips(form)));
        QCOMPARE(grid->TotalText(syringes), again ? QStringLiteral("2") : QStringLiteral("0"));

        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Answers().Take(), QStringList());
        QCOMPARE(ActiveForm(), form);
        QVERIFY2(ErrorTips(form).contains(refusal), qPrintable(ErrorTips(form)));
        QCOMPARE(Focused(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->currentIndex(), cell);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")), reports);

        const qint64 saved = MendAndSave(QStringLiteral("4"));
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(saved),
                 again ? QStringLiteral("0:201:101:2;1:202:101:4") : QStringLiteral("0:202:101:4"));
        QVERIFY2(!ListText().contains(QStringLiteral("АЦА2469ж")), qPrintable(ListText()));
    }

    // A worker types a day from paper without looking at the screen: a
    // count refused as it is typed («пять») stays red in its cell and the
    // keys after it go on where they were going, each value into its own
    // column (not one to the left, over the refused one); the save is
    // refused at that cell, and once it is mended stores every value where
    // it was typed. The redirections sheet types the same way.
    void countsTypedAheadStayInTheirColumns() {
        CDDiary* form = NewReport(QDate::currentDate().addDays(-6));
        QVERIFY(form);
        const QString reports = Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport"));
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        CDDiaryVisitsGrid* grid = page->Grid();
        QStringList materials{QStringLiteral("Шприц 2мл")};
        for (const char* name : kTypedAhead)
            materials << QString::fromUtf8(name);
        ChooseMaterials(page, materials);
        QCOMPARE(grid->model()->columnCount(), 7);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));

        Type(QStringLiteral("АБВ0190Ч"));
        ListKey(Qt::Key_Tab);
        const QStringList typed{QStringLiteral("1"), QString(),           QStringLiteral("пять"),
                                QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
        for (const QString& value : typed) {
            Type(value);
            Key(Qt::Key_Tab);
        }
        QStringList cells;
        for (int c = 1; c < grid->model()->columnCount(); ++c)
            cells << grid->model()->index(0, c).data().toString();
        QCOMPARE(cells, typed);
        const QModelIndex refused = grid->model()->index(0, 3);
        const QString why = QStringLiteral("Количество должно быть числом, а введено «пять».");
        QCOMPARE(refused.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Reached again, the cell says why.
        ClickCell(grid, 0, 3);
        QCOMPARE(grid->property("cxErrorTip").toString(), why);

        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")), reports);
        QCOMPARE(grid->currentIndex(), refused);
        QVERIFY2(ErrorTips(form).contains(why), qPrintable(ErrorTips(form)));

        // Each value under the material it was typed under.
        QList<QPair<qint32, QString>> byItem;
        for (int c = 1; c < grid->model()->columnCount(); ++c)
            if (!typed[c - 1].isEmpty())
                byItem.append({page->Sheet().Column(c).key.item,
                               c == 3 ? QStringLiteral("5") : typed[c - 1]});
        std::sort(byItem.begin(), byItem.end());
        QStringList expected;
        for (const auto& [item, value] : byItem)
            expected << QStringLiteral("0:201:%1:%2").arg(item).arg(value);
        const qint64 saved = MendAndSave(QStringLiteral("5"));
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(saved), expected.join(u';'));

        // The redirections sheet: a count refused, the next ones below it.
        CDDiary* stored = nullptr;
        QVERIFY(OpenSheet(StoredReport(), &stored));
        QString active;
        bool leftOpen = false;
        QVERIFY(AddSheetByKeys(stored, 1, &active, &leftOpen));
        QVERIFY(!leftOpen);
        auto* redirections = qobject_cast<CDDiaryRedir*>(stored->Page(1));
        QVERIFY(redirections);
        QCOMPARE(Focused(), static_cast<QWidget*>(redirections->Grid()));
        const QStringList counts{QStringLiteral("2"), QStringLiteral("аб"), QStringLiteral("3"),
                                 QStringLiteral("4")};
        for (const QString& count : counts) {
            Type(count);
            Key(Qt::Key_Return);
        }
        QStringList lines;
        for (int r = 0; r < counts.size(); ++r)
            lines << redirections->Model()
                         ->index(r, CRedirectionsModel::kCountColumn)
                         .data()
                         .toString();
        QCOMPARE(lines, counts);
        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ActiveForm(), stored);
        QCOMPARE(redirections->Grid()->currentIndex(),
                 redirections->Model()->index(1, CRedirectionsModel::kCountColumn));
        QStringList lineKeys;
        const QStringList values{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"),
                                 QStringLiteral("4")};
        for (int r = 0; r < values.size(); ++r) {
            const CRedirectionRow& row = redirections->Sheet().rows[r];
            lineKeys << QStringLiteral("%1:%2:%3").arg(row.item).arg(row.flag).arg(values[r]);
        }
        std::sort(lineKeys.begin(), lineKeys.end());
        const qint64 report = stored->ReportKey();
        // The stored day is like the others the tests store.
        Answers().Answer(QStringLiteral("Да"));
        MendAndSave(QStringLiteral("1"));
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(!ActiveForm());
        QCOMPARE(Db().Rows(QStringLiteral("SELECT CONCAT(nItem,':',nConsultKey,':',nCount) FROM "
                                          "dailyredirects WHERE nReportID=%1 ORDER BY 1")
                               .arg(report)),
                 lineKeys.join(u';'));
    }

    // A consultation's kinds are marks: a count typed under one is one
    // consultation given and shows as its tick, «да» ticks too, and a word
    // that reads as neither stays red in its cell, says why, and stops the
    // save until it is mended; the day then stores the kinds ticked.
    void marksTypedIntoConsultationColumns() {
        CDDiary* form = NewReport(QDate::currentDate().addDays(-5));
        QVERIFY(form);
        const QString reports = Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport"));
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        CDDiaryVisitsGrid* grid = page->Grid();
        ChooseMaterials(page, {QStringLiteral("Консультация по ВИЧ")});
        QCOMPARE(grid->model()->columnCount(), 3);
        QCOMPARE(page->Sheet().Column(1).key.flag, 2);
        QCOMPARE(page->Sheet().Column(2).key.flag, 16);

        Type(QStringLiteral("АБВ0190Ч"));
        ListKey(Qt::Key_Tab);
        Type(QStringLiteral("3"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("может быть"));
        Key(Qt::Key_Return);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("1"));
        const QModelIndex refused = grid->model()->index(0, 2);
        QCOMPARE(refused.data().toString(), QStringLiteral("может быть"));
        QCOMPARE(refused.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        const QString why = QStringLiteral("Отметка не распознана: введено «может быть». Ставьте "
                                           "1 или «да»; 0, «нет» или пустая ячейка — без "
                                           "отметки.");
        QCOMPARE(refused.data(Qt::ToolTipRole).toString(), why);

        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")), reports);
        QCOMPARE(grid->currentIndex(), refused);
        QVERIFY2(ErrorTips(form).contains(why), qPrintable(ErrorTips(form)));

        const qint64 saved = MendAndSave(QStringLiteral("да"));
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(saved), QStringLiteral("0:201:104:18"));
    }

    // At 1366×768 a refused save brings the message list up: the form stays
    // whole above it and its grid still shows rows to mend, none of them
    // under the totals row, and the totals row itself in the form's view,
    // whether the refused row is the first or the 29th of a day of 30
    // clients. Mended and saved, or closed unsaved, the form leaves no
    // refusal of its own on the list.
    void sheetKeepsItsRowsAfterARefusal_data() {
        QTest::addColumn<int>("more"); // clients after the first
        QTest::addColumn<int>("row");  // the row refused
        QTest::addColumn<bool>("mend");
        QTest::newRow("one client, mended") << 0 << 0 << true;
        QTest::newRow("thirty clients, the first refused, closed unsaved") << 29 << 0 << false;
        QTest::newRow("thirty clients, the 15th refused, closed unsaved") << 29 << 14 << false;
        QTest::newRow("thirty clients, the 29th refused, closed unsaved") << 29 << 28 << false;
    }
    void sheetKeepsItsRowsAfterARefusal() {
        QFETCH(int, more);
        QFETCH(int, row);
        QFETCH(bool, mend);
        const qint64 report = StoredReport(more);
        const QString stored = Cells(report);
        CDDiary* form = nullptr;
        CDDiaryVisitsGrid* grid = OpenSheet(report, &form);
        QVERIFY(form && grid);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        TypeCount(grid, row, syringes, QStringLiteral("2,5"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ActiveForm(), form);
        QVERIFY(CxErrorListWnd::Get()->isVisible());
        QVERIFY2(ListText().contains(QStringLiteral("строка %1").arg(row + 1)),
                 qPrintable(ListText()));

        // The form's window lies above the list, OK in view.
        QMdiSubWindow* window = Frame().MDIArea()->activeSubWindow();
        const QRect room = Frame().MDIArea()->viewport()->rect();
        QVERIFY2(room.contains(window->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(window->x())
                                .arg(window->y())
                                .arg(window->width())
                                .arg(window->height())
                                .arg(room.width())
                                .arg(room.height())));
        // At least five rows stand wholly in view above the totals row.
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        QWidget* totals = grid->TotalsRow();
        QVERIFY(totals && totals->isVisible());
        const int rowsRoom =
            totals->mapTo(grid, QPoint(0, 0)).y() - grid->viewport()->mapTo(grid, QPoint(0, 0)).y();
        QVERIFY2(
            rowsRoom >= 5 * rowHeight,
            qPrintable(QStringLiteral("%1 px for rows of %2 px").arg(rowsRoom).arg(rowHeight)));
        // The refused cell stands above the totals row, and both in the
        // form's view.
        const QRect refused = grid->visualRect(grid->model()->index(row, syringes));
        QVERIFY(grid->viewport()->mapTo(grid, refused.bottomLeft()).y() <
                totals->mapTo(grid, QPoint(0, 0)).y());
        auto* fields = form->findChild<QScrollArea*>(QStringLiteral("fieldsArea"));
        QVERIFY(fields);
        const auto inView = [fields](const QWidget* w, const QRect& r) {
            const QRect shown(w->mapTo(fields->viewport(), r.topLeft()), r.size());
            return fields->viewport()->rect().contains(shown)
                       ? QString()
                       : QStringLiteral("%1,%2 %3x%4 out of %5x%6")
                             .arg(shown.x())
                             .arg(shown.y())
                             .arg(shown.width())
                             .arg(shown.height())
                             .arg(fields->viewport()->width())
                             .arg(fields->viewport()->height());
        };
        QCOMPARE(inView(grid->viewport(), refused), QString());
        QCOMPARE(inView(totals, totals->rect()), QString());

        if (mend) {
            // Mended, saved: the list drops what was wrong.
            TypeCount(grid, row, syringes, QStringLiteral("3"));
            Key(Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(!ActiveForm());
            QCOMPARE(Cells(report), QStringLiteral("0:201:101:3"));
        } else {
            // Closed unsaved: nothing is left to mend.
            Answers().Answer(QStringLiteral("Нет"));
            Key(Qt::Key_Escape);
            QCOMPARE(Answers().Take().size(), 1);
            QVERIFY(!ActiveForm());
            QCOMPARE(Cells(report), stored);
        }
        QVERIFY2(!ListText().contains(QStringLiteral("2,5")), qPrintable(ListText()));
    }

    // «Копировать» (Ctrl+Insert in the journal): the new report has no sheet
    // yet, and «Добавить ведомость» stands at its full height, to be pressed;
    // with a sheet added it moves to the corner of the tabs.
    void copiedReportShowsAddSheet() {
        const qint64 report = StoredReport();
        QVERIFY(JournalAt(report));
        Key(Qt::Key_Insert, Qt::ControlModifier);
        CDDiary* form = ActiveForm();
        QVERIFY(form);
        QVERIFY(form->IsCopy());
        QCOMPARE(form->PageCount(), 0);
        auto* add = form->findChild<QPushButton*>(QStringLiteral("addSheet"));
        QVERIFY(add);
        QVERIFY(add->isVisible());
        QCOMPARE(add->height(), add->sizeHint().height());
        QVERIFY(add->width() >= add->sizeHint().width());

        QTimer::singleShot(0, &Frame(), [] {
            bool chosen = false;
            ChooseFromPopup(QStringLiteral("Отчет о визитах клиентов"), nullptr, &chosen);
        });
        QVERIFY(Press(form, QStringLiteral("Добавить ведомость")));
        // The offscreen platform gives the window its activation back only
        // when asked, as a screen does by itself after a menu.
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QCOMPARE(form->PageCount(), 1);
        QCOMPARE(form->Tabs()->cornerWidget(Qt::TopRightCorner), add);
        QVERIFY(add->isVisible());
        QVERIFY(add->height() > add->sizeHint().height() / 2);
        QTest::mouseClick(form->findChild<QLineEdit*>(QStringLiteral("cComment")), Qt::LeftButton);
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        QVERIFY(!ActiveForm());
    }

    // Another copy of the program saves the report while this one types: OK
    // is refused, and OK keeps its look and size; asked whether to open the
    // report again, «Нет» keeps this window as it is, «Да» leaves one window
    // on the report, showing what the other copy stored.
    void conflictLeavesOneWindow_data() {
        QTest::addColumn<bool>("escape"); // saved from the question Escape asks
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK, open again") << false << QStringLiteral("Да");
        QTest::newRow("OK, stay") << false << QStringLiteral("Нет");
        QTest::newRow("Escape, save, open again") << true << QStringLiteral("Да");
    }
    void conflictLeavesOneWindow() {
        QFETCH(bool, escape);
        QFETCH(QString, answer);
        const qint64 report = StoredReport();
        CDDiary* form = nullptr;
        CDDiaryVisitsGrid* grid = OpenSheet(report, &form);
        QVERIFY(form && grid);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        const QSize okSize = form->OKButton()->size();
        TypeCount(grid, 0, syringes, QStringLiteral("9"));

        // The other copy: a connection of its own saves the count first.
        CxMySQL other;
        SQLConnectXML info = Db().Info();
        QVERIFY(other.Connect(&info));
        {
            const CxSQLWrites writes(&other, {QStringLiteral("dailyvisits")});
            QVERIFY(other
                        .Execute(QStringLiteral("UPDATE dailyvisits SET nCount=7 WHERE "
                                                "nReportID=%1")
                                     .arg(report))
                        .isValid());
        }

        QPointer<CDDiary> stale = form;
        if (escape) {
            Answers().Answer(QStringLiteral("Да"));
            Answers().Answer(answer);
            Key(Qt::Key_Escape);
        } else {
            Answers().Answer(answer);
            Key(Qt::Key_Return, Qt::ControlModifier);
        }
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), escape ? 2 : 1);
        QVERIFY2(asked.last().contains(QStringLiteral("Открыть запись заново")),
                 qPrintable(asked.last()));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:7"));
        QVERIFY2(ListText().contains(QStringLiteral("в другом окне")), qPrintable(ListText()));
        Settle();
        QTRY_COMPARE(Forms().size(), 1);
        if (answer == QStringLiteral("Нет")) {
            QCOMPARE(Forms().first(), form);
            QCOMPARE(form->OKButton()->size(), okSize);
            QCOMPARE(grid->model()->index(0, syringes).data().toString(), QStringLiteral("9"));
            Answers().Answer(QStringLiteral("Нет"));
            Key(Qt::Key_Escape);
            QVERIFY(Forms().isEmpty());
            return;
        }
        QTRY_VERIFY(!stale);
        CDDiary* again = Forms().first();
        QVERIFY(again->isVisible());
        auto* page = qobject_cast<CDDiaryVisits*>(again->Page(0));
        QVERIFY(page);
        QCOMPARE(page->Grid()->model()->index(0, syringes).data().toString(), QStringLiteral("7"));
        QCOMPARE(again->OKButton()->size(), okSize);
        // The window opened again is the journal's as the stale one was:
        // saved from it, the keys come back to the list, on the report.
        // The keys stand in the date, the form's first field (the offscreen
        // platform gives the window its activation back after the question
        // only when asked): the worker types another day, a slip mended.
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QVERIFY(again->FirstField()->isAncestorOf(Focused()));
        // A day no other report of these cases has: none is asked about.
        const QDate before = QDate::currentDate().addDays(escape ? -21 : -20);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(before.toString(QStringLiteral("ddMMyyyy")));
        // Escape, and «Да» to saving, as the worker closes it.
        Answers().Answer(QStringLiteral("Да"));
        Key(Qt::Key_Escape);
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(Forms().isEmpty());
        QCOMPARE(
            Db().Scalar(QStringLiteral("SELECT dDate FROM dailyreport WHERE ROWID=%1").arg(report)),
            before.toString(Qt::ISODate));
        CJDiary* list = Journal();
        QVERIFY(list);
        QCOMPARE(Focused(), static_cast<QWidget*>(list->View()));
        QCOMPARE(list->CurrentKey(), report);
        QCOMPARE(Answers().Take(), QStringList());
    }

    // «Добавить ведомость» by its Alt letter opens its menu on the first
    // item: Enter adds a visits sheet, Down and Enter a redirections sheet.
    // The keys then stand in the new sheet, where its typing starts: the
    // client code of the first row, the first line's count; not in the
    // report's date, seven Tabs away.
    void addedSheetTakesTheKeys_data() {
        QTest::addColumn<int>("downs"); // Down pressed in the menu
        QTest::addColumn<QString>("typed");
        QTest::newRow("visits sheet") << 0 << QStringLiteral("ГДЕ1585Ж");
        QTest::newRow("redirections sheet") << 1 << QStringLiteral("12");
    }
    void addedSheetTakesTheKeys() {
        QFETCH(int, downs);
        QFETCH(QString, typed);
        CDDiary* form = nullptr;
        QVERIFY(OpenSheet(StoredReport(), &form));
        QCOMPARE(form->PageCount(), 1);
        QString active;
        bool leftOpen = false;
        QVERIFY(AddSheetByKeys(form, downs, &active, &leftOpen));
        QCOMPARE(active, QStringLiteral("Отчет о визитах клиентов"));
        QVERIFY(!leftOpen);
        QCOMPARE(form->PageCount(), 2);
        QCOMPARE(form->Tabs()->currentIndex(), 1);

        QModelIndex cell;
        if (auto* visits = qobject_cast<CDDiaryVisits*>(form->Page(1)); visits && downs == 0) {
            QCOMPARE(Focused(), static_cast<QWidget*>(visits->Grid()));
            Type(typed);
            ListKey(Qt::Key_Return);
            cell = visits->Grid()->model()->index(0, visits->Sheet().ClientColumn());
        } else if (auto* redirections = qobject_cast<CDDiaryRedir*>(form->Page(1));
                   redirections && downs == 1) {
            QCOMPARE(Focused(), static_cast<QWidget*>(redirections->Grid()));
            Type(typed);
            Key(Qt::Key_Return);
            cell = redirections->Model()->index(0, CRedirectionsModel::kCountColumn);
        }
        QVERIFY2(cell.isValid(), form->Page(1)->metaObject()->className());
        QCOMPARE(cell.data().toString(), typed);

        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(!ActiveForm());
    }

    // Escape outside a cell closes the form after asking, and the question
    // says what would be lost; «Отмена» keeps the form, «Нет» closes it
    // unsaved.
    void escapeNamesWhatWouldBeLost() {
        const qint64 report = StoredReport();
        CDDiary* form = nullptr;
        CDDiaryVisitsGrid* grid = OpenSheet(report, &form);
        QVERIFY(form && grid);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        TypeCode(grid, 1, QStringLiteral("ГДЕ1585Ж"));
        TypeCount(grid, 1, syringes, QStringLiteral("4"));
        TypeCount(grid, 0, syringes, QStringLiteral("6"));
        auto* comment = form->findChild<QLineEdit*>(QStringLiteral("cComment"));
        QVERIFY(comment);
        QTest::mouseClick(comment, Qt::LeftButton);
        Type(QStringLiteral(" выезд"));

        Answers().Answer(QStringLiteral("Отмена"));
        Key(Qt::Key_Escape);
        QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(
                     QStringLiteral("будут потеряны изменения:\n"
                                    "— в ведомостях: добавлена 1 строка, изменена 1 строка;\n"
                                    "— в дате, пункте, предоставителях услуг, проекте или "
                                    "комментарии.\n\nСохранить изменения?")),
                 qPrintable(asked.first()));
        QCOMPARE(ActiveForm(), form);

        // The comment typed back as it was: only the rows are named.
        QTest::mouseClick(comment, Qt::LeftButton);
        Key(Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            Key(Qt::Key_Backspace);
        grid->setFocus();
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(
                     QStringLiteral("будут потеряны изменения:\n"
                                    "— в ведомостях: добавлена 1 строка, изменена 1 строка.\n\n"
                                    "Сохранить изменения?")),
                 qPrintable(asked.first()));
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));
    }
};

QTEST_MAIN(TestUserPathsDiaryKeyboard)
#include "test_user_paths_diary_keyboard.moc"
