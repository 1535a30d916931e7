#include "sql_edit_form.h"

#include "date_edit.h"
#include "framework/core/documents/document.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/mnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr CxTr Tr;

// Where a form's fields stand: at the form's own size when the window has
// the room, scrolling when the window is smaller (a laptop's screen, the
// «Сообщения» list below the form), so OK and Отмена below it stay in view.
class CxFieldsArea : public QScrollArea {
public:
    explicit CxFieldsArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // Tab goes from field to field, never to the area around them.
        setFocusPolicy(Qt::NoFocus);
        // A field the keys or the program move to comes into view; one the
        // mouse picks stays where the user aims, nothing moves under it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget() && widget()->isAncestorOf(now) &&
                QApplication::mouseButtons() == Qt::NoButton)
                BringIntoView(now);
        });
    }
    // Tab and Shift+Tab come up here from the fields: the area's own answer
    // scrolls a field that is in view already when it stands near an edge.
    bool focusNextPrevChild(bool next) override {
        if (!QWidget::focusNextPrevChild(next))
            return false;
        if (QWidget* focus = focusWidget())
            BringIntoView(focus);
        return true;
    }
    // A field wholly in view stays where it is; one that is not is scrolled
    // into view by no more than it takes: the form does not jump as the
    // keys go from field to field.
    void BringIntoView(QWidget* field) { ensureWidgetVisible(field, 0, 0); }
    // The window opens at the form's full size: the scroll area's own hint
    // would cut a tall form short on any screen.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};
// Forms asking, as their window closes, whether to save first.
int g_closeQuestions = 0;
} // namespace

CxSQLEditForm::CxSQLEditForm(QWidget* parent) : CxFormView(parent) {
    QWidget* fields = Body()->parentWidget();
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    auto* area = new CxFieldsArea(this);
    area->setObjectName(QStringLiteral("fieldsArea"));
    delete outer->replaceWidget(fields, area);
    area->setWidget(fields);
    outer->setStretchFactor(area, 1);
    auto* buttons = new QHBoxLayout;
    const QMargins around = Body()->contentsMargins();
    buttons->setContentsMargins(around.left(), 0, around.right(), around.bottom());
    buttons->addStretch(1);
    m_ok = new QPushButton(Tr(QStringLiteral("ОК"), "CxSQLEditForm"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(Tr(QStringLiteral("Отмена"), "CxSQLEditForm"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Enter and Escape are OK and Cancel: the two need no letter.
    for (QPushButton* button : {m_ok, m_cancel})
        button->setProperty("cxNoMnemonic", true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CxSQLEditForm::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CxSQLEditForm::OnCancel);
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &CxSQLEditForm::PostOK);
}

CxSQLEditForm::~CxSQLEditForm() = default;

QString CxSQLEditForm::GetTitleField() const {
    CxTable* table = GetDXTable();
    const CxField* name = table ? table->GetNameField() : nullptr;
    return name ? table->GetSQLTable() + u'.' + name->GetColumn() : QString();
}

bool CxSQLEditForm::OnInitialUpdate() {
    auto* document = qobject_cast<CxSQLDocument*>(GetDocument());
    CxTable* table = GetDXTable();
    if (!document || !table)
        return false;
    std::unique_ptr<CDXRecordSQL> record = document->TakeRecord();
    const int mode = document->GetEditMode() ? document->GetEditMode() : EA_NEW;
    // The fingerprint comes before the rows are read: a change in between
    // makes the save refuse rather than overwrite it unseen.
    if (mode != EA_NEW &&
        !TakeGuard(record ? record->GetSQL() : g_pBaseSQLConnection.get(), document->GetKey()))
        return false;
    m_guardTaken = mode != EA_NEW;
    if (!record)
        record = AllocateSQLDXRecord(table->GetSQLTable(), mode == EA_NEW ? -1 : document->GetKey(),
                                     mode == EA_NEW ? 0 : 1);
    if (!record) {
        CxMessage(this, CxMessageIcon::Warning,
                  Tr(QStringLiteral("Запись не найдена: возможно, ее удалили."), "msgRecordGone"));
        return false;
    }
    if (!LoadRecord(std::move(record), mode) || !CxFormView::OnInitialUpdate())
        return false;
    PrepareKeyboard();
    return true;
}

void CxSQLEditForm::PrepareKeyboard() {
    // The buttons were made before the fields: Tab reaches them last.
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w != this && isAncestorOf(w); w = w->nextInFocusChain())
        if (w != m_ok && w != m_cancel)
            last = w;
    if (last) {
        setTabOrder(last, m_ok);
        setTabOrder(m_ok, m_cancel);
    }
    CxMnemonics::Assign(this);
    // A field the form gave the keys to as it loaded keeps them.
    if (QWidget* focus = QApplication::focusWidget();
        focus && isAncestorOf(focus) && IsField(focus)) {
        m_keysHome = focus;
        return;
    }
    // As Tab puts it there: a text the field holds is chosen, so what the
    // user types replaces it.
    m_keysHome = FirstField();
    if (m_keysHome)
        m_keysHome->setFocus(Qt::TabFocusReason);
}

QWidget* CxSQLEditForm::KeysHome() const {
    // A field that has the keys keeps them (one the opener chose: the row
    // of the client a report was opened for); ОК or a page's tab does not.
    if (QWidget* focus = QApplication::focusWidget();
        focus && isAncestorOf(focus) && IsField(focus))
        return focus;
    if (m_keysHome && m_keysHome->isVisible() && m_keysHome->isEnabled())
        return m_keysHome;
    return FirstField();
}

bool CxSQLEditForm::IsField(QWidget* widget) const {
    // A tab widget gives its keys to its tabs, which are no field, nor are
    // the tabs' scroll buttons.
    QWidget* target = widget;
    while (target->focusProxy())
        target = target->focusProxy();
    if (target == m_ok || target == m_cancel)
        return false;
    for (QWidget* w = target; w && w != this; w = w->parentWidget())
        if (qobject_cast<QTabBar*>(w))
            return false;
    return true;
}

QWidget* CxSQLEditForm::FirstField() const {
    // Pages made later stand in the window's chain after other windows'
    // widgets: the whole chain is gone through.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this) && IsField(w))
            return w;
    return nullptr;
}

void CxSQLEditForm::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        QMetaObject::invokeMethod(
            this,
            [this, back = QPointer<QWidget>(QApplication::focusWidget())] {
                // As a click on «Отмена»: the field left first settles what
                // it holds (a date typed), so the question sees it.
                m_cancel->setFocus(Qt::OtherFocusReason);
                OnCancel();
                // The form stays: the keys go back where they were.
                if (back && isVisible())
                    back->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return;
    }
    if (!plain || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        CxFormView::keyPressEvent(event);
        return;
    }
    // A field that did not take the Enter: the key comes up to the form.
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QTextEdit*>(w)) {
            event->ignore();
            return;
        }
    if (auto* button = qobject_cast<QAbstractButton*>(focus); button && !button->isCheckable()) {
        button->click();
        return;
    }
    PostOK();
}

void CxSQLEditForm::PostOK() {
    if (m_okPosted)
        return;
    m_okPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_okPosted = false;
            OnOK();
        },
        Qt::QueuedConnection);
}

