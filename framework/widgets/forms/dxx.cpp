/*
 * Carries out one direction of a form's exchange between its controls and its record. UpdateData
 * makes a CDXX with the form and the direction, and each DX call either fills a control from the
 * record (load) or checks the control's text and writes it into the record (save). Writes go
 * through StoreValue, which skips a value equal to what is stored. The first refusal sets m_failed
 * and reaches the form through Fail; later calls see the flag and exchange nothing, though they
 * still note their bindings. Radio and check groups gather buttons through DXButton and exchange
 * only in End, which must follow the last button.
 */
#include "dxx.h"

#include "acc_completer.h"
#include "date_edit.h"
#include "dx_form.h"
#include "framework/core/app/acc_dic.h"
#include "framework/core/record/column_limits.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/cx_field.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/message_box.h"
#include "text_edit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace {
constexpr CxTr Tr;

QString RequiredText() {
    return Tr(QStringLiteral("Поле должно быть заполнено."), "msgRequiredField");
}

// The text is trimmed, then it must be an optional sign followed by digits only: " -12 " passes,
// "1.5" does not, and neither does "". Callers test for empty text before this.
bool IsNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
    return number.match(text.trimmed()).hasMatch();
}

// A control of any other kind reads as empty text, so a required field bound to it is refused.
QString ControlText(QWidget* control) {
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* text = qobject_cast<QTextEdit*>(control))
        return text->toPlainText();
    return QString();
}

void SetControlText(QWidget* control, const QString& value) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(value);
        // The cursor goes back to the start so that a long value shows its beginning rather than
        // its end.
        line->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(value);
    } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
        text->setPlainText(value);
    }
}

// A field of several lines: the text one statement may write into a column
// is bounded, and so is what such a field shows at once.
bool IsTextArea(QWidget* control) {
    return qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control);
}

// A line edit takes no more than this whatever its column.
constexpr int kLineEditLongest = 32767;

// A group of choices refused names the group, as its frame shows it: the
// tip alone stands where the keys may not be.
QString ChoiceRefusal(const QWidget* button, const QString& plain, const QString& named) {
    // The nearest group box with a non-empty title (as CxButtonText gives it) names the refusal.
    // With no such box, or no button, the plain text is used.
    for (const QWidget* w = button ? button->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            if (const QString title = CxButtonText(box->title()).trimmed(); !title.isEmpty())
                return named.arg(title);
    return plain;
}

int ColumnLimit(const CDXRecordSQL* record, const QString& field) {
    // -1 means no limit is known, and every caller skips bounding and checking on a negative
    // value.
    return record ? CxColumnTextLimit(record->GetSQL(), record->GetTableName(), field) : -1;
}

// Radio buttons of one parent exclude each other; to show no choice they must
// let go of that for a moment.
void UncheckAll(const QList<QPair<QAbstractButton*, long>>& buttons) {
    for (const auto& b : buttons) {
        // Each button gets its own exclusiveness back once it has been unchecked.
        const bool exclusive = b.first->autoExclusive();
        b.first->setAutoExclusive(false);
        b.first->setChecked(false);
        b.first->setAutoExclusive(exclusive);
    }
}
} // namespace

CDXX::CDXX(CDXForm* form, bool save) : m_form(form), m_save(save) {}

CDXRecordSQL* CDXX::Record() const {
    return m_form ? m_form->GetDXRecord() : nullptr;
}

QString CDXX::FieldName(const CxField* field) {
    return field ? SqlFieldFromFullName(field->GetColumn()) : QString();
}

bool CDXX::IsNumberField(const CxField* field) {
    return field && (field->GetFlags() & FF_INT) && !(field->GetFlags() & FF_TEXT);
}

void CDXX::Note(const QString& field, QWidget* control) {
    if (m_form && control)
        m_form->NoteBinding(field, control);
}

QString CDXX::FieldText(const QString& field) const {
    CDXRecordSQL* record = Record();
    return record && !record->IsFieldNull(field) ? record->SFieldValue(field) : QString();
}

bool CDXX::FieldIsNull(const QString& field) const {
    CDXRecordSQL* record = Record();
    return !record || record->IsFieldNull(field);
}

