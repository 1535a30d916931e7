/*
 * Collects the warnings a daily report gets before it is saved, none of which blocks the save.
 * DailyReportDoubts first checks the header date against the given today, then passes each page to
 * VisitsDoubts or RedirectionsDoubts. Those append verdicts to one shared list, each with its
 * sheet, row and column. Doubt builds every verdict, with -1 where a place does not apply.
 * DailyReportDoubtsQuestion joins the texts into a single question.
 */
#include "daily_report_doubts.h"

#include "cell_number.h"
#include "redirections_sheet.h"
#include "visits_sheet.h"

namespace {
constexpr CxTr Text("CDDiary::CheckDoubts");

// Header doubts keep the default -1 for sheet, row and column, because they point at a form field
// rather than a cell.
CDiaryVerdict Doubt(EDiaryField field, const QString& text, int sheet = -1, int row = -1,
                    int column = -1) {
    CDiaryVerdict v;
    v.field = field;
    v.text = text;
    v.sheet = sheet;
    v.row = row;
    v.column = column;
    return v;
}

void VisitsDoubts(const CDailyReportPage& page, qint32 limit, QList<CDiaryVerdict>* doubts) {
    const CVisitsSheet& sheet = *page.visits;
    const int clientColumn = sheet.ClientColumn();
    const QString title = DailyReportSheetTitle(EDiarySheetKind::Visits, page.ordinal);
    // A code typed twice by mistake counts the client twice.
    for (int r = 0; r < sheet.RowCount(); ++r) {
        // A negative result or a first row after r skips r. Each repeat is therefore reported on
        // its own row, naming the earlier row that holds the same client.
        const int first = sheet.SameClientRow(r);
        if (first < 0 || first > r)
            continue;
        doubts->append(
            Doubt(EDiaryField::SheetCell,
                  Text("«%1», строка %2: клиент %3 уже записан в строке %4")
                      .arg(title, QString::number(r + 1), sheet.Text(r, clientColumn).trimmed(),
                           QString::number(first + 1)),
                  page.number, r, clientColumn));
    }
    // A client with nothing received leaves no cell: the row is not kept.
    const bool everyRowServed = sheet.ServiceAllowed() && sheet.ServiceItem() > 0;
    // When a service item is allowed and set, every row counts as served, so this loop is skipped.
    // It is also skipped when the sheet has no client column (-1).
    for (int r = 0; r < sheet.RowCount() && !everyRowServed && clientColumn >= 0; ++r) {
        if (sheet.Text(r, clientColumn).trimmed().isEmpty())
            continue;
        bool holds = false;
        // Only non-zero numbers outside the client column count. A row with a client code and
        // zeros everywhere else draws the doubt.
        for (int c = 0; c < sheet.ColumnCount() && !holds; ++c)
            holds = c != clientColumn && sheet.Number(r, c) != 0;
        if (!holds)
            doubts->append(Doubt(EDiaryField::SheetCell,
                                 Text("%1: ни материалов, ни услуг — строка не будет сохранена")
                                     .arg(DailyReportCellPlace(page, r, -1)),
                                 page.number, r, clientColumn));
    }
    // Only Count and Text columns are compared with the limit. For example, with a limit of 50, a
    // cell of 120 gives "количество 120 больше 50".
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        // A 0/1 cell is 1 at most.
        if (sheet.Column(c).kind != ESheetColumnKind::Count &&
            sheet.Column(c).kind != ESheetColumnKind::Text)
            continue;
        for (int r = 0; r < sheet.RowCount(); ++r) {
            const qint32 value = sheet.Number(r, c);
            // A value equal to the limit passes.
            if (value <= limit)
                continue;
            doubts->append(Doubt(EDiaryField::SheetCell,
                                 Text("%1: количество %2 больше %3")
                                     .arg(DailyReportCellPlace(page, r, c), QString::number(value),
                                          QString::number(limit)),
                                 page.number, r, c));
        }
    }
}

void RedirectionsDoubts(const CDailyReportPage& page, qint32 limit, QList<CDiaryVerdict>* doubts) {
    const CRedirectionsSheet& sheet = *page.redirections;
    // The count of a redirection row is reported in column 1.
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const qint32 value = CellNumber(sheet.rows[r].count);
        if (value <= limit)
            continue;
        doubts->append(Doubt(EDiaryField::SheetCell,
                             Text("%1: количество %2 больше %3")
                                 .arg(DailyReportCellPlace(page, r, 1), QString::number(value),
                                      QString::number(limit)),
                             page.number, r, 1));
    }
}
} // namespace

QList<CDiaryVerdict> DailyReportDoubts(const CDailyReportHeader& header,
                                       const QList<CDailyReportPage>& pages, const QDate& today,
                                       qint32 countLimit) {
    QList<CDiaryVerdict> doubts;
    const QString date = header.date.toString(QStringLiteral("dd.MM.yyyy"));
    // The future check comes first. An invalid date draws no date doubt at all, and a date exactly
    // one year back equals today.addYears(-1), so it passes.
    if (header.date.isValid() && header.date > today)
        doubts << Doubt(EDiaryField::Date, Text("дата отчета %1 еще не наступила").arg(date));
    else if (header.date.isValid() && header.date < today.addYears(-1))
        doubts << Doubt(EDiaryField::Date, Text("дата отчета %1 больше года назад").arg(date));
    for (const CDailyReportPage& page : pages) {
        // A page that has visits is checked only as visits, even if it also has redirections.
        if (page.visits)
            VisitsDoubts(page, countLimit, &doubts);
        else if (page.redirections)
            RedirectionsDoubts(page, countLimit, &doubts);
    }
    return doubts;
}

QString DailyReportDoubtsQuestion(const QList<CDiaryVerdict>& doubts) {
    QStringList lines;
    for (const CDiaryVerdict& doubt : doubts)
        lines << QStringLiteral("— ") + doubt.text;
    return Text("Проверьте, нет ли ошибки:") + u'\n' + lines.join(u'\n') + u'\n' +
           Text("Сохранить отчет как есть?");
}
