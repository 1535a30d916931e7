/*
 * Builds, checks and writes the dailyvisits and dailyvisitssubhdr rows of one visits sheet. Load
 * reads the stored cells and column layout and passes them to Build, which makes one grid row per
 * (client, NPP) pair and lays the values into the columns of their items. Save first has Cells
 * resolve every row's client with ResolveClients, then turn the grid into one cell per row and
 * item. Only when nothing is refused does Save delete the sheet's old rows and insert the layout
 * and the cells, so a refusal leaves the stored sheet as it was.
 */
#include "visits_sheet_store.h"

#include "cell_number.h"
#include "diary_sql.h"
#include "framework/core/sql_writes.h"
#include "sheet_columns.h"
#include "sheet_materials.h"

#include "framework/core/table/safe_sql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>

namespace {
// Positions of the directory look-ups, for the error list.
constexpr int kCellItemPosition = 18151;
// Client codes looked up by one statement.
constexpr int kCodesPerQuery = 500;

// Each distinct text is listed once, so a hundred cells of one missing item add a single line; a
// null list takes nothing.
void AddNote(QStringList* notes, const QString& text) {
    if (notes && !notes->contains(text))
        notes->append(text);
}

constexpr CxTr LoadText("CDDiaryVisits::DoDataExchange");

constexpr CxTr SaveText("CDDiaryVisits::Apply");

CDiaryVerdict CellRefusal(int row, int column, const QString& text, const QString& key = {}) {
    return CDiaryVerdict::Refuse(EDiaryField::SheetCell, text, key, row, column);
}

// Always answers false, so a check can end with `return SetRefusal(...)`; a null refusal pointer
// drops the verdict but still refuses.
bool SetRefusal(CDiaryVerdict* refusal, CDiaryVerdict verdict) {
    if (refusal)
        *refusal = std::move(verdict);
    return false;
}

// The client of every row (0: none) from what the rows name: a ROWID the row
// was loaded or picked with, else the code typed. A code or ROWID that names
// no client of the register refuses the save at its cell.
bool ResolveClients(CxSQL* sql, const CVisitsSheet& sheet, QList<qint64>* clients,
                    CDiaryVerdict* refusal, QString* error) {
    // The first pass splits the rows: a positive ROWID goes to ids, a trimmed code to codes, each
    // distinct code once with its index in codeIndex. A row with neither stays 0 and is not looked
    // up.
    const int clientColumn = sheet.ClientColumn();
    clients->fill(0, sheet.RowCount());
    QSet<qint64> ids;
    QStringList codes;
    QHash<QString, int> codeIndex;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        if (sheet.ClientId(r) > 0) {
            ids.insert(sheet.ClientId(r));
            continue;
        }
        const QString code = sheet.Text(r, clientColumn).trimmed();
        if (!code.isEmpty() && !codeIndex.contains(code)) {
            codeIndex.insert(code, int(codes.size()));
            codes << code;
        }
    }

    QSet<qint64> known;
    // Only ROWIDs of rows that are not folders come back, so a loaded ROWID whose client was
    // deleted or is a folder is missing from known and refused below.
    if (!ids.isEmpty()) {
        QStringList list;
        for (const qint64 id : ids)
            list << QString::number(id);
        CxResult r;
        if (!RunSQL(sql,
                    QStringLiteral("SELECT ROWID FROM clientdata WHERE bIsFolder=0 AND "
                                   "ROWID IN (%1)")
                        .arg(list.join(QLatin1Char(','))),
                    &r, error))
            return false;
        while (r.FetchRow())
            known.insert(r.LFieldValue(0));
    }
    // Each code is compared by the server, under the column's own collation,
    // exactly as its unique key compares codes.
    QList<qint64> byCode(codes.size(), 0);
    // Codes are looked up in batches of kCodesPerQuery, each code one UNION ALL part answering its
    // own index and the first matching ROWID. For example, 1200 codes take three statements: 500,
    // 500 and 200 parts.
    for (qsizetype from = 0; from < codes.size(); from += kCodesPerQuery) {
        QStringList parts;
        for (qsizetype i = from; i < qMin(codes.size(), from + kCodesPerQuery); ++i)
            parts << QStringLiteral("SELECT %1,(SELECT clientdata.ROWID FROM clientdata WHERE "
                                    "clientdata.cClientCode=%2 AND clientdata.bIsFolder=0 "
                                    "LIMIT 1)")
                         .arg(i)
                         .arg(SafeSQL(codes[i]));
        CxResult r;
        if (!RunSQL(sql, parts.join(QStringLiteral(" UNION ALL ")), &r, error))
            return false;
        // The first field is the code's index into codes, so answers land in byCode whatever order
        // the server returns them in.
        while (r.FetchRow())
            byCode[r.LFieldValue(0)] = r.LFieldValue(1);
    }

