// The daily-sheet stencil as a user makes it, through the program's own main
// window: Услуги → Ведомости → «Сформировать трафарет для MS Excel» asks
// where to save it, offering a name with the service point last worked at
// and today's date; the stencil is written there, whole and the user's
// alone, opened with the desktop's program, and the message says where it
// is, also when no program opens it. A cancelled dialog writes nothing, a
// stencil that cannot be written is reported and nothing is opened. The
// loading wizard's chooser shows every .xml; a loaded sheet's refusals stand
// in the message list beside its report, each naming its cell, and a sheet
// whose date does not read opens with the date for the user to type.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "diary/daily_report_form.h"
#include "diary/excel/excel_xml.h"
#include "diary/excel/stencil_layout.h"
#include "diary/excel/tests/sheet_file.h"
#include "diary/excel/xml_stencil.h"
#include "diary/visits_grid.h"
#include "diary/visits_page.h"
#include "diary/xml_load.h"
#include "framework/core/files/user_folders.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "model/options/kelda_options.h"
#include "tests/support/wizard_run.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

using namespace UserPath;

namespace {
void Seed(SchemaTestDatabase& db) {
    db.Exec(QStringLiteral(
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nSpecFlags) "
        "VALUES (11,0,0,'Пункт 1',1,1,0,0),(12,0,0,'Пункт \"Вокзал\"',1,1,0,0),"
        "(21,0,0,'Иванова',2,0,0,0),(101,0,0,'Шприц',3,65537,0,0)"));
}

QString Today() {
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class TestUserPathsSheets : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsSheets() : UserPathTest(QStringLiteral("upsheets"), Seed, Windows::Closed) {}

private:
    // Runs the stencil command from the menu; the dialog gets `handle`.
    // Answers the name the dialog offered and its folder.
    bool MakeStencil(const std::function<void(QFileDialog*)>& handle, QString* offered = nullptr,
                     QString* folder = nullptr) {
        bool triggered = false;
        const int dialogs = WhileFileDialog(
            [&] {
                triggered =
                    TriggerMenu(Frame(), {QStringLiteral("Услуги"), QStringLiteral("Ведомости"),
                                          QStringLiteral("Сформировать трафарет для "
                                                         "MS Excel")});
            },
            [&](QFileDialog* dialog) {
                if (offered && FileDialogName(dialog))
                    *offered = FileDialogName(dialog)->text();
                if (folder)
                    *folder = dialog->directory().absolutePath();
                handle(dialog);
            });
        Settle();
        return triggered && dialogs == 1;
    }
    QString Path(const QString& name) { return m_files.filePath(name); }
    // A client registered under `code`, as the sheets below name them.
    void AddClient(int row, const QString& code) {
        Db().Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,"
                                 "nEthnicity,nRelCount) VALUES (%1,'%2',0,0,0,0)")
                      .arg(row)
                      .arg(code));
    }
    // Writes a sheet of `cells` to the file `name` and loads it through
    // Услуги → Ведомости → «Загрузить ведомости» as a user does, the message
    // list cleared first; the one report it opened, null when the file was
    // not written or it opened none or more.
    CDDiary* LoadSheet(const QString& name, const QStringList& cells) {
        const QString path = Path(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(SheetFile(cells)) < 0 || !file.flush())
            return nullptr;
        file.close();
        if (CxErrorListWnd* list = CxErrorListWnd::Get())
            list->Clear();
        QList<CDDiary*> forms;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CXMLLoad*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            auto* field = chooser ? chooser->findChild<QLineEdit*>() : nullptr;
            if (!field)
                return;
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            TypeText(field, path);
            if (!Press(wizard, QStringLiteral("Далее >")) ||
                !Press(wizard, wizard->RunButton()->text()) || !WaitWizardJob(wizard))
                return;
            forms = wizard->OpenedForms();
            Press(wizard, QStringLiteral("Готово"));
        });
        const bool triggered =
            TriggerMenu(Frame(), {QStringLiteral("Услуги"), QStringLiteral("Ведомости"),
                                  QStringLiteral("Загрузить ведомости")});
        SetModalDriver({});
        return triggered && forms.size() == 1 ? forms.first() : nullptr;
    }

    QTemporaryDir m_files;
    QStringList m_opened;
    bool m_program = true; // whether the desktop has a program for the file

