// The reports as a user reaches them: the program started on one small
// generated database, each report opened from its item of the «Отчеты» menu
// and built with the window's own button on the settings a fresh window has;
// the figures checked against the database; a build with no point ticked and
// one with no variant; the period typed over and the window closed and opened
// again; the page saved and a PDF made from the window's tool buttons under
// the report's title and period, each kind in the folder it went to last;
// print preview; a report wider than a sheet whole on paper; the quarterly
// summary's greyed start following the end typed; a window closed while its
// message box is open; a build stopped with «Прервать» keeping the page
// before it; the variants made, changed and deleted from the coverage window,
// the visits summary's chooser that makes none, and the visits variant with
// details; the reports the menu leaves out, each opened from the tool bar's
// «Другие отчеты» and from the start page's link and built. A build from
// nothing while another copy writes its change counters and settings, with
// the window's change watcher on; a build waiting on the server stopped or
// closed within a second; a build whose own connection is lost.
#include "app/kelda2_app.h"
#include "app/main_frame.h"
#include "app/tests/user_paths.h"
#include "bench/datagen/data_generator.h"
#include "db/mysql_connection.h"
#include "db/schema/cache_tables.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/lists/sql_choice_model.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/report/rep_screen_page.h"
#include "framework/core/sql/sql_init.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/welcome_form.h"
#include "framework/widgets/export/excel_export.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/html_static.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/lists/list_sel_order.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/page_setup.h"
#include "framework/widgets/report/rep_progress_dlg.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "framework/widgets/report_view/rep_print.h"
#include "framework/widgets/report_view/rep_sheets.h"
#include "framework/widgets/report_view/rep_view.h"
#include "framework/widgets/sql_connect_dialog.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "model/config/report_presets.h"
#include "reports/base/core/rep_config.h"
#include "reports/base/views/posh_list.h"
#include "reports/base/views/preset_edit.h"
#include "reports/base/views/preset_sel.h"
#include "reports/base/views/preset_sel_list.h"
#include "reports/base/views/rep_params_view.h"
#include "reports/visits/core/rep_visits_base_doc.h"
#include "tests/support/pane_text.h"
#include "tests/support/profile_reads.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/typing.h"
#include "tests/support/user_text.h"
#include "tests/support/wait.h"
#include "tests/support/xlsx_reader.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {
// The last day of the month before this one: the generated data ends there,
// so the last full month (a fresh window's period) has visits.
QDate LastDayOfLastMonth() {
    const QDate today = QDate::currentDate();
    return today.addDays(-today.day());
}

template <class Button> Button* ButtonByText(QWidget* window, const QString& text) {
    for (Button* button : window->findChildren<Button*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// Runs `start` (a click that starts the window's build) and waits, with the
// event loop running, until the build has ended or the window is gone.
void WaitBuilt(CRepView* view, const std::function<void()>& start) {
    QPointer<CRepView> window(view);
    start();
    WaitUntil([&] { return !window || !window->IsBuilding(); });
}

// While `run` runs, the modal windows of kind T that come up are handed to
// `handle` (which closes them), each once; answers how many came.
template <class T>
int WhileModal(const std::function<void()>& run, const std::function<void(T*)>& handle) {
    QList<QPointer<T>> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || seen.contains(window))
            return;
        seen << window;
        handle(window);
    });
    poll.start();
    run();
    poll.stop();
    return int(seen.size());
}

// Saves the page from the window's tool button («Сохранить», «PDF»),
// typing the path in the save dialog as a user does, or cancels the dialog
// when the path is empty; the name the dialog offered and its folder go to
// `offered` and `folder`. Answers what went wrong, empty when the dialog
// took the name (or was cancelled).
QString SaveFromButton(QWidget* view, const QString& button, const QString& path,
                       QString* offered = nullptr, QString* folder = nullptr) {
    QString problem;
    const int dialogs = WhileModal<QFileDialog>(
        [&] { QTest::mouseClick(ButtonByText<QToolButton>(view, button), Qt::LeftButton); },
        [&](QFileDialog* dialog) {
            const QLineEdit* name = UserPath::FileDialogName(dialog);
            if (!name) {
                dialog->reject();
                problem = QStringLiteral("the save dialog has no name field");
                return;
            }
            if (offered)
                *offered = name->text();
            if (folder)
                *folder = dialog->directory().absolutePath();
            if (path.isEmpty())
                dialog->reject();
            else
                problem = UserPath::TypeIntoFileDialog(dialog, path);
        });
    if (!problem.isEmpty())
        return problem;
    if (dialogs != 1)
        return QStringLiteral("%1 save dialogs").arg(dialogs);
    // A PDF's sheets are prepared while the window answers.
    WaitUntil([view] { return !CRepSheets::Running(view); });
    return QString();
}

// What poppler's tools say of a PDF file (pdfinfo, pdftotext of
// poppler-utils, which scripts/install-deps.sh installs), once the tool has
// ended however long it reads.
QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess reader;
    reader.start(tool, arguments);
    if (!reader.waitForFinished(-1) || reader.exitCode() != 0)
        return tool + QStringLiteral(" failed: ") + reader.errorString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}
// The text of a PDF file laid out as on its sheets.
QString PdfText(const QString& path) {
    return Poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// Presses a menu item as a screen reader does, through the accessibility
// interface (which reaches it while a modal box is open, unlike the mouse).
bool PressByAccessibility(QMenu* menu, const QString& text) {
    QAccessibleInterface* items = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    for (int i = 0; items && i < items->childCount(); ++i) {
        QAccessibleInterface* item = items->child(i);
        if (!item || !item->text(QAccessible::Name).startsWith(text) || !item->actionInterface())
            continue;
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    return false;
}

// Opens the context menu of a list's row as a right click does and chooses
// the item with that text; false when the menu has no such enabled item.
bool ChooseFromRowMenu(QAbstractItemView* list, int row, const QString& text) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QWidget* viewport = list->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    bool chosen = false;
    QTimer::singleShot(0, viewport, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->isEnabled() && action->text() == text) {
                menu->setActiveAction(action);
                chosen = true;
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            viewport->mapToGlobal(rect.center()));
    QApplication::sendEvent(viewport, &event);
    QApplication::processEvents();
    return chosen;
}

// Ticks the entry of an editor's pick list as a user does: a click on it,
// then Space.
bool TickEntry(CxListSelOrder* pick, const QString& text) {
    QListView* view = pick->View();
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                       text, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found[0]).center());
    QTest::keyClick(view, Qt::Key_Space);
    return found[0].data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Presses «Прервать» of a build's progress in the report window as soon as
// it shows, before the build's first step.
class StopOnShow : public QObject {
public:
    StopOnShow() { qApp->installEventFilter(this); }
    ~StopOnShow() override { qApp->removeEventFilter(this); }
    int stopped = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show ||
            watched->objectName() != QLatin1String("buildProgress"))
            return false;
        auto* stop = watched->findChild<QPushButton*>(QStringLiteral("cancelBuild"));
        if (stop && stop->isEnabled() && stop->text() == QStringLiteral("Прервать")) {
            ++stopped;
            QTest::mouseClick(stop, Qt::LeftButton);
        }
        return false;
    }
};

// The page as text: tags out, entities back.
QString PageText(QString html) {
    html.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    html.replace(QLatin1String("&laquo;"), QStringLiteral("«"));
    html.replace(QLatin1String("&raquo;"), QStringLiteral("»"));
    return html.simplified();
}
} // namespace

class TestUserPathsReports : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<CKelda2App> m_app;
    QDate m_from;
    QDate m_to;

    CMainFrame* Frame() const { return m_app->MainFrame(); }

    // Opens a report from its item of the «Отчеты» menu; with `withTree`,
    // waits (as a user waits for the list to fill) for its tree of points,
    // read off the window's thread.
    CRepParamsView* Open(const QString& item, bool withTree = true) {
        Frame()->UpdateCommandUI();
        QAction* action = UserPath::MenuAction(*Frame(), {QStringLiteral("Отчеты"), item});
        if (!action || !action->isEnabled())
            return nullptr;
        action->trigger();
        // The command goes through the application's queue of addresses:
        // the window opens once the loop has come to it.
        CRepParamsView* view = nullptr;
        WaitUntil([&view] {
            view = qobject_cast<CRepParamsView*>(CxDocManager::Instance()->ActiveView());
            return view != nullptr;
        });
        const auto read = [view] {
            return !view->GetPoshList() || !view->GetPoshList()->IsReading();
        };
        return view && (!withTree || WaitUntil(read)) ? view : nullptr;
    }

    // Clicks «Формировать» and waits for the build's end; the texts of the
    // message boxes that came up go to `messages`. Answers the page as text.
    QString Build(CRepView* view, QStringList* messages = nullptr) {
        QPushButton* build = ButtonByText<QPushButton>(view, QStringLiteral("Формировать"));
        if (!build)
            return QStringLiteral("no button «Формировать»");
        WhileModal<QMessageBox>(
            [&] { WaitBuilt(view, [&] { QTest::mouseClick(build, Qt::LeftButton); }); },
            [&](QMessageBox* box) {
                if (messages)
                    *messages << box->text();
                box->buttons().first()->click();
            });
        return PageText(view->GetRepDoc()->GetHTML());
    }

    // Ticks the report's variant of that title as a user does: a click on
    // its row, then Space. Answers the position of the variant ticked before.
    int TickVariant(CRepParamsView* view, const QString& title) {
        auto* list = view->findChild<CRepPresetSelListBase*>();
        if (!list)
            return -2;
        const int before = list->GetChecked();
        for (int row = 0; row < list->Model()->rowCount(); ++row) {
            if (list->Model()->List()->Title(row) != title)
                continue;
            const QModelIndex index = list->Model()->index(row, 0);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            if (list->GetChecked() != row)
                QTest::keyClick(list, Qt::Key_Space);
            return before;
        }
        return -2;
    }

    void CloseActiveWindow() {
        QAction* close = UserPath::MenuAction(
            *Frame(), {QStringLiteral("Файл"), QStringLiteral("Закрыть окно")});
        QVERIFY(close);
        close->trigger();
        QApplication::processEvents();
    }

    QString Scalar(const QString& statement) const { return m_db->Scalar(statement); }
    // The session of the database (other than the test's own) that waits
    // for the database's lock "dblock"; 0 when none does.
    QString LockWaiter() const {
        return Scalar(QStringLiteral("SELECT IFNULL(MAX(ID),0) FROM information_schema.PROCESSLIST "
                                     "WHERE DB=DATABASE() AND ID<>CONNECTION_ID() AND "
                                     "INFO LIKE 'SELECT GET\\_LOCK(%'"));
    }
    // Opens the coverage report with no work table made: its build first
    // takes the database's lock.
    CRepParamsView* OpenCold() {
        CRepParamsView* view = Open(QStringLiteral("Охват за период"));
        return view && DropCacheTables(m_db->Connection()) ? view : nullptr;
    }
    QString Documents() const { return m_dir->filePath(QStringLiteral("Документы")); }
    QString Period(const QString& column) const {
        return QStringLiteral("%1 BETWEEN '%2' AND '%3'")
            .arg(column, m_from.toString(Qt::ISODate), m_to.toString(Qt::ISODate));
    }