    // The second pass refuses at the client cell of the first row whose ROWID or code found no
    // client; rows with no code and no ROWID are skipped and keep client 0.
    for (int r = 0; r < sheet.RowCount(); ++r) {
        qint64 client = 0;
        if (sheet.ClientId(r) > 0) {
            client = known.contains(sheet.ClientId(r)) ? sheet.ClientId(r) : 0;
        } else {
            const QString code = sheet.Text(r, clientColumn).trimmed();
            if (code.isEmpty())
                continue;
            client = byCode[codeIndex.value(code)];
        }
        if (client <= 0)
            return SetRefusal(
                refusal, CellRefusal(r, clientColumn, SaveText("Код клиента не найден в базе")));
        (*clients)[r] = client;
    }
    return true;
}

// One stored value under construction: count is the number typed, or for a consultation the OR of
// the kind bits ticked on the row.
struct Cell {
    int row;
    qint32 item;
    qint64 client;
    qint32 count;
    // Lets a second column of the same row and item be told apart: kinds may be OR-ed into a kind
    // cell, but nothing may join a count cell.
    bool isCount; // from a count column (not OR-ed kinds)
};
} // namespace

bool CVisitsSheetStore::Load(CxSQL* sql, qint64 reportId, int sheetNo, CVisitsSheet* sheet,
                             QStringList* notes, QString* error) {
    *sheet = CVisitsSheet();
    CxResult r;
    // Rows come sorted by NPP and then ROWID, so the stable sort in Build keeps this order among
    // cells of one NPP.
    if (!RunSQL(sql,
                QStringLiteral("SELECT dailyvisits.NPP,dailyvisits.nClientID,dailyvisits.nItem,"
                               "dailyvisits.nCount,clientdata.cClientCode FROM dailyvisits "
                               "LEFT JOIN clientdata ON clientdata.ROWID=dailyvisits.nClientID "
                               "WHERE dailyvisits.nReportID=%1 AND dailyvisits.nVedID=%2 "
                               "ORDER BY dailyvisits.NPP,dailyvisits.ROWID")
                    .arg(reportId)
                    .arg(sheetNo),
                &r, error))
        return false;

    QList<CVisitsSheetCell> cells;
    while (r.FetchRow()) {
        // A client the register no longer has still shows its ROWID; a row
        // stored without a client shows no code.
        const qint64 client = r.LFieldValue(1);
        // nClientID -1 shows an empty code. A client missing from the register leaves the joined
        // code null, and its ROWID is shown as the code instead.
        const QString code = client == -1  ? QString()
                             : r.IsNull(4) ? QString::number(client)
                                           : r.SFieldValue(4);
        cells.append(
            {r.LFieldValue(0), client, code, qint32(r.LFieldValue(2)), qint32(r.LFieldValue(3))});
    }

    QList<CStoredSheetColumn> stored;
    if (!RunSQL(sql,
                QStringLiteral("SELECT nKeyFirst,nKeySecond,nWidth FROM dailyvisitssubhdr "
                               "WHERE dailyvisitssubhdr.nReportID=%1 AND "
                               "dailyvisitssubhdr.nVedID=%2 ORDER BY dailyvisitssubhdr.nPos")
                    .arg(reportId)
                    .arg(sheetNo),
                &r, error))
        return false;
    // The layout rows come in nPos order, which becomes the grid's column order in
    // LayOutLoadedSheet.
    while (r.FetchRow())
        stored.append(
            {{qint32(r.LFieldValue(0)), qint32(r.LFieldValue(1))}, int(r.LFieldValue(2))});

    return Build(sql, std::move(cells), stored, sheet, notes, error);
}

