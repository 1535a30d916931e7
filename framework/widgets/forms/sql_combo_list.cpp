#include "sql_combo_list.h"

#include "choice_completer.h"
#include "dxx.h"
#include "framework/core/lists/sql_auto_complete.h"
#include "framework/core/lists/sql_choice_model.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/translation.h"

#include <QAbstractItemView>
#include <QLineEdit>

CxSqlComboList::CxSqlComboList(QWidget* parent)
    : QComboBox(parent), m_list(new CxSQLChoiceModel(CxSQLChoiceModel::Reading::OffWindow, this)),
      m_completer(new CxChoiceCompleter(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setModel(m_list);
    setCompleter(m_completer);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CxSqlComboList::TextEdited);
    // The list reads its rows again when its table changes (see
    // CxSQLChoiceModel); the combo keeps what it shows, typed or chosen.
    connect(m_list, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_shownText = currentText();
        m_shownCursor = lineEdit()->cursorPosition();
    });
    connect(m_list, &QAbstractItemModel::modelReset, this, [this] {
        const bool blocked = blockSignals(true);
        setCurrentIndex(m_key >= 0 && m_shownText == m_keyText ? m_list->RowOfKey(m_key) : -1);
        blockSignals(blocked);
        setEditText(m_shownText);
        lineEdit()->setCursorPosition(qMin(m_shownCursor, int(m_shownText.size())));
    });
    connect(this, &QComboBox::activated, this, [this](int row) {
        m_key = m_list->KeyAt(row);
        m_keyText = itemText(row);
    });
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                m_key = index.data(CxSQLChoiceModel::KeyRole).toLongLong();
                m_keyText = index.data().toString();
            });
}

CxSqlComboList::~CxSqlComboList() = default;

void CxSqlComboList::SetControlInfo(CxTable* table, const QString& condition) {
    m_source = std::make_unique<CSQLAutoComplete>(table);
    m_source->SetSQLFilter(condition);
    // The drop-down's rows are read off the window's thread; the field shows
    // its value at once. The completion list is read once the user types
    // (TextEdited).
    m_list->SetSource(m_source.get());
    m_completer->Matches()->SetSource(nullptr);
    SetSelectedID(m_key);
}

CxTable* CxSqlComboList::GetTable() const {
    return m_source ? m_source->GetTable() : nullptr;
}

void CxSqlComboList::TextEdited(const QString& text) {
    // The list of matches follows the typing; the popup opens with it.
    m_completer->Typed(m_source.get(), text);
}

bool CxSqlComboList::ResolveSelectedID(qint64* key, QString* error) const {
    *key = -1;
    const QString text = currentText().trimmed();
    if (text.isEmpty())
        return true;
    if (m_key >= 0 && text == m_keyText.trimmed()) {
        *key = m_key;
        return true;
    }
    qint64 found = -1;
    if (m_source && !m_source->KeyOfText(text, &found, error))
        return false;
    *key = found >= 0 ? found : -2;
    return true;
}

qint64 CxSqlComboList::GetSelectedID() const {
    qint64 key = -1;
    QString error;
    // Unresolved either way: nothing the form could store.
    return ResolveSelectedID(&key, &error) ? key : -2;
}

QString CxSqlComboList::NotInListText() const {
    qint64 key = -1;
    QString error;
    const QString typed = currentText().trimmed();
    const QString list = GetTable() ? GetTable()->GetCaption() : QString();
    // A look-up that failed says so: the text may well be in the list.
    if (!ResolveSelectedID(&key, &error))
        return CxTr()("Не удалось проверить, есть ли «%1» в списке «%2»: %3", "msgListLookupFailed")
            .arg(typed, list, error);
    if (key != -2)
        return QString();
    return CxTr()("«%1» нет в списке «%2».", "msgNotInList").arg(typed, list);
}

void CxSqlComboList::SetSelectedID(qint64 key) {
    m_key = key;
    m_keyText = key >= 0 && m_source ? m_source->TextOfKey(key) : QString();
    if (key >= 0 && m_keyText.isNull())
        m_keyText = CxTr()("(нет записи %1)", "msgNoRow").arg(key);
    setCurrentIndex(m_list->RowOfKey(key));
    setEditText(m_keyText);
}

bool CxSqlComboList::IsReadingRows() const {
    return m_list->IsReading();
}

void CxSqlComboList::DX(CDXX& dx, const CxField* field, int flags) {
    const QString name = CDXX::FieldName(field);
    dx.Note(name, this);
    if (dx.Failed() || name.isEmpty())
        return;
    if (dx.IsLoad()) {
        // 0 (or less) where no row has that key is the table's way of saying
        // "none".
        const qint64 key = dx.FieldIsNull(name) ? -1 : dx.FieldText(name).trimmed().toLongLong();
        SetSelectedID(key <= 0 && m_source && m_source->TextOfKey(key).isNull() ? -1 : key);
        return;
    }
    const qint64 key = GetSelectedID();
    if (key == -2) {
        dx.Fail(this, NotInListText());
        return;
    }
    if (key == -1 && (flags & DXF_REQUIRED)) {
        dx.Fail(this, CxTr()("Выберите значение из списка.", "msgChooseFromList"));
        return;
    }
    // A stored key that shows no row (the row is gone) stays as it was, and
    // so does a stored "none" (0) while nothing is chosen.
    if (key == m_key && key >= 0 && !dx.FieldIsNull(name) &&
        dx.FieldText(name).trimmed().toLongLong() == key)
        return;
    if (key == -1 && !dx.FieldIsNull(name) && dx.FieldText(name).trimmed().toLongLong() <= 0)
        return;
    dx.StoreValue(name, key < 0 ? QString() : QString::number(key), true);
}
