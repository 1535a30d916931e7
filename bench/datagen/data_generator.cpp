/*
 * Fills a database with generated benchmark data in a fixed order of stages: the organisation and
 * directories, then clients with their histories, then daily reports with their sheets, then
 * trainings, and optionally report checksums last. A CDataGenWorld is passed from stage to stage
 * and carries what earlier stages made to the later ones. Each stage draws from its own stream,
 * numbered by the Stream enumeration and derived from the one seed in the options. The first
 * failing stage ends the fill with its message in error. After each stage the optional m_onStage
 * callback receives the stage's name and the seconds it took.
 */
#include "data_generator.h"

#include "client_generator.h"
#include "datagen_random.h"
#include "db/schema/creation_script.h"
#include "db/schema/sql_db_updater.h"
#include "diary/core/daily_report_crc.h"
#include "directory_generator.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "report_generator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <memory>

namespace {
// Streams of chance, one per part of the data.
enum Stream { StreamDirectories = 1, StreamClients, StreamReports, StreamTrainings };

} // namespace

// Returns false at the first failure and writes the reason through error without checking it, so
// error must not be null; stages that already ran stay in the database.
bool CDataGenerator::Fill(CxSQL* sql, QString* error) {
    // A generated database is filled whole: every table is the generator's.
    const CxSQLWrites writes(sql, {QStringLiteral("*")});
    // The timer restarts after every report, so each reported time covers only its own stage and
    // not the ones before it.
    QElapsedTimer timer;
    timer.start();
    auto stage = [&](const QString& name) {
        if (m_onStage)
            m_onStage({name, timer.nsecsElapsed() / 1e9});
        timer.restart();
    };

    xKDConfiguration config;
    // The default configuration is read from the Qt resources and goes to the organisation and
    // directory stages; without it nothing is generated.
    QFile file(QStringLiteral(":/config/default_config.xml"));
    if (!file.open(QIODevice::ReadOnly) ||
        !config.ParseConfig(QString::fromUtf8(file.readAll()), file.fileName())) {
        *error = QStringLiteral("The default configuration cannot be read.");
        return false;
    }

    // Only the seed's streams reach the stages, so the same seed with the same options gives the
    // same draws in every stage.
    const CDataGenRandom seed(m_options.seed);
    CDataGenWorld world;
    if (!GenerateOrganisation(sql, m_options, config, world, error) ||
        !GenerateDirectories(sql, m_options, config, seed.Stream(StreamDirectories), world, error))
        return false;
    stage(QStringLiteral("organisation, towns, directories"));
    if (!GenerateClients(sql, m_options, seed.Stream(StreamClients), world, error))
        return false;
    stage(QStringLiteral("clients and their histories"));
    if (!GenerateDailyReports(sql, m_options, seed.Stream(StreamReports), world, error))
        return false;
    stage(QStringLiteral("daily reports and sheets"));
    if (!GenerateTrainings(sql, m_options, seed.Stream(StreamTrainings), world, error))
        return false;
    stage(QStringLiteral("trainings"));

    // Checksums are the optional last step, built over the reports the earlier stage wrote; a
    // failure here is described through DescribeSQLError.
    if (m_options.checksums) {
        CxSQLError failure;
        if (!BuildCRC(nullptr, false, sql, &failure)) {
            *error = DescribeSQLError(failure);
            return false;
        }
        stage(QStringLiteral("report checksums"));
    }
    return true;
}