public:
    static void initMain() { CRepPane::PrepareApplication(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyReportFromItsMenuItem_data();
    void everyReportFromItsMenuItem();
    void otherReportsFromToolBarAndStartPage_data();
    void otherReportsFromToolBarAndStartPage();
    void figuresMatchTheDatabase();
    void noPointTicked_data();
    void noPointTicked();
    void noVariantChosen();
    void periodTypedAndKept();
    void dateTypedOverAfterAClick();
    void reversedKeptPeriodNotOpened_data();
    void reversedKeptPeriodNotOpened();
    void savedFilesOfferTitleAndPeriod();
    void printPreviewAndPDF();
    void stoppedPreviewShowsNothing();
    void tooLongPageRefusedAtOnce();
    void longPageToWorkbook();
    void closedWhileWritingAsks_data();
    void closedWhileWritingAsks();
    void closedDuringJobAndWorkbookAsksOnce();
    void closedUnderEndedWizard();
    void coldBuildWaitsForNoOtherCopy();
    void stoppedBuildEndsAtOnce_data();
    void stoppedBuildEndsAtOnce();
    void lostBuildConnection();
    void refusedBuildSaysWhy();
    void quarterStartFollowsItsEnd_data();
    void quarterStartFollowsItsEnd();
    void byPointReadsTheOptionOnce_data();
    void byPointReadsTheOptionOnce();
    void blankColumnCarriesItsNote();
    void wideReportWholeOnPaper();
    void closedWithItsBoxOpen_data();
    void closedWithItsBoxOpen();
    void stoppedBuildKeepsThePage();
    void newVariantNeedsAColumn();
    void editedVariantStaysTicked();
    void deletedVariantIsAsked();
    void visitsSummaryMakesNoVariant();
    void visitsVariantWithDetails();
    void listTooLongToHold();
    void regularClientsListToWorkbook();
    void visitsVariantsOffWhileBuilding();
    void printSetupShapesThePdf();
    void workerCompletedAsTyped();
    void workerPickedFromItsList();
    void windowAnswersWhilePointsAreLocked_data();
    void windowAnswersWhilePointsAreLocked();
};

void TestUserPathsReports::initTestCase() {
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toLocal8Bit());
    // The documents folder of this run, named where the desktop names it.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config"))));
    QVERIFY(QDir().mkpath(Documents()));
    QFile dirs(m_dir->filePath(QStringLiteral("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(Documents()) + "\"\n");
    dirs.close();
    SetSQLConnectMemoryFile(m_dir->filePath(QStringLiteral("connection.conf")));
    SetSQLConnectAsk([](SQLConnectXML&, const QString& reason) {
        qWarning().noquote() << "asked:" << reason;
        return false;
    });
    SchemaTestDatabase::EnsureTemplate();
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("pathsrep"));
    CDataGenOptions options;
    options.points = 3;
    options.workers = 6;
    options.materials = 20;
    options.clients = 80;
    options.years = 1;
    options.visits = 2000;
    options.history = 2;
    options.trainingsPerYear = 12;
    options.seed = 5;
    options.lastDay = LastDayOfLastMonth();
    CDataGenerator generator(options);
    QString error;
    QVERIFY2(generator.Fill(m_db->Connection(), &error), qPrintable(error));
    m_to = options.lastDay;
    m_from = m_to.addDays(1 - m_to.day());

    CxProfileManager memory(m_dir->filePath(QStringLiteral("connection.conf")));
    const SQLConnectXML server = TestDatabase::ServerInfo();
    memory.WriteProfileString(QStringLiteral("Connection"), QStringLiteral("Server"),
                              QStringLiteral("localhost"));
    memory.WriteProfileString(QStringLiteral("Connection"), QStringLiteral("Socket"),
                              server.get_Socket());
    memory.WriteProfileString(QStringLiteral("Connection"), QStringLiteral("User"),
                              QStringLiteral("root"));
    memory.WriteProfileString(QStringLiteral("Connection"), QStringLiteral("Database"),
                              m_db->Name());
    m_app = std::make_unique<CKelda2App>();
    RegisterDBUpdater(&SchemaUpdater());
    QVERIFY2(m_app->InitInstance(), qPrintable(CTarvikApp::TakeErrorMessages()));
    QVERIFY(Frame());
    Frame()->resize(1280, 900);
}

void TestUserPathsReports::cleanupTestCase() {
    if (m_app) {
        if (Frame())
            Frame()->close();
        m_app->ExitInstance();
    }
    m_app.reset();
    m_db.reset();
}

void TestUserPathsReports::everyReportFromItsMenuItem_data() {
    QTest::addColumn<QString>("item");
    // How many months before the end's month the period starts.
    QTest::addColumn<int>("monthsBack");
    for (const char* item :
         {"Отчет за период по материалам", "Отчет за период по консультациям и перенаправлениям",
          "Отчет по проведенным тренингам", "Охват за период", "Распределение визитов",
          "Итоги по визитам за период"})
        QTest::newRow(item) << QString::fromUtf8(item) << 0;
    // The quarter that ends with the end's month.
    QTest::newRow("Сводные данные для квартального отчета в Велмар")
        << QStringLiteral("Сводные данные для квартального отчета в Велмар") << 2;
}

// On a fresh window's settings every report builds a page with figures,
// without a message, English or a statement.
void TestUserPathsReports::everyReportFromItsMenuItem() {
    QFETCH(QString, item);
    QFETCH(int, monthsBack);
    CRepParamsView* view = Open(item);
    QVERIFY2(view, qPrintable(item));
    QCOMPARE(view->GetFrom(), m_from.addMonths(-monthsBack));
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY2(!page.contains(QStringLiteral("Ошибка")), qPrintable(page.left(600)));
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("\\b[1-9]\\d*\\b"))),
             qPrintable(page.left(600)));
    QVERIFY2(page.contains(m_from.toString(QStringLiteral("dd.MM.yyyy"))) ||
                 page.contains(m_from.toString(QStringLiteral("MM.yyyy"))),
             qPrintable(page.left(600)));
    // Nor a placeholder of the page's template left unfilled.
    static const QRegularExpression foreign(
        QStringLiteral("\\b(SELECT|INSERT|CREATE|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|"
                       "Dec|error)\\b|%[A-Z_.]+%"));
    QVERIFY2(!foreign.match(page).hasMatch(), qPrintable(foreign.match(page).captured()));
    // Every table of figures as the pane shows it starts with a row that
    // says something: an empty thin row stood above the summary tables' heads.
    const auto close = qScopeGuard([this] { CloseActiveWindow(); });
    QVERIFY(WaitLoaded(view->HTMLCtrl()));
    const QVariant firstRows =
        AskPane(view->HTMLCtrl(),
                QStringLiteral("Array.from(document.querySelectorAll('table.rep')).map(function(t){"
                               "var r=Array.from(t.rows).find(function(r){"
                               "return r.getBoundingClientRect().height>0;});"
                               "return r?r.innerText.trim():'';})"));
    QVERIFY(firstRows.isValid());
    QVERIFY2(!firstRows.toStringList().contains(QString()),
             qPrintable(firstRows.toStringList().join(u'/')));
}

// A few figures of the pages against the same data read by hand.
void TestUserPathsReports::otherReportsFromToolBarAndStartPage_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    // Whether the page holds figures (the client's visit information is a
    // page of its period and client only).
    QTest::addColumn<bool>("figures");
    QTest::newRow("coverage by visits") << QStringLiteral("Охват по визитам (варианты отчета)")
                                        << QStringLiteral("Охват за период") << true;
    QTest::newRow("new clients") << QStringLiteral("Новые клиенты")
                                 << QStringLiteral("Новые клиенты") << true;
    QTest::newRow("regular clients")
        << QStringLiteral("Регулярные клиенты") << QStringLiteral("Регулярные клиенты") << true;
    QTest::newRow("by years") << QStringLiteral("Сводный отчет по годам")
                              << QStringLiteral("Сводный отчет по годам") << true;
    QTest::newRow("consultations") << QStringLiteral("Расширенный отчет по консультациям")
                                   << QStringLiteral("Расширенный отчет по консультациям") << true;
    QTest::newRow("client info") << QStringLiteral("Информация о визите клиента")
                                 << QStringLiteral("Информация о визите клиента") << false;
}

// The reports the «Отчеты» menu leaves out open from the tool bar's drop-down
// «Другие отчеты» and from the start page's links under the same captions,
// and build on a fresh window's settings without a message.
void TestUserPathsReports::otherReportsFromToolBarAndStartPage() {
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(bool, figures);
    const auto opened = [] {
        return qobject_cast<CRepView*>(CxDocManager::Instance()->ActiveView());
    };
    const auto waitOpened = [&] {
        WaitUntil(opened);
        return opened();
    };
    QStringList items;
    QVERIFY(
        UserPath::ChooseFromToolBarMenu(*Frame(), QStringLiteral("Другие отчеты"), item, &items));
    QCOMPARE(items.size(), 6);
    CRepView* view = waitOpened();
    QVERIFY2(view, qPrintable(item));
    QCOMPARE(view->GetRepDoc()->GetReportTitle(), title);
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY2(!page.contains(QStringLiteral("Ошибка")), qPrintable(page.left(600)));
    if (figures)
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("\\b[1-9]\\d*\\b"))),
                 qPrintable(page.left(600)));
    CloseActiveWindow();
    QVERIFY(!opened());

    // The same report from the start page's link of that caption.
    QVERIFY(
        UserPath::TriggerMenu(*Frame(), {QStringLiteral("Файл"), QStringLiteral("Главное окно")}));
    auto* start = qobject_cast<CxWelcomeForm*>(CxDocManager::Instance()->ActiveView());
    QVERIFY(start);
    const QString links = start->Links()->GetHTML();
    const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\">%1</a>")
                                      .arg(QRegularExpression::escape(item.toHtmlEscaped())));
    const QRegularExpressionMatch match = link.match(links);
    QVERIFY2(match.hasMatch(), qPrintable(links));
    emit start->Links()->anchorClicked(QUrl(match.captured(1)));
    view = waitOpened();
    QVERIFY2(view && view->GetRepDoc()->GetReportTitle() == title, qPrintable(item));
    // The start page stays, as the program keeps it.
    CloseActiveWindow();
    QCOMPARE(CxDocManager::Instance()->ActiveView(), start);
}

void TestUserPathsReports::figuresMatchTheDatabase() {
    const auto page = [this](const char* item) {
        CRepParamsView* view = Open(QString::fromUtf8(item));
        const QString text = view ? Build(view) : QString();
        CloseActiveWindow();
        return text;
    };
    const QString visitLines =
        QStringLiteral(" FROM dailyvisits dv JOIN dailyreport dr ON dr.ROWID=dv.nReportID ");
    // Materials: a material's row gives its count three times (all, then
    // the two columns of the open grouping).
    const QString materials = page("Отчет за период по материалам");
    const QString syringes =
        Scalar(QStringLiteral("SELECT SUM(dv.nCount)") + visitLines +
               QStringLiteral("JOIN dir ON dir.ROWID=dv.nItem WHERE dir.cString='Шприц 2мл' AND ") +
               Period(QStringLiteral("dr.dDate")));
    QVERIFY(syringes.toInt() > 0);
    QVERIFY2(materials.contains(QStringLiteral("Шприц 2мл %1 %1 %1").arg(syringes)),
             qPrintable(syringes + u' ' + materials.right(1500)));
    // Trainings: their number and the people trained.
    const QString trainings = page("Отчет по проведенным тренингам");
    const QString held = Scalar(QStringLiteral("SELECT CONCAT(COUNT(*),' ',SUM(nNumberOfClients)) "
                                               "FROM traininglist WHERE NOT bIsFolder AND ") +
                                Period(QStringLiteral("dDate")));
    QVERIFY2(trainings.contains(QStringLiteral("По теме, Всего ") + held),
             qPrintable(held + u' ' + trainings.right(800)));
    // Coverage by sex: the clients of the period's visits and their visits
    // (one per report and client).
    const QString coverage = page("Охват за период");
    const QString clients =
        Scalar(QStringLiteral("SELECT CONCAT(COUNT(DISTINCT dv.nClientID),' ',"
                              "COUNT(DISTINCT dv.nClientID),' ',"
                              "COUNT(DISTINCT dv.nClientID,dr.ROWID))") +
               visitLines + QStringLiteral("WHERE ") + Period(QStringLiteral("dr.dDate")));
    QVERIFY2(
        coverage.contains(QStringLiteral("Клиентов Уникальных клиентов Визитов Всего ") + clients),
        qPrintable(clients + u' ' + coverage.right(400)));
}

