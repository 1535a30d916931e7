#include "sql_acc_edit.h"

#include "choice_completer.h"
#include "framework/core/lists/sql_auto_complete.h"
#include "framework/core/lists/sql_choice_model.h"

CxOldEditSQLAcc::CxOldEditSQLAcc(QWidget* parent)
    : QLineEdit(parent), m_completer(new CxChoiceCompleter(this)) {
    setCompleter(m_completer);
    // The matches are read as the user types.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_completer->Typed(m_source.get(), text); });
}

CxOldEditSQLAcc::~CxOldEditSQLAcc() = default;

void CxOldEditSQLAcc::SetAutoCompleteTable(CxTable* table) {
    // The completion list lets go of the old source before it goes; the new
    // one's matches are read once the user types.
    m_completer->Matches()->SetSource(nullptr);
    m_source = table ? std::make_unique<CSQLAutoComplete>(table) : nullptr;
}

CxTable* CxOldEditSQLAcc::GetAutoCompleteTable() const {
    return m_source ? m_source->GetTable() : nullptr;
}

bool CxOldEditSQLAcc::SetValueFromROWID(qint64 key) {
    if (!m_source)
        return false;
    const QString text = m_source->TextOfKey(key);
    if (text.isNull())
        return false;
    setText(text);
    return true;
}

int CxOldEditSQLAcc::GetValueAsROWID(QString* value) {
    const QString text = this->text().trimmed();
    if (text.isEmpty())
        return VALUE_EMPTY;
    qint64 key = -1;
    QString error;
    // A look-up that failed keeps the text unresolved as well: the save
    // refuses it, and the failure is on the user's list.
    if (!m_source || !m_source->KeyOfText(text, &key, &error) || key < 0)
        return VALUE_NOT_FOUND;
    if (value)
        *value = QString::number(key);
    setModified(false);
    return VALUE_FOUND;
}

void CxOldEditSQLAcc::SetInCell(bool inCell) {
    setFrame(!inCell);
}
