// The document windows as a user arranges them through «Окно» of the
// program's own main window: cascading leaves each window at its form's
// size, a card opened afterwards shows its fields, the tabs come back on
// request and the choice is kept; the icons are arranged only when there
// are any. On a laptop's screen a form whose save is refused keeps its OK
// and Отмена in view above the «Сообщения» list, which «Вид» brings back
// once closed. A translation typed into the localisation window shows from
// the next start.
#include "app/command_ids.h"
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "clients/card/client_card.h"
#include "clients/card/clients_journal.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/documents/tr_form.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "framework/widgets/menu_resource.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "framework/widgets/sql_connect_dialog.h"
#include "framework/widgets/wizard/wizard_dlg.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTreeWidget>

using namespace UserPath;

namespace {
const QString kJournalTitle = QStringLiteral("Клиенты проекта");
// The screen of the laptops most outreach workers carry.
constexpr QSize kLaptopScreen(1366, 768);

void Seed(SchemaTestDatabase& db) {
    db.Exec(QStringLiteral(
        "INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,bIsFolder,nGroupID,nSex,"
        "nBirthYear,dBirthDate,bNewCode,dEnterDate,nEthnicity,nRelCount,nRegionDataID) VALUES "
        "(9501,'ОКН0185ч','',0,0,1,1985,'1985-01-01',1,'2024-01-01',0,0,0)"));
}

QString ViewModeChoice() {
    return CTarvikApp::GetProfileString(QStringLiteral("Settings\\MainFrame"),
                                        QStringLiteral("ViewMode"));
}

// The line edits of the view that a user sees inside the area.
int VisibleFields(QWidget* view, QWidget* area) {
    int count = 0;
    const QRect shown = area->rect();
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->width() > 20 && edit->height() > 10 &&
            shown.contains(QRect(edit->mapTo(area, QPoint(0, 0)), edit->size())))
            ++count;
    return count;
}
// The texts a window shows its user: its title, labels, buttons, group
// titles, tips and empty fields' hints, without mnemonic marks.
QStringList ShownTexts(QWidget* window) {
    QStringList texts{window->windowTitle()};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->placeholderText();
        texts << w->toolTip();
    }
    for (QString& text : texts)
        text.remove(u'&');
    texts.removeAll(QString());
    return texts;
}

// The shown texts that the translation list does not make up: each listed
// text (its pieces between placeholders and line breaks) is taken out, and
// a text with Russian words left was shown past the translation.
QStringList NotListed(const QStringList& shown, const QList<CxTrEntry>& entries) {
    static const QRegularExpression between(QStringLiteral("%\\d|\\{\\w+\\}|\\n"));
    static const QRegularExpression russian(QStringLiteral("[А-Яа-яЁё]"));
    QStringList pieces;
    for (const CxTrEntry& entry : entries)
        for (const QString& piece : entry.text.split(between, Qt::SkipEmptyParts))
            if (piece.contains(russian))
                pieces << piece.trimmed();
    std::sort(pieces.begin(), pieces.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList left;
    for (const QString& text : shown) {
        QString rest = text;
        for (const QString& piece : std::as_const(pieces))
            rest.remove(piece);
        if (rest.contains(russian))
            left << text;
    }
    return left;
}
} // namespace

class TestUserPathsWindows : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsWindows() : UserPathTest(QStringLiteral("upwin"), Seed, Windows::Closed) {}
    // The report windows' page engine.
    static void initMain() { CRepPane::PrepareApplication(); }