void TestUserPathsReports::noPointTicked_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("said");
    QTest::newRow("coverage") << QStringLiteral("Охват за период")
                              << QStringLiteral("Вы должны отметить хотя бы один ПОУ");
    QTest::newRow("materials") << QStringLiteral("Отчет за период по материалам")
                               << QStringLiteral("Необходимо выбрать ПОУ");
}

// No point ticked: the report says so in Russian and names the list where
// the points are ticked; nothing crashes.
void TestUserPathsReports::noPointTicked() {
    QFETCH(QString, item);
    QFETCH(QString, said);
    CRepParamsView* view = Open(item);
    QVERIFY(view);
    QToolButton* unmark = view->findChild<QToolButton*>(QStringLiteral("unmarkPosh"));
    QVERIFY(unmark);
    QTest::mouseClick(unmark, Qt::LeftButton);
    QVERIFY(view->GetPoshList()->TickedPoints().isEmpty());
    QStringList messages;
    const QString page = Build(view, &messages);
    const QString shown = messages.join(u'\n') + u'\n' + page;
    QVERIFY2(shown.contains(said), qPrintable(shown.left(600)));
    QVERIFY(!shown.contains(QStringLiteral("«Изменить»")));
    // Every point again (the window keeps its ticks for the cases after this).
    view->MarkByType(-1);
    CloseActiveWindow();
}

// An installation whose configuration has no variant: the coverage window's
// list is empty and a build says why, sending the user to the list and to the
// button that makes a variant of one's own, both in the window. With the
// shipped configuration a fresh window has a variant ticked.
void TestUserPathsReports::noVariantChosen() {
    {
        CRepParamsView* view = Open(QStringLiteral("Охват за период"));
        QVERIFY(view);
        auto* presets = view->findChild<CRepPresetSelList2*>();
        QVERIFY(presets && presets->isVisible());
        QCOMPARE(presets->Model()->rowCount(), 3);
        QVERIFY(presets->GetChecked() >= 0);
        CloseActiveWindow();
    }
    auto* shipped = const_cast<xKDReportPresets2*>(RepConfig::Presets2());
    QVERIFY(shipped);
    std::vector<std::unique_ptr<xKDReportPresets2::xKDRepPreset2>> kept;
    for (int i = 0; i < shipped->GetCount(); ++i) {
        kept.push_back(std::make_unique<xKDReportPresets2::xKDRepPreset2>());
        kept.back()->Copy(*shipped->GetAt(i));
    }
    shipped->RemoveAll();
    const auto restore = qScopeGuard([&] {
        for (const auto& preset : kept)
            shipped->AddCopy(*preset);
    });
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QCOMPARE(view->findChild<CRepPresetSelList2*>()->GetChecked(), -1);
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY2(page.contains(QStringLiteral("Необходимо выбрать один из вариантов")),
             qPrintable(page.left(600)));
    QVERIFY(page.contains(QStringLiteral("«Варианты отчета»")));
    QVERIFY(page.contains(QStringLiteral("«Новый вариант»")));
    QVERIFY(ButtonByText<QPushButton>(view, QStringLiteral("Новый вариант")));
    QVERIFY(!page.contains(QStringLiteral("«Изменить»")));
    CloseActiveWindow();
}

// The period typed over (Ctrl+A, then the date as people type it) in both
// fields and a point unticked: the window closed from the menu and opened
// again shows them as they were left.
void TestUserPathsReports::periodTypedAndKept() {
    const QDate from = m_from.addMonths(-2);
    const QDate to = m_from.addMonths(-1).addDays(-1);
    QSet<long> points;
    {
        CRepParamsView* view = Open(QStringLiteral("Отчет за период по материалам"));
        QVERIFY(view);
        const auto type = [](CTypedDateEdit* field, const QString& text) {
            QLineEdit* edit = field->Editor();
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Tab);
        };
        type(view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate")),
             from.toString(QStringLiteral("ddMMyyyy")));
        type(view->findChild<CTypedDateEdit*>(QStringLiteral("toDate")),
             QStringLiteral("%1.%2.%3").arg(to.day()).arg(to.month()).arg(to.year() % 100));
        QCOMPARE(view->GetFrom(), from);
        QCOMPARE(view->GetTo(), to);
        points = view->GetPoshList()->TickedPoints();
        QVERIFY(points.size() > 1);
        points.erase(points.begin());
        view->GetPoshList()->SetTickedPoints(points);
        CloseActiveWindow();
    }
    CRepParamsView* again = Open(QStringLiteral("Отчет за период по материалам"));
    QVERIFY(again);
    QCOMPARE(again->GetFrom(), from);
    QCOMPARE(again->GetTo(), to);
    QCOMPARE(again->GetPoshList()->TickedPoints(), points);
    // Back to the fresh window's choice for the cases after this one.
    again->SetPeriod(m_from, m_to);
    QTest::mouseClick(again->findChild<QToolButton*>(QStringLiteral("unmarkPosh")), Qt::LeftButton);
    again->MarkByType(-1);
    CloseActiveWindow();
}

void TestUserPathsReports::reversedKeptPeriodNotOpened_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QDate>("typed");
    // The quarterly summary keeps only its end, the distribution only its
    // start: each typed before (after) the period the coverage kept.
    QTest::newRow("quarterly end before the start kept")
        << QStringLiteral("Сводные данные для квартального отчета в Велмар")
        << QStringLiteral("toDate") << m_from.addMonths(-12).addDays(-1);
    QTest::newRow("distribution start after the end kept")
        << QStringLiteral("Распределение визитов") << QStringLiteral("fromDate")
        << m_from.addMonths(1);
}

// The report windows share their period, and a window that takes one date
// keeps that date alone: the coverage then opens on the last full month,
// never on a period that ends before it begins. Such a period typed by hand
// is refused at «Формировать» in words, the start field taking the focus.
void TestUserPathsReports::reversedKeptPeriodNotOpened() {
    QFETCH(QString, other);
    QFETCH(QString, field);
    QFETCH(QDate, typed);
    const auto type = [](CRepParamsView* view, const QString& name, const QDate& date) {
        QLineEdit* edit = view->findChild<CTypedDateEdit*>(name)->Editor();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, date.toString(QStringLiteral("dd.MM.yyyy")));
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    const QString coverage = QStringLiteral("Охват за период");
    CRepParamsView* view = Open(coverage);
    QVERIFY(view);
    type(view, QStringLiteral("fromDate"), m_from.addMonths(-3));
    type(view, QStringLiteral("toDate"), m_from.addMonths(-2).addDays(-1));
    CloseActiveWindow();
    CRepParamsView* one = Open(other);
    QVERIFY(one);
    type(one, field, typed);
    CloseActiveWindow();
    view = Open(coverage);
    QVERIFY(view);
    const auto restore = qScopeGuard([&] {
        view->SetPeriod(m_from, m_to);
        CloseActiveWindow();
    });
    QCOMPARE(view->GetFrom(), m_from);
    QCOMPARE(view->GetTo(), m_to);
    type(view, QStringLiteral("fromDate"), m_to.addDays(1));
    const QString page = view->GetRepDoc()->GetHTML();
    QStringList messages;
    Build(view, &messages);
    QCOMPARE(messages, QStringList{QStringLiteral("Начало периода позже его окончания")});
    QLineEdit* start = view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"))->Editor();
    QCOMPARE(view->window()->focusWidget(), start);
    QCOMPARE(view->GetRepDoc()->GetHTML(), page);
    // The start typed again there as digits and left with Tab is written
    // out in full.
    UserPath::Settle();
    QVERIFY(start->hasFocus());
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(start, m_from.toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(start, Qt::Key_Tab);
    QVERIFY(!start->hasFocus());
    QCOMPARE(start->text(), m_from.toString(QStringLiteral("dd.MM.yyyy")));
}

// A click into the start field that shows the period's first day, then the
// digits of another day typed straight away: the field shows that day and
// the page counts from it.
void TestUserPathsReports::dateTypedOverAfterAClick() {
    CRepParamsView* view = Open(QStringLiteral("Отчет за период по материалам"));
    QVERIFY(view);
    const auto restore = qScopeGuard([&] {
        view->SetPeriod(m_from, m_to);
        CloseActiveWindow();
    });
    QLineEdit* edit = view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"))->Editor();
    QCOMPARE(edit->text(), m_from.toString(QStringLiteral("dd.MM.yyyy")));
    const QDate from = m_from.addDays(9);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, from.toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), from.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(view->GetFrom(), from);
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY2(page.contains(from.toString(QStringLiteral("dd.MM.yyyy"))),
             qPrintable(page.left(600)));
}

// Print preview shows the page on sheets; the PDF button writes a file of
// pages where the user typed its name.
// «Сохранить» and «PDF» offer the report's title and the period it covered
// in the documents folder, and write the file the user's alone; a kind not
// saved yet offers the folder the other went to; then each kind of file
// offers the folder it went to last.
void TestUserPathsReports::savedFilesOfferTitleAndPeriod() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    const QString name = QStringLiteral("Охват за период ") +
                         m_from.toString(QStringLiteral("dd.MM.yyyy")) + u'-' +
                         m_to.toString(QStringLiteral("dd.MM.yyyy"));
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("Сохранить"), QStringLiteral("html")},
        {QStringLiteral("PDF"), QStringLiteral("pdf")}};
    const auto folderOf = [this](const QString& extension) {
        return m_dir->filePath(QStringLiteral("совещание-") + extension);
    };
    for (const auto& [button, extension] : kinds) {
        QVERIFY(QDir().mkpath(folderOf(extension)));
        const QString path =
            QDir(folderOf(extension)).filePath(QStringLiteral("охват.") + extension);
        QString offered, folder;
        const QString problem = SaveFromButton(view, button, path, &offered, &folder);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(offered, name + u'.' + extension);
        QCOMPARE(folder, extension == QLatin1String("html") ? Documents()
                                                            : folderOf(QStringLiteral("html")));
        const QFileDevice::Permissions mode = QFile(path).permissions();
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }
    for (const auto& [button, extension] : kinds) {
        QString offered, folder;
        const QString problem = SaveFromButton(view, button, QString(), &offered, &folder);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(offered, name + u'.' + extension);
        QCOMPARE(folder, folderOf(extension));
    }
    CloseActiveWindow();
}

void TestUserPathsReports::printPreviewAndPDF() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    int pages = 0;
    const int previews = WhileModal<CRepPreviewDlg>(
        [&] {
            QTest::mouseClick(ButtonByText<QToolButton>(view, QStringLiteral("Просмотр")),
                              Qt::LeftButton);
            WaitUntil([view] { return !CRepSheets::Running(view); });
        },
        [&](CRepPreviewDlg* preview) {
            pages = preview->PageCount();
            preview->reject();
        });
    QCOMPARE(previews, 1);
    QVERIFY(pages >= 1);

    const QString path = m_dir->filePath(QStringLiteral("coverage.pdf"));
    const QString problem = SaveFromButton(view, QStringLiteral("PDF"), path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QFile pdf(path);
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    QVERIFY(page.match(QString::fromLatin1(bytes)).hasMatch());

    // «Печать» to the printer that writes a file, chosen in its dialog.
    const QString printed = m_dir->filePath(QStringLiteral("printed.pdf"));
    const int printDialogs = WhileModal<QPrintDialog>(
        [&] {
            QTest::mouseClick(ButtonByText<QToolButton>(view, QStringLiteral("Печать")),
                              Qt::LeftButton);
            WaitUntil([&] { return QFileInfo(printed).size() > 0 && !CRepSheets::Running(view); });
        },
        [&](QPrintDialog* dialog) {
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(printers && file);
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(printed);
            dialog->accept();
        });
    QCOMPARE(printDialogs, 1);
    QPdfDocument paper;
    QCOMPARE(paper.load(printed), QPdfDocument::Error::None);
    QCOMPARE(paper.pageCount(), pages);
    CloseActiveWindow();
}

