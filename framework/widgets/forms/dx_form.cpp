#include "dx_form.h"

#include "dxx.h"
#include "framework/core/app/error_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/errors/error_tip.h"
#include "framework/widgets/message_box.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {
constexpr CxTr Tr;

// Makes the control reachable: the tabs and pages that hold it come to the
// front.
void BringForward(QWidget* control) {
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            stack->setCurrentWidget(w);
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
        }
    }
}

// Scrolls the whole control into view in the room the form has once the
// message list below it is up: a field that had the keys already gets no
// scroll from taking them again, and a multi-line field taking them is
// scrolled only as far as its cursor's line; either would leave the field
// under the list, its tip at the window's foot.
void ScrollIntoView(QWidget* control) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w);
            area && area->widget() && area->widget()->isAncestorOf(control)) {
            const QRect place(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
            // Margins from the centre to past each edge.
            area->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1,
                                place.height() / 2 + 1);
        }
}
} // namespace

CDXForm::CDXForm() = default;

CDXForm::~CDXForm() {
    CxErrorListWnd::Withdraw(m_listed);
    for (CDXForm* child : std::as_const(m_children))
        child->m_parent = nullptr;
    if (m_parent)
        m_parent->m_children.removeAll(this);
}

CDXRecordSQL* CDXForm::GetDXRecord() const {
    if (m_sharedFrom)
        return m_sharedFrom->GetDXRecord();
    return m_own.get();
}

int CDXForm::GetDXEditMode() const {
    return m_sharedFrom ? m_sharedFrom->GetDXEditMode() : m_mode;
}

void CDXForm::SetDXRecord(std::unique_ptr<CDXRecordSQL> record, int mode) {
    m_own = std::move(record);
    m_mode = mode;
    m_sharedFrom = nullptr;
}

void CDXForm::SetDXRecord(CDXForm* owner) {
    m_own.reset();
    m_sharedFrom = owner == this ? nullptr : owner;
}

void CDXForm::SetDXEditMode(int mode) {
    if (m_sharedFrom)
        m_sharedFrom->SetDXEditMode(mode);
    else
        m_mode = mode;
}

bool CDXForm::UpdateData(bool save) {
    ClearFailure();
    if (!GetDXRecord())
        return Fail(DXWidget(),
                    Tr(QStringLiteral("Форма не связана с записью."), "msgFormNoRecord"));
    CDXX dx(this, save);
    DoDataExchange(dx);
    return !m_failure.isSet();
}

bool CDXForm::Fail(QWidget* control, const QString& text, const CxDXError& error) {
    if (!m_failure.isSet()) {
        m_failure.control = control ? control : DXWidget();
        m_failure.text = text.isEmpty() ? error.message : text;
        m_failure.error = error;
    }
    return false;
}

bool CDXForm::OnApply() {
    if (!m_own)
        return true;
    CxDXError error;
    const int mode = m_mode;
    if (!m_own->ApplyDXRecordAction(mode, &error)) {
        QWidget* control = error.field.isEmpty() ? nullptr : FieldControl(error.field);
        return Fail(control ? control : DXWidget(), error.message, error);
    }
    // A stored new record is edited from now on.
    if (mode == EA_NEW)
        m_mode = EA_EDIT;
    return true;
}

bool CDXForm::OnPreCommit() {
    return true;
}

bool CDXForm::CommitTransact(CxSQLTransaction& transaction) {
    return transaction.Commit();
}

void CDXForm::RegisterChildForm(CDXForm* child) {
    if (!child || child == this || m_children.contains(child))
        return;
    if (child->m_parent)
        child->m_parent->UnregisterChildForm(child);
    child->m_parent = this;
    m_children << child;
}

void CDXForm::UnregisterChildForm(CDXForm* child) {
    if (m_children.removeAll(child) && child)
        child->m_parent = nullptr;
}

CDXForm* CDXForm::FindForm(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = dynamic_cast<CDXForm*>(w))
            return form;
    return nullptr;
}

void CDXForm::NoteBinding(const QString& field, QWidget* control) {
    m_bindings.insert(field.toLower(), control);
}

QWidget* CDXForm::FieldControl(const QString& field) const {
    const QString bare = SqlFieldFromFullName(field).toLower();
    if (QWidget* control = m_bindings.value(bare))
        return control;
    for (const CDXForm* child : m_children)
        if (QWidget* control = child->FieldControl(bare))
            return control;
    return nullptr;
}

