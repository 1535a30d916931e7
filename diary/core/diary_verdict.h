#pragma once
// What the daily report's data logic answers when it refuses a save: the
// refusal record over the report's places — a header field, the sheet's
// service, or a cell of a sheet.
#include <QString>

#include "framework/core/translation.h"
#include "framework/core/verdict.h"

enum class EDiaryField {
    None,
    Date,          // the report's (or a visit's) date
    WorkPlace,     // the service point
    Worker1,       // the main worker
    Project,       // the project
    Comment,       // the comment
    Report,        // the report as a whole (a refused delete)
    SheetService,  // the service chosen for a sheet that shows only clients
    SheetCell,     // a cell of a sheet: sheet, row and column are set
    VisitMaterial, // the material of a line of a client's visit (row set)
    VisitValue,    // the value of a line of a client's visit (row set)
};

using CDiaryVerdict = CxVerdict<EDiaryField>;

// A text in the user's language: the default Russian text and its message key,
// or the "Class::Method" context of texts that have no key.
inline constexpr CxTr DiaryText;

// The refusal of an empty required field: "Поле должно быть заполнено." under
// the field's name.
CDiaryVerdict DiaryRequired(EDiaryField field, const QString& name);