// The sheets of a long report take the engine a while: their progress
// window comes up, not modal (the windows answer meanwhile), and «Прервать»
// there stops them, with no preview and no message after.
void TestUserPathsReports::stoppedPreviewShowsNothing() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    // The small test database makes a short page; the pane is given a long
    // one in its place, as years of data would make it.
    auto* pane = view->findChild<CRepPane*>();
    QVERIFY(pane);
    QString rows;
    for (int i = 0; i < 5000; ++i)
        rows += QStringLiteral("<tr><td>пункт %1</td><td>%2</td></tr>").arg(i).arg(i * 3);
    pane->ShowPage(QStringLiteral("<html><body><table>") + rows +
                   QStringLiteral("</table></body></html>"));
    QVERIFY(WaitLoaded(pane));
    CRepProgressDlg::SetDefaultShowDelay(0);
    const auto delay = qScopeGuard([] { CRepProgressDlg::SetDefaultShowDelay(400); });
    QStringList shown;
    bool answering = false;
    WhileModal<QDialog>(
        [&] {
            QTest::mouseClick(ButtonByText<QToolButton>(view, QStringLiteral("Просмотр")),
                              Qt::LeftButton);
            const QPointer<CRepSheets> sheets = CRepSheets::Running(view);
            QVERIFY(sheets);
            QVERIFY(WaitUntil([&] { return sheets->Progress()->isVisible(); }));
            answering = !QApplication::activeModalWidget() && Frame()->isEnabled();
            QTest::mouseClick(sheets->Progress()->CancelButton(), Qt::LeftButton);
            QVERIFY(!CRepSheets::Running(view));
            // What the engine had begun ends unseen: the sheets go, and the
            // engine, which answers in the order it was asked, answers a
            // question asked after theirs.
            QVERIFY(WaitUntil([&] { return !sheets; }));
            QVERIFY(AskPane(pane, QStringLiteral("1")).isValid());
        },
        [&](QDialog* dialog) {
            shown << dialog->metaObject()->className();
            dialog->reject();
        });
    QVERIFY(answering);
    QCOMPARE(shown, QStringList());
    CloseActiveWindow();
}

// A page too long for the engine to print (the screen shows it cut): «PDF»,
// «Печать» and «Просмотр» say so at once, and nothing else comes up (no file
// or printer dialog, no preparing of sheets), nor is a file written.
void TestUserPathsReports::tooLongPageRefusedAtOnce() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    auto* pane = view->findChild<CRepPane*>();
    QVERIFY(pane);
    // A page longer than the screen shows, as years of data would make it.
    QString rows;
    const QString row =
        QStringLiteral("<tr><td>пункт предоставления услуг %1</td><td>%2</td></tr>");
    while (rows.size() <= CRepScreenPage::kMaxChars)
        rows += row.arg(rows.size()).arg(rows.size() % 97);
    pane->ShowPage(QStringLiteral("<html><body><table>") + rows +
                   QStringLiteral("</table></body></html>"));
    QVERIFY(WaitLoaded(pane));
    const QString pdf = m_dir->filePath(QStringLiteral("long.pdf"));
    for (const QString& button :
         {QStringLiteral("PDF"), QStringLiteral("Печать"), QStringLiteral("Просмотр")}) {
        QStringList shown;
        QStringList texts;
        WhileModal<QDialog>(
            [&] { QTest::mouseClick(ButtonByText<QToolButton>(view, button), Qt::LeftButton); },
            [&](QDialog* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                shown << (box ? QStringLiteral("message") : dialog->metaObject()->className());
                if (box) {
                    texts << box->text();
                    box->buttons().first()->click();
                } else {
                    dialog->reject();
                }
            });
        QCOMPARE(shown, QStringList({QStringLiteral("message")}));
        QVERIFY2(texts.first().startsWith(QStringLiteral("Отчет слишком велик для печати и PDF")),
                 qPrintable(texts.first()));
        QVERIFY(!QFileInfo::exists(pdf));
    }
    CloseActiveWindow();
}

namespace {
// The program's peak memory so far (kB).
qint64 PeakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}
} // namespace

// A client list as three years of all points make it, `rows` long.
QString LongClientList(int rows) {
    QString page = QStringLiteral(
        "<html><head><style type=\"text/css\">td.c { font-weight: bold; }</style></head><body>"
        "<h2>Итоги по визитам за период</h2><table border=1><tr><td class=\"c\">Код клиента</td>"
        "<td class=\"c\">Пункт</td><td class=\"c\">Первый визит</td><td class=\"c\">Визиты</td>"
        "</tr>");
    const QString row = QStringLiteral("<tr><td>КОД-%1</td><td>пункт предоставления услуг %2</td>"
                                       "<td>%3.01.2026</td><td>%4</td></tr>");
    for (int r = 0; r < rows; ++r)
        page += row.arg(r, 6, 10, QLatin1Char('0'))
                    .arg(r % 40)
                    .arg(r % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(r % 97);
    page += QStringLiteral("</table></body></html>");
    return page;
}

// Waits, the window's loop turning, until the window's workbook write has
// ended and its end been told (the workbook opened or the failure said).
bool WaitWritten(QWidget* view) {
    return WaitUntil([view] {
        return !view->findChild<QObject*>(QStringLiteral("xlsxWrite"), Qt::FindDirectChildrenOnly);
    });
}

// The workbooks «Передать в Excel» writes while it stands, in a temporary
// folder of their own, and those handed to the desktop's program (here only
// noted, never opened).
class Workbooks {
public:
    Workbooks() : m_tmp(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(m_folder.path()));
        SetExternalOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    ~Workbooks() {
        SetExternalOpener({});
        qputenv("TMPDIR", m_tmp);
    }
    Workbooks(const Workbooks&) = delete;
    Workbooks& operator=(const Workbooks&) = delete;

    // The workbooks left in the folder.
    QStringList Left() const {
        return QDir(m_folder.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    }

    QStringList opened;

private:
    QByteArray m_tmp;
    QTemporaryDir m_folder;
};

// «Передать в Excel» of a page too long to show (a client list of 250,000
// rows, as three years of all points make it): the workbook is written off
// the window, which goes on answering, under a progress that counts the rows
// written, in memory that does not grow with the page; «Прервать» stops it,
// leaving no file and opening nothing. A short page's workbook is written
// whole, holds the page's cells and opens.
void TestUserPathsReports::longPageToWorkbook() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    Workbooks workbooks;
    QString page = LongClientList(250000);
    QVERIFY(CRepScreenPage::IsCut(page));
    view->GetRepDoc()->SetHTML(page);
    view->ShowReport();
    QVERIFY(WaitLoaded(view->findChild<CRepPane*>()));
    page.clear();

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    const qint64 before = PeakMemory();
    QStringList shown;
    QString detail;
    int ticksWhileWriting = 0;
    bool answering = false;
    WhileModal<QDialog>(
        [&] {
            // The command returns at once; the write goes on meanwhile,
            // under a progress window that is not modal.
            QVERIFY(UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel")));
            CRepProgressDlg* progress = nullptr;
            QVERIFY(WaitUntil([&] {
                progress = view->findChild<CRepProgressDlg*>();
                return progress && progress->isVisible();
            }));
            answering = !QApplication::activeModalWidget();
            const int from = ticks;
            static const QRegularExpression written(QStringLiteral("Записано строк: (\\d+)"));
            QVERIFY(WaitUntil([&] {
                return written.match(progress->Detail()->text()).captured(1).toInt() >= 20000;
            }));
            detail = progress->Detail()->text();
            ticksWhileWriting = ticks - from;
            QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
            QVERIFY(WaitWritten(view));
        },
        [&](QDialog* dialog) {
            shown << dialog->metaObject()->className();
            dialog->reject();
        });
    QVERIFY(answering);
    QCOMPARE(shown, QStringList());
    QVERIFY2(detail.startsWith(QStringLiteral("Записано строк")), qPrintable(detail));
    // The window's timers ran all the while.
    QVERIFY(ticksWhileWriting > 0);
    // Some tens of megabytes at most (the page read whole took gigabytes).
    QVERIFY2(PeakMemory() - before < 200 * 1024,
             qPrintable(QStringLiteral("%1 kB more").arg(PeakMemory() - before)));
    QVERIFY(workbooks.opened.isEmpty());
    QCOMPARE(workbooks.Left(), QStringList());

    // A short page goes whole and opens.
    view->GetRepDoc()->SetHTML(QStringLiteral(
        "<html><body><h2>Охват за период</h2><table border=1><tr><th rowspan=2>Пункт</th>"
        "<th colspan=2>Клиенты</th></tr><tr><th>муж.</th><th>жен.</th></tr>"
        "<tr><td>Север</td><td>12</td><td>3,5</td></tr></table></body></html>"));
    view->ShowReport();
    QVERIFY(UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel")));
    QVERIFY(WaitWritten(view));
    QCOMPARE(workbooks.opened.size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(workbooks.opened.first());
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.Text(0, 0), QStringLiteral("Охват за период"));
    QCOMPARE(sheet.merges, QStringList({"B2:C2", "A2:A3"}));
    QCOMPARE(sheet.Text(3, 0), QStringLiteral("Север"));
    QCOMPARE(sheet.Cell(3, 2)->number, 3.5);
    QFile::remove(workbooks.opened.first());

    // More rows than a sheet holds: said at the button, nothing written.
    workbooks.opened.clear();
    view->GetRepDoc()->SetHTML(QStringLiteral("<table>") +
                               QStringLiteral("<tr><td>1").repeated(1048577) +
                               QStringLiteral("</table>"));
    view->ShowReport();
    QStringList said;
    bool triggered = false;
    WhileModal<QDialog>(
        [&] {
            triggered = UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel"));
            QVERIFY(WaitWritten(view));
        },
        [&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                said << box->text();
                box->buttons().first()->click();
            }
        });
    QVERIFY(triggered);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Отчет не помещается на лист Excel")),
             qPrintable(said.first()));
    QVERIFY(workbooks.opened.isEmpty());
    QCOMPARE(workbooks.Left(), QStringList());
    CloseActiveWindow();
}

void TestUserPathsReports::closedWhileWritingAsks_data() {
    QTest::addColumn<bool>("mainWindow");
    QTest::newRow("the report window's close") << false;
    QTest::newRow("the main window's close") << true;
}

// The report window or the main window closed while a long page's workbook
// is written asks once whether to stop the write: «Нет» keeps the window
// and the write, «Да» stops it, closes, and leaves no workbook, opened or
// not.
void TestUserPathsReports::closedWhileWritingAsks() {
    QFETCH(bool, mainWindow);
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    Workbooks workbooks;
    const auto shown = qScopeGuard([&] { Frame()->show(); });
    view->GetRepDoc()->SetHTML(LongClientList(250000));
    view->ShowReport();
    QVERIFY(UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel")));
    QVERIFY(WaitUntil([&] {
        auto* progress = view->findChild<CRepProgressDlg*>();
        return progress && progress->Detail()->text().startsWith(QStringLiteral("Записано строк"));
    }));
    QPointer<QWidget> window(view);
    auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    QVERIFY(sub);
    const auto closeAnswering = [&](const QString& answer) {
        QStringList asked;
        WhileModal<QMessageBox>(
            [&] {
                if (mainWindow)
                    Frame()->close();
                else
                    sub->close();
            },
            [&](QMessageBox* box) {
                asked << box->text();
                ButtonByText<QAbstractButton>(box, answer)->click();
            });
        return asked;
    };
    QStringList asked = closeAnswering(QStringLiteral("Нет"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("еще записывается")), qPrintable(asked.first()));
    QVERIFY(window && window->isVisible() && Frame()->isVisible());
    QVERIFY(CxExcelWriting(view));

    asked = closeAnswering(QStringLiteral("Да"));
    QCOMPARE(asked.size(), 1);
    QVERIFY(WaitUntil([&] { return !window; }));
    QCOMPARE(Frame()->isVisible(), !mainWindow);
    QVERIFY(workbooks.opened.isEmpty());
    QCOMPARE(workbooks.Left(), QStringList());
}

namespace {
// The backup wizard from the tool bar, driven as a user drives it while it
// stands modal over the main window: the path typed, «Создать копию»
// clicked; `running` is called once, while its job runs, and `ended` once
// the job has ended with the wizard still open. Answers whether the wizard
// came up.
bool RunBackupWizard(CxMDIFrameWnd& frame, const QString& path,
                     const std::function<void(CWizardDlg*)>& running,
                     const std::function<void(CWizardDlg*)>& ended) {
    bool shown = false;
    bool started = false;
    bool told = false;
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* wizard = qobject_cast<CWizardDlg*>(QApplication::activeModalWidget());
        if (!wizard || told)
            return;
        if (!started) {
            shown = true;
            started = true;
            UserPath::TypeWizardPath(wizard, path);
            while (wizard->NextButton()->isVisible() &&
                   UserPath::Press(wizard, QStringLiteral("Далее >")))
                ;
            if (UserPath::WaitPressable(wizard, QStringLiteral("Создать копию")))
                QTest::mouseClick(UserPath::FindButton(wizard, QStringLiteral("Создать копию")),
                                  Qt::LeftButton);
            return;
        }
        if (wizard->GetState() == CWizardDlg::State::Running && running) {
            told = true;
            running(wizard);
        } else if (wizard->GetState() == CWizardDlg::State::Done && ended) {
            told = true;
            ended(wizard);
        }
    });
    drive.start();
    UserPath::TriggerToolBar(frame, QStringLiteral("Резервная копия"));
    return shown;
}

// The texts of the questions asked while `run` runs, each answered with
// `answer`.
QStringList Asked(const QString& answer, const std::function<void()>& run) {
    QStringList asked;
    SetMessageButtonAnswerer([&](const QString&, const QString& text, const QStringList&) {
        asked << text;
        return answer;
    });
    run();
    SetMessageButtonAnswerer({});
    return asked;
}
} // namespace

