#pragma once
// The completion list of a field that names a table's row (a list field, a
// grid's client cell): the rows whose names begin with what the user typed,
// read as the user types, so that the popup and Enter always meet the
// matches of the text typed.
#include <QCompleter>

class CSQLAutoComplete;
class CxSQLChoiceModel;

class CxChoiceCompleter : public QCompleter {
    Q_OBJECT
public:
    explicit CxChoiceCompleter(QObject* parent = nullptr);

    CxSQLChoiceModel* Matches() const { return m_matches; }
    // The user typed `text` into the field: the matches of the source are
    // read for it.
    void Typed(const CSQLAutoComplete* source, const QString& text);

private:
    CxSQLChoiceModel* m_matches;
};