bool CxSQLEditForm::LoadRecord(std::unique_ptr<CDXRecordSQL> record, int mode) {
    const bool guarded = m_guardTaken;
    m_guardTaken = false;
    if (!guarded) {
        m_guard.Clear();
        if (mode != EA_NEW && record && !TakeGuard(record->GetSQL(), record->GetKey()))
            return false;
    }
    SetDXRecord(std::move(record), mode);
    m_loading = true;
    const bool loaded = UpdateData(false);
    m_loading = false;
    WatchChanges(this);
    m_modified = false;
    UpdateTitle();
    return loaded;
}

void CxSQLEditForm::WatchChanges(QWidget* root) {
    const auto changed = [this] {
        if (!m_loading)
            m_modified = true;
    };
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (!e->property("cxWatched").toBool()) {
            e->setProperty("cxWatched", true);
            connect(e, &QLineEdit::textEdited, this, changed);
            // Enter in a line edit is OK (after the edit has had the key),
            // except the Enter that chose from a completion list. The edit
            // hears that Enter before its list takes it: the list is still
            // open then, and the choice is made only after.
            if (QCompleter* completer = e->completer())
                connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), e, [e] {
                    e->setProperty("cxJustCompleted", true);
                    QTimer::singleShot(0, e, [e] { e->setProperty("cxJustCompleted", {}); });
                });
            connect(e, &QLineEdit::returnPressed, this, [this, e] {
                if (const QCompleter* completer = e->completer();
                    completer && completer->popup() && completer->popup()->isVisible())
                    return;
                QMetaObject::invokeMethod(
                    e,
                    [this, e] {
                        if (!e->property("cxJustCompleted").toBool())
                            PostOK();
                    },
                    Qt::QueuedConnection);
            });
        }
    for (QPlainTextEdit* e : root->findChildren<QPlainTextEdit*>())
        if (!e->property("cxWatched").toBool()) {
            e->setProperty("cxWatched", true);
            connect(e->document(), &QTextDocument::contentsChange, this,
                    [changed](int, int removed, int added) {
                        if (removed || added)
                            changed();
                    });
        }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isCheckable() && !b->property("cxWatched").toBool()) {
            b->setProperty("cxWatched", true);
            connect(b, &QAbstractButton::clicked, this, changed);
        }
    for (QComboBox* c : root->findChildren<QComboBox*>())
        if (!c->property("cxWatched").toBool()) {
            c->setProperty("cxWatched", true);
            connect(c, &QComboBox::activated, this, changed);
        }
    for (CDateTimeEditCtrl* d : root->findChildren<CDateTimeEditCtrl*>())
        if (!d->property("cxWatched").toBool()) {
            d->setProperty("cxWatched", true);
            connect(d, &CDateTimeEditCtrl::dateChanged, this, changed);
        }
    // A page made later gives its captions letters the form has not used.
    if (root != this)
        CxMnemonics::Assign(this);
}