// The main window's ✕ while a wizard's job runs (a backup waiting for a
// table another copy holds) and a long page's workbook is written: one
// question names both; «Нет» leaves both running, «Да» stops both and the
// program ends, with no backup file and no workbook left.
void TestUserPathsReports::closedDuringJobAndWorkbookAsksOnce() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(!Build(view).isEmpty());
    Workbooks workbooks;
    const auto shown = qScopeGuard([&] { Frame()->show(); });
    view->GetRepDoc()->SetHTML(LongClientList(250000));
    view->ShowReport();
    QVERIFY(UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel")));
    QVERIFY(CxExcelWriting(view));
    std::unique_ptr<CxMySQL> other = m_db->OpenConnection();
    QVERIFY(other && other->Execute(QStringLiteral("LOCK TABLES clientdata WRITE")).isValid());
    const QString backup = m_dir->filePath(QStringLiteral("во время книги.k2backup"));
    QStringList refused, agreed;
    bool bothRanOn = false;
    QPointer<CWizardDlg> wizard;
    const bool came = RunBackupWizard(
        *Frame(), backup,
        [&](CWizardDlg* running) {
            wizard = running;
            refused = Asked(QStringLiteral("Нет"), [&] { Frame()->OnCloseRequested(); });
            UserPath::Settle();
            bothRanOn = wizard && wizard->GetState() == CWizardDlg::State::Running &&
                        CxExcelWriting(view) && Frame()->isVisible();
            agreed = Asked(QStringLiteral("Да"), [&] { Frame()->OnCloseRequested(); });
        },
        {});
    static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
    QVERIFY(came);
    QCOMPARE(refused.size(), 1);
    for (const QString& part :
         {QStringLiteral("«Создание резервной копии»"), QStringLiteral("еще записывается"),
          QStringLiteral("Остановить их и выйти из программы?")})
        QVERIFY2(refused.first().contains(part), qPrintable(refused.first()));
    QVERIFY(bothRanOn);
    QCOMPARE(agreed, refused);
    QTRY_VERIFY(!wizard && !Frame()->isVisible());
    QVERIFY(!QFileInfo::exists(backup));
    QVERIFY(workbooks.opened.isEmpty());
    QCOMPARE(workbooks.Left(), QStringList());
}

// The main window's ✕ while the wizard of a finished backup is still open
// over it: the wizard closes and the program's close goes on (a report
// window with nothing unsaved closes with it); the backup stays written.
void TestUserPathsReports::closedUnderEndedWizard() {
    QVERIFY(Open(QStringLiteral("Охват за период")));
    const auto shown = qScopeGuard([&] { Frame()->show(); });
    const QString backup = m_dir->filePath(QStringLiteral("законченная.k2backup"));
    QPointer<CWizardDlg> wizard;
    QStringList asked;
    bool endedOpen = false;
    QVERIFY(RunBackupWizard(*Frame(), backup, {}, [&](CWizardDlg* ended) {
        wizard = ended;
        endedOpen = ended->isVisible() && ended->Succeeded();
        asked = Asked(QStringLiteral("Нет"), [&] { Frame()->OnCloseRequested(); });
    }));
    QVERIFY(endedOpen);
    QCOMPARE(asked, QStringList());
    QTRY_VERIFY(!Frame()->isVisible());
    QVERIFY(!wizard || !wizard->isVisible());
    QTRY_VERIFY(Frame()->findChildren<CRepView*>().isEmpty());
    QVERIFY(QFileInfo(backup).size() > 0);
}

// Another copy holds rows of the change counters and of its settings (its
// window is saving them) while this window builds its work tables from
// nothing, with its change watcher on: no session of this copy waits for
// that copy's rows, the window's thread keeps ticking and reads a setting
// meanwhile, and the figures are those a build on the tables made gives.
void TestUserPathsReports::coldBuildWaitsForNoOtherCopy() {
    CRepParamsView* view = OpenCold();
    QVERIFY(view);
    // The other copy on a thread of its own, so that nothing here can keep
    // it from ending its transaction. It holds its rows until the test lets
    // them go, and meanwhile watches the server's lock waits: a session
    // waiting for its rows would wait until the server gave it up, so no
    // such wait can pass between two looks.
    std::atomic<int> held = 0; // 1 while it holds its rows, -1 when it could not
    std::atomic<bool> release = false;
    std::atomic<int> waitedFor = 0; // lock waits on its rows seen
    const SQLConnectXML info = m_db->Info();
    std::thread other([&] {
        CxMySQL copy;
        SQLConnectXML own = info;
        const CxSQLWrites writes(&copy, {QStringLiteral("watchdog"), QStringLiteral("profiles")});
        if (!copy.Connect(&own) || !copy.BeginTransaction() ||
            !copy.Execute(QStringLiteral("REPLACE INTO watchdog SET cTable='ДРУГАЯ',nChangeID=1"))
                 .isValid() ||
            !copy.Execute(QStringLiteral("INSERT INTO profiles (cUser,cPath,cValue) VALUES "
                                         "('другой','Окно','1')"))
                 .isValid()) {
            held = -1;
            return;
        }
        held = 1;
        const QString waits =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS w JOIN "
                           "information_schema.INNODB_TRX t ON w.blocking_trx_id=t.trx_id WHERE "
                           "t.trx_mysql_thread_id=CONNECTION_ID()");
        while (!release) {
            CxResult res = copy.Execute(waits);
            if (!res.FetchRow() || res.SFieldValue(0) != QLatin1String("0"))
                ++waitedFor;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        static_cast<void>(copy.RollbackTransaction());
        held = 0;
    });
    auto joined = qScopeGuard([&] {
        release = true;
        other.join();
    });
    QVERIFY(WaitUntil([&] { return held != 0; }));
    QCOMPARE(int(held), 1);

    // The window's thread reads a setting at every tick while it builds.
    QTimer ticks;
    ticks.setInterval(10);
    connect(&ticks, &QTimer::timeout, this, [&] {
        if (view->IsBuilding())
            static_cast<void>(
                CTarvikApp::GetProfileString(QStringLiteral("Отчеты"), QStringLiteral("Проба")));
    });
    ticks.start();
    QStringList messages;
    const QString cold = Build(view, &messages);
    ticks.stop();
    QVERIFY(!view->IsBuilding());
    QCOMPARE(int(held), 1);
    QCOMPARE(int(waitedFor), 0);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY(!cold.isEmpty());
    QCOMPARE(Build(view), cold);
    CloseActiveWindow();
}

void TestUserPathsReports::stoppedBuildEndsAtOnce_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("«Прервать»") << false;
    QTest::newRow("the window closed") << true;
}

// A build that waits on the server (for the database's lock, which another
// copy holds) ends at «Прервать» or at its window's close, while the other
// copy still holds the lock: its statement is stopped on the server, which
// runs nothing of it after, and no message, English or statement comes up.
// How soon it ends is measured by bench/report_window, not here.
void TestUserPathsReports::stoppedBuildEndsAtOnce() {
    QFETCH(bool, close);
    CRepParamsView* view = OpenCold();
    QVERIFY(view);
    CxMySQL other;
    SQLConnectXML info = m_db->Info();
    QVERIFY(other.Connect(&info));
    QVERIFY(other.Lock(5));
    const quint64 mark = CTarvikApp::ErrorMessageMark();
    QTest::mouseClick(ButtonByText<QPushButton>(view, QStringLiteral("Формировать")),
                      Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return LockWaiter() != QLatin1String("0"); }));
    QPointer<CRepParamsView> window(view);
    if (close) {
        CloseActiveWindow();
        QVERIFY(!CxDocManager::Instance()->Views().contains(view));
    } else {
        auto* stop = view->findChild<QPushButton*>(QStringLiteral("cancelBuild"));
        QVERIFY(stop && stop->isVisible());
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(WaitUntil([&] { return !window || !window->IsBuilding(); }));
        QVERIFY(window);
    }
    // The statement is gone from the server while the other copy still
    // holds the lock: a build that was not stopped would wait for it until
    // the test lets it go, and the test's own time limit ends the wait.
    QVERIFY(WaitUntil([&] { return LockWaiter() == QLatin1String("0"); }));
    QVERIFY(!window || !window->IsBuilding());
    QVERIFY2(CTarvikApp::ErrorMessagesSince(mark).isEmpty(),
             qPrintable(CTarvikApp::ErrorMessagesSince(mark).join(u'\n')));
    other.Unlock();
    if (!close)
        CloseActiveWindow();
}

// The build's own connection is lost (the server ended its session while
// the build waited): the build ends with a message that says so, the page
// before it stays, and the window's connection, which was not lost, is not
// shown as lost.
void TestUserPathsReports::lostBuildConnection() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    const QString before = Build(view);
    QVERIFY(!before.isEmpty());
    QVERIFY(DropCacheTables(m_db->Connection()));
    CxMySQL other;
    SQLConnectXML info = m_db->Info();
    QVERIFY(other.Connect(&info));
    QVERIFY(other.Lock(5));
    // The server ends the build's session as soon as it waits.
    QTimer kill;
    kill.setInterval(20);
    connect(&kill, &QTimer::timeout, this, [&] {
        const QString waiter = LockWaiter();
        if (waiter == QLatin1String("0"))
            return;
        kill.stop();
        static_cast<void>(other.Execute(QStringLiteral("KILL ") + waiter));
    });
    kill.start();
    QStringList messages;
    QCOMPARE(Build(view, &messages), before);
    QVERIFY(!kill.isActive());
    other.Unlock();
    QVERIFY(!view->IsBuilding());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(
                 QStringLiteral("Соединение с сервером базы данных прервалось во время "
                                "формирования отчета")),
             qPrintable(messages.first()));
    QApplication::processEvents();
    auto* lost = Frame()->findChild<QLabel*>(QStringLiteral("ConnectionState"));
    QVERIFY(lost);
    QVERIFY(!lost->isVisible());
    // The window's own connection goes on.
    QVERIFY(!Build(view).isEmpty());
    CloseActiveWindow();
}