bool CVisitsSheetStore::Build(CxSQL* sql, QList<CVisitsSheetCell> cells,
                              const QList<CStoredSheetColumn>& stored, CVisitsSheet* sheet,
                              QStringList* notes, QString* error) {
    *sheet = CVisitsSheet();
    // Stable, so cells sharing an NPP keep their given order. That order decides which count wins
    // when one row holds an item twice.
    std::stable_sort(
        cells.begin(), cells.end(),
        [](const CVisitsSheetCell& a, const CVisitsSheetCell& b) { return a.npp < b.npp; });
    // Rows are told apart by (client, NPP): two rows of one client stay two.
    struct LoadedRow {
        QList<QPair<qint32, qint32>> cells; // item, count; one per item
    };
    QList<LoadedRow> rows;
    // Key is (client, NPP): two cells with NPP 3 but clients 7 and 9 become two rows, and two
    // cells with client 7 and NPP 3 share one.
    QHash<QPair<qint64, qint64>, int> rowOf;
    QList<qint32> items;
    QSet<qint32> itemSet;
    for (const CVisitsSheetCell& cell : cells) {
        const qint64 npp = cell.npp;
        const qint64 client = cell.clientId;
        const qint32 item = cell.item;
        const qint32 count = cell.count;
        if (!itemSet.contains(item)) {
            itemSet.insert(item);
            items << item;
        }
        auto it = rowOf.constFind({client, npp});
        int row;
        if (it == rowOf.constEnd()) {
            // The sheet starts empty and each new key appends both a sheet row and a LoadedRow, so
            // an index into rows is also the sheet's row number.
            row = sheet->AppendRow();
            rowOf.insert({client, npp}, row);
            rows.append(LoadedRow());
            // Client -1 and any other non-positive id become 0, so the save looks such a row up by
            // its code.
            sheet->SetClient(row, client > 0 ? client : 0, cell.clientCode);
        } else {
            row = *it;
        }
        auto& rowCells = rows[row].cells;
        auto same = std::find_if(rowCells.begin(), rowCells.end(),
                                 [item](const auto& c) { return c.first == item; });
        // A repeated item on one row keeps the later count; the row holds one value per item.
        if (same != rowCells.end())
            same->second = count;
        else
            rowCells.append({item, count});
    }

    CSheetMaterials materials;
    if (!LoadSheetMaterials(sql, items, &materials, error))
        return false;
    // Columns are laid out before any value is set, because SetText needs the column to exist.
    LayOutLoadedSheet(sheet, stored, items, materials, notes);

    for (int row = 0; row < rows.size(); ++row) {
        for (const auto& [item, count] : rows[row].cells) {
            const auto found = materials.constFind(item);
            // An item the directory lacks is noted once, and its count goes into a (item, -1)
            // column if the stored layout kept one.
            if (found == materials.constEnd()) {
                AddNote(notes, MaterialLoadErrorText(kCellItemPosition, item));
                const int column = sheet->FindColumn({item, -1});
                if (column >= 0)
                    sheet->SetText(row, column, QString::number(count));
                continue;
            }
            if (found->IsConsultation()) {
                // A consultation's stored count is a bit set: each kind the directory gives the
                // item becomes a 0/1 cell in its own (item, kind) column. For example, if count
                // holds the bits of kinds 2 and 8, both those kinds show 1 and the others show 0.
                for (const qint32 flag : kConsultationFlags) {
                    if (!(found->specFlags & flag))
                        continue;
                    const int column = sheet->FindColumn({item, flag});
                    if (column < 0)
                        AddNote(notes, LoadText("Ошибка загрузки некоторых колонок 18152"));
                    else
                        sheet->SetText(row, column,
                                       (count & flag) ? QStringLiteral("1") : QStringLiteral("0"));
                }
                continue;
            }
            const int column = sheet->FindColumn({item, -1});
            if (column < 0)
                AddNote(notes, LoadText("Ошибка загрузки некоторых колонок 18149"));
            else
                sheet->SetText(row, column, QString::number(count));
        }
    }
    return true;
}

