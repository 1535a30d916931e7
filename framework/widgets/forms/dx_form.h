#pragma once
// Forms bound to a record. A CDXForm holds (or shares) a record and the edit
// action it was opened with, exchanges its controls with the record in
// DoDataExchange, and takes part in a save:
//
//   start transaction;
//   exchange (save direction) of the form and of every child form created
//   so far, in tree order;
//   OnApply of each, in the same order (the default writes the form's own
//   record with its edit action);
//   OnPreCommit of each;
//   commit.
//
// The first failure rolls everything back: the database, and the records
// and edit actions as they were before the save; the controls keep what the
// user typed. The failure names the control that shows it.
#include "framework/core/record/dx_record.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class CDXX;
class CxSQLTransaction;
class QWidget;

// What stopped an exchange or a save: the control to show it at, the user's
// text, and the record or statement failure behind it (if any).
struct CxDXFailure {
    QPointer<QWidget> control;
    QString text;
    CxDXError error;
    bool isSet() const { return !text.isEmpty() || error.isSet(); }
};

class CDXForm {
public:
    CDXForm();
    virtual ~CDXForm();

    // The record the form edits: its own, or the one of the form it shares
    // with (a tab or a kind page of a form).
    CDXRecordSQL* GetDXRecord() const;
    int GetDXEditMode() const;
    void SetDXRecord(std::unique_ptr<CDXRecordSQL> record, int mode);
    void SetDXRecord(CDXForm* owner);
    void SetDXEditMode(int mode);
    bool OwnsDXRecord() const { return m_own != nullptr; }

    // The exchange between controls and record.
    virtual void DoDataExchange(CDXX& dx) = 0;
    // Runs the exchange in one direction; false when it failed (see
    // LastFailure, and the tip shown at the control).
    bool UpdateData(bool save);
    const CxDXFailure& LastFailure() const { return m_failure; }
    // Marks the exchange or save as failed at that control; answers false.
    bool Fail(QWidget* control, const QString& text, const CxDXError& error = CxDXError());

    // The steps of a save after the exchange; false stops the save (after
    // calling Fail, so the user learns why).
    virtual bool OnApply();
    virtual bool OnPreCommit();
    // Ends the save's transaction (on the record's connection) with its
    // COMMIT; a form that keeps what it stored takes it first.
    virtual bool CommitTransact(CxSQLTransaction& transaction);

    // The questions of a save (yes or no), asked before its transaction
    // opens, each form of the tree in turn: no question waits for the user
    // while the save holds rows that other copies' saves wait for. A form
    // asks them through SaveQuestion; false stops the save (after Fail).
    virtual bool AskBeforeSave() { return true; }
    // A question of the save: asked now in AskBeforeSave, and answered as
    // then when the exchange comes to it again inside the transaction. Out
    // of a save it is simply asked.
    int SaveQuestion(const QString& question);

    // The whole save as above; on failure the tip goes to the control that
    // failed (on its tab), the message to the error list, which is shown.
    bool ApplyTransacted();
    // Runs after a save was committed (the records are stored now).
    virtual void OnAfterCommit() {}

    // Child forms (tabs, pages) take part in this form's saves once they are
    // made; they leave when they go.
    void RegisterChildForm(CDXForm* child);
    void UnregisterChildForm(CDXForm* child);
    const QList<CDXForm*>& ChildForms() const { return m_children; }
    CDXForm* ParentForm() const { return m_parent; }
    // The nearest form among the widget's ancestors (the widget included).
    static CDXForm* FindForm(QWidget* widget);

    // The widget of the form (for tips and as parent of questions).
    virtual QWidget* DXWidget() = 0;

    // Which control shows which field (as the last exchange bound them), so
    // that a failure about a field is shown at its control.
    void NoteBinding(const QString& field, QWidget* control);
    QWidget* FieldControl(const QString& field) const;
    // Every field with the control that shows it.
    const QHash<QString, QPointer<QWidget>>& Bindings() const { return m_bindings; }

protected:
    void ClearFailure() { m_failure = CxDXFailure(); }
    // The message list keeps the line of the last failure after the next
    // save and the form's closing: news the user must still read (another
    // copy saved the record first), not a refusal to mend.
    void KeepLastFailureListed() { m_listed.clear(); }

private:
    QList<CDXForm*> FormTree();
    void ShowFailure(const CxDXFailure& failure);

    std::unique_ptr<CDXRecordSQL> m_own;
    int m_mode = 0;
    CDXForm* m_sharedFrom = nullptr;
    QList<CDXForm*> m_children;
    CDXForm* m_parent = nullptr;
    QHash<QString, QPointer<QWidget>> m_bindings;
    CxDXFailure m_failure;
    // The answers of the save under way (see SaveQuestion).
    QHash<QString, int> m_saveAnswers;
    bool m_askingBeforeSave = false;
    // The message list's lines of this form's failures: the next save takes
    // them back (what is still wrong is said again), and so does the form's
    // closing, so that the list shows only what is wrong now.
    QList<quint64> m_listed;
};
