/*
 * Builds a consultation's material-list entry from the flag's text, and finds signature rows by
 * scanning column 0 of one sheet from row 0 to its last row.
 */
#include "stencil_layout.h"

#include "excel_xml.h"

#include "model/enums/enums.h"

QString StencilLayout::ConsultationEntry(const QString& material, long flag) {
    return material + u':' + g_pConsAndDir->IDToString(flag);
}

int StencilLayout::FindSignatureRow(const CExcelXML& sheet, int sheetIndex) {
    const QList<int> rows = FindSignatureRows(sheet, sheetIndex);
    // The topmost match wins, so a day's block copied below for the next day does not move the
    // first one.
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> StencilLayout::FindSignatureRows(const CExcelXML& sheet, int sheetIndex) {
    QList<int> rows;
    const int last = sheet.GetLastRow(sheetIndex);
    for (int row = 0; row <= last; ++row) {
        const QString* text = sheet.GetCellText(row, 0, sheetIndex);
        if (text && text->startsWith(kSignature))
            rows << row;
    }
    return rows;
}
