/*
 * Reads one sheet file for the import and parses it into a CExcelXML. ReadSheetFile calls
 * ReadInWorker, which opens the file and refuses it when it is too large, cannot be read, or is
 * shown by its opening bytes not to be an Excel 2003 XML workbook (CheckProlog). It then runs
 * CExcelXML::LoadData on another thread through std::async. Every kPollPeriod the calling thread
 * passes a stop from the progress to the parse through the shared xmlParseWatch, and moves the bar
 * by the parse position over the byte count. The result is Read, Stopped or Refused, with the
 * reason for a refusal in *why.
 */
#include "sheet_file_reader.h"

#include "excel_xml.h"

#include "diary/core/diary_verdict.h"
#include "framework/core/progress.h"
#include "model/options/kelda_options.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <future>

namespace {
// How often the waiting thread looks at the worker, the bar and the stop.
constexpr std::chrono::milliseconds kPollPeriod(50);
// Sizes in messages are rounded up: 1,048,577 bytes gives (1048577 + 1048575) / 1048576 = 2 MB.
constexpr qint64 kMegabyte = 1024 * 1024;

constexpr CxTr ReaderText("CXMLLoadProcess::ReadFile");

QString NotASheet(const QString& name, const char* reason) {
    return ReaderText("Файл «{file}» — не ведомость: {reason}.")
        .replace(QStringLiteral("{file}"), name)
        .replace(QStringLiteral("{reason}"), ReaderText(reason));
}

// How to get a sheet the import reads from a workbook in another format.
QString SaveAsHint() {
    return ReaderText("Откройте его в LibreOffice Calc и сохраните через «Файл → Сохранить "
                      "как…», выбрав тип файла «Таблица XML 2003 (.xml)» (в Excel — «Таблица "
                      "XML 2003»), затем загрузите сохранённый файл.");
}

// mid returns fewer bytes near the end of the data, so a prefix cut short there compares unequal
// and nothing past the end is read.
bool StartsWithNoCase(const QByteArray& bytes, qsizetype at, QByteArrayView prefix) {
    return bytes.mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// What stands before the first element decides what the file is: refused
// files get their reason in *why; a file that may be a workbook gets none.
bool CheckProlog(const QByteArray& bytes, const QString& name, QString* why) {
    // A ZIP archive's opening bytes, which .xlsx and .ods files start with; the user is told how
    // to save such a workbook in the format read here.
    if (bytes.startsWith(QByteArrayView("PK\x03\x04", 4))) {
        *why = ReaderText("Файл «{file}» — не таблица Excel 2003 XML, а книга в формате .xlsx "
                          "или .ods.")
                   .replace(QStringLiteral("{file}"), name) +
               u' ' + SaveAsHint();
        return false;
    }
    // The opening bytes of the compound-file container that old .xls workbooks use.
    if (bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        *why = ReaderText("Файл «{file}» — не таблица Excel 2003 XML, а книга Excel в старом "
                          "формате .xls.")
                   .replace(QStringLiteral("{file}"), name) +
               u' ' + SaveAsHint();
        return false;
    }
    // LoadData ends its text at a zero byte, so such a file would parse only in part; it is
    // refused whole.
    if (bytes.contains('\0')) {
        *why = NotASheet(name, "это не текстовый файл XML");
        return false;
    }
    // The byte-order mark is skipped. The loop then passes over blanks, XML declarations,
    // processing instructions and comments until it reaches the first element.
    qsizetype p = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (p < bytes.size() && QByteArrayView(" \t\r\n").contains(bytes[p]))
            ++p;
        if (p >= bytes.size()) {
            *why = NotASheet(name, "файл пуст");
            return false;
        }
        if (bytes[p] != '<') {
            *why = NotASheet(name, "это не файл XML");
            return false;
        }
        // A DTD is refused here, before the parser sees the file.
        if (StartsWithNoCase(bytes, p, "<!DOCTYPE")) {
            *why = ReaderText("Файл «{file}» не загружен: в нём есть объявление типа документа "
                              "(DOCTYPE), а файлы с DTD не принимаются. Сохраните ведомость "
                              "заново как «Таблица XML 2003 (.xml)».")
                       .replace(QStringLiteral("{file}"), name);
            return false;
        }
        const char* end = StartsWithNoCase(bytes, p, "<?")     ? "?>"
                          : StartsWithNoCase(bytes, p, "<!--") ? "-->"
                                                               : nullptr;
        if (!end)
            break;
        // The search starts past "<?" or "<!" so that the opening characters cannot count as the
        // close.
        const qsizetype close = bytes.indexOf(end, p + 2);
        if (close < 0) {
            *why = NotASheet(name, "файл обрывается до начала таблицы");
            return false;
        }
        // Moves past the closing mark: 2 characters for "?>", 3 for "-->".
        p = close + qsizetype(qstrlen(end));
    }
    // The root element: a workbook, with or without the spreadsheet prefix.
    qsizetype e = p + 1;
    while (e < bytes.size() && !QByteArrayView(" \t\r\n/>").contains(bytes[e]))
        ++e;
    // The prefix is dropped, so "ss:Workbook" compares as "Workbook". The message quotes at most
    // 40 bytes of the name as the file writes it.
    QByteArray root = bytes.mid(p + 1, e - p - 1);
    if (const qsizetype colon = root.lastIndexOf(':'); colon >= 0)
        root = root.mid(colon + 1);
    if (root.compare("Workbook", Qt::CaseInsensitive) != 0) {
        *why = ReaderText("Файл «{file}» — не ведомость: это документ «{root}», а не таблица "
                          "Excel 2003 XML.")
                   .replace(QStringLiteral("{file}"), name)
                   .replace(QStringLiteral("{root}"),
                            QString::fromUtf8(bytes.mid(p + 1, qMin<qsizetype>(e - p - 1, 40))));
        return false;
    }
    return true;
}
} // namespace

