/*
 * Shows the project's clients as a paged SQL list with folders, under a field that narrows the
 * list to codes beginning with the typed text. The constructor builds the layout and the wiring.
 * OnInitialUpdate then registers the journal's columns and the shared code filter with the list,
 * and runs the base form's update only after the list is finished. Typing calls SetCodeFilter,
 * which rewrites the filter and reloads the current folder, while Down or Enter in the field moves
 * focus into the list through GoToList. Commands and saved state go to the list as well as to the
 * base form.
 */
#include "clients_journal.h"

#include "client_card.h"
#include "framework/core/translation.h"

#include "clients/core/client_journal_query.h"
#include "framework/core/documents/document.h"
#include "framework/core/lists/sql_auto_complete.h"
#include "framework/widgets/mnemonics.h"
#include "model/tables/table_set.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

CJClients::CJClients(QWidget* parent)
    : CxFormView(parent), m_list(new CxSQLListCtrlEditThis(this)), m_find(new QLineEdit(this)) {
    setFocusProxy(m_list);
    CDClients::RegisterClasses();
    SetStateVariableName(QStringLiteral("Clients"));
    m_list->setObjectName(QStringLiteral("clientsList"));
    m_list->SetStateVariableName(QStringLiteral("ClientsLst"));
    m_find->setObjectName(QStringLiteral("codeFilter"));
    m_find->setClearButtonEnabled(true);
    m_find->setPlaceholderText(CxTr()("начало кода клиента", "CJClients"));
    // Wide enough for its hint and the clear button: the hint tells what to type.
    m_find->setMinimumWidth(m_find->fontMetrics().horizontalAdvance(m_find->placeholderText()) +
                            m_find->fontMetrics().height() * 3);
    auto* bar = new QHBoxLayout;
    // Alt and its letter put the keys in the field.
    auto* findLabel = new QLabel(CxTr()("Найти код:", "CJClients"), this);
    findLabel->setBuddy(m_find);
    bar->addWidget(findLabel);
    bar->addWidget(m_find);
    bar->addStretch(1);
    Body()->addLayout(bar);
    Body()->addWidget(m_list, 1);
    connect(m_find, &QLineEdit::textChanged, this, &CJClients::SetCodeFilter);
    // The form watches the field's keys in eventFilter, so that Down and Enter can leave the field
    // for the list.
    m_find->installEventFilter(this);
    // A code is looked for in every folder below the one shown.
    m_filter.SetSearch(true);
}

bool CJClients::OnInitialUpdate() {
    CxTable_ClientJournal* journal = CClientJournalQuery::Table();
    if (!journal)
        return false;
    CxTable_ClientData* c = g_pClientDataTable;
    m_list->Begin(journal, QStringLiteral("CJClients"));
    const QList<CxField*>& fields = journal->JournalFields();
    // The key and the code, the code in its colour, then the folders and the
    // other columns.
    m_list->RegisterField(fields[0]);
    m_list->RegisterField(fields[1]);
    // The code column gets its colour only if the list finds the column that was just registered.
    if (CxColumnData* code = m_list->FindSColumnData(fields[1]))
        code->SetColor(0xFF0000);
    // Folders are built from the client table's code, folder flag and group fields, as they map
    // into the journal.
    m_list->EnableFolders(journal->ClientField(c->m_cClientCode),
                          journal->ClientField(c->m_bIsFolder),
                          journal->ClientField(c->m_nGroupID));
    for (int i = 2; i < fields.size(); ++i)
        m_list->RegisterField(fields[i]);
    m_list->AddFilter(&m_filter);
    m_list->SetDXEditorClass(CDClients::GetThisClass());
    // The base form's update and the mnemonics run only after the list has been finished without
    // error.
    if (!m_list->End())
        return false;
    if (!CxFormView::OnInitialUpdate())
        return false;
    CxMnemonics::Assign(this);
    return true;
}

void CJClients::SetCodeFilter(const QString& prefix) {
    // The previous prefix is dropped first, so each call leaves at most one code condition in the
    // filter. A blank or spaces-only text leaves none, and every client is shown.
    m_filter.ClearFilter();
    const QString text = prefix.trimmed();
    if (!text.isEmpty())
        m_filter.AddSQLFilter(QStringLiteral("{TABLE}.cClientCode LIKE ") +
                              CSQLAutoComplete::LikePrefix(text));
    // Back to the first page of the rows that pass.
    m_list->Model()->SetFolder(m_list->Model()->CurrentFolder());
}

bool CJClients::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad bit is masked out, so Enter and the arrow on the keypad count as plain keys.
        // With Shift, Ctrl or Alt held, the key is left to the field.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return ||
                      key->key() == Qt::Key_Enter)) {
            GoToList();
            return true;
        }
    }
    return CxFormView::eventFilter(watched, event);
}

void CJClients::GoToList() {
    QTableView* view = m_list->View();
    CxSQLListModel* model = m_list->Model();
    const QModelIndex current = view->currentIndex();
    // A valid client row stays current. Only a missing row or a folder row is replaced, by the
    // first loaded row that is not a folder. If there is none, the current row stays as it was and
    // focus still moves.
    if (!current.isValid() || model->IsFolderRow(current.row())) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->IsFolderRow(row)) {
                view->setCurrentIndex(model->index(row, 0));
                view->scrollTo(view->currentIndex());
                break;
            }
    }
    view->setFocus(Qt::OtherFocusReason);
}

void CJClients::OnInitialSetTitle(CxDocument* document) {
    if (document)
        document->SetTitle(CxTr()("Клиенты проекта", "CJClients::OnInitialSetTitle"));
}

void CJClients::OnOpenArguments(const QStringList& arguments) {
    bool ok = false;
    // A missing first argument gives an empty string, which fails the conversion. Zero and
    // negative keys are ignored as well, so nothing is selected.
    const qint64 key = arguments.value(0).toLongLong(&ok);
    if (ok && key > 0)
        m_list->SelectKey(key);
}

bool CJClients::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    return m_list->CanProcessCommand(id, ui) || CxFormView::CanProcessCommand(id, ui);
}

bool CJClients::ProcessCommand(unsigned id) {
    // The list runs its own commands, and only while they are enabled.
    return m_list->OnCmdMsg(id, nullptr) || CxFormView::ProcessCommand(id);
}

void CJClients::StoreState() {
    CxFormView::StoreState();
    m_list->StoreState();
}

void CJClients::RestoreState() {
    CxFormView::RestoreState();
    m_list->RestoreState();
}
