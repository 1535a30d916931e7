/*
 * A view whose body is one CxTab. The window title follows the current tab, focus follows the
 * tab's page, and the view's commands go first to that page. Opening arguments and stored state
 * both name a tab by its page class name, which FindTabByClass resolves to the first tab of that
 * class. RebuildTabs and StoreState touch only pages that have already been made, since they ask
 * CxTab with create false.
 */
#include "tab_form_view.h"

#include "framework/core/documents/document.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "tab.h"

#include <QHash>
#include <QVBoxLayout>

CxTabFormView::CxTabFormView(QWidget* parent) : CxFormView(parent), m_tab(new CxTab(this)) {
    m_tab->setObjectName(QStringLiteral("tabs"));
    Body()->addWidget(m_tab, 1);
    // CxTab's own currentChanged slot was connected in its constructor, before these, so it runs
    // first and has made the page by the time the focus proxy asks for it.
    connect(m_tab, &QTabWidget::currentChanged, this, &CxTabFormView::UpdateTitle);
    // The keys given to the window go to the list of the tab shown.
    connect(m_tab, &QTabWidget::currentChanged, this,
            [this](int index) { setFocusProxy(m_tab->GetTabWindow(index, false)); });
}

// An empty format makes UpdateTitle keep the current window title.
QString CxTabFormView::GetTitleFormatString() const {
    return QString();
}

void CxTabFormView::OnInitialSetTitle(CxDocument*) {
    UpdateTitle();
}

void CxTabFormView::UpdateTitle() {
    const QString format = GetTitleFormatString();
    const int current = m_tab->currentIndex();
    const QString tab = current >= 0 ? m_tab->tabText(current) : QString();
    // Every "%s" is replaced: the format "Справочники: %s" with the tab "Banks" gives
    // "Справочники: Banks".
    const QString title =
        format.isEmpty() ? windowTitle() : QString(format).replace(QStringLiteral("%s"), tab);
    setWindowTitle(title);
    if (GetDocument())
        GetDocument()->SetTitle(title);
}

void CxTabFormView::OnOpenArguments(const QStringList& arguments) {
    if (arguments.isEmpty())
        return;
    const int index = m_tab->FindTabByClass(arguments.first());
    if (index < 0)
        return;
    m_tab->SetCurSel(index);
    if (arguments.size() < 2)
        return;
    bool ok = false;
    // A second argument that is not a number still leaves the named tab selected; only the row
    // choice is skipped.
    const qint64 key = arguments[1].toLongLong(&ok);
    if (auto* list = qobject_cast<CxSQLListCtrl*>(m_tab->GetTabWindow(index)); list && ok)
        list->SelectKey(key);
}

void CxTabFormView::RebuildTabs(const std::function<void()>& addTabs) {
    // The current tab and each made list's place are taken before the tabs go. Places are keyed by
    // class name, so of two tabs with the same class only the later one's place is kept, and it is
    // restored into the first such tab.
    const QMetaObject* current = m_tab->GetTabClass(m_tab->GetCurSel());
    QHash<QString, CxSQLListCtrl::Place> places;
    for (int i = 0; i < m_tab->GetCount(); ++i) {
        const QMetaObject* cls = m_tab->GetTabClass(i);
        if (auto* list = qobject_cast<CxSQLListCtrl*>(m_tab->GetTabWindow(i, false)); list && cls)
            places.insert(QString::fromLatin1(cls->className()), list->CurrentPlace());
    }
    // Always removes index 0 until none remain, so indices never shift under the loop.
    while (m_tab->GetCount() != 0)
        m_tab->RemoveTab(0);
    addTabs();
    if (current)
        if (const int index = m_tab->FindTabByClass(QString::fromLatin1(current->className()));
            index >= 0)
            m_tab->SetCurSel(index);
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        if (const int index = m_tab->FindTabByClass(it.key()); index >= 0)
            if (auto* list = qobject_cast<CxSQLListCtrl*>(m_tab->GetTabWindow(index)))
                list->GoTo(it.value());
}

bool CxTabFormView::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    // Only a page that already exists and is a CxCmdTarget is asked. If it does not handle the
    // command, the view's own handling decides.
    if (auto* target = dynamic_cast<CxCmdTarget*>(m_tab->GetTabWindow(m_tab->GetCurSel(), false)))
        if (target->OnCmdMsg(id, &ui))
            return true;
    return CxFormView::CanProcessCommand(id, ui);
}

bool CxTabFormView::ProcessCommand(unsigned id) {
    if (auto* target = dynamic_cast<CxCmdTarget*>(m_tab->GetTabWindow(m_tab->GetCurSel(), false)))
        if (target->OnCmdMsg(id, nullptr))
            return true;
    return CxFormView::ProcessCommand(id);
}

void CxTabFormView::StoreState() {
    CxFormView::StoreState();
    // Without a state name only the base state is stored; the tab and the lists are left as they
    // are.
    if (GetStateVariableName().isEmpty())
        return;
    const QMetaObject* cls = m_tab->GetTabClass(m_tab->GetCurSel());
    CTarvikApp::WriteProfileString(StateSection(), QStringLiteral("Tab"),
                                   cls ? QString::fromLatin1(cls->className()) : QString());
    for (int i = 0; i < m_tab->GetCount(); ++i)
        if (auto* list = qobject_cast<CxSQLListCtrl*>(m_tab->GetTabWindow(i, false)))
            list->StoreState();
}

void CxTabFormView::RestoreState() {
    CxFormView::RestoreState();
    if (GetStateVariableName().isEmpty())
        return;
    // An unknown or empty class name gives -1, which leaves the current tab as it was.
    const int index =
        m_tab->FindTabByClass(CTarvikApp::GetProfileString(StateSection(), QStringLiteral("Tab")));
    if (index >= 0)
        m_tab->SetCurSel(index);
}