void CDXX::StoreValue(const QString& field, const QString& value, bool isNumber, bool emptyIsNull) {
    CDXRecordSQL* record = Record();
    // After a refusal nothing is written any more.
    if (!record || m_failed)
        return;
    // An empty value means no value: it becomes NULL or is skipped.
    const bool none = value.isEmpty();
    if (record->HasField(field)) {
        const bool wasNull = record->IsFieldNull(field);
        const QString old = record->SFieldValue(field);
        // An empty text where NULL was stored is no change; numbers compare
        // as numbers.
        if (isNumber
                ? (none ? wasNull
                        : (!wasNull && old.trimmed().toLongLong() == value.trimmed().toLongLong()))
                : (none ? (wasNull || old.isEmpty()) : (!wasNull && old == value)))
            return;
    } else if (none) {
        // A new row keeps the column's default.
        return;
    }
    // Empty becomes NULL for numbers, or when emptyIsNull is set; otherwise an empty string is
    // written. Numbers are normalised: " +12" is written as "12".
    if (none && (isNumber || emptyIsNull))
        record->SetFieldNull(field);
    else
        record->SetFieldValue(field,
                              isNumber ? QString::number(value.trimmed().toLongLong()) : value);
}

void CDXX::LoadText(QWidget* control, const QString& field) {
    // The column's limit is applied on every load, so the control cannot take more than the column
    // holds.
    BoundFieldByLimit(control, ColumnLimit(Record(), field));
    if (auto* area = qobject_cast<CxTextEdit*>(control)) {
        area->SetStoredText(FieldText(field));
        return;
    }
    SetControlText(control, FieldText(field));
}

void BoundFieldByLimit(QWidget* control, int limit) {
    // A negative limit means none is known, and the control keeps whatever limit it had.
    if (limit < 0)
        return;
    if (auto* area = qobject_cast<CxTextEdit*>(control))
        area->SetTextLimit(limit);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setMaxLength(qMin(limit, kLineEditLongest));
}

void BoundFieldsByColumnNames(QWidget* root, CxSQL* sql, const QString& table) {
    if (!root || !sql)
        return;
    // Only named controls are bounded, and each name is taken as the column's name.
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() ||
            !(qobject_cast<QLineEdit*>(control) || qobject_cast<CxTextEdit*>(control)))
            continue;
        BoundFieldByLimit(control, CxColumnTextLimit(sql, table, control->objectName()));
    }
}

// When this is true a save takes nothing from the control: ExchangeText returns and SetACC adds no
// words.
bool CDXX::KeepsStored(QWidget* control) const {
    auto* area = qobject_cast<CxTextEdit*>(control);
    return area && area->KeepsStoredText();
}

bool CDXX::TextFits(QWidget* control, const QString& field, const QString& text) {
    // Short texts need no question; a long one is refused at its field
    // before the statement that the server would refuse or cut.
    if (!IsTextArea(control) || text.size() <= 255)
        return true;
    const int limit = ColumnLimit(Record(), field);
    if (limit < 0 || text.size() <= limit)
        return true;
    return Fail(control, CxTextTooLongText(text.size(), limit));
}

bool CDXX::Fail(QWidget* control, const QString& text) {
    // The flag stops every later exchange of this CDXX, so only the first refusal reaches the
    // form.
    m_failed = true;
    if (m_form)
        m_form->Fail(control, text);
    return false;
}

// With no field, the control is neither bound nor exchanged.
CDXXEdit CDXX::DX(QWidget* control, const CxField* field, int flags) {
    if (!field)
        return CDXXEdit(this, control);
    const QString name = FieldName(field);
    const bool number = IsNumberField(field);
    Note(name, control);
    if (m_failed || !control)
        return CDXXEdit(this, control);
    if (auto* date = qobject_cast<CDateTimeEditCtrl*>(control)) {
        // The stored value's first ten characters are read as an ISO date, so "2012-03-05
        // 00:00:00" gives the 5th of March 2012. Anything else gives an invalid date, which
        // SetDate receives on load.
        const QDate stored = QDate::fromString(FieldText(name).left(10), Qt::ISODate);
        if (IsLoad()) {
            date->SetDate(stored);
        } else {
            // Text that is no date is never taken for an empty field.
            if (date->HasBadText()) {
                Fail(control, TypedDateError());
                return CDXXEdit(this, control);
            }
            if ((flags & DXF_REQUIRED) && date->IsEmpty()) {
                Fail(control, RequiredText());
                return CDXXEdit(this, control);
            }
            // A stored value that shows empty (a zero date, the "no date"
            // of old rows) stays as it is while the user leaves it so.
            if (date->IsEmpty() && !FieldIsNull(name) && IsNoneDate(stored))
                return CDXXEdit(this, control);
            // An emptied field is stored as NULL because emptyIsNull is passed as true.
            StoreValue(name,
                       date->IsEmpty() ? QString()
                                       : date->GetDate().toString(QStringLiteral("yyyy-MM-dd")),
                       false, true);
        }
        return CDXXEdit(this, control);
    }
    ExchangeText(control, name, flags, number);
    return CDXXEdit(this, control);
}

