/*
 * Runs the directories journal: a tab view whose pages are the shown tabs of DirectoryTabs. The
 * constructor registers the page classes so that AddTabs can create each page by its class name.
 * AddTabs runs when the view first opens and again, through RebuildTabs, whenever settings change.
 */
#include "directories_journal.h"

#include "core/directory_kinds.h"
#include "directories_tabs.h"
#include "framework/core/app/runtime_class.h"
#include "framework/core/translation.h"
#include "framework/widgets/pages/tab.h"

namespace {
// The page classes, so that the tabs can be made by name.
const QList<const QMetaObject*>& TabClasses() {
    // The list includes the material-groups class, which the journal never shows, so that every
    // page class named in DirectoryTabs can be found by name.
    static const QList<const QMetaObject*> classes{
        CJDirectoriesTab_Mat::GetThisClass(),     CJDirectoriesTab_Posh::GetThisClass(),
        CJDirectoriesTab_Drug::GetThisClass(),    CJDirectoriesTab_Training::GetThisClass(),
        CJDirectoriesTab_MatPack::GetThisClass(), CJDirectoriesTab_Soc::GetThisClass(),
        CJDirectoriesTab_Donors::GetThisClass(),  CJDirectoriesTab_MatGroup::GetThisClass(),
    };
    return classes;
}
} // namespace

CJDirectories::CJDirectories(QWidget* parent) : CxTabFormView(parent) {
    SetStateVariableName(QStringLiteral("Directories"));
    for (const QMetaObject* cls : TabClasses())
        CxClassRegistry::Register(cls);
}

QString CJDirectories::GetTitleFormatString() const {
    return CxTr()("Справочники: %s", "msgDirectories");
}

void CJDirectories::AddTabs() {
    // Tabs whose shown flag is false are skipped. CxClassRegistry::Find depends on the
    // registration done in the constructor.
    for (const CxDirectoryTab& tab : DirectoryTabs())
        if (tab.shown)
            Tab()->AddTab(DirectoryTabTitle(tab), CxClassRegistry::Find(tab.pageClass), tab.icon);
}

bool CJDirectories::OnInitialUpdate() {
    AddTabs();
    return CxTabFormView::OnInitialUpdate();
}

void CJDirectories::OnSettingsChanged() {
    // The tabs are rebuilt first and the view is re-titled afterwards, since both titles are
    // translated texts.
    RebuildTabs([this] { AddTabs(); });
    OnInitialSetTitle(GetDocument());
}