QList<CDXForm*> CDXForm::FormTree() {
    QList<CDXForm*> tree{this};
    for (CDXForm* child : std::as_const(m_children))
        tree << child->FormTree();
    return tree;
}

void CDXForm::ShowFailure(const CxDXFailure& failure) {
    QWidget* control = failure.control ? failure.control.data() : DXWidget();
    const QString text = failure.text.isEmpty()
                             ? Tr(QStringLiteral("Не удалось сохранить данные."), "msgSaveFailed")
                             : failure.text;
    BringForward(control);
    m_listed << CTarvikApp::AddErrorMessage(text);
    // The list first: the tip goes where the control stands once the list
    // is in view.
    CxErrorListWnd::ShowList();
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        ScrollIntoView(control);
        ShowErrorTip(control, text);
    }
}

int CDXForm::SaveQuestion(const QString& question) {
    const auto answered = m_saveAnswers.constFind(question);
    if (answered != m_saveAnswers.cend())
        return *answered;
    const int answer = Yes_NO_(question);
    if (m_askingBeforeSave)
        m_saveAnswers.insert(question, answer);
    return answer;
}

bool CDXForm::ApplyTransacted() {
    // What the save's steps put into the error list with a link (save
    // anyway) acts on this form alone.
    const CxErrorLinkOwner linkOwner(DXWidget());
    const QList<CDXForm*> forms = FormTree();
    struct Saved {
        CDXForm* form;
        CDXRecordSQL::State state;
        int mode;
    };
    QList<Saved> saved;
    for (CDXForm* f : forms)
        if (f->m_own)
            saved << Saved{f, f->m_own->SaveState(), f->m_mode};
    for (CDXForm* f : forms) {
        f->ClearFailure();
        // What the last save refused is mended or said again below.
        CxErrorListWnd::Withdraw(std::exchange(f->m_listed, {}));
    }
    // The answers hold for this save only.
    const auto forget = qScopeGuard([&forms] {
        for (CDXForm* f : forms)
            f->m_saveAnswers.clear();
    });
    for (CDXForm* f : forms)
        f->m_saveAnswers.clear();
    // The questions before the transaction (a deletion asks none of the
    // exchange's).
    for (CDXForm* f : forms) {
        if (f->GetDXEditMode() == EA_DELETE)
            continue;
        f->m_askingBeforeSave = true;
        const bool go = f->AskBeforeSave();
        f->m_askingBeforeSave = false;
        if (!go) {
            f->ShowFailure(f->m_failure.isSet() ? f->m_failure
                                                : CxDXFailure{f->DXWidget(), QString(), {}});
            return false;
        }
    }

    CxDXFailure failure;
    const auto failed = [&](CDXForm* f) {
        failure = f->m_failure;
        if (!failure.isSet())
            failure.control = f->DXWidget();
        return false;
    };
    const auto run = [&]() -> bool {
        // A deletion takes nothing from the controls: a value the user would
        // have to fill in first must not keep the row from going.
        for (CDXForm* f : forms)
            if (f->GetDXEditMode() != EA_DELETE && !f->UpdateData(true))
                return failed(f);
        for (CDXForm* f : forms)
            if (!f->OnApply())
                return failed(f);
        for (CDXForm* f : forms)
            if (!f->OnPreCommit())
                return failed(f);
        return true;
    };

    CDXRecordSQL* record = GetDXRecord();
    CxSQLTransaction transaction(record ? record->GetSQL() : nullptr);
    if (!transaction.IsOpen()) {
        ShowFailure(CxDXFailure{
            DXWidget(),
            Tr(QStringLiteral("Не удалось начать сохранение данных."), "msgTransactionFailed"),
            CxDXError()});
        return false;
    }
    if (run()) {
        if (CommitTransact(transaction)) {
            for (CDXForm* f : forms)
                f->OnAfterCommit();
            return true;
        }
        failure = CxDXFailure{DXWidget(),
                              Tr(QStringLiteral("Не удалось сохранить данные."), "msgSaveFailed"),
                              CxDXError()};
    }
    transaction.Rollback(nullptr);
    // What the save wrote into the records is undone with the transaction.
    for (const Saved& s : saved) {
        s.form->m_own->RestoreState(s.state);
        s.form->m_mode = s.mode;
    }
    ShowFailure(failure);
    return false;
}
