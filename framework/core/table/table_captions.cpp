/*
 * Holds the program's caption look-ups in function-local statics and turns their answers into
 * captions, and counts rows per caption for logs. TableCaption falls back to the unnamed caption
 * for an empty or blank answer, while ColumnCaption stays empty in that case.
 */
#include "table_captions.h"

#include "framework/core/translation.h"

namespace {
CxTableCaptionLookup& Lookup() {
    static CxTableCaptionLookup lookup;
    return lookup;
}

CxColumnCaptionLookup& ColumnLookup() {
    static CxColumnCaptionLookup lookup;
    return lookup;
}
} // namespace

void SetColumnCaptionLookup(CxColumnCaptionLookup lookup) {
    ColumnLookup() = std::move(lookup);
}

QString ColumnCaption(const QString& sqlTable, const QString& column) {
    return ColumnLookup() ? ColumnLookup()(sqlTable, column).trimmed() : QString();
}

void SetTableCaptionLookup(CxTableCaptionLookup lookup) {
    Lookup() = std::move(lookup);
}

QString TableCaption(const QString& sqlTable) {
    // An answer of only spaces counts as none once trimmed.
    const QString caption = Lookup() ? Lookup()(sqlTable).trimmed() : QString();
    return caption.isEmpty() ? UnnamedTableCaption() : caption;
}

QString UnnamedTableCaption() {
    return CxTr()("Служебные данные", "msgUnnamedTable");
}

void CxTableRowTally::Add(const QString& sqlTable, qint64 rows) {
    const QString caption = TableCaption(sqlTable);
    // The total counts every row, whatever caption it went to.
    m_total += rows;
    // A linear search by caption: tables sharing one, such as the unnamed ones, add into the first
    // entry with it, and entries keep the order their captions first came.
    for (auto& entry : m_captions)
        if (entry.first == caption) {
            entry.second += rows;
            return;
        }
    m_captions.append({caption, rows});
}

QStringList CxTableRowTally::Lines() const {
    QStringList lines;
    for (const auto& entry : m_captions)
        lines << QStringLiteral("%1: %2").arg(entry.first).arg(entry.second);
    return lines;
}