bool CVisitsSheetStore::Cells(CxSQL* sql, const CVisitsSheet& sheet,
                              QList<CVisitsSheetCell>* stored, CDiaryVerdict* refusal,
                              QString* error) {
    const int clientColumn = sheet.ClientColumn();
    if (clientColumn < 0)
        return FailWith(error, SaveText("Внутрення ошибка 18154"));
    QList<qint64> clients;
    if (!ResolveClients(sql, sheet, &clients, refusal, error))
        return false;
    // Decides below whether a missing service refuses the save: a sheet without any resolved
    // client may leave the service unchosen.
    const bool anyClient =
        std::any_of(clients.cbegin(), clients.cend(), [](qint64 c) { return c > 0; });

    // The service every listed client received, while only clients are shown.
    qint32 service = -1, serviceFlag = -1;
    // ServiceAllowed means the client column is the only column. The column loop below then adds
    // nothing, so the service cells need no entry in cellOf.
    if (sheet.ServiceAllowed()) {
        CSheetMaterials materials;
        // No directory read happens for ServiceItem -1, so materials stays empty and the lookup
        // below finds nothing.
        if (sheet.ServiceItem() > 0 &&
            !LoadSheetMaterials(sql, {sheet.ServiceItem()}, &materials, error))
            return false;
        const auto m = materials.constFind(sheet.ServiceItem());
        if (m != materials.constEnd()) {
            if (m->IsConsultation()) {
                if (!m->ByCode())
                    return SetRefusal(
                        refusal, CDiaryVerdict::Refuse(
                                     EDiaryField::SheetService,
                                     SaveText("Нельзя выбирать консультацию и перенаправление, "
                                              "если в нем не отмечен учет по коду")));
                // specFlags must hold exactly two bits, the by-code mark and one kind. serviceFlag
                // then keeps the bits outside kConsultByCode: if specFlags were 0b1010 and
                // kConsultByCode 0b1000, serviceFlag is 0b0010.
                if (std::popcount(quint32(m->specFlags)) != 2)
                    return SetRefusal(
                        refusal, CDiaryVerdict::Refuse(
                                     EDiaryField::SheetService,
                                     SaveText("Нельзя выбирать консультацию и перенаправление, "
                                              "если в нем отмечено несколько полей")));
                serviceFlag = m->specFlags & ~kConsultByCode;
            }
            service = m->id;
        } else if (anyClient) {
            return SetRefusal(refusal, CDiaryVerdict::Refuse(EDiaryField::SheetService,
                                                             SaveText("Не найдена услуга")));
        }
    }

    // The cells, one per row and item.
    QList<Cell> cells;
    QHash<QPair<int, qint32>, qsizetype> cellOf;
    // With a service every row must name a client. A plain service stores count 1 as a count cell;
    // a consultation stores its one kind bit.
    if (service > 0) {
        // Every row of the sheet receives the service, so a row without a
        // client is refused, not silently left out of what is stored.
        for (int r = 0; r < sheet.RowCount(); ++r) {
            if (clients[r] <= 0)
                return SetRefusal(refusal,
                                  CellRefusal(r, clientColumn, SaveText("Пропущен код клиента")));
            cells.append(
                {r, service, clients[r], serviceFlag == -1 ? 1 : serviceFlag, serviceFlag == -1});
        }
    }
    // Cells are gathered column by column. The sort at the end brings them into row order and
    // keeps column order within each row.
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        const CSheetColumnKey key = sheet.Column(c).key;
        if (key.IsClient())
            continue;
        // Every cell is checked for refusal before zero is skipped, so a refused value always
        // stops the save even though Number reads it as 0.
        for (int r = 0; r < sheet.RowCount(); ++r) {
            // "2,5", "-3" or ten digits are no count the sheet can store as
            // typed: refused at the cell, never read as another number.
            if (const QString refused = sheet.Refusal(r, c); !refused.isEmpty())
                return SetRefusal(refusal, CellRefusal(r, c, refused));
            const qint32 value = sheet.Number(r, c);
            if (value == 0)
                continue;
            // Only a row holding a non-zero value needs a client; an empty row is left out of what
            // is stored.
            if (clients[r] <= 0)
                return SetRefusal(refusal,
                                  CellRefusal(r, clientColumn, SaveText("Пропущен код клиента")));
            const auto at = cellOf.constFind({r, key.item});
            if (at != cellOf.constEnd()) {
                Cell& cell = cells[*at];
                // A count column meeting an earlier cell, or a kind column meeting an earlier
                // count cell, is refused rather than one value overwriting the other.
                if (key.flag == -1 || cell.isCount)
                    return SetRefusal(
                        refusal,
                        CellRefusal(r, c, DiaryText("Ведомость испорчена", "msgCorruptedVedomost"),
                                    QStringLiteral("msgCorruptedVedomost")));
                // Two kind columns of one consultation share a cell: ticking kinds 2 and 4 on a
                // row stores count 6.
                cell.count |= key.flag;
                continue;
            }
            cellOf.insert({r, key.item}, cells.size());
            cells.append(
                {r, key.item, clients[r], key.flag == -1 ? value : key.flag, key.flag == -1});
        }
    }

    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.row < b.row; });
    stored->clear();
    // The grid row becomes NPP and clientCode is left empty. Load fills clientCode from the
    // register again.
    for (const Cell& cell : cells)
        stored->append({cell.row, cell.client, QString(), cell.item, cell.count});
    return true;
}

