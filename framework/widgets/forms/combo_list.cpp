/*
 * A combo box whose items each carry a long code as qlonglong item data, headed by an empty item
 * with code -1 for no choice. SetEnum refills it from an enumeration, sorted by text when m_sorted
 * is set, and keeps the previous code selected. DX moves the chosen code to and from a CDXX
 * exchange by field name.
 */
#include "combo_list.h"

#include "dxx.h"
#include "framework/core/enums/enum2.h"
#include "framework/core/translation.h"

#include <QCollator>

namespace {
constexpr long kNone = -1;
}

CxComboList::CxComboList(QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void CxComboList::SetEnum(const CEnum2* enumeration) {
    // Read before clear() so a refill keeps the user's choice; a code no longer in the enumeration
    // comes back as an unknown item.
    const long chosen = GetCurSelCode();
    clear();
    addItem(QString(), QVariant::fromValue<qlonglong>(kNone));
    if (!enumeration)
        return;
    QList<QPair<long, QString>> items;
    POSITION pos = enumeration->InitScan_sEnum2();
    while (enumeration->ScanNext_sEnum2(pos))
        if (const sEnum2* item = enumeration->Current_sEnum2(pos))
            items.append({item->GetCode(), item->GetText()});
    if (m_sorted) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // stable_sort keeps the enumeration's order among texts the collator calls equal, ignoring
        // case.
        std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
            return collator.compare(a.second, b.second) < 0;
        });
    }
    for (const auto& item : items)
        AddItem(item.first, item.second);
    if (chosen != kNone)
        SetCurSelCode(chosen);
}

void CxComboList::AddItem(long code, const QString& text) {
    addItem(text, QVariant::fromValue<qlonglong>(code));
}

long CxComboList::GetCurSelCode() const {
    return currentIndex() < 0 ? kNone : long(currentData().toLongLong());
}

void CxComboList::SetCurSelCode(long code) {
    const int index = findData(QVariant::fromValue<qlonglong>(code));
    if (index >= 0) {
        setCurrentIndex(index);
        return;
    }
    // A code with no item gets one of its own, so code 7 shows as "(неизвестное значение 7)" and
    // stays selected instead of being lost.
    addItem(CxTr()("(неизвестное значение %1)", "msgUnknownCode").arg(code),
            QVariant::fromValue<qlonglong>(code));
    setCurrentIndex(count() - 1);
}

void CxComboList::OnLast() {
    if (count() > 0)
        setCurrentIndex(count() - 1);
}

void CxComboList::DX(CDXX& dx, const CxField* field, int flags) {
    const QString name = CDXX::FieldName(field);
    dx.Note(name, this);
    // Note runs first, so the widget is noted even when the exchange has already failed or the
    // field has no name.
    if (dx.Failed() || name.isEmpty())
        return;
    if (dx.IsLoad()) {
        if (dx.FieldIsNull(name))
            setCurrentIndex(findData(QVariant::fromValue<qlonglong>(kNone)));
        else
            SetCurSelCode(long(dx.FieldText(name).trimmed().toLongLong()));
        return;
    }
    const long code = GetCurSelCode();
    if (code == kNone && (flags & DXF_REQUIRED)) {
        dx.Fail(this, CxTr()("Выберите значение из списка.", "msgChooseFromList"));
        return;
    }
    // No choice is stored as an empty string.
    dx.StoreValue(name, code == kNone ? QString() : QString::number(code), true);
}