CSheetFileLimits CSheetFileLimits::FromApplication() {
    CSheetFileLimits limits;
    // Without the option the default row count stays. With it, at least 1 client row is kept even
    // when the option holds 0 or less.
    if (COption_XMLExcel* option = g_pOption_XMLExcel.Get())
        limits.clientRows = qMax(1, int(option->m_MaxClientsCountXML.Get()));
    return limits;
}

namespace {
// The read; *shown: the steps it gave the bar.
ESheetFileRead ReadInWorker(const QString& path, const CSheetFileLimits& limits,
                            CvProgress* progress, int steps, CExcelXML* sheet, QString* why,
                            int* shown) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = ReaderText("Не удалось открыть файл «{file}»: {reason}")
                   .replace(QStringLiteral("{file}"), name)
                   .replace(QStringLiteral("{reason}"), file.errorString());
        return ESheetFileRead::Refused;
    }
    // Refused before a byte is read: a sheet is never this large.
    if (file.size() > limits.maxBytes) {
        *why =
            ReaderText("Файл «{file}» не загружен: его размер {size} МБ, а ведомость не может "
                       "быть больше {limit} МБ.")
                .replace(QStringLiteral("{file}"), name)
                .replace(QStringLiteral("{size}"),
                         QString::number((file.size() + kMegabyte - 1) / kMegabyte))
                .replace(QStringLiteral("{limit}"), QString::number(limits.maxBytes / kMegabyte));
        return ESheetFileRead::Refused;
    }
    // The size was checked above; the read itself still takes at most one byte past the limit.
    const QByteArray bytes = file.read(limits.maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *why = ReaderText("Не удалось прочитать файл «{file}»: {reason}")
                   .replace(QStringLiteral("{file}"), name)
                   .replace(QStringLiteral("{reason}"), file.errorString());
        return ESheetFileRead::Refused;
    }
    if (!CheckProlog(bytes, name, why))
        return ESheetFileRead::Refused;

    // Holds the stop flag and the parse position, both read across the two threads.
    xmlParseWatch watch;
    // A stop given already ends the parse at its first element.
    if (progress && progress->IsCancelled())
        watch.stop.store(true);
    sheet->SetWatch(&watch);
    sheet->SetLimits(limits.MaxRows(), CSheetFileLimits::kColumns);
    QString parseError;
    // The task holds references to bytes, parseError and the watch; parsed.get() below waits for
    // it, so these locals outlive the parse.
    std::future<bool> parsed =
        std::async(std::launch::async, [&] { return sheet->LoadData(bytes, &parseError); });
    // The file's characters, as the parse counts them, at most its bytes.
    const qint64 total = qMax<qint64>(1, bytes.size());
    // Without a progress this loop is skipped, and get() simply waits for the parse.
    while (progress && parsed.wait_for(kPollPeriod) != std::future_status::ready) {
        if (progress->IsCancelled())
            watch.stop.store(true);
        // The bar's share, e.g. steps 100 and position 2500 of 10000 give 25. It is capped at
        // steps, and *shown only grows, so the steps given never exceed steps.
        const int now = int(
            qMin<qint64>(steps, steps * watch.position.load(std::memory_order_relaxed) / total));
        // A step of 0 still lets the window's events through.
        progress->Step(QString(), qMax(0, now - *shown));
        *shown = qMax(*shown, now);
    }
    const bool ok = parsed.get();
    // The watch is local to this function, so the reader must not keep pointing at it.
    sheet->SetWatch(nullptr);
    if (ok)
        return ESheetFileRead::Read;
    // A stop is checked before the row limit, so a parse that was stopped reports Stopped rather
    // than a refusal.
    if (watch.stop.load())
        return ESheetFileRead::Stopped;
    if (sheet->RowLimitReached()) {
        *why = ReaderText("Файл «{file}» не загружен: в нём больше {rows} строк, а ведомость "
                          "вмещает {clients} строк клиентов (параметр «Максимальное количество "
                          "клиентов в файле XML-обмен») и не больше {above} строк над ними.")
                   .replace(QStringLiteral("{file}"), name)
                   .replace(QStringLiteral("{rows}"), QString::number(limits.MaxRows()))
                   .replace(QStringLiteral("{clients}"), QString::number(limits.clientRows))
                   .replace(QStringLiteral("{above}"),
                            QString::number(CSheetFileLimits::kRowsAboveClients));
        return ESheetFileRead::Refused;
    }
    *why = DiaryText("Ошибка загрузки файла:\n{errorinfo}", "msgFileLoadError")
               .replace(QStringLiteral("{errorinfo}"), parseError);
    return ESheetFileRead::Refused;
}
} // namespace

ESheetFileRead ReadSheetFile(const QString& path, const CSheetFileLimits& limits,
                             CvProgress* progress, int steps, CExcelXML* sheet, QString* why) {
    int shown = 0;
    const ESheetFileRead read = ReadInWorker(path, limits, progress, steps, sheet, why, &shown);
    // A file read, refused or stopped has had its share of the bar.
    if (progress && steps > shown)
        progress->Step(QString(), steps - shown);
    return read;
}