CDXXEdit CDXX::DX(QWidget* control, const QString& field, int flags) {
    // A field given by name is always exchanged as text, never as a number.
    const QString name = SqlFieldFromFullName(field);
    Note(name, control);
    if (!m_failed && control)
        ExchangeText(control, name, flags, false);
    return CDXXEdit(this, control);
}

void CDXX::ExchangeText(QWidget* control, const QString& field, int flags, bool number) {
    if (IsLoad()) {
        LoadText(control, field);
        return;
    }
    if (KeepsStored(control))
        return;
    const QString text = ControlText(control);
    // Blanks alone count as empty for a required field.
    if ((flags & DXF_REQUIRED) && text.trimmed().isEmpty()) {
        Fail(control, RequiredText());
        return;
    }
    if (!TextFits(control, field, text))
        return;
    // The number check comes after the length check. An empty number passes here and StoreValue
    // turns it into NULL.
    if (number && !text.trimmed().isEmpty() && !IsNumber(text)) {
        Fail(control, Tr(QStringLiteral("Введите целое число."), "msgNeedNumber"));
        return;
    }
    StoreValue(field, number ? text.trimmed() : text, number);
}

CDXXEdit& CDXXEdit::SetACC(const QString& dictionary) {
    if (!m_control)
        return *this;
    AttachAccDic(m_control, dictionary);
    // The dictionary is attached in both directions. Words join it only on a save that has had no
    // refusal so far.
    if (m_dx->IsSave() && !m_dx->Failed() && !m_dx->KeepsStored(m_control)) {
        const QString text = ControlText(m_control);
        if (qobject_cast<QLineEdit*>(m_control)) {
            AccDicAddWord(dictionary, text);
        } else {
            // From a longer text only its words of some length join.
            static const QRegularExpression words(QStringLiteral("[\\w-]{4,}"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
            QStringList seen;
            // At most 50 distinct words are gathered, in the order first seen; each has four or
            // more word characters or hyphens.
            for (auto it = words.globalMatch(text); it.hasNext() && seen.size() < 50;) {
                const QString word = it.next().captured();
                if (!seen.contains(word))
                    seen << word;
            }
            AccDicAddWords(dictionary, seen);
        }
    }
    return *this;
}

void CDXX::DXCheck(QAbstractButton* box, const CxField* field, int) {
    const QString name = FieldName(field);
    Note(name, box);
    if (m_failed || !box || name.isEmpty())
        return;
    if (IsLoad()) {
        // Any non-zero stored number ticks the box; NULL reads as empty text and so as 0.
        box->setChecked(FieldText(name).trimmed().toLongLong() != 0);
        return;
    }
    CDXRecordSQL* record = Record();
    const bool stored = FieldText(name).trimmed().toLongLong() != 0;
    // A stored value that already matches the box is not written again.
    if (record && record->HasField(name) && !record->IsFieldNull(name) &&
        stored == box->isChecked())
        return;
    // An unticked box over NULL, or over a missing field, of a loaded record leaves it as it is. A
    // record not loaded gets 0 written.
    if (record && (!record->HasField(name) || record->IsFieldNull(name)) && !box->isChecked() &&
        record->IsLoaded())
        return;
    if (record)
        record->SetFieldValue(name, box->isChecked() ? 1L : 0L);
}

CDXXRadioGroup CDXX::DXRadioGroup(const CxField* field, int flags) {
    return CDXXRadioGroup(this, FieldName(field), flags);
}

CDXXCheckGroup CDXX::DXCheckGroup(const CxField* field, int flags) {
    return CDXXCheckGroup(this, FieldName(field), flags);
}

CDXXRadioGroup& CDXXRadioGroup::DXButton(QAbstractButton* button, long value) {
    if (button)
        m_buttons.append({button, value});
    return *this;
}

// The first button takes the binding, so a failure about the field is shown there.
void CDXXRadioGroup::End() {
    if (m_buttons.isEmpty() || m_field.isEmpty())
        return;
    m_dx->Note(m_field, m_buttons.first().first);
    if (m_dx->Failed())
        return;
    if (m_dx->IsLoad()) {
        // All buttons are cleared first, so a NULL value, or one that no button carries, shows no
        // choice.
        UncheckAll(m_buttons);
        if (m_dx->FieldIsNull(m_field))
            return;
        const long value = long(m_dx->FieldText(m_field).trimmed().toLongLong());
        // The first button whose value matches the stored value is checked; any others with the
        // same value stay unchecked.
        for (const auto& b : m_buttons)
            if (b.second == value) {
                b.first->setChecked(true);
                break;
            }
        return;
    }
    // The first checked button's value is stored as a number.
    for (const auto& b : m_buttons)
        if (b.first->isChecked()) {
            m_dx->StoreValue(m_field, QString::number(b.second), true);
            return;
        }
    // No button chosen: a stored value (one that no button shows) stays.
    if ((m_flags & DXF_REQUIRED) && m_dx->FieldIsNull(m_field))
        m_dx->Fail(m_buttons.first().first,
                   ChoiceRefusal(
                       m_buttons.first().first,
                       Tr(QStringLiteral("Выберите одно из значений."), "msgChooseValue"),
                       Tr(QStringLiteral("«%1»: выберите одно из значений."), "msgChooseValueOf")));
}

CDXXCheckGroup& CDXXCheckGroup::DXButton(QAbstractButton* box, long bit) {
    if (box)
        m_boxes.append({box, bit});
    return *this;
}

void CDXXCheckGroup::End() {
    if (m_boxes.isEmpty() || m_field.isEmpty())
        return;
    m_dx->Note(m_field, m_boxes.first().first);
    if (m_dx->Failed())
        return;
    // The stored value is read in both directions: a save needs it for the bits that no box shows.
    const qint64 stored = m_dx->FieldText(m_field).trimmed().toLongLong();
    if (m_dx->IsLoad()) {
        for (const auto& b : m_boxes)
            b.first->setChecked((stored & b.second) == b.second && b.second != 0);
        return;
    }
    qint64 mask = 0, value = 0;
    for (const auto& b : m_boxes) {
        mask |= b.second;
        if (b.first->isChecked())
            value |= b.second;
    }
    // Bits that no box shows keep their stored state.
    const qint64 result = (stored & ~mask) | value;
    if ((m_flags & DXF_REQUIRED) && result == 0) {
        m_dx->Fail(
            m_boxes.first().first,
            ChoiceRefusal(
                m_boxes.first().first,
                Tr(QStringLiteral("Отметьте хотя бы одно значение."), "msgCheckSome"),
                Tr(QStringLiteral("«%1»: отметьте хотя бы одно значение."), "msgCheckSomeOf")));
        return;
    }
    // A stored NULL with no box ticked stays NULL.
    CDXRecordSQL* record = m_dx->Record();
    // On a record that is not loaded, 0 is written.
    if (result == 0 && m_dx->FieldIsNull(m_field) && record && record->IsLoaded())
        return;
    m_dx->StoreValue(m_field, QString::number(result), true);
}

void CDXX::DirType(const CxField* field, int type) {
    // The type is written only on a save that has had no refusal, and as a number, so an unchanged
    // type is skipped.
    if (IsSave() && !m_failed && field)
        StoreValue(FieldName(field), QString::number(type), true);
}

void CDXX::SetField(const CxField* field, const QString& value) {
    if (field)
        SetField(FieldName(field), value);
}

// Writes straight into the record, in either direction and even after a refusal, with no
// comparison against the stored value.
void CDXX::SetField(const QString& field, const QString& value) {
    if (CDXRecordSQL* record = Record())
        record->SetFieldValue(field, value);
}

void CDXX::SetField(const QString& field, long value) {
    SetField(field, QString::number(value));
}
