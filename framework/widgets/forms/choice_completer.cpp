/*
 * A completer over a choice model that reads as typed; Typed trims the text into its prefix and
 * swaps the source only when it differs.
 */
#include "choice_completer.h"

#include "framework/core/lists/sql_choice_model.h"

CxChoiceCompleter::CxChoiceCompleter(QObject* parent)
    : QCompleter(parent),
      m_matches(new CxSQLChoiceModel(CxSQLChoiceModel::Reading::AsTyped, this)) {
    setModel(m_matches);
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setCaseSensitivity(Qt::CaseInsensitive);
}

void CxChoiceCompleter::Typed(const CSQLAutoComplete* source, const QString& text) {
    m_matches->SetPrefix(text.trimmed());
    if (m_matches->Source() != source)
        m_matches->SetSource(source);
}