private:
    QMdiArea* Area() { return Frame().MDIArea(); }
    void OpenJournal() {
        QVERIFY(
            TriggerMenu(Frame(), {QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")}));
        QVERIFY(FindWindow(Frame(), kJournalTitle));
    }

private slots:
    void cascadeKeepsFormsUsableAndTabsComeBack() {
        OpenJournal();
        QCOMPARE(Area()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Каскадом")}));
        Settle();
        QCOMPARE(Area()->viewMode(), QMdiArea::SubWindowView);
        QCOMPARE(ViewModeChoice(), QStringLiteral("windows"));
        auto* journal = qobject_cast<QMdiSubWindow*>(FindWindow(Frame(), kJournalTitle));
        QVERIFY(journal);
        QVERIFY2(journal->width() >= 400 && journal->height() >= 300,
                 qPrintable(QStringLiteral("%1x%2").arg(journal->width()).arg(journal->height())));

        // A new card opens as a window at its form's size with its fields in view.
        Area()->setActiveSubWindow(journal);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Новая запись")));
        Settle();
        auto* card = qobject_cast<CDClients*>(ActiveView(Frame()));
        QVERIFY(card);
        QMdiSubWindow* cardWindow = Area()->activeSubWindow();
        const QSize wanted = card->sizeHint().boundedTo(Area()->viewport()->size());
        QVERIFY2(cardWindow->width() >= wanted.width() - 40 &&
                     cardWindow->height() >= wanted.height() - 60,
                 qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                .arg(cardWindow->width())
                                .arg(cardWindow->height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        QVERIFY(VisibleFields(card, Area()->viewport()) >= 3);

        // «Разместить значки» is offered once a window is an icon.
        QAction* arrange =
            MenuAction(Frame(), {QStringLiteral("Окно"), QStringLiteral("Разместить значки")});
        QVERIFY(arrange);
        Frame().UpdateCommandUI();
        QVERIFY(!arrange->isEnabled());
        journal->showMinimized();
        Settle();
        QVERIFY(Trigger(Frame(), arrange));
        QCOMPARE(journal->geometry().bottom(), Area()->viewport()->height() - 1);

        // Back to tabs: the card fills the area again, and the choice is kept.
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Вкладками")}));
        Settle();
        QCOMPARE(Area()->viewMode(), QMdiArea::TabbedView);
        QCOMPARE(ViewModeChoice(), QStringLiteral("tabs"));
        Area()->setActiveSubWindow(cardWindow);
        Settle();
        QVERIFY(cardWindow->isMaximized());
        QVERIFY(VisibleFields(card, Area()->viewport()) >= 3);
        Answers().Answer(QStringLiteral("Нет"));
    }

    // «Перевод текстов» on the tool bar is offered only to a program
    // started with --localization; its window lists the texts shown so far,
    // finds one by what is typed into its search field, and keeps the
    // translation typed into its cell, which the start page's title shows
    // from the next start on.
    void translationShownAfterRestart() {
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("translations.tsv")));
        const auto restore = qScopeGuard([] {
            CTarvikApp::SetAppFlags(0);
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        const QStringList startPage{QStringLiteral("Файл"), QStringLiteral("Главное окно")};
        QVERIFY(TriggerMenu(Frame(), startPage));
        QCOMPARE(ActiveTitle(Frame()), QStringLiteral("Главное окно"));
        QVERIFY(!TriggerToolBar(Frame(), QStringLiteral("Перевод текстов")));
        CTarvikApp::SetAppFlags(CTarvikApp::APPFLAG_LOCALIZATION);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Перевод текстов")));
        auto* form = qobject_cast<CTrForm*>(ActiveView(Frame()));
        QVERIFY(form);
        QAbstractItemModelTester tester(form->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(Focused(), form->Search());
        Type(QStringLiteral("главное ОКНО"));
        QTableView* view = form->View();
        // Texts and translations alone: the code's names the program keeps
        // a text under are no column of the user's, and a text shown in
        // several places is one row.
        QCOMPARE(view->model()->columnCount(), 2);
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Текст"));
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Перевод"));
        int row = -1;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const CTrModel::Row& found = form->Model()->RowAt(r);
            QVERIFY(
                found.text.contains(QStringLiteral("Главное окно"), Qt::CaseInsensitive) ||
                found.translation.contains(QStringLiteral("Главное окно"), Qt::CaseInsensitive));
            if (found.text == QStringLiteral("Главное окно")) {
                QCOMPARE(row, -1);
                row = r;
            }
        }
        QVERIFY(row >= 0);
        QVERIFY(form->Model()->RowAt(row).contexts.contains(
            QStringLiteral("CKelda2View::DoDataExchange")));
        const QRect cell = view->visualRect(view->model()->index(row, CTrModel::kTranslation));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        Settle();
        Type(QStringLiteral("Начальная страница"));
        Key(Qt::Key_Return);
        QCOMPARE(view->model()->index(row, CTrModel::kTranslation).data().toString(),
                 QStringLiteral("Начальная страница"));
        QFile kept(CxTrDictionary::StoreFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(kept.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(
            QStringLiteral("CKelda2View::DoDataExchange\tГлавное окно\tНачальная страница")));
        for (const QString& line : lines)
            QVERIFY2(line.endsWith(QStringLiteral("\tГлавное окно\tНачальная страница")),
                     qPrintable(line));

        // This run keeps showing the text; the next start shows the
        // translation.
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        QVERIFY(TriggerMenu(Frame(), startPage));
        QCOMPARE(ActiveTitle(Frame()), QStringLiteral("Главное окно"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        QVERIFY(CxTrDictionary::Load());
        QVERIFY(TriggerMenu(Frame(), startPage));
        QCOMPARE(ActiveTitle(Frame()), QStringLiteral("Начальная страница"));
    }

    // After the main menus were opened, «Перевод текстов» lists their texts
    // and the tool bar's, without the mnemonic marks, and no text this run
    // never showed; «Справочники», shown by the menu and by the tool bar,
    // is one row, whose translation both take from the next start.
    void translationListAfterOpeningTheMenus() {
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("translations.tsv")));
        const auto restore = qScopeGuard([] {
            CTarvikApp::SetAppFlags(0);
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        QMenuBar* bar = Frame().menuBar();
        for (QAction* top : bar->actions()) {
            if (!top->menu())
                continue;
            bar->setActiveAction(top);
            Settle();
            QTRY_VERIFY(top->menu()->isVisible());
            top->menu()->close();
            Settle();
        }
        // The about box, each of its tabs looked at.
        QStringList modules;
        {
            ModalWatcher modals([&](QWidget* modal) {
                if (auto* tabs = modal->findChild<QTabWidget*>(QStringLiteral("AboutTabs")))
                    for (int i = 0; i < tabs->count(); ++i) {
                        tabs->setCurrentIndex(i);
                        Settle();
                    }
                if (auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("AboutModules")))
                    for (int i = 0; i < list->topLevelItemCount(); ++i)
                        modules << list->topLevelItem(i)->text(0);
            });
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Информация")));
            Settle();
        }
        // The loader's record names the file this system loads.
        QLibrary loader(QStringLiteral("Brennock"));
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        QVERIFY2(modules.contains(QStringLiteral("Библиотека ") +
                                  QFileInfo(loader.fileName()).fileName()),
                 qPrintable(modules.join(u'\n')));
        CTarvikApp::SetAppFlags(CTarvikApp::APPFLAG_LOCALIZATION);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Перевод текстов")));
        auto* form = qobject_cast<CTrForm*>(ActiveView(Frame()));
        QVERIFY(form);
        QHash<QString, QStringList> listed; // text -> contexts
        for (int r = 0; r < form->Model()->Found(); ++r)
            listed[form->Model()->RowAt(r).text] += form->Model()->RowAt(r).contexts;
        for (const char* text : {"Файл", "Справочники", "Журналы", "Карточки клиентов", "Услуги",
                                 "Загрузить ведомости", "Окно", "Разместить горизонтально",
                                 "Отчет за период по материалам", "Пункты предоставления услуг",
                                 "Панель инструментов", "ПРОП", "ЦИФР", "ПРОКР"})
            QVERIFY2(listed.contains(QString::fromUtf8(text)), text);
        // A translator gets texts as the user reads them, never a page's
        // markup to keep whole nor a message key in place of its text.
        static const QRegularExpression markup(
            QStringLiteral("<(p|br|span|b|i|a)\\b|style=|&[a-z]+;|^msg[A-Z]"));
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            QVERIFY2(!markup.match(it.key()).hasMatch(), qPrintable(it.key()));
        for (const char* text :
             {"Программа создана при поддержке организации {sponsor}.", "Техническая поддержка"})
            QVERIFY2(listed.contains(QString::fromUtf8(text)), text);
        // The menus' texts without their mnemonic marks, and no placeholder.
        for (const char* text :
             {"&Справочники", "&Файл", "П&рием данных", "<DIR>", "<<REPORT_ITEMS>>"})
            QVERIFY2(!listed.contains(QString::fromUtf8(text)), text);
        // Texts this run never showed.
        QVERIFY(!listed.contains(
            QStringLiteral("База данных восстановлена. Программа будет перезапущена.")));
        const QStringList contexts = listed.value(QStringLiteral("Справочники"));
        QVERIFY2(contexts.contains(QStringLiteral("CxMenuResources::Load")) &&
                     contexts.contains(QStringLiteral("CMainFrame::OnCreate")),
                 qPrintable(contexts.join(u',')));
        Type(QStringLiteral("Справочники"));
        QTableView* view = form->View();
        QTRY_VERIFY(view->model()->rowCount() > 0);
        int row = -1;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (form->Model()->RowAt(r).text == QStringLiteral("Справочники"))
                row = r;
        QVERIFY(row >= 0);
        const QRect cell = view->visualRect(view->model()->index(row, CTrModel::kTranslation));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        Settle();
        Type(QStringLiteral("Каталоги"));
        Key(Qt::Key_Return);
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        // The next start: the menu and the tool bar's button both read it.
        QVERIFY(CxTrDictionary::Load());
        std::unique_ptr<QMenu> menu(CxMenuResources::Load(IDR_MAINFRAME));
        QVERIFY(menu);
        QStringList tops;
        for (QAction* top : menu->actions())
            tops << top->text();
        QVERIFY2(tops.contains(QStringLiteral("Каталоги")), qPrintable(tops.join(u',')));
        QCOMPARE(CxTr("CMainFrame::OnCreate")("Справочники"), QStringLiteral("Каталоги"));
        // Untranslated items keep their mnemonics.
        QVERIFY2(tops.contains(QStringLiteral("&Журналы")), qPrintable(tops.join(u',')));
    }

    // The windows of the long jobs and the connection dialog show their
    // texts through the translation: opened from the main window (the
    // connection dialog as the start opens it), each text they show is on
    // «Перевод текстов»'s list, and a translation kept for its title shows
    // in its place the next time the window opens.
    void translationListHoldsWindowTexts_data() {
        QTest::addColumn<QStringList>("item"); // empty: the connection dialog
        const QString services = QStringLiteral("Услуги");
        const QString exchange = QStringLiteral("Обмен данными");
        const QString care = QStringLiteral("Обслуживание базы данных");
        QTest::newRow("analytics export")
            << QStringList{QStringLiteral("Файл"), QStringLiteral("Экспорт"),
                           QStringLiteral("Экспорт данных в формате CSV")};
        QTest::newRow("accounting export")
            << QStringList{services, exchange, QStringLiteral("Выгрузка в dbf формате")};
        QTest::newRow("package") << QStringList{services, exchange,
                                                QStringLiteral("Передача данных")};
        QTest::newRow("restore and old archives")
            << QStringList{services, care, QStringLiteral("Восстановление из резевной копии")};
        QTest::newRow("database tests")
            << QStringList{services, care, QStringLiteral("Тестирование базы данных")};
        QTest::newRow("connection") << QStringList{};
    }
    void translationListHoldsWindowTexts() {
        QFETCH(QStringList, item);
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("translations.tsv")));
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        // Opens the window and answers what it showed.
        auto open = [&]() -> QStringList {
            QStringList shown;
            if (item.isEmpty()) {
                CSQLConnectDlg dialog;
                dialog.show();
                Settle();
                return ShownTexts(&dialog);
            }
            ModalWatcher modals([&](QWidget* modal) {
                Settle();
                shown = ShownTexts(modal);
                // A wizard's later pages too, as «Далее >» brings them.
                auto* wizard = qobject_cast<CWizardDlg*>(modal);
                for (int page = 0;
                     wizard && page < 8 && wizard->NextButton()->isVisible() &&
                     wizard->NextButton()->isEnabled() && Press(wizard, QStringLiteral("Далее >"));
                     ++page) {
                    Settle();
                    shown += ShownTexts(wizard);
                }
            });
            if (!TriggerMenu(Frame(), item))
                return {};
            Settle();
            return shown;
        };
        const QStringList shown = open();
        QVERIFY(!shown.isEmpty());
        const QList<CxTrEntry> entries = CxTrDictionary::Entries();
        const QStringList left = NotListed(shown, entries);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));

        const QString title = shown.first();
        QStringList contexts;
        for (const CxTrEntry& entry : entries)
            if (entry.text == title)
                contexts << entry.context;
        QVERIFY2(!contexts.isEmpty(), qPrintable(title));
        const QString translated = QStringLiteral("Перевод: ") + title;
        QString error;
        QVERIFY2(CxTrDictionary::SetTranslation(contexts, title, translated, &error),
                 qPrintable(error));
        QVERIFY(CxTrDictionary::Load(&error));
        const QStringList again = open();
        QVERIFY(!again.isEmpty());
        QCOMPARE(again.first(), translated);
    }

    // «Окнами» puts the open windows up at their sizes; the next start of
    // the frame takes the choice over the program's default.
    void windowsChoiceIsKept() {
        OpenJournal();
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Окнами")}));
        Settle();
        QCOMPARE(Area()->viewMode(), QMdiArea::SubWindowView);
        auto* journal = qobject_cast<QMdiSubWindow*>(FindWindow(Frame(), kJournalTitle));
        QVERIFY(journal && !journal->isMaximized() && journal->width() >= 400);
        Frame().EnableMDITabs(true);
        QCOMPARE(Area()->viewMode(), QMdiArea::SubWindowView);
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Вкладками")}));
        Frame().EnableMDITabs(false);
        QCOMPARE(Area()->viewMode(), QMdiArea::TabbedView);
    }

    // «Сообщения» closed by its own button comes back through «Вид» with its
    // lines; the menu item is ticked while the list is up and hides it again.
    void messagesReopenedFromTheViewMenu() {
        const auto restore = qScopeGuard([] { CTarvikApp::ClearErrorMessages(); });
        const QString line = QStringLiteral("Строка для проверки списка сообщений");
        CxErrorListWnd::ShowLine(line);
        Settle();
        auto* messages = Frame().findChild<QDockWidget*>(QStringLiteral("ErrorList"));
        QVERIFY(messages && messages->isVisible());
        const QStringList item{QStringLiteral("Вид"), QStringLiteral("Сообщения")};
        QAction* action = MenuAction(Frame(), item);
        QVERIFY(action);
        Frame().UpdateCommandUI();
        QVERIFY(action->isCheckable() && action->isChecked());
        auto* close =
            messages->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
        QVERIFY(close && close->isVisible());
        Click(close);
        Settle();
        QVERIFY(!messages->isVisible());
        Frame().UpdateCommandUI();
        QVERIFY(!action->isChecked());

        QVERIFY(TriggerMenu(Frame(), item));
        QVERIFY(messages->isVisible());
        QVERIFY(messages->findChild<QTextBrowser*>()->toPlainText().contains(line));
        Frame().UpdateCommandUI();
        QVERIFY(action->isChecked());
        QVERIFY(TriggerMenu(Frame(), item));
        QVERIFY(!messages->isVisible());
    }

    // On the common laptop screen a refused save brings «Сообщения» up below
    // the form, in tabs and in windows alike: the field the refusal names,
    // OK and Отмена stay in view inside the main window above the list, and
    // Отмена takes the click (it asks about the change and closes the form).
    void refusedSaveOnLaptopScreen_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("field"); // typed into: the form holds a change
        QTest::addColumn<QString>("arrangement");
        const QString diary = QStringLiteral("Ежедневные учетные формы");
        const QString cards = QStringLiteral("Карточки клиентов");
        const QString tabs = QStringLiteral("Вкладками");
        const QString windows = QStringLiteral("Окнами");
        QTest::newRow("daily report, tabs") << diary << QStringLiteral("cComment") << tabs;
        QTest::newRow("daily report, windows") << diary << QStringLiteral("cComment") << windows;
        QTest::newRow("client card, tabs") << cards << QStringLiteral("cClientCode") << tabs;
        QTest::newRow("client card, windows") << cards << QStringLiteral("cClientCode") << windows;
    }
    void refusedSaveOnLaptopScreen() {
        QFETCH(QString, journal);
        QFETCH(QString, field);
        QFETCH(QString, arrangement);
        const QSize usual = Frame().size();
        const auto restore = qScopeGuard([&] {
            Frame().resize(usual);
            CTarvikApp::ClearErrorMessages();
            if (auto* dock = Frame().findChild<QDockWidget*>(QStringLiteral("ErrorList")))
                dock->hide();
            QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Вкладками")}));
        });
        Frame().resize(kLaptopScreen);
        Settle();
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Журналы"), journal}));
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), arrangement}));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Новая запись")));
        auto* form = qobject_cast<CxSQLEditForm*>(ActiveView(Frame()));
        QVERIFY(form);
        auto* edit = form->findChild<QWidget*>(field);
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        Type(QStringLiteral("АБ"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(ActiveView(Frame()), form);
        auto* messages = Frame().findChild<QDockWidget*>(QStringLiteral("ErrorList"));
        QVERIFY(messages && messages->isVisible());
        QVERIFY(!messages->findChild<QTextBrowser*>()->toPlainText().isEmpty());

        QWidget* room = Area()->viewport();
        const auto inView = [room](QWidget* w) {
            return w && w->isVisible() &&
                   room->rect().contains(QRect(w->mapTo(room, QPoint(0, 0)), w->size()));
        };
        QWidget* refused = QApplication::focusWidget();
        QVERIFY(refused && form->isAncestorOf(refused));
        QVERIFY2(inView(refused), qPrintable(refused->objectName()));
        QVERIFY(inView(form->OKButton()));
        QVERIFY(inView(form->CancelButton()));
        Answers().Answer(QStringLiteral("Нет"));
        Click(form->CancelButton());
        const QStringList asked = Answers().Take();
        // The daily report's question names what would be lost.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(QStringLiteral("Сохранить изменения?")),
                 qPrintable(asked.first()));
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
    }

    // On the common laptop screen every button and caption of the report
    // windows and of the daily report form shows whole inside the main
    // window: what does not fit scrolls in a pane of its own (whatever is
    // inside one is reached by scrolling), nothing is pushed past the screen.
    void captionsWholeOnLaptopScreen_data() {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("tool"); // a tool-bar button pressed then
        const QString reports = QStringLiteral("Отчеты");
        for (const char* item :
             {"Охват за период", "Итоги по визитам за период", "Отчет за период по материалам",
              "Сводные данные для квартального отчета в Велмар"})
            QTest::newRow(item) << QStringList{reports, QString::fromUtf8(item)} << QString();
        QTest::newRow("daily report")
            << QStringList{QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}
            << QStringLiteral("Новая запись");
    }
    void captionsWholeOnLaptopScreen() {
        QFETCH(QStringList, menu);
        QFETCH(QString, tool);
        const QSize usual = Frame().size();
        const auto restore = qScopeGuard([&] {
            Frame().resize(usual);
            Area()->closeAllSubWindows();
        });
        Frame().resize(kLaptopScreen);
        Settle();
        QVERIFY(TriggerMenu(Frame(), menu));
        if (!tool.isEmpty())
            QVERIFY(TriggerToolBar(Frame(), tool));
        QWidget* view = ActiveView(Frame());
        QVERIFY(view);
        Settle();
        const QRect screen(QPoint(0, 0), kLaptopScreen);
        const auto scrolled = [view](QWidget* w) {
            for (QWidget* up = w->parentWidget(); up && up != view; up = up->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(up))
                    return true;
            return false;
        };
        QStringList cut;
        for (QWidget* w : view->findChildren<QWidget*>()) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            auto* label = qobject_cast<QLabel*>(w);
            const QString text = button ? button->text() : label ? label->text() : QString();
            if (text.isEmpty() || !w->isVisible() || scrolled(w))
                continue;
            const QRect at(w->mapTo(&Frame(), QPoint(0, 0)), w->size());
            const bool narrow = button && (w->width() < w->sizeHint().width() ||
                                           w->height() < w->sizeHint().height());
            if (!screen.contains(at) || narrow)
                cut << text;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestUserPathsWindows)
#include "test_user_paths_windows.moc"