QList<CxGuardedRows> CxSQLEditForm::GuardedRows(qint64 key) const {
    CxTable* table = GetDXTable();
    if (!table)
        return {};
    // The folder that holds the record is the list's to change («Переместить»);
    // no form writes it, so a move while the form is open keeps nothing back.
    QStringList ignored;
    if (const CxField* parent = table->GetParentField();
        table->HasFolders() && parent->IsPlainColumn())
        ignored << parent->GetColumn();
    return {CxGuardedRows{table->GetSQLTable(), QStringLiteral("ROWID=") + QString::number(key),
                          ignored}};
}

bool CxSQLEditForm::TakeGuard(CxSQL* sql, qint64 key) {
    if (key <= 0 || !sql) {
        m_guard.Clear();
        return true;
    }
    QString error;
    if (m_guard.Take(sql, GuardedRows(key), &error))
        return true;
    CTarvikApp::AddErrorMessage(error);
    return false;
}

bool CxSQLEditForm::OnApply() {
    const int mode = GetDXEditMode();
    if ((mode == EA_EDIT || mode == EA_DELETE) && m_guard.IsTaken() && GetDXRecord()) {
        bool unchanged = true;
        QString error;
        if (!m_guard.CheckUnchanged(GetDXRecord()->GetSQL(), &unchanged, &error))
            return Fail(this, error);
        if (!unchanged) {
            m_changedMeanwhile = true;
            return Fail(this, CxRowsFingerprint::ChangedMeanwhileText());
        }
    }
    if (GetDXEditMode() == EA_DELETE && GetDXRecord() && GetDXTable()) {
        QString reason;
        if (!IsSafeToDelete(GetDXTable(), GetDXRecord()->GetKey(), 0, &reason))
            return Fail(
                this, Tr(QStringLiteral("Запись нельзя удалить: %1"), "msgCantDelete").arg(reason));
        // In the save's transaction: the record's own sub-table rows go too.
        if (!DeleteOwnedRows(GetDXTable(), GetDXRecord()->GetKey(), GetDXRecord()->GetSQL(),
                             &reason))
            return Fail(this, reason);
    }
    return CDXForm::OnApply();
}

bool CxSQLEditForm::CommitTransact(CxSQLTransaction& transaction) {
    m_saved.Clear();
    CDXRecordSQL* record = GetDXRecord();
    if (record && GetDXEditMode() != EA_DELETE && record->GetKey() > 0) {
        QString error;
        if (!m_saved.Take(record->GetSQL(), GuardedRows(record->GetKey()), &error))
            return false;
    }
    return CDXForm::CommitTransact(transaction);
}

bool CxSQLEditForm::Apply() {
    m_changedMeanwhile = false;
    if (!ApplyTransacted()) {
        if (m_changedMeanwhile) {
            KeepLastFailureListed();
            OfferReopen();
        }
        return false;
    }
    m_modified = false;
    UpdateTitle();
    if (const CDXRecordSQL* record = GetDXRecord())
        emit recordSaved(record->GetKey());
    return true;
}

void CxSQLEditForm::OnAfterCommit() {
    // The next save of this form starts from what this one stored.
    m_guard = m_saved;
    if (auto* document = qobject_cast<CxSQLDocument*>(GetDocument())) {
        if (CDXRecordSQL* record = GetDXRecord())
            document->SetKey(record->GetKey());
        document->SetEditMode(GetDXEditMode());
    }
}

QString CxSQLEditForm::GetRecordCaption() const {
    CxTable* table = GetDXTable();
    return table ? table->GetCaption() : QString();
}

