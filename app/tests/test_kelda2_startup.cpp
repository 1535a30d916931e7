// The program starts in-process on a server without its database: it makes
// the database, upgrades it, keeps its settings in `profiles`, puts up the
// main window with its menus and tool bar, and leaves no temporary table and
// no lock behind at exit.
#include "app/kelda2_app.h"
#include "app/main_frame.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/sql/sql_init.h"
#include "framework/core/table/safe_sql.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/sql_connect_dialog.h"
#include "model/config/configuration.h"
#include "model/options/kelda_options.h"
#include "model/tables/table_set.h"
#include "tests/support/test_database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {
// The menu items on the way to a caption path ("Файл/Экспорт/...").
QAction* FindMenuItem(const QList<QAction*>& actions, const QStringList& path) {
    // Walks the path one caption at a time: for {"Файл", "Экспорт", item} it finds the top-level
    // action whose caption, as CxButtonText gives it, equals the first part, then searches that
    // action's submenu with the rest of the path.
    for (QAction* action : actions) {
        // An action whose caption does not match is passed over, as is a match that still has path
        // left but no submenu; later actions on the same level are then still tried.
        if (CxButtonText(action->text()) != path.first())
            continue;
        if (path.size() == 1)
            return action;
        // Once a matching action has a submenu, its result is returned even when it is null, so a
        // later action with the same caption on this level is never searched.
        if (action->menu())
            return FindMenuItem(action->menu()->actions(), path.mid(1));
    }
    // Null when nothing on this level matches; menus() then fails with the path as its message.
    return nullptr;
}

// One entry per action in menu order, with 0 for a separator, so a comparison checks the ids and
// where the separators sit at once: {2204, 0, 2205} means a separator between those two items.
QList<unsigned> ItemIds(QMenu* menu) {
    QList<unsigned> ids;
    for (QAction* action : menu->actions())
        ids << (action->isSeparator() ? 0u : action->data().toUInt());
    return ids;
}
} // namespace

// The slots share one started application: initTestCase starts it, the slots that follow inspect
// what the start left, and the exit slot closes it.
class TestKelda2Startup : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // The test's own handle on the server; its queries do not go through the application's
    // connection.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CKelda2App> m_app;
    // How many times the start asked for a connection; databaseMadeAndUpgraded expects none.
    int m_asked = 0;
    // The report page named after a process that has already ended; the start is expected to
    // delete it.
    QString m_killedPage;
    // The files the start must leave in place: the page of the running copy and the file without a
    // process id.
    QStringList m_temporaryFiles;
    QString m_configPath;
    // Filled by the message answerer set in initTestCase.
    QStringList m_told; // the messages the window showed

    // Goes through the test's connection, so it keeps working after exit has dropped the
    // application's connection.
    QString Scalar(const QString& statement) { return m_db->Scalar(statement); }
    // The value stored in profiles for user root under a settings path; the path is quoted with
    // SafeSQL before it goes into the statement.
    QString Profile(const QString& path) {
        return Scalar(QStringLiteral("SELECT cValue FROM `%1`.profiles WHERE cUser='root' AND "
                                     "cPath=%2")
                          .arg(m_db->Name(), SafeSQL(path)));
    }
    CMainFrame* Frame() const { return m_app->MainFrame(); }