// A build the server refuses (the database lost a table the report reads)
// ends on the error page, which says in Russian what the build was doing and
// why; neither it nor «Сообщения» shows a statement or a table.
void TestUserPathsReports::refusedBuildSaysWhy() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QVERIFY(DropCacheTables(m_db->Connection()));
    const quint64 listed = CTarvikApp::ErrorMessageMark();
    m_db->Exec(QStringLiteral("RENAME TABLE dailyvisits TO kt_visits_away"));
    Build(view);
    m_db->Exec(QStringLiteral("RENAME TABLE kt_visits_away TO dailyvisits"));
    const QString page = UserTextOfHtml(view->GetRepDoc()->GetHTML());
    const qsizetype reason = page.indexOf(QStringLiteral("Возникла ошибка при формировании"));
    QVERIFY2(reason >= 0, qPrintable(page));
    const QStringList hidden{QStringLiteral("_cache"), QStringLiteral("kt_visits_away"),
                             QStringLiteral("dailyvisits")};
    QString fault = UserTextFault(page.mid(reason), hidden);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QStringList messages = CTarvikApp::ErrorMessagesSince(listed);
    QVERIFY(!messages.isEmpty());
    for (const QString& message : messages) {
        fault = UserTextFault(message, hidden);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    CloseActiveWindow();
}

void TestUserPathsReports::quarterStartFollowsItsEnd_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("start");
    QTest::newRow("December") << QStringLiteral("31122025") << QDate(2025, 10, 1);
    QTest::newRow("mid-May") << QStringLiteral("15.05.25") << QDate(2025, 3, 1);
    QTest::newRow("January: the year before") << QStringLiteral("31.01.2026") << QDate(2025, 11, 1);
}

// The quarterly summary counts the quarter that ends with the month of the
// end date: its greyed start field shows that quarter's first day as soon as
// the end is typed, and again when the window is opened anew, whatever start
// another report window left in the shared state.
void TestUserPathsReports::quarterStartFollowsItsEnd() {
    QFETCH(QString, typed);
    QFETCH(QDate, start);
    const QString item = QStringLiteral("Сводные данные для квартального отчета в Велмар");
    QDate end;
    {
        // Another report chose a month of its own first.
        CRepParamsView* other = Open(QStringLiteral("Отчет за период по материалам"));
        QVERIFY(other);
        other->SetPeriod(QDate(2026, 11, 1), QDate(2026, 11, 30));
        CloseActiveWindow();
        CRepParamsView* view = Open(item);
        QVERIFY(view);
        auto* from = view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"));
        QVERIFY(from && !from->isEnabled());
        QLineEdit* edit = view->findChild<CTypedDateEdit*>(QStringLiteral("toDate"))->Editor();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        end = view->GetTo();
        QVERIFY(end.isValid());
        QCOMPARE(from->text(), start.toString(QStringLiteral("dd.MM.yyyy")));
        CloseActiveWindow();
    }
    CRepParamsView* again = Open(item);
    QVERIFY(again);
    QCOMPARE(again->GetTo(), end);
    QCOMPARE(again->GetFrom(), start);
    // A fresh window's period for the cases after this one.
    again->SetPeriod(m_from, m_to);
    CloseActiveWindow();
}

void TestUserPathsReports::byPointReadsTheOptionOnce_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("coverage") << QStringLiteral("Охват за период");
    QTest::newRow("visits summary") << QStringLiteral("Итоги по визитам за период");
}

// A report by service point asks on every row whether client codes are cut:
// the build reads that option from the server once, not once per row, so
// the window does not stand still while it builds.
void TestUserPathsReports::byPointReadsTheOptionOnce() {
    QFETCH(QString, item);
    CRepParamsView* view = Open(item);
    QVERIFY(view);
    const int before = TickVariant(view, QStringLiteral("По пунктам предоставления услуг"));
    QVERIFY(before >= -1);
    QString page;
    {
        ProfileReads reads(QStringLiteral("ClipClientCode"));
        QStringList messages;
        page = Build(view, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QVERIFY2(reads.Count() <= 1, qPrintable(QString::number(reads.Count())));
    }
    // Every point of the generated data has its line.
    const QString point = Scalar(QStringLiteral("SELECT cString FROM dir WHERE nDirType=1 AND NOT "
                                                "bIsFolder ORDER BY ROWID LIMIT 1"));
    QVERIFY2(page.contains(point), qPrintable(point + u' ' + page.left(600)));
    if (before >= 0)
        TickVariant(view,
                    view->findChild<CRepPresetSelListBase*>()->Model()->List()->Title(before));
    CloseActiveWindow();
}

// «Итоги по визитам за период» by service point leaves its unique count
// blank, and a footnote says why: the column's heading carries that
// footnote's mark, and the footnote reads as a sentence.
void TestUserPathsReports::blankColumnCarriesItsNote() {
    CRepParamsView* view = Open(QStringLiteral("Итоги по визитам за период"));
    QVERIFY(view);
    const int before = TickVariant(view, QStringLiteral("По пунктам предоставления услуг"));
    QVERIFY(before >= -1);
    Build(view);
    const QString html = view->GetRepDoc()->GetHTML();
    const QRegularExpression note(QStringLiteral(
        "<sup>(\\d+)</sup></td><td>Расчет уникального количества клиентов невозможен из-за "
        "следующих полей: Пункт оказания услуг\\*</td>"));
    const QString number = note.match(html).captured(1);
    QVERIFY2(!number.isEmpty(), qPrintable(html.right(1500)));
    QVERIFY2(html.contains(QStringLiteral(">Уникальных клиентов<sup>") + number +
                           QStringLiteral("</sup><")),
             qPrintable(html.left(3000)));
    if (before >= 0)
        TickVariant(view,
                    view->findChild<CRepPresetSelListBase*>()->Model()->List()->Title(before));
    CloseActiveWindow();
}

// «Итоги по визитам за период» over 23 months by vulnerable group is wider
// than a landscape sheet: its PDF, saved from the window's «PDF» button,
// holds every month's column the page has, none cut off at the sheet's edge.
void TestUserPathsReports::wideReportWholeOnPaper() {
    CRepParamsView* view = Open(QStringLiteral("Итоги по визитам за период"));
    QVERIFY(view);
    const QDate from = m_from.addMonths(-22);
    const auto type = [](CTypedDateEdit* field, const QString& text) {
        QLineEdit* edit = field->Editor();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    type(view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate")),
         from.toString(QStringLiteral("dd.MM.yyyy")));
    auto* variants = view->findChild<CRepPresetSelList*>();
    QVERIFY(variants);
    QVERIFY(variants->SelectByName(QStringLiteral("По уязвимым группам")));
    const auto restore = qScopeGuard([&] {
        variants->SelectByName(QStringLiteral("По полу"));
        view->SetPeriod(m_from, m_to);
        CloseActiveWindow();
    });
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    static const QRegularExpression month(QStringLiteral("^\\d{1,2}\\.20\\d\\d$"));
    const QStringList onPage = page.split(u' ').filter(month);
    QVERIFY2(onPage.contains(QStringLiteral("%1.%2").arg(from.month()).arg(from.year())) &&
                 onPage.contains(QStringLiteral("%1.%2").arg(m_to.month()).arg(m_to.year())),
             qPrintable(onPage.join(u' ')));
    QCOMPARE(QSet<QString>(onPage.begin(), onPage.end()).size(), 23);

    const QString path = m_dir->filePath(QStringLiteral("visits-summary.pdf"));
    const QString problem = SaveFromButton(view, QStringLiteral("PDF"), path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // On paper a heading's footnote mark follows its year without a blank.
    static const QRegularExpression marked(QStringLiteral("^(\\d{1,2}\\.20\\d\\d)\\d?$"));
    QStringList onPaper;
    const QString text = PdfText(path);
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (const QRegularExpressionMatch m = marked.match(word); m.hasMatch())
            onPaper << m.captured(1);
    QVERIFY2(onPaper == onPage, qPrintable(text));
}

void TestUserPathsReports::closedWithItsBoxOpen_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("untick");
    // A message that ends the command.
    QTest::newRow("preview before a build")
        << QStringLiteral("Охват за период") << QStringLiteral("Просмотр") << false;
    // A refusal after which the build goes on with its window.
    QTest::newRow("build refused")
        << QStringLiteral("Итоги по визитам за период") << QStringLiteral("Формировать") << true;
}

// While a message box of a report window waits for its answer, a screen
// reader presses «Файл → Закрыть окно»: the window stays until the box is
// answered, then closes; the program goes on.
void TestUserPathsReports::closedWithItsBoxOpen() {
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(bool, untick);
    CRepParamsView* view = Open(item);
    QVERIFY(view);
    if (untick)
        QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("unmarkPosh")),
                          Qt::LeftButton);
    QPointer<QWidget> window(view);
    QMenu* file = UserPath::MenuAction(*Frame(), {QStringLiteral("Файл")})->menu();
    QStringList boxes;
    bool pressed = false;
    bool keptWhileOpen = false;
    WhileModal<QMessageBox>(
        [&] {
            QAbstractButton* clicked = ButtonByText<QAbstractButton>(view, button);
            QVERIFY(clicked);
            WaitBuilt(view, [&] { QTest::mouseClick(clicked, Qt::LeftButton); });
        },
        [&](QMessageBox* box) {
            boxes << box->text();
            Frame()->UpdateCommandUI();
            pressed = PressByAccessibility(file, QStringLiteral("Закрыть окно"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            keptWhileOpen = window && box->isVisible();
            box->buttons().first()->click();
        });
    QCOMPARE(boxes.size(), 1);
    QVERIFY(pressed);
    QVERIFY(keptWhileOpen);
    QVERIFY(WaitUntil([&] { return !window; }));
    // The program goes on: the report opens again, with its points ticked.
    CRepParamsView* again = Open(item);
    QVERIFY(again);
    if (untick)
        again->MarkByType(-1);
    CloseActiveWindow();
}

// «Прервать» during a new build: the figures of the build before stay on
// the screen, and the status line says the new one was stopped; the next
// build makes the page again.
void TestUserPathsReports::stoppedBuildKeepsThePage() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    const QString before = Build(view);
    QVERIFY(before.contains(QStringLiteral("Уникальных клиентов")));
    const QString html = view->GetRepDoc()->GetHTML();
    QStringList messages;
    QString after;
    {
        StopOnShow stop;
        after = Build(view, &messages);
        QCOMPARE(stop.stopped, 1);
    }
    QCOMPARE(messages, QStringList());
    QCOMPARE(view->GetRepDoc()->GetHTML(), html);
    QVERIFY(!after.contains(QStringLiteral("прервано")));
    QVERIFY2(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Уникальных клиентов")),
             qPrintable(PaneText(view->HTMLCtrl()).left(300)));
    QStatusBar* line = Frame()->findChild<QStatusBar*>();
    QVERIFY(line);
    QCOMPARE(line->currentMessage(),
             QStringLiteral("Формирование отчета прервано пользователем; показан прежний отчет"));
    QVERIFY(view->BuildButton()->isEnabled());
    QCOMPARE(Build(view, &messages), before);
    QCOMPARE(messages, QStringList());
    CloseActiveWindow();
}

// A new coverage variant with rows and no column is refused at OK, naming
// the tab of the columns and going there; with a column it is saved and
// ticked, and it builds a page with figures.
void TestUserPathsReports::newVariantNeedsAColumn() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    QStringList boxes;
    QStringList editors;
    bool keptOpen = false;
    int tabShown = -1;
    WhileModal<QWidget>(
        [&] {
            QTest::mouseClick(ButtonByText<QPushButton>(view, QStringLiteral("Новый вариант")),
                              Qt::LeftButton);
        },
        [&](QWidget* window) {
            auto* editor = qobject_cast<CRepPresetEdit2*>(window);
            if (!editor) {
                boxes << QStringLiteral("unexpected: ") + window->windowTitle();
                window->close();
                return;
            }
            editors << editor->windowTitle();
            QTest::mouseClick(editor->NameEdit(), Qt::LeftButton);
            TypeText(editor->NameEdit(), QStringLiteral("Мой охват"));
            QTabBar* tabs = editor->Tabs()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            TickEntry(editor->ListPage(0)->PickList(), QStringLiteral("Пол"));
            const auto ok = [&] {
                WhileModal<QMessageBox>(
                    [&] { QTest::mouseClick(editor->OkButton(), Qt::LeftButton); },
                    [&](QMessageBox* box) {
                        boxes << box->text();
                        box->buttons().first()->click();
                    });
            };
            ok();
            keptOpen = editor->isVisible();
            tabShown = editor->Tabs()->currentIndex();
            TickEntry(editor->ListPage(1)->PickList(), QStringLiteral("Визитов"));
            ok();
            if (editor->isVisible())
                editor->reject();
        });
    QCOMPARE(editors.size(), 1);
    QVERIFY(keptOpen);
    QCOMPARE(tabShown, 1);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(QStringLiteral("«Итоговый отчет, колонки»")), qPrintable(boxes[0]));
    auto* list = view->findChild<CRepPresetSelList2*>();
    QCOMPARE(list->Model()->List()->Title(list->GetChecked()), QStringLiteral("Мой охват"));
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY2(!page.contains(QStringLiteral("Ошибка")), qPrintable(page.left(600)));
    QVERIFY2(page.contains(QStringLiteral("Визитов")), qPrintable(page.left(600)));
    CloseActiveWindow();
}