QString CxSQLEditForm::RecordTitle() const {
    const QString caption = GetRecordCaption();
    const CDXRecordSQL* record = GetDXRecord();
    const QString field = SqlFieldFromFullName(GetTitleField());
    QString name = record && !field.isEmpty() ? record->SFieldValue(field).trimmed() : QString();
    // A record titled by its date shows the date as people write it.
    const CxTable* table = GetDXTable();
    const CxField* titleField = table && !field.isEmpty() ? table->FindField(field) : nullptr;
    if (titleField && (titleField->GetFlags() & FF_DATE) && !name.isEmpty()) {
        const QDate date = QDate::fromString(name.left(10), Qt::ISODate);
        if (date.isValid())
            name = IsNoneDate(date) ? QString() : DateToText(date);
    }
    if (GetDXEditMode() == EA_NEW)
        name = Tr(QStringLiteral("новая запись"), "msgNewRecord");
    return name.isEmpty() ? caption : caption + QStringLiteral(": ") + name;
}

void CxSQLEditForm::UpdateTitle() {
    setWindowTitle(RecordTitle());
    if (GetDocument())
        GetDocument()->SetTitle(windowTitle());
}

QString CxSQLEditForm::UnsavedChangesQuestion() const {
    return Tr(QStringLiteral("Данные изменены. Сохранить изменения?"), "msgSaveChanges");
}

bool CxSQLEditForm::CanCloseFrame() {
    // A workbook of one of its lists still being written asks first.
    if (!CxFormView::CanCloseFrame())
        return false;
    if (!m_modified)
        return true;
    ++g_closeQuestions;
    const auto asked = qScopeGuard([] { --g_closeQuestions; });
    switch (CxAsk(this, CxAskKind::YesNoCancel, UnsavedChangesQuestion())) {
    case IDYES:
        return Apply();
    case IDNO:
        m_modified = false;
        m_changesDropped = true;
        return true;
    default:
        return false;
    }
}

void CxSQLEditForm::WithdrawCloseAgreement() {
    CxFormView::WithdrawCloseAgreement();
    if (std::exchange(m_changesDropped, false))
        m_modified = true;
}

void CxSQLEditForm::OnOK() {
    if (GetDXEditMode() == EA_DELETE &&
        CxAsk(
            this, CxAskKind::YesNo,
            Tr(QStringLiteral("Удалить запись «%1»?"), "msgDeleteRecordAsk").arg(RecordTitle())) !=
            IDYES)
        return;
    if (!Apply())
        return;
    CloseFrame();
}

void CxSQLEditForm::OnCancel() {
    CloseFrame();
}

void CxSQLEditForm::OfferReopen() {
    if (CxAsk(this, CxAskKind::YesNo, CxRowsFingerprint::ReopenQuestion()) == IDYES)
        ReopenRecord();
}

void CxSQLEditForm::ReopenRecord() {
    // Only a form the document manager opened can be opened again by it.
    auto* document = qobject_cast<CxSQLDocument*>(GetDocument());
    if (!document)
        return;
    const CDXRecordSQL* record = GetDXRecord();
    const qint64 key = record ? record->GetKey() : -1;
    const QString formClass = QString::fromLatin1(metaObject()->className());
    m_modified = false;
    // The closing window no longer stands for the record, so the record opens
    // in a window of its own.
    document->SetKey(-1);
    QPointer<CxSQLEditForm> self(this);
    QPointer<CxSQLDocument> doc(document);
    const auto open = [self, key, formClass] {
        if (key <= 0)
            return;
        auto* again = qobject_cast<CxSQLEditForm*>(
            CxDocManager::Instance()->OpenSQLEditForm(formClass, key, EA_EDIT));
        // The closed window is deleted later: it still hands its watchers on.
        if (self && again)
            emit self->reopened(again);
    };
    const auto reopen = [self, doc, key, open] {
        if (!self) {
            open();
            return;
        }
        self->m_modified = false;
        QWidget* window = self;
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(w))
                window = w;
        // Still open (a box over it): no second window on the record.
        if (!window->close()) {
            if (doc)
                doc->SetKey(key);
            return;
        }
        open();
    };
    // A refused save asked for by this window's own closing (Escape, then
    // «Да» to saving): a close asked for inside a close goes unheard and
    // would leave the stale window beside the new one, so the window closes
    // once the closing that asked has returned.
    if (g_closeQuestions > 0)
        QTimer::singleShot(0, QCoreApplication::instance(), reopen);
    else
        reopen();
}