bool CVisitsSheetStore::Save(CxSQL* sql, qint64 reportId, int sheetNo, const CVisitsSheet& sheet,
                             CDiaryVerdict* refusal, QString* error) {
    const CxSQLWrites writes(sql, DailyReportTables());
    // The rows belong to the report's organisation; a report that is gone
    // takes no rows.
    qint64 region = 0;
    // The region is read before any write; a report that no longer exists fails here and nothing
    // is deleted.
    if (!DiaryReportRegion(sql, reportId, "CDDiaryVisits::Apply", &region, error))
        return false;
    QList<CVisitsSheetCell> cells;
    // Every check runs before the DELETEs, so a refusal writes nothing at all.
    if (!Cells(sql, sheet, &cells, refusal, error))
        return false;

    const QString where =
        QStringLiteral(" WHERE nReportID=%1 AND nVedID=%2").arg(reportId).arg(sheetNo);
    if (!RunSQL(sql, QStringLiteral("DELETE FROM dailyvisits") + where, nullptr, error) ||
        !RunSQL(sql, QStringLiteral("DELETE FROM dailyvisitssubhdr") + where, nullptr, error))
        return false;
    // The old cells and layout are already deleted, so a sheet with no cells is stored as nothing:
    // no layout row either.
    if (cells.isEmpty())
        return true;

    const QString report = QString::number(reportId);
    const QString number = QString::number(sheetNo);
    const QString regionText = QString::number(region);
    CDiaryInsert layout(sql, QStringLiteral("dailyvisitssubhdr"),
                        {QStringLiteral("nReportID"), QStringLiteral("nVedID"),
                         QStringLiteral("nKeyFirst"), QStringLiteral("nKeySecond"),
                         QStringLiteral("nWidth"), QStringLiteral("nPos"),
                         QStringLiteral("nRegionDataID")});
    // Each column's grid position is stored as nPos, which Load orders by. The client column is
    // stored too, with the key (-1, -1).
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        const CSheetColumn& column = sheet.Column(c);
        if (!layout.Add({report, number, QString::number(column.key.item),
                         QString::number(column.key.flag), QString::number(column.width),
                         QString::number(c), regionText},
                        error))
            return false;
    }
    if (!layout.Finish(error))
        return false;

    CDiaryInsert visits(sql, QStringLiteral("dailyvisits"),
                        {QStringLiteral("nReportID"), QStringLiteral("nVedID"),
                         QStringLiteral("NPP"), QStringLiteral("nClientID"),
                         QStringLiteral("nItem"), QStringLiteral("nCount"),
                         QStringLiteral("nRegionDataID")});
    // The cells go in row order, as Cells sorted them, with the row index as NPP; Finish sends
    // what Add has not yet written.
    for (const CVisitsSheetCell& cell : cells)
        if (!visits.Add({report, number, QString::number(cell.npp), QString::number(cell.clientId),
                         QString::number(cell.item), QString::number(cell.count), regionText},
                        error))
            return false;
    return visits.Finish(error);
}
