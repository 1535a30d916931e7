/*
 * Checks a daily report header and returns the first refusal found, or an empty verdict when the
 * header passes. The checks run in a fixed order: date, work place, main worker, project, comment
 * length, then characters the database cannot store. When a required choice is missing and nothing
 * is offered to choose from, NothingToChoose returns a refusal that names the field and says which
 * directory to fill. DailyReportUnstorableSigns collects the characters that the comment check
 * reports.
 */
#include "daily_report_header.h"

#include <QStringList>

namespace {
constexpr CxTr FieldName("CDDiary::DoDataExchange");

// An empty list cannot be filled from the form: the refusal says where its
// rows are entered.
CDiaryVerdict NothingToChoose(EDiaryField field, const QString& name, const QString& text) {
    CDiaryVerdict v = CDiaryVerdict::Refuse(field, text);
    v.title = name;
    return v;
}
} // namespace

QString DailyReportUnstorableSigns(const QString& text) {
    QStringList signs;
    // Only a high surrogate followed by a low one counts, and ++i skips the low half. A lone
    // surrogate is ignored, and the same emoji typed twice is listed once.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const QString sign = text.mid(i, 2);
            if (!signs.contains(sign))
                signs << sign;
            ++i;
        }
    return signs.join(QString());
}

CDiaryVerdict CheckDailyReportHeader(const CDailyReportHeader& header,
                                     const CDailyReportChoices& offered) {
    if (!header.date.isValid())
        return DiaryRequired(EDiaryField::Date, FieldName("Дата предоставления услуг"));
    // The empty-list case is checked before the required-field case, so the user gets the
    // directory hint instead of a plain "required".
    if (header.workPlace <= 0 && !offered.places)
        return NothingToChoose(
            EDiaryField::WorkPlace, FieldName("Пункт предоставления услуг"),
            DiaryText("В базе данных нет ни одного пункта предоставления услуг. Внесите пункты в "
                      "справочник «Справочники → Пункты предоставления услуг», затем выберите "
                      "пункт здесь.",
                      "msgNoWorkPlaces"));
    if (header.workPlace <= 0)
        return DiaryRequired(EDiaryField::WorkPlace, FieldName("Пункт предоставления услуг"));
    if (header.worker1 <= 0 && !offered.workers)
        return NothingToChoose(
            EDiaryField::Worker1, FieldName("Основной предоставитель услуг"),
            DiaryText("В базе данных нет ни одного сотрудника. Внесите сотрудников в справочник "
                      "«Справочники → Персонал проекта», затем выберите основного "
                      "предоставителя услуг здесь.",
                      "msgNoWorkers"));
    if (header.worker1 <= 0)
        return DiaryRequired(EDiaryField::Worker1, FieldName("Основной предоставитель услуг"));
    if (header.project <= 0)
        return DiaryRequired(EDiaryField::Project, FieldName("Проект"));
    // The length is counted in UTF-16 units, so an emoji counts as two. Characters outside the BMP
    // are refused by the next check in any case.
    if (header.comment.size() > kDailyReportCommentLength)
        return CDiaryVerdict::Refuse(
            EDiaryField::Comment,
            DiaryText("Комментарий длиннее %1 знаков: сократите его.", "CDDiary::DoDataExchange")
                .arg(kDailyReportCommentLength));
    if (const QString signs = DailyReportUnstorableSigns(header.comment); !signs.isEmpty())
        return CDiaryVerdict::Refuse(
            EDiaryField::Comment,
            DiaryText("В комментарии знаки, которые база данных не хранит (эмодзи): «%1». "
                      "Уберите их.",
                      "CDDiary::DoDataExchange")
                .arg(signs));
    return CDiaryVerdict();
}
