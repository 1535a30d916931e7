#!/usr/bin/env bash
# Builds the job, report and list tests with ThreadSanitizer in build-tsan/
# and runs them: jobs and report builds run on threads of their own beside
# the window's (its change watcher, its settings, its notices), and the lists
# read pages off the window's thread. Run by hand, not by the test command. A ctest -R
# pattern given as $1 runs those tests instead.
set -euo pipefail
cd "$(dirname "$0")/.."
KELDA_SANITIZE_KIND=thread \
    KELDA_SANITIZE_TESTS='^test_(job_run|rep_run|rep_view|work_tables|work_table_hold|fast_tables|change_watcher|mysql_connection|period_reports|visits_reports|sql_list_model|table_model|user_paths_reports|program_start)$' \
    exec scripts/sanitize.sh "$@"