// «Изменить вариант» on the user's variant, renamed: the variant stays
// ticked under its new name and the next build is a page, not an error.
void TestUserPathsReports::editedVariantStaysTicked() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    auto* list = view->findChild<CRepPresetSelList2*>();
    int row = -1;
    for (int i = 0; i < list->Model()->rowCount(); ++i)
        if (list->Model()->List()->Title(i) == QStringLiteral("Мой охват"))
            row = i;
    QVERIFY(row >= 0);
    int editors = 0;
    bool chosen = false;
    WhileModal<CRepPresetEdit2>(
        [&] { chosen = ChooseFromRowMenu(list, row, QStringLiteral("Изменить вариант")); },
        [&](CRepPresetEdit2* editor) {
            ++editors;
            QTest::mouseClick(editor->NameEdit(), Qt::LeftButton);
            QTest::keyClick(editor->NameEdit(), Qt::Key_End);
            TypeText(editor->NameEdit(), QStringLiteral(" за месяц"));
            QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        });
    QVERIFY(chosen);
    QCOMPARE(editors, 1);
    QCOMPARE(list->Model()->List()->Title(list->GetChecked()),
             QStringLiteral("Мой охват за месяц"));
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY2(!page.contains(QStringLiteral("Необходимо выбрать")), qPrintable(page.left(600)));
    QVERIFY2(page.contains(QStringLiteral("Визитов")), qPrintable(page.left(600)));
    CloseActiveWindow();
}

// «Удалить вариант» asks «Удалить вариант «…»?» and nothing else: «Нет»
// keeps the variant, «Да» deletes it.
void TestUserPathsReports::deletedVariantIsAsked() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    auto* list = view->findChild<CRepPresetSelList2*>();
    const auto rowOf = [&] {
        for (int i = 0; i < list->Model()->rowCount(); ++i)
            if (list->Model()->List()->Title(i) == QStringLiteral("Мой охват за месяц"))
                return i;
        return -1;
    };
    for (const QString& answer : {QStringLiteral("&Нет"), QStringLiteral("&Да")}) {
        QVERIFY(rowOf() >= 0);
        QStringList shown;
        WhileModal<QWidget>(
            [&] { QVERIFY(ChooseFromRowMenu(list, rowOf(), QStringLiteral("Удалить вариант"))); },
            [&](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                shown << (box ? box->text()
                              : QStringLiteral("not a question: ") +
                                    window->metaObject()->className());
                if (!box) {
                    window->close();
                    return;
                }
                for (QAbstractButton* button : box->buttons())
                    if (button->text().remove(u'&') == QString(answer).remove(u'&'))
                        button->click();
            });
        QCOMPARE(shown, QStringList{QStringLiteral("Удалить вариант «Мой охват за месяц»?")});
    }
    QCOMPARE(rowOf(), -1);
    list->SelectByName(QStringLiteral("По полу"));
    CloseActiveWindow();
}

// In «Итоги по визитам за период» the variants come from the configuration
// only: the chooser's «Новый» is off and says why beside it.
void TestUserPathsReports::visitsSummaryMakesNoVariant() {
    CRepParamsView* view = Open(QStringLiteral("Итоги по визитам за период"));
    QVERIFY(view);
    bool newOff = false;
    QString note;
    const int choosers = WhileModal<CRepPresetSel>(
        [&] {
            QTest::mouseClick(ButtonByText<QPushButton>(view, QStringLiteral("Редактировать")),
                              Qt::LeftButton);
        },
        [&](CRepPresetSel* chooser) {
            newOff = !ButtonByText<QPushButton>(chooser, QStringLiteral("Новый"))->isEnabled();
            note = chooser->NewNote()->isVisible() ? chooser->NewNote()->text() : QString();
            QTest::mouseClick(ButtonByText<QPushButton>(chooser, QStringLiteral("Закрыть")),
                              Qt::LeftButton);
        });
    QCOMPARE(choosers, 1);
    QVERIFY(newOff);
    QVERIFY2(note.contains(QStringLiteral("только в конфигурации программы")), qPrintable(note));
    CloseActiveWindow();
}

// The shipped variant «Список клиентов» of the visits reports has a detail
// list: its page links each client to the card and the first visit to its
// daily report.
void TestUserPathsReports::visitsVariantWithDetails() {
    CRepParamsView* view = Open(QStringLiteral("Итоги по визитам за период"));
    QVERIFY(view);
    const int before = TickVariant(view, QStringLiteral("Список клиентов"));
    QVERIFY(before >= -1);
    QStringList messages;
    const QString page = Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString html = view->GetRepDoc()->GetHTML();
    QVERIFY2(html.contains(QStringLiteral("href=\"sqledit:CDClients:")),
             qPrintable(page.left(600)));
    QVERIFY2(html.contains(QStringLiteral("href=\"sqledit:CDDiary:")), qPrintable(page.left(600)));
    QVERIFY(page.contains(QStringLiteral("Дата первого визита (за период)")));
    if (before >= 0)
        TickVariant(view,
                    view->findChild<CRepPresetSelListBase*>()->Model()->List()->Title(before));
    CloseActiveWindow();
}