private slots:
    // Everything the start reads is prepared before InitInstance runs: environment, remembered
    // connection, temporary files, the cut-short configuration and the message answerer.
    void initTestCase() {
        // The configuration and settings files of this run stay in a folder
        // of its own (other runs on the machine keep theirs).
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toLocal8Bit());
        SetSQLConnectMemoryFile(m_dir->filePath(QStringLiteral("connection.conf")));
        // Any question about the connection is counted, logged with its reason and answered with a
        // refusal, so an unexpected question ends the start instead of waiting for input.
        SetSQLConnectAsk([this](SQLConnectXML&, const QString& reason) {
            ++m_asked;
            qWarning().noquote() << "asked:" << reason;
            return false;
        });
        // A server without the program's database; the remembered connection
        // names it.
        m_db = std::make_unique<TestDatabase>(QStringLiteral("shell"));
        // Dropping the database the helper just made leaves the server without it, so the start
        // has to create it.
        m_db->Exec(QStringLiteral("DROP DATABASE `%1`").arg(m_db->Name()));
        // Writes the connection into the same file SetSQLConnectMemoryFile points at, so the start
        // reads these values: the local server through the test server's socket, as root, on the
        // dropped database.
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

        // Report pages in the temporary folder: one a killed copy left, one of
        // a running copy (this process stands for it), and a file not of ours.
        const QString temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        // QDir::tempPath() follows TMPDIR on Unix, so the application and
        // killedCopiesPagesGoAtTheStart both look in this folder.
        qputenv("TMPDIR", QFile::encodeName(temp));
        // A process that is started and waited for gives an id that no longer runs.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 killed = gone.processId();
        QVERIFY(gone.waitForFinished());
        // The dead process's id goes into the page name, while the kept page carries this
        // process's id; the notes file has no id in its name.
        m_killedPage = QStringLiteral("kelda-report-%1-a1B2c3.html").arg(killed);
        m_temporaryFiles = {
            QStringLiteral("kelda-report-%1-a1B2c3.html").arg(QCoreApplication::applicationPid()),
            QStringLiteral("kelda-report-notes.html")};
        // All three pages get the same content.
        for (const QString& name : m_temporaryFiles + QStringList{m_killedPage}) {
            QFile page(QDir(temp).filePath(name));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("<p>client A-1</p>");
        }

        // The configuration file was cut short by an earlier run.
        m_app = std::make_unique<CKelda2App>();
        m_configPath = xCfgBase2::DefaultConfigPath();
        QVERIFY(QDir().mkpath(QFileInfo(m_configPath).absolutePath()));
        // QFile::copy does not overwrite, so this copy only succeeds if the fresh folder holds no
        // configuration yet.
        QVERIFY(QFile::copy(QStringLiteral(KELDA_CONFIG_FIXTURES "/truncated_config.xml"),
                            m_configPath));
        // Every message text is recorded and answered with OK, so no dialog waits during the run.
        SetMessageAnswerer([this](CxAskKind, const QString& text) {
            m_told << text;
            return IDOK;
        });
        // Registered before InitInstance so that the start can create and upgrade the database.
        RegisterDBUpdater(&SchemaUpdater());
        // On failure the error messages the application gathered become the failure text.
        QVERIFY2(m_app->InitInstance(), qPrintable(CTarvikApp::TakeErrorMessages()));
        QVERIFY(Frame());
    }

    // The damaged configuration went aside and the defaults took its place:
    // the main window says so in a message, with where the file went.
    void damagedConfigurationTold() {
        // Waits while processing events for the message about the damaged file, which need not be
        // out yet when InitInstance returns.
        QTRY_VERIFY(!m_told.filter(QStringLiteral(".damaged-")).isEmpty());
        // Exactly one copy named config.xml.damaged-* must sit beside the configuration path.
        const QStringList aside =
            QFileInfo(m_configPath).dir().entryList({QStringLiteral("config.xml.damaged-*")});
        QCOMPARE(aside.size(), 1);
        const QString told = m_told.filter(QStringLiteral(".damaged-")).value(0);
        // The message must name that copy by its full path in native separators.
        QVERIFY2(told.contains(QDir::toNativeSeparators(
                     QFileInfo(m_configPath).dir().filePath(aside.first()))),
                 qPrintable(m_told.join(u'\n')));
        // The message must also say the default configuration is used.
        QVERIFY2(told.contains(QStringLiteral("конфигурация по умолчанию")), qPrintable(told));
        // The default configuration must be loaded with at least one entry in this list.
        QVERIFY(CurrentConfiguration()->GetCurrentLanguage()->Donors.GetCount_sEnum2() > 0);
    }

    void killedCopiesPagesGoAtTheStart() {
        // The dead copy's page is gone, while the running copy's page and the foreign file remain.
        QStringList files = QDir(QDir::tempPath()).entryList({QStringLiteral("kelda-*")});
        QVERIFY(!files.contains(m_killedPage));
        for (const QString& name : std::as_const(m_temporaryFiles))
            QVERIFY2(files.contains(name), qPrintable(name));
    }

    // The status bar says the connection is encrypted (the test server
    // offers it on its socket too).
    void encryptionShown() {
        // The pane is looked up by its object name and must be shown; its tooltip carries the
        // cipher the connection reports.
        auto* pane = Frame()->findChild<QLabel*>(QStringLiteral("Encryption"));
        QVERIFY(pane);
        QVERIFY(pane->isVisible());
        QCOMPARE(pane->text(), QStringLiteral("Соединение зашифровано"));
        QVERIFY(pane->toolTip().contains(g_pBaseSQLConnection->Cipher()));
    }

    void databaseMadeAndUpgraded() {
        // The start went through without asking, and the database reached the version stored in
        // dbsettings.
        QCOMPARE(m_asked, 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT cValue FROM `%1`.dbsettings WHERE "
                                       "cVariable='DatabaseVersion'")
                            .arg(m_db->Name())),
                 QStringLiteral("486"));
        // After the start, settings go through the SQL-backed profile manager rather than the
        // plain one.
        QVERIFY(dynamic_cast<CxSQLProfileManager*>(CTarvikApp::GetProfileManager()));
        QVERIFY(g_pBaseSQLConnection && g_pBaseSQLConnection->IsConnected());
        // The configuration is loaded, its towns are in the database, and the
        // table set stands.
        QVERIFY(CTarvikApp::GetConfig());
        // The configuration's towns are written to the database during the start.
        QVERIFY(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.towns").arg(m_db->Name())).toInt() >
            0);
        QVERIFY(!KeldaTables().isEmpty());
        QVERIFY(g_pDailyReportTable.GetPtr());
    }

    void settingsLandInProfiles() {
        // The starting values are checked first, so the changes below are seen both in profiles
        // and when read back.
        QCOMPARE(g_pOption_ClientData->m_MinAge.Get(), 10);
        QCOMPARE(COption_Diary::GetLastPlace(), -1);
        QVERIFY(g_pOption_ClientData->m_MinAge.Set(12));
        // SetLastPlace returns the value it stored.
        QCOMPARE(COption_Diary::SetLastPlace(5), 5);
        QVERIFY(g_pOption_RepParam->m_ClipClientCode.Set(1));
        // Each setting is stored under its backslash path for user root.
        QCOMPARE(Profile(QStringLiteral("Options\\Kelda\\ClientData\\MinAge")),
                 QStringLiteral("12"));
        QCOMPARE(Profile(QStringLiteral("AppState\\LastState\\LastPlace")), QStringLiteral("5"));
        QCOMPARE(Profile(QStringLiteral("Options\\Kelda\\RepParam\\ClipClientCode")),
                 QStringLiteral("1"));
        QCOMPARE(g_pOption_ClientData->m_MinAge.Get(), 12);
        QCOMPARE(COption_Diary::GetLastPlace(), 5);
    }

    // The start page opens with the main window, and its title follows the
    // frame's: the product, then the connection (named after its database)
    // and the user.
    void title() {
        // The title carries the database name and user, and the one sub-window is the start page.
        QCOMPARE(Frame()->windowTitle(),
                 QStringLiteral("Kelda2 (%1/root) - Главное окно").arg(m_db->Name()));
        QCOMPARE(Frame()->MDIArea()->subWindowList().size(), 1);
    }

    // Each row gives a menu path, the command id kept in the item's data, and whether the item is
    // enabled.
    void menus_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("id");
        QTest::addColumn<bool>("enabled");
        const auto row = [](const char* path, uint id, bool enabled) {
            QTest::newRow(path) << QString::fromUtf8(path) << id << enabled;
        };
        row("Файл/Главное окно", 1651, true);
        row("Файл/Экспорт/Экспорт данных в формате CSV", 1792, true);
        row("Файл/Передать в MS Excel", 1255, false);
        row("Файл/Настройки печати", 57606, true);
        row("Файл/Закрыть окно", 57602, true);
        row("Файл/Выход из программы", 57665, true);
        row("Вид/Панель инструментов", 59392, true);
        row("Вид/Строка состояния", 59393, true);
        row("Вид/Сообщения", 59394, true);
        row("Справочники/Раздаточные материалы и услуги", 3403, true);
        row("Справочники/Пункты предоставления услуг", 3210, true);
        row("Справочники/Наркотические вещества", 3212, true);
        row("Справочники/Типы мероприятий (тренинги, занятия)", 3216, true);
        row("Справочники/Пакет услуг", 3218, true);
        row("Справочники/Персонал проекта", 3220, true);
        row("Справочники/Источники финансирования", 3223, true);
        row("Справочники/Организации", 1681, true);
        row("Журналы/Карточки клиентов", 1260, true);
        row("Журналы/Ежедневные учетные формы", 1256, true);
        row("Журналы/Проведенные тренинги", 1257, true);
        row("Отчеты/Отчет за период по материалам", 2204, true);
        row("Отчеты/Отчет за период по консультациям и перенаправлениям", 2205, true);
        row("Отчеты/Отчет по проведенным тренингам", 1031, true);
        row("Отчеты/Охват за период", 3324, true);
        row("Отчеты/Распределение визитов", 1648, true);
        row("Отчеты/Итоги по визитам за период", 1757, true);
        row("Отчеты/Сводные данные для квартального отчета в Велмар", 3279, true);
        row("Услуги/Обмен данными/Передача данных", 1646, true);
        row("Услуги/Обмен данными/Прием данных", 1647, true);
        row("Услуги/Обмен данными/Сравнение данных загрузок", 3229, true);
        row("Услуги/Обмен данными/Выгрузка в dbf формате", 3237, true);
        row("Услуги/Создать резервную копию", 2117, true);
        row("Услуги/Обслуживание базы данных/Восстановление из резевной копии", 1661, true);
        row("Услуги/Обслуживание базы данных/Оптимизация базы данных", 1687, true);
        row("Услуги/Обслуживание базы данных/Объединение организаций", 3431, true);
        row("Услуги/Обслуживание базы данных/Тестирование базы данных", 1840, true);
        row("Услуги/Ведомости/Сформировать трафарет для MS Excel", 1744, true);
        row("Услуги/Ведомости/Загрузить ведомости", 1745, true);
        row("Услуги/Параметры программы", 1881, true);
        row("Услуги/Установка конфигурации", 2076, false);
        row("Окно/Вкладками", 57654, true);
        row("Окно/Окнами", 57655, true);
        row("Окно/Каскадом", 57650, true);
        row("Окно/Разместить вертикально", 57652, true);
        row("Окно/Разместить горизонтально", 57651, true);
        // No window is an icon yet.
        row("Окно/Разместить значки", 57649, false);
        row("Помощь/О программе", 57664, true);
    }
    void menus() {
        QFETCH(QString, path);
        QFETCH(uint, id);
        QFETCH(bool, enabled);
        // Command states are brought up to date before they are read.
        Frame()->UpdateCommandUI();
        QAction* item = FindMenuItem(Frame()->menuBar()->actions(), path.split(u'/'));
        QVERIFY2(item, qPrintable(path));
        QCOMPARE(item->data().toUInt(), id);
        QCOMPARE(item->isEnabled(), enabled);
    }

    // The top menus must appear in exactly this order; the reports have a separator between each
    // pair of items, and the directories have one before the last item.
    void menuShape() {
        const QStringList tops{"Файл",   "Вид",    "Справочники", "Журналы",
                               "Отчеты", "Услуги", "Окно",        "Помощь"};
        QStringList shown;
        for (QAction* action : Frame()->menuBar()->actions())
            shown << CxButtonText(action->text());
        QCOMPARE(shown, tops);
        QAction* reports = FindMenuItem(Frame()->menuBar()->actions(), {"Отчеты"});
        QCOMPARE(ItemIds(reports->menu()),
                 (QList<unsigned>{2204, 0, 2205, 0, 1031, 0, 3324, 0, 1648, 0, 1757, 0, 3279}));
        QAction* dirs = FindMenuItem(Frame()->menuBar()->actions(), {"Справочники"});
        QCOMPARE(ItemIds(dirs->menu()),
                 (QList<unsigned>{3403, 3210, 3212, 3216, 3218, 3220, 3223, 0, 1681}));
        QAction* exitItem =
            FindMenuItem(Frame()->menuBar()->actions(), {"Файл", "Выход из программы"});
        QCOMPARE(exitItem->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
        QAction* exportItem = FindMenuItem(Frame()->menuBar()->actions(),
                                           {"Услуги", "Обмен данными", "Передача данных"});
        QCOMPARE(exportItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    }

    // The journals' group ends with the search panel's switch: no menu item
    // reaches the panel, so the tool bar does. The report group opens with
    // the drop-down of the reports the menu leaves out (the button itself
    // sends nothing).
    void toolBar() {
        // The buttons in order as id and caption; the drop-down has id 0.
        const QList<std::pair<uint, QString>> expected{
            {2056, "Новая запись"},     {2055, "Изменить"},        {2058, "Копировать"},
            {2057, "Удалить"},          {2030, "Создать папку"},   {2033, "Группировка"},
            {2035, "Переместить"},      {1261, "Справочники"},     {1260, "Клиенты проекта"},
            {1256, "Ежедневные формы"}, {1257, "Тренинги"},        {2046, "Панель поиска"},
            {0, "Другие отчеты"},       {57607, "Печать"},         {2060, "Передать в Excel"},
            {57609, "Просмотр"},        {2117, "Резервная копия"}, {1881, "Настройки"},
            {1597, "Перевод текстов"},  {57664, "Информация"}};
        QList<std::pair<uint, QString>> shown;
        int separators = 0;
        // Separators are counted apart, and every button must have an icon.
        for (QAction* action : Frame()->ToolBar()->actions()) {
            if (action->isSeparator()) {
                ++separators;
                continue;
            }
            shown.append({action->data().toUInt(), action->text()});
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        }
        QCOMPARE(shown, expected);
        QCOMPARE(separators, 4);
        QList<uint> linked;
        // Collects the ids of the items of every button that has a menu, in order; only the
        // drop-down is expected to have one.
        for (QAction* action : Frame()->ToolBar()->actions())
            if (action->menu())
                for (QAction* item : action->menu()->actions())
                    linked << item->data().toUInt();
        QCOMPARE(linked, (QList<uint>{1115, 1029, 1030, 3266, 3313, 1650}));
        // The bar sits at the top, and the central widget is the MDI area in tabbed view.
        QCOMPARE(Frame()->toolBarArea(Frame()->ToolBar()), Qt::TopToolBarArea);
        QVERIFY(qobject_cast<QMdiArea*>(Frame()->centralWidget()));
        QCOMPARE(Frame()->MDIArea()->viewMode(), QMdiArea::TabbedView);
    }

    // Runs last: the end of the run.
    void exitLeavesNoTemporaryTableAndNoLock() {
        // A temporary table registered now must be the only one the application lists.
        const QString temp = m_app->RegisterTemporaryTable(
            QStringLiteral("$$$!CREATE TEMPORARY TABLE $$$ (ROWID INT)"));
        QVERIFY(!temp.isEmpty());
        QCOMPARE(m_app->GetTemporaryTables(), QStringList{temp});
        // The connection takes the lock, and its id is noted so the server-side check can tell
        // whether that connection still holds it.
        QVERIFY(g_pBaseSQLConnection->Lock(5));
        CxResult id = g_pBaseSQLConnection->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(id.FetchRow());
        const QString connection = id.SFieldValue(0);
        QVERIFY(!connection.isEmpty());

        // Closing the main window writes its state to profiles before ExitInstance runs.
        Frame()->close();
        QVERIFY(!Profile(QStringLiteral("Settings\\MainFrame\\State")).isEmpty());
        m_app->ExitInstance();

        // Exit drops the global connection and forgets the temporary tables.
        QVERIFY(!g_pBaseSQLConnection);
        QVERIFY(m_app->GetTemporaryTables().isEmpty());
        // The closing connection gives the lock back itself, so it is free
        // when exit returns (not only once the server has ended the session).
        QCOMPARE(Scalar(QStringLiteral("SELECT IFNULL(IS_USED_LOCK(%1),0)=%2")
                            .arg(QLatin1String(CxMySQL::kLockNameSQL), connection)),
                 QStringLiteral("0"));
    }

    // The application and both hooks are cleared so nothing set by this run lasts past it.
    void cleanupTestCase() {
        m_app.reset();
        SetSQLConnectAsk({});
        SetMessageAnswerer({});
    }
};

QTEST_MAIN(TestKelda2Startup)
#include "test_kelda2_startup.moc"
