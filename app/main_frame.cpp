/*
 * Builds the main MDI window. Its title is made from the connection's name and user. A single top
 * tool bar is filled from a static table of groups, and a status bar carries caps, num and scroll
 * indicators. Each caption in the table is translated when its button is made. An item's icon is
 * either an application icon number or the negated number of a framework icon.
 */
#include "main_frame.h"
#include "app/icon_ids.h"

#include "command_ids.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/icons.h"
#include "framework/widgets/report_view/rep_view.h"
#include "framework/widgets/status_bar.h"
#include "rep_menu.h"

#include <QMdiArea>

namespace {
constexpr CxTr Tr("CMainFrame::OnCreate");

// One tool bar button: command id, untranslated caption, icon and a style passed to the item
// unchanged.
struct ItemDef {
    unsigned id;
    const char* caption;
    int icon; // negative: a framework icon number
    int style;
};
struct GroupDef {
    const char* caption;
    int style;
    QList<ItemDef> items;
    bool linkedReports = false; // opens with the button of the reports the menu leaves out
};

// The table is built on the first call and shared by every later call.
const QList<GroupDef>& ToolGroups() {
    static const QList<GroupDef> groups{
        {"Редактирование",
         0,
         {{ID_RECORD_NEW, "Новая запись", IDI_RECORD_NEW, 1},
          {ID_RECORD_EDIT, "Изменить", IDI_RECORD_EDIT, 7},
          {ID_RECORD_COPY, "Копировать", IDI_RECORD_COPY, 7},
          {ID_RECORD_DELETE, "Удалить", IDI_RECORD_DELETE, 7},
          {ID_FOLDER_NEW, "Создать папку", -VARICON_NEWFOLDER, 6},
          {ID_GROUPING, "Группировка", -VARICON_GROUPING, 6},
          {ID_MOVE, "Переместить", -VARICON_MOVE, 6}}},
        {"Справочники", 3, {{ID_DIRECTORIES, "Справочники", IDI_DIRECTORIES, 7}}},
        {"Журналы",
         3,
         {{ID_CLIENTS, "Клиенты проекта", IDI_CLIENTS, 1},
          {ID_DIARY, "Ежедневные формы", IDI_DIARY, 7},
          {ID_TRAININGS, "Тренинги", IDI_TRAINING, 7},
          {ID_SEARCH_PANEL, "Панель поиска", -VARICON_SEARCH, 6}}},
        {"Отчеты",
         3,
         {{CRepView::ID_FILE_PRINT, "Печать", IDI_PRINT, 7},
          {ID_TO_EXCEL, "Передать в Excel", IDI_TO_EXCEL, 7},
          {CRepView::ID_FILE_PRINT_PREVIEW, "Просмотр", IDI_PREVIEW, 7}},
         true},
        {"Сервис\x01Панель инструментов",
         0,
         {{ID_BACKUP, "Резервная копия", IDI_BACKUP, 1},
          {CxMDIFrameWnd::ID_APP_OPTIONS, "Настройки", IDI_SETTINGS, 7},
          {ID_LOCALIZATION, "Перевод текстов", IDI_LOCALIZATION, 7},
          {ID_APP_ABOUT, "Информация", IDI_ABOUT, 7}}},
    };
    return groups;
}
} // namespace

CMainFrame::CxToolBarThis::~CxToolBarThis() = default;

CMainFrame::CMainFrame(QWidget* parent) : CxMDIFrameWnd(parent) {
    setObjectName(QStringLiteral("MainFrame"));
}

// For example, MakeTitle("office", "root") gives "Kelda2 (office/root)".
QString CMainFrame::MakeTitle(const QString& connectionName, const QString& user) {
    return QStringLiteral("Kelda2 (%1/%2)").arg(connectionName, user);
}

bool CMainFrame::OnCreate() {
    if (!CxMDIFrameWnd::OnCreate())
        return false;
    setDockNestingEnabled(true);

    m_wndToolBar = new CxToolBarThis(this);
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar59392"));
    m_wndToolBar->setWindowTitle(Tr("Панель инструментов"));

    // Without a connection or its info, both parts stay empty and the title reads "Kelda2 (/)".
    QString name, user;
    if (g_pBaseSQLConnection)
        if (const SQLConnectXML* info = g_pBaseSQLConnection->GetConnectInfo()) {
            name = info->get_Name();
            user = info->get_User();
        }
    SetFrameTitle(MakeTitle(name, user));

    for (const GroupDef& def : ToolGroups()) {
        // Group and item captions go through Tr under the context "CMainFrame::OnCreate".
        auto* group = new CxToolBarGroup(Tr(def.caption), def.style);
        // The reports group gets an extra "other reports" button first, whose menu lists each
        // linked report by id and caption.
        if (def.linkedReports) {
            auto* others = new CxToolBarItem(0, Tr("Другие отчеты"), IDI_DOCUMENT, 0, 1);
            for (const CLinkedReport& report : LinkedReports())
                others->AddMenuItem(report.id, report.caption);
            group->AddItem(others);
        }
        // A negative icon is negated and resolved through GetVarIcon; for example, -VARICON_SEARCH
        // becomes GetVarIcon(VARICON_SEARCH). Positive numbers pass through as they are.
        for (const ItemDef& item : def.items)
            group->AddItem(new CxToolBarItem(item.id, Tr(item.caption),
                                             item.icon < 0 ? GetVarIcon(-item.icon) : item.icon, 0,
                                             item.style));
        m_wndToolBar->AddToolGroup(group);
    }
    // The tool bar can dock only along the top.
    m_wndToolBar->setAllowedAreas(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    m_wndStatusBar = new CxStatusBar(this);
    setStatusBar(m_wndStatusBar);
    // When the indicators cannot be set, window creation fails and OnCreate returns false.
    if (!m_wndStatusBar->SetIndicators({CxStatusBar::ID_SEPARATOR, CxStatusBar::ID_INDICATOR_CAPS,
                                        CxStatusBar::ID_INDICATOR_NUM,
                                        CxStatusBar::ID_INDICATOR_SCRL}))
        return false;

    // The result is ignored here; CKelda2App::CreateMainFrame calls it again and uses its answer
    // to choose between a plain show and a maximised first start.
    RestoreSizingBars();
    EnableMDITabs(true);
    return true;
}
