#include "optimize_db.h"

#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

namespace {
constexpr CxTr Tr("OptimizeDB");
} // namespace

bool OptimizeDB(CxSQL* sql, CvProgress* progress, CvRunLog* log, QString* error) {
    QStringList failures;
    auto finish = [&](bool ok) {
        if (!ok && error)
            *error = failures.join(u'\n');
        if (!ok && log)
            log->AddWarning(failures.join(u'\n'), 0);
        if (progress)
            progress->EndProgress(ok ? Tr(QStringLiteral("Готово")) : failures.join(u'\n'));
        return ok;
    };
    if (progress)
        progress->BeginProgress(Tr(QStringLiteral("Оптимизация базы данных")), -1);
    CxResult list = sql->Execute(QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"));
    if (!list.isValid()) {
        failures << DescribeSQLError(list.Error());
        return finish(false);
    }
    QStringList tables;
    while (list.FetchRow()) {
        const QString name = list.SFieldValue(0);
        if (!name.startsWith(QLatin1String("_cache_"), Qt::CaseInsensitive))
            tables << name;
    }
    if (progress)
        progress->SetRange(int(tables.size()), Tr(QStringLiteral("Оптимизация таблиц")));
    // The log names data as the user knows them (tables of one caption
    // once), never by the tables' names.
    QStringList done;
    for (const QString& table : tables) {
        if (progress && progress->IsCancelled()) {
            failures << Tr(QStringLiteral("Оптимизация прервана пользователем"));
            return finish(false);
        }
        CxResult res = sql->Execute(QStringLiteral("OPTIMIZE TABLE ") + SafeSQLName(table));
        // A stop ends the table's statement on the server: the table stays
        // as it was, and the server's words about the stop are no failure.
        if (progress && progress->IsCancelled()) {
            failures << Tr(QStringLiteral("Оптимизация прервана пользователем"));
            return finish(false);
        }
        QStringList problems;
        if (!res.isValid())
            problems << res.Error().text;
        // One row per message; errors come as rows, not as a failed statement.
        while (res.FetchRow())
            if (res.SFieldValue(QStringLiteral("Msg_type"))
                    .compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
                problems << res.SFieldValue(QStringLiteral("Msg_text"));
        const QString caption = TableCaption(table);
        if (!problems.isEmpty())
            failures << caption + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        else if (!done.contains(caption)) {
            done << caption;
            if (log)
                log->AddInfoMessage(caption + QStringLiteral(": ") + Tr(QStringLiteral("готово")),
                                    1);
        }
        if (progress)
            progress->Step();
    }
    return finish(failures.isEmpty());
}
