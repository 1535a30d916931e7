#pragma once
// What a daily report may rightly hold but seldom does, so that the form asks
// before it saves (a slip of the keyboard is cheaper to catch than to find in
// a quarter's figures): a date that has not come yet, a date more than a year
// back, a count in a sheet above the limit the user keeps in the options, a
// client on two rows of one visits sheet.
// Nothing here refuses; the user answers, and the save goes on or the form
// shows the first doubtful place. The question is asked before the save's
// transaction opens.
#include "daily_report_header.h"
#include "daily_report_store.h"
#include "diary_verdict.h"

#include <QDate>
#include <QList>

// Each doubt carries its text and its place as a refusal does (a header
// field, or the sheet with its row and column); `ok` stays true.
QList<CDiaryVerdict> DailyReportDoubts(const CDailyReportHeader& header,
                                       const QList<CDailyReportPage>& pages, const QDate& today,
                                       qint32 countLimit);

// The one question for all of them: the doubts one a line, then whether to
// save all the same.
QString DailyReportDoubtsQuestion(const QList<CDiaryVerdict>& doubts);