// A client list too long to hold (three years of all points make one of
// 250,000 rows; here the build may hold almost nothing, so that the list of
// the test's data is one): the window shows the page's beginning with the
// word that the rest is in the saved file and the workbook, and the workbook
// from the tool bar, written from the page's file, is the workbook of the
// whole page cell for cell, its last client included.
void TestUserPathsReports::listTooLongToHold() {
    CRepParamsView* view = Open(QStringLiteral("Итоги по визитам за период"));
    QVERIFY(view);
    const int before = TickVariant(view, QStringLiteral("Список клиентов"));
    QVERIFY(before >= -1);
    const auto untick = qScopeGuard([&] {
        if (before >= 0)
            TickVariant(view,
                        view->findChild<CRepPresetSelListBase*>()->Model()->List()->Title(before));
        CloseActiveWindow();
    });
    auto* doc = qobject_cast<CRepVisitsBaseDoc*>(view->GetRepDoc());
    QVERIFY(doc);
    QStringList messages;
    Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString whole = doc->GetHTML();
    QVERIFY(!doc->PageFile());
    QVERIFY(doc->Figures()->detailRows > 2);
    QString error;
    const QString wholeBook = m_dir->filePath(QStringLiteral("whole.xlsx"));
    QVERIFY2(WriteHtmlXlsx(whole, view->windowTitle(), wholeBook, nullptr, &error),
             qPrintable(error));
    const XlsxSheet expected = ReadXlsxSheet(wholeBook);
    QVERIFY(expected.ok);
    static const QRegularExpression client(
        QStringLiteral("href=\"sqledit:CDClients:[^\"]*\">([^<]+)</a>"));
    QString lastClient;
    for (auto it = client.globalMatch(whole); it.hasNext();)
        lastClient = it.next().captured(1);
    QVERIFY(!lastClient.isEmpty());

    doc->SetListMemoryChars(1);
    Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QVERIFY(doc->PageFile());
    const QString shown = doc->GetHTML();
    QVERIFY(CRepScreenPage::IsCut(shown));
    QVERIFY(WaitLoaded(view->findChild<CRepPane*>()));
    QVERIFY(PaneText(view->findChild<CRepPane*>())
                .contains(QStringLiteral("Отчет слишком велик, чтобы показать его здесь целиком")));

    Workbooks workbooks;
    QVERIFY(UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel")));
    QVERIFY(WaitWritten(view));
    QCOMPARE(workbooks.opened.size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(workbooks.opened.first());
    QFile::remove(workbooks.opened.first());
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.Rows(), expected.Rows());
    QCOMPARE(sheet.cells.keys(), expected.cells.keys());
    for (auto it = expected.cells.cbegin(); it != expected.cells.cend(); ++it)
        QCOMPARE(sheet.Text(it.key().first, it.key().second),
                 expected.Text(it.key().first, it.key().second));
    QCOMPARE(sheet.merges, expected.merges);
    // The window holds the beginning only.
    QVERIFY(!shown.contains(lastClient));
}

// «Регулярные клиенты», variant «Список клиентов», from the tool bar: the
// list gives the client's code first, then the variant's columns in its
// order; its workbook from the tool bar keeps the title's footnote marks
// raised, as the page shows them, not glued to the title as digits.
void TestUserPathsReports::regularClientsListToWorkbook() {
    QVERIFY(UserPath::ChooseFromToolBarMenu(*Frame(), QStringLiteral("Другие отчеты"),
                                            QStringLiteral("Регулярные клиенты")));
    CRepParamsView* view = nullptr;
    QVERIFY(WaitUntil([&] {
        view = qobject_cast<CRepParamsView*>(CxDocManager::Instance()->ActiveView());
        return view != nullptr;
    }));
    const int before = TickVariant(view, QStringLiteral("Список клиентов"));
    QVERIFY(before >= -1);
    QStringList messages;
    Build(view, &messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString html = view->GetRepDoc()->GetHTML();
    // The list's captions, in their order, before the material columns.
    static const QRegularExpression caption(
        QStringLiteral("<td class=\"H(?:cl|d|num)\"[^>]*>([^<]*)"));
    QStringList captions;
    for (auto it = caption.globalMatch(html); it.hasNext() && captions.size() < 4;)
        captions << it.next().captured(1);
    QCOMPARE(captions, QStringList({"Код клиента", "Дата первого визита (за период)", "Пол клиента",
                                    "Возраст клиента (лет)"}));
    static const QRegularExpression mark(QStringLiteral("Регулярные клиенты<sup>([^<]+)</sup>"));
    const QString marks = mark.match(html).captured(1).trimmed();
    QVERIFY2(!marks.isEmpty(), qPrintable(html.left(2000)));

    Workbooks workbooks;
    QVERIFY(UserPath::TriggerToolBar(*Frame(), QStringLiteral("Передать в Excel")));
    QVERIFY(WaitWritten(view));
    QCOMPARE(workbooks.opened.size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(workbooks.opened.first());
    QFile::remove(workbooks.opened.first());
    QVERIFY(sheet.ok);
    const XlsxCell* title = sheet.Cell(0, 0);
    QVERIFY(title);
    QCOMPARE(title->text, QStringLiteral("Регулярные клиенты") + marks);
    QCOMPARE(title->raised, marks);
    if (before >= 0)
        TickVariant(view,
                    view->findChild<CRepPresetSelListBase*>()->Model()->List()->Title(before));
    CloseActiveWindow();
}

// While «Итоги по визитам за период» builds, its variants take no click or
// key: the variant ticked at «Формировать» is the one built, and stays
// ticked; the period and the points are off too, «Редактировать» with them.
void TestUserPathsReports::visitsVariantsOffWhileBuilding() {
    CRepParamsView* view = Open(QStringLiteral("Итоги по визитам за период"));
    QVERIFY(view);
    const int before = TickVariant(view, QStringLiteral("Список клиентов"));
    QVERIFY(before >= -1);
    auto* list = view->findChild<CRepPresetSelListBase*>();
    const int ticked = list->GetChecked();
    int other = -1;
    for (int row = 0; row < list->Model()->rowCount() && other < 0; ++row)
        if (row != ticked)
            other = row;
    QVERIFY(other >= 0);
    QStringList offWhileBuilding;
    WaitBuilt(view, [&] {
        QTest::mouseClick(ButtonByText<QPushButton>(view, QStringLiteral("Формировать")),
                          Qt::LeftButton);
        // The build's end reaches the window only through its event loop,
        // which has not run yet: the window is building now.
        const QModelIndex index = list->Model()->index(other, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QTest::keyClick(list, Qt::Key_Space);
        for (QWidget* control :
             {static_cast<QWidget*>(list),
              static_cast<QWidget*>(view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"))),
              static_cast<QWidget*>(view->GetPoshList()),
              static_cast<QWidget*>(
                  ButtonByText<QPushButton>(view, QStringLiteral("Редактировать")))})
            if (!control->isEnabled())
                offWhileBuilding << control->metaObject()->className();
    });
    QVERIFY(!view->IsBuilding());
    QCOMPARE(offWhileBuilding.size(), 4);
    QCOMPARE(list->GetChecked(), ticked);
    QVERIFY(list->isEnabled());
    QVERIFY(PageText(view->GetRepDoc()->GetHTML())
                .contains(QStringLiteral("Дата первого визита (за период)")));
    if (before >= 0)
        TickVariant(view, list->Model()->List()->Title(before));
    CloseActiveWindow();
}

// «Файл → Настройки печати»: A5, landscape sheets with 25 mm margins chosen
// in the page set-up; a report's PDF comes on such sheets, its text within
// the margins, and the choice is kept in the settings of the database. The
// grouping button of the service points says what it does.
void TestUserPathsReports::printSetupShapesThePdf() {
    const auto restore = qScopeGuard([] { CxPageSetup::Store(CxPageSetup::Default()); });
    QAction* setup = UserPath::MenuAction(
        *Frame(), {QStringLiteral("Файл"), QStringLiteral("Настройки печати")});
    QVERIFY(setup);
    Frame()->UpdateCommandUI();
    QVERIFY(setup->isEnabled());
    QString problem = QStringLiteral("no page set-up came");
    QString title;
    const int dialogs = WhileModal<QPageSetupDialog>(
        [&] { setup->trigger(); },
        [&](QPageSetupDialog* dialog) {
            title = dialog->windowTitle();
            auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            auto* units = dialog->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!paper || !units || !landscape || !buttons) {
                problem = QStringLiteral("the page set-up has not its fields");
                dialog->reject();
                return;
            }
            problem.clear();
            // Millimetres are the first unit.
            units->setFocus();
            QTest::keyClick(units, Qt::Key_Home);
            paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
            QTest::mouseClick(landscape, Qt::LeftButton, {}, QPoint(8, landscape->height() / 2));
            for (const char* name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"})
                if (auto* margin = dialog->findChild<QDoubleSpinBox*>(QString::fromLatin1(name)))
                    margin->setValue(25);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    QCOMPARE(dialogs, 1);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(title, QStringLiteral("Настройки печати"));
    QCOMPARE(Scalar(QStringLiteral("SELECT cValue FROM profiles WHERE cPath LIKE "
                                   "'%PageSetup%Paper'")),
             QStringLiteral("A5"));
    QCOMPARE(Scalar(QStringLiteral("SELECT cValue FROM profiles WHERE cPath LIKE "
                                   "'%PageSetup%Orientation'")),
             QStringLiteral("landscape"));

    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    auto* grouping = view->findChild<QToolButton*>(QStringLiteral("poshGrouping"));
    QVERIFY(grouping);
    QCOMPARE(grouping->toolTip(), QStringLiteral("Группировка ПОУ"));
    QVERIFY(!Build(view).isEmpty());
    const QString path = m_dir->filePath(QStringLiteral("a5.pdf"));
    const QString saved = SaveFromButton(view, QStringLiteral("PDF"), path);
    QVERIFY2(saved.isEmpty(), qPrintable(saved));
    CloseActiveWindow();

    // A5 landscape: 595 by 420 points.
    const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    const QRegularExpressionMatch sheet = size.match(info);
    QVERIFY2(sheet.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(sheet.captured(1).toDouble() - 595.3) < 2 &&
                 qAbs(sheet.captured(2).toDouble() - 419.5) < 2,
             qPrintable(info));
    // Every word within the margins: 25 mm are 70.9 points.
    const QString boxes =
        Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\""));
    int words = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
        ++words;
        QVERIFY2(m.captured(1).toDouble() >= 70.8 && m.captured(2).toDouble() >= 70.8 &&
                     m.captured(3).toDouble() <= sheet.captured(1).toDouble() - 70.8 &&
                     m.captured(4).toDouble() <= sheet.captured(2).toDouble() - 70.8,
                 qPrintable(m.captured(0)));
    }
    QVERIFY2(words > 0, qPrintable(boxes.left(500)));
}

// «Основной социальный работник» of a report window, as a manager fills it:
// the window opens with the workers' drop-down list read; the completion
// list, read once the beginning of a name is typed, offers that worker, and
// the name typed whole chooses the worker.
void TestUserPathsReports::workerCompletedAsTyped() {
    CRepParamsView* view = Open(QStringLiteral("Охват за период"));
    QVERIFY(view);
    auto* worker = view->findChild<CxSqlComboList*>(QStringLiteral("worker"));
    QVERIFY(worker);
    QVERIFY(UserPath::RowsArrived(worker->model()));
    QVERIFY(worker->count() > 1);
    const QString name = worker->itemText(1);
    QVERIFY(name.size() > 3);
    QAbstractItemModelTester tester(worker->completer()->model());
    QTest::mouseClick(worker->lineEdit(), Qt::LeftButton);
    QTest::keyClick(worker->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    TypeText(worker->lineEdit(), name.left(3));
    const QAbstractItemModel* offered = worker->completer()->model();
    QVERIFY(UserPath::RowsArrived(offered));
    QStringList names;
    for (int row = 0; row < offered->rowCount(); ++row)
        names << offered->index(row, 0).data().toString();
    QVERIFY2(names.contains(name), qPrintable(names.join(u'|')));
    for (const QString& each : std::as_const(names))
        QVERIFY2(each.startsWith(name.left(3), Qt::CaseInsensitive), qPrintable(each));
    if (QWidget* popup = worker->completer()->popup())
        popup->hide();
    QTest::keyClick(worker->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    TypeText(worker->lineEdit(), name);
    if (QWidget* popup = worker->completer()->popup())
        popup->hide();
    QCOMPARE(
        worker->GetSelectedID(),
        Scalar(QStringLiteral("SELECT MIN(ROWID) FROM dir WHERE cString=%1").arg(SafeSQL(name)))
            .toLongLong());
    worker->setEditText(QString());
    CloseActiveWindow();
}

// The same field picked from its open list: the window is there at once
// with the field showing the worker chosen last, the list of workers fills in
// under it (read off the window's thread), and the worker clicked in the
// open list is the one the window keeps for the next time.
void TestUserPathsReports::workerPickedFromItsList() {
    const auto field = [this] {
        CRepParamsView* view = Open(QStringLiteral("Охват за период"));
        return view ? view->findChild<CxSqlComboList*>(QStringLiteral("worker")) : nullptr;
    };
    CxSqlComboList* worker = field();
    QVERIFY(worker);
    QAbstractItemModelTester tester(worker->model());
    QVERIFY(UserPath::RowsArrived(worker->model()));
    QVERIFY(worker->count() > 2);
    // The arrow opens the list; the third worker in it is taken with the
    // arrow keys and Enter.
    QTest::mouseClick(worker, Qt::LeftButton, {},
                      QPoint(worker->width() - 6, worker->height() / 2));
    QAbstractItemView* list = worker->view();
    QVERIFY(WaitUntil([list] { return list->isVisible(); }));
    for (int i = 0; i < 5 && list->currentIndex().row() < 2; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    const QModelIndex third = list->currentIndex();
    QCOMPARE(third.row(), 2);
    const QString name = third.data().toString();
    const qint64 key = third.data(CxSQLChoiceModel::KeyRole).toLongLong();
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(WaitUntil([list] { return !list->isVisible(); }));
    QCOMPARE(worker->currentText(), name);
    QCOMPARE(worker->GetSelectedID(), key);
    CloseActiveWindow();

    worker = field();
    QVERIFY(worker);
    QCOMPARE(worker->currentText(), name);
    QCOMPARE(worker->GetSelectedID(), key);
    QVERIFY(UserPath::RowsArrived(worker->model()));
    QCOMPARE(worker->currentText(), name);
    QCOMPARE(worker->currentIndex(), 2);
    // The next tests build for every worker.
    worker->setEditText(QString());
    CloseActiveWindow();
}

void TestUserPathsReports::windowAnswersWhilePointsAreLocked_data() {
    QTest::addColumn<QString>("item");
    for (const char* item :
         {"Охват за период", "Итоги по визитам за период", "Отчет за период по материалам"})
        QTest::newRow(item) << QString::fromUtf8(item);
}

// Another copy of the program holds the table of the service points (a long
// directory save, an import): the report window opens from the menu at once
// and its window answers while the lock stands; «Формировать» pressed
// meanwhile says it waits, and once the lock goes the tree fills and the
// report is built.
void TestUserPathsReports::windowAnswersWhilePointsAreLocked() {
    QFETCH(QString, item);
    std::unique_ptr<CxMySQL> other = m_db->OpenConnection();
    QVERIFY(other);
    QVERIFY(other->Execute(QStringLiteral("LOCK TABLES dir WRITE")).isValid());
    const auto release = [&] {
        static_cast<void>(other->Execute(QStringLiteral("UNLOCK TABLES")));
    };
    auto unlock = qScopeGuard(release);
    CRepParamsView* view = Open(item, false);
    QVERIFY(view);
    bool answered = false;
    QTimer::singleShot(0, view, [&] { answered = true; });
    QVERIFY(WaitUntil([&] { return answered; }));
    CPoshList* tree = view->GetPoshList();
    QVERIFY(tree->IsReading());
    QCOMPARE(tree->Model()->rowCount(), 0);
    QSignalSpy ended(view, &CRepView::buildEnded);
    QTest::mouseClick(ButtonByText<QPushButton>(view, QStringLiteral("Формировать")),
                      Qt::LeftButton);
    QVERIFY(view->IsBuilding());
    auto* caption = view->BuildProgress()->findChild<QLabel*>(QStringLiteral("caption"));
    QVERIFY(caption && caption->isVisible());
    QVERIFY2(caption->text().contains(QStringLiteral("когда будут прочитаны")),
             qPrintable(caption->text()));
    answered = false;
    QTimer::singleShot(0, view, [&] { answered = true; });
    QVERIFY(WaitUntil([&] { return answered; }));
    QVERIFY(tree->IsReading());
    unlock.dismiss();
    release();
    QVERIFY(WaitUntil([&] { return !ended.isEmpty(); }));
    QVERIFY(ended.first().first().toBool());
    QVERIFY(tree->Model()->rowCount() > 0);
    QVERIFY(!tree->TickedPoints().isEmpty());
    QVERIFY(!PageText(view->GetRepDoc()->GetHTML()).isEmpty());
    CloseActiveWindow();
}

QTEST_MAIN(TestUserPathsReports)
#include "test_user_paths_reports.moc"
