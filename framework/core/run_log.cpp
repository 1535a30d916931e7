/*
 * Gives the user the failed statement's error text alone.
 */
#include "run_log.h"

#include "sql_result.h"

QString DescribeSQLError(const CxSQLError& error) {
    return error.text;
}
