#pragma once
// A field that holds the key of a row of another table (a town, a donor, a
// worker): the user types the row's name, with completion from the table, or
// picks it from the drop-down list; the field stores the row's ROWID. Folders
// and hidden rows are not offered, but a stored key of such a row still
// shows its name. The drop-down list follows its table: a row added or
// renamed in another window is offered as soon as the change is announced.
// The drop-down's rows are read off the window's thread: the field is
// usable, showing its value, before they arrive.
#include <QComboBox>
#include <memory>

class CDXX;
class CSQLAutoComplete;
class CxChoiceCompleter;
class CxField;
class CxSQLChoiceModel;
class CxTable;

class CxSqlComboList : public QComboBox {
    Q_OBJECT
public:
    explicit CxSqlComboList(QWidget* parent = nullptr);
    ~CxSqlComboList() override;

    // The table of the rows (and an extra SQL condition on them).
    void SetControlInfo(CxTable* table, const QString& condition = QString());
    CxTable* GetTable() const;

    // The key of the chosen row: -1 for none, -2 when the text names no row
    // or its look-up failed (NotInListText tells which).
    qint64 GetSelectedID() const;
    // The refusal of a typed text that names no row ("«…» нет в списке
    // «…»."), or whose look-up failed (that, with the server's reason);
    // empty while the text names a row or is empty.
    QString NotInListText() const;
    // Shows the row of the key (-1: none).
    void SetSelectedID(qint64 key);
    // Whether the drop-down's rows are still on their way: an empty list
    // then says nothing of the table.
    bool IsReadingRows() const;

    // Binds the list to a field (flags: DXF_REQUIRED).
    void DX(CDXX& dx, const CxField* field, int flags = 0);

private:
    // The key of the chosen row in *key (-1 none, -2 the text names no row);
    // false with *error when the typed text could not be looked up.
    bool ResolveSelectedID(qint64* key, QString* error) const;
    void TextEdited(const QString& text);

    std::unique_ptr<CSQLAutoComplete> m_source;
    CxSQLChoiceModel* m_list;
    CxChoiceCompleter* m_completer;
    qint64 m_key = -1;
    QString m_keyText;
    // What the combo showed while its list was read again.
    QString m_shownText;
    int m_shownCursor = 0;
};