private slots:
    void init() {
        m_opened.clear();
        m_program = true;
        // The file is whole when it is opened: the reader finds its header.
        SetExternalOpener([this](const QUrl& url) {
            if (!m_program)
                return false;
            CExcelXML sheet;
            if (sheet.Load(url.toLocalFile()) && StencilLayout::FindSignatureRow(sheet) > 0)
                m_opened << url.toLocalFile();
            return true;
        });
    }

    // Offered under the point last worked at and today's date; written,
    // opened and said where.
    void savedWhereChosenAndOpened() {
        COption_Diary::SetLastPlace(12);
        const QString path = Path(QStringLiteral("Ведомость Вокзал.xml"));
        QString offered, folder;
        Answers().Answer(QStringLiteral("OK"));
        QVERIFY(
            MakeStencil([&](QFileDialog* d) { TypeIntoFileDialog(d, path); }, &offered, &folder));
        // The quotes, which a file name on Windows cannot hold, become blanks.
        QCOMPARE(offered, QStringLiteral("Ведомость Пункт Вокзал %1.xml").arg(Today()));
        QCOMPARE(folder, QDir(CxUserFolders::Documents()).absolutePath());
        QCOMPARE(m_opened, QStringList{path});
        const QFileDevice::Permissions mode = QFile(path).permissions();
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther)));
        CExcelXML sheet;
        QVERIFY(sheet.Load(path));
        QVERIFY(StencilLayout::FindSignatureRow(sheet) > 0);
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Сформирован файл-трафарет")) &&
                     said[0].contains(path),
                 qPrintable(said[0]));

        // With no point remembered and two offered, the name holds the day.
        COption_Diary::SetLastPlace(-1);
        QVERIFY(MakeStencil([](QFileDialog* d) { d->reject(); }, &offered));
        QCOMPARE(offered, QStringLiteral("Ведомость %1.xml").arg(Today()));
    }

    // No program opens it: the message says where the file is, and how to
    // open it.
    void withoutProgramSaysWhere() {
        m_program = false;
        const QString path = Path(QStringLiteral("без программы.xml"));
        Answers().Answer(QStringLiteral("OK"));
        QVERIFY(MakeStencil([&](QFileDialog* d) { TypeIntoFileDialog(d, path); }));
        QVERIFY(QFile::exists(path));
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(path) && said[0].contains(QStringLiteral("LibreOffice Calc")),
                 qPrintable(said[0]));
    }

    // A cancelled dialog writes and opens nothing and says nothing.
    void cancelWritesNothing() {
        const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
        QVERIFY(MakeStencil([](QFileDialog* d) { d->reject(); }));
        QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), before);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(Answers().Take().isEmpty());
    }

    // The disk fills up while the stencil is written: the user is told why,
    // no part of a stencil is left, nothing says it was made or opens it.
    void writeFailureIsReported() {
        const QString path = Path(QStringLiteral("полный диск.xml"));
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        Answers().Answer(QStringLiteral("OK"));
        const bool made = MakeStencil([&](QFileDialog* d) {
            rlimit small = saved;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            TypeIntoFileDialog(d, path);
        });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(made);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("*полный*")}, QDir::Files),
                 QStringList());
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Не удалось записать файл трафарета")) &&
                     said[0].contains(path),
                 qPrintable(said[0]));
    }

    // A sheet whose count reads «3½» and whose second client is not
    // registered, loaded through Услуги → Ведомости → «Загрузить ведомости»:
    // the report opens with both refusals in the message list, each naming
    // the file, the sheet, the row and the column and what was typed; the
    // count stands in its cell as the file held it, red, and OK is refused
    // at that cell; cleared, OK still stores nothing while the code is
    // unknown.
    void loadedSheetRefusalsNameTheirCells() {
        AddClient(301, QStringLiteral("АБВ0190Ч"));
        // A recent day: the form asks nothing about its date.
        const QString day = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
        QPointer<CDDiary> form =
            LoadSheet(QStringLiteral("Report2half.xml"),
                      {"1,3=" + day, "2,3=Пункт 1", "3,3=Иванова", "4,3=Основной проект",
                       "7,2=Шприц", "9,1=АБВ0190Ч", "9,2=3½", "10,1=ЯЯЯ0101Ч", "10,2=2"});
        QVERIFY(form);
        CxErrorListWnd* list = CxErrorListWnd::Get();
        QVERIFY(list && list->isVisible());
        const QString place = QStringLiteral("Report2half.xml, лист «Лист», строка %1, столбец %2");
        const QStringList lines = list->Lines();
        QVERIFY2(lines.contains(place.arg(13).arg("C") +
                                QStringLiteral(" «Шприц»: «3½» — знак после числа может менять "
                                               "его (дробь, степень, процент); впишите целое "
                                               "число; значение не загружено, исправьте или "
                                               "очистите его в ведомости")),
                 qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.contains(QStringLiteral("ЯЯЯ0101Ч не найден в базе клиентов: ") +
                                place.arg(14).arg("B")),
                 qPrintable(lines.join(u'\n')));

        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        CDDiaryVisitsGrid* grid = page->Grid();
        const QModelIndex count = grid->model()->index(0, 1);
        QCOMPARE(count.data().toString(), QStringLiteral("3½"));
        QCOMPARE(count.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

        const QString stored = QStringLiteral("SELECT COUNT(*) FROM dailyreport WHERE bIsFolder=0");
        QCOMPARE(Db().Scalar(stored), QStringLiteral("0"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY(form);
        QCOMPARE(Db().Scalar(stored), QStringLiteral("0"));
        QCOMPARE(grid->currentIndex(), count);
        const QString tip = grid->property("cxErrorTip").toString();
        QVERIFY2(tip.contains(QStringLiteral("В файле здесь «3½» — знак после числа может менять "
                                             "его")),
                 qPrintable(tip));
        Key(Qt::Key_Delete);
        QCOMPARE(count.data().toString(), QString());
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY(form);
        QCOMPARE(Db().Scalar(stored), QStringLiteral("0"));
        QVERIFY2(ErrorTips(form).contains(QStringLiteral("Код клиента не найден в базе")),
                 qPrintable(ErrorTips(form)));
        // Closed without saving, it leaves nothing.
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        Answers().Clear();
        QCOMPARE(Db().Scalar(stored), QStringLiteral("0"));
    }

    // A sheet whose date cell does not read as a day, loaded through the
    // menu: its report still opens with everything else the sheet holds, the
    // date left empty and the message list naming the file, the sheet, the
    // cell and what it held; OK stores nothing until the user types the
    // date, then the report is stored on that day.
    void loadedSheetWithUnreadableDateAsksForIt() {
        AddClient(302, QStringLiteral("ДАТ0190Ч"));
        QPointer<CDDiary> form =
            LoadSheet(QStringLiteral("Report2nodate.xml"),
                      {"1,3=32.13.2024", "2,3=Пункт 1", "3,3=Иванова", "4,3=Основной проект",
                       "7,2=Шприц", "9,1=ДАТ0190Ч", "9,2=3"});
        QVERIFY(form);
        const QStringList lines = CxErrorListWnd::Get()->Lines();
        QVERIFY2(lines.contains(QStringLiteral("Поле дата не заполнено или заполнено с ошибками: "
                                               "Report2nodate.xml, лист «Лист», строка 5, "
                                               "столбец D: «32.13.2024»")),
                 qPrintable(lines.join(u'\n')));
        auto* date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        QVERIFY(date && date->IsEmpty());
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        QCOMPARE(page->Grid()->model()->index(0, 1).data().toString(), QStringLiteral("3"));

        const QString stored = QStringLiteral("SELECT COUNT(*) FROM dailyreport WHERE bIsFolder=0");
        QCOMPARE(Db().Scalar(stored), QStringLiteral("0"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY(form);
        QCOMPARE(Db().Scalar(stored), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), date->Editor());
        QVERIFY2(ErrorTips(form).contains(QStringLiteral("Дата предоставления услуг")),
                 qPrintable(ErrorTips(form)));

        // A recent day: the form asks nothing more about it.
        const QDate day = QDate::currentDate().addDays(-2);
        Type(day.toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        Settle();
        QVERIFY2(!form, qPrintable(form ? ErrorTips(form) : QString()));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT GROUP_CONCAT(dDate) FROM dailyreport WHERE "
                                            "bIsFolder=0")),
                 day.toString(Qt::ISODate));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT SUM(nCount) FROM dailyvisits")),
                 QStringLiteral("3"));
        Db().Exec(QStringLiteral("DELETE FROM dailyvisits"));
        Db().Exec(QStringLiteral("DELETE FROM dailyvisitssubhdr"));
        Db().Exec(QStringLiteral("DELETE FROM dailyreport WHERE bIsFolder=0"));
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=302"));
    }

    // A service's column of a loaded sheet holds marks, read as the report's
    // form reads them: a count or a word of assent ticks it, 0 or «нет»
    // leaves it empty, anything else stands red in its cell.
    void loadedServiceMarksReadAsTheFormReadsThem() {
        Db().Exec(QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,"
                                 "nType,bHidden,nSpecFlags) VALUES (102,0,0,'Горячее питание',3,"
                                 "262145,0,0)"));
        const struct {
            const char* typed;
            const char* shown;
            bool refused;
        } cases[] = {{"да", "1", false},
                     {"+", "1", false},
                     {"✓", "1", false},
                     {"5", "1", false},
                     {"нет", "", false},
                     {"0", "", false},
                     {"может быть", "может быть", true}};
        QStringList cells = {"1,3=" + QDate::currentDate().addDays(-2).toString(Qt::ISODate),
                             "2,3=Пункт 1", "3,3=Иванова", "7,2=Шприц", "7,3=Горячее питание"};
        for (int i = 0; i < int(std::size(cases)); ++i) {
            AddClient(400 + i, QStringLiteral("МРК01%1Ч").arg(10 + i));
            cells << QStringLiteral("%1,1=МРК01%2Ч").arg(9 + i).arg(10 + i)
                  << QStringLiteral("%1,2=1").arg(9 + i)
                  << QStringLiteral("%1,3=%2").arg(9 + i).arg(QString::fromUtf8(cases[i].typed));
        }
        QPointer<CDDiary> form = LoadSheet(QStringLiteral("ReportServices.xml"), cells);
        auto* page = form ? qobject_cast<CDDiaryVisits*>(form->Page(0)) : nullptr;
        QVERIFY(page);
        QAbstractItemModel* model = page->Grid()->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().contains(QStringLiteral("Горячее")))
                column = c;
        QVERIFY(column > 0);
        QStringList shown, expected;
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const QModelIndex cell = model->index(i, column);
            const bool red = cell.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
            shown << cell.data().toString() + (red ? QStringLiteral(" (red)") : QString());
            expected << QString::fromUtf8(cases[i].shown) +
                            (cases[i].refused ? QStringLiteral(" (red)") : QString());
        }
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        Answers().Clear();
        Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID>=400"));
        Db().Exec(QStringLiteral("DELETE FROM dir WHERE ROWID=102"));
        QCOMPARE(shown, expected);
    }

    // The loading wizard's chooser shows every .xml, whatever its name, and
    // names «Все файлы» once.
    void loadDialogShowsEveryXml() {
        QStringList filters;
        QString selected;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CXMLLoad*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            auto* browse = chooser ? chooser->findChild<QToolButton*>() : nullptr;
            if (!browse)
                return;
            WhileFileDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); },
                            [&](QFileDialog* d) {
                                filters = d->nameFilters();
                                selected = d->selectedNameFilter();
                                d->reject();
                            });
        });
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Услуги"), QStringLiteral("Ведомости"),
                                      QStringLiteral("Загрузить ведомости")}));
        SetModalDriver({});
        QCOMPARE(filters, (QStringList{QStringLiteral("Файлы отчетов (*.xml)"),
                                       QStringLiteral("Все файлы (*)")}));
        QCOMPARE(selected, filters.value(0));
    }
};

QTEST_MAIN(TestUserPathsSheets)
#include "test_user_paths_sheets.moc"
