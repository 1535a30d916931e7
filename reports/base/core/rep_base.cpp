/*
 * Builds a configurable period report and handles the view's preset commands. TakeRunValues must
 * run before OnInitHTML, because CheckPreset hands on the preset it read. OnInitHTML creates the
 * run's context, copies the chosen points and the client-code option into it, and points m_run at
 * it. It then checks the selection and the preset, loads the template, holds the work tables and
 * calls the report body. A CRepError from any of these steps becomes the error page through
 * DieMessage, and m_run is set back to null on every way out.
 */
#include "rep_base.h"

#include "db/schema/cache_tables.h"
#include "framework/core/app/record_commands.h"

#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"
#include "model/options/kelda_options.h"
#include "posh_selection.h"
#include "rep_base_data.h"
#include "rep_base_summary.h"
#include "rep_field.h"
#include "rep_templates.h"

namespace {
constexpr CxTr Tr;
} // namespace

CRepBase::CRepBase(QObject* parent) : CRepDoc(parent) {}
CRepBase::~CRepBase() = default;

CRepBaseData* CRepBase::CreateReportData() {
    return new CRepBaseData(GetSQL(), m_params.from, m_params.to, GetProgress());
}

// Answers 0 without a second page when DieWhenNoPoints has already written its page. Otherwise the
// user is told to tick a point.
int CRepBase::CheckSelection() {
    if (!m_params.points.isEmpty())
        return 1;
    if (DieWhenNoPoints())
        return 0;
    DieMessage(Tr("Вы должны отметить хотя бы один ПОУ", "msgNoPOUReportData"),
               Tr("Отметьте хотя бы один пункт в списке «Пункты предоставления услуг» (кнопка "
                  "«☑» над списком отмечает их все или по типу) и нажмите «Формировать».",
                  "msgNoPOUHint"));
    return 0;
}

void CRepBase::TakeRunValues() {
    // Any nonzero option value turns clipping on.
    m_params.clipClientCodes = g_pOption_RepParam->m_ClipClientCode.Get() != 0;
    m_runPreset.Clear();
    // Clearing first leaves m_runPreset holding only what this call reads.
    m_runPresetChosen = m_presetList.GetSelectedPreset(m_runPreset);
}

int CRepBase::CheckPreset() {
    if (m_runPresetChosen) {
        m_run->SetPreset(m_runPreset);
        return 1;
    }
    DieMessage(Tr("Необходимо выбрать один из вариантов формирования отчета", "msgNoRepType"),
               Tr("Отметьте вариант в списке «Варианты отчета» и нажмите «Формировать». Свой "
                  "вариант создается кнопкой «Новый вариант» под списком.",
                  "msgNoRepTypeHint"));
    return 0;
}

int CRepBase::LoadTemplate() {
    return m_run->GetReportTemplate().Load(kReportTemplateID) ? 1 : 0;
}

int CRepBase::DieMessage(const QString& message, const QString& description, const QString& title) {
    CHTMLTemplate loaded;
    // Outside a build, or when the run's fatal template did not load, a local copy is loaded
    // instead. That copy is declared before this line so that `fatal` can point at it until the
    // page is made.
    const CHTMLTemplate* fatal = m_run ? &m_run->GetFatalTemplate() : nullptr;
    if (!fatal || !fatal->IsLoaded()) {
        InitReportTemplates();
        loaded.Load(kFatalTemplateID);
        fatal = &loaded;
    }
    const QString shownTitle = title.isEmpty() ? Tr("Ошибка", "CRepBase::DieMessage") : title;
    const QString page = CxString::StrTr(fatal->GetSection(QStringLiteral("FATAL")),
                                         {{QStringLiteral("%MESSAGE%"), message},
                                          {QStringLiteral("%DESC%"), description},
                                          {QStringLiteral("%TITLE%"), shownTitle}});
    // Emptying the buffer first makes the error page replace whatever the report had written
    // before it failed.
    HTMLBuffer().Empty();
    HTMLBuffer().Add(page);
    MarkErrorPage();
    return 1;
}

void CRepBase::OnBuildRefused(const QString& message, const QString& reason) {
    // The reason is escaped into HTML before it is put on the page as the description.
    DieMessage(message, SafeHTML(reason, kSafeHTMLBreaks));
}

bool CRepBase::DieWhenNoPoints() {
    QList<long> points;
    // Points that cannot be read: the usual refusal says what to do.
    if (!PoshPointsOfType(GetSQL(), -1, points) || !points.isEmpty())
        return false;
    DieMessage(Tr("В базе данных нет ни одного пункта предоставления услуг", "msgNoPOUInDatabase"),
               Tr("Пункты предоставления услуг вносятся в справочник "
                  "<a href=\"opendoc:CJDirectories:CJDirectoriesTab_Posh\">«Справочники → "
                  "Пункты предоставления услуг»</a>. Внесите хотя бы один пункт, отметьте его в "
                  "списке отчета и нажмите «Формировать».",
                  "msgNoPOUInDatabaseHint"));
    return true;
}

void CRepBase::OnInitHTML(CAccStringT<wchar_t>& html) {
    // The unique_ptr owns the context for the whole build, while m_run only borrows it. m_run is
    // reset on every exit so it never outlives the object it points to.
    std::unique_ptr<CRepBaseData> run(CreateReportData());
    run->SetPoints(m_params.points);
    run->SetClipClientCodes(m_params.clipClientCodes);
    m_run = run.get();
    // The summaries are removed only when the checks passed or a CRepError was caught. When a
    // check refuses, they are left as they are.
    bool checked = false;
    try {
        if (CheckSelection() && CheckPreset()) {
            checked = true;
            LoadTemplate();
            m_run->HoldWorkTables();
            OnGenerateReport(html);
        }
    } catch (const CRepError& error) {
        checked = true;
        if (error.cancelled)
            DieMessage(Tr("Формирование отчета прервано пользователем", "msgReportCancelled"),
                       QString());
        else
            DieMessage(Tr("Возникла ошибка при формировании отчета", "msgReportGenError"),
                       error.html);
    } catch (...) {
        // For any other exception, the cleanup happens here before rethrowing, because unwinding
        // deletes the context that m_run points to.
        m_summaries.RemoveAll();
        m_run = nullptr;
        throw;
    }
    if (checked)
        m_summaries.RemoveAll();
    m_run = nullptr;
}

void CRepBase::OnTablesCounted(const DataChangeCounts& before) {
    // A marker left as it was only costs the next build its work tables.
    static_cast<void>(KeepWorkTablesMoment(GetSQL(), before));
}

// Outside a build, or given null, the argument comes back unchanged and the caller keeps it. If id
// 7 is added twice, the second field is deleted and the first is returned, so callers must use the
// answer.
CRepField* CRepBase::AddField(CRepField* field) {
    if (!m_run || !field)
        return field;
    const long id = field->GetID();
    for (CRepField* listed : m_run->GetFields()) {
        if (listed->GetID() == id) {
            delete field;
            return listed;
        }
    }
    m_run->GetFields().Add(field);
    return field;
}

void CRepBase::AddFieldsToSelect(CSimpleSelect& select) {
    if (!m_run)
        return;
    for (CRepField* field : m_run->GetFields())
        field->AddSelect(select, m_run);
}

// With queryOnly set, 1 means the command is enabled and 0 means it is disabled. Commands that are
// not preset commands pass to CRepDoc.
int CRepBase::ProcessRepViewCommand(unsigned id, int queryOnly) {
    if (id != ID_RECORD_NEW && id != ID_RECORD_EDIT && id != ID_RECORD_DELETE)
        return CRepDoc::ProcessRepViewCommand(id, queryOnly);
    m_presetError.clear();
    // The index is kept because deleting a preset goes by position, not by title.
    const int index = m_presetList.GetSelected();
    const KDRepPresetEx2* selected = m_presetList.GetAt(index);
    // Presets of the configuration can be run, not changed.
    if (id != ID_RECORD_NEW && (!selected || selected->RecordType == 0))
        return 0;
    // Without an editor nobody runs the command: it is off, not dead.
    if (!m_presetEditor)
        return 0;
    if (queryOnly)
        return 1;
    // A new preset starts empty: started from the selected one, the editor
    // would save it under that preset's title and write over it.
    KDRepPresetEx2 preset;
    if (id != ID_RECORD_NEW)
        preset.Copy(*selected);
    // The editor only asks for confirmation on a delete; the list itself removes the preset.
    if (!m_presetEditor(preset, id == ID_RECORD_DELETE))
        return 1; // cancelled: nothing changes
    // A refused delete shows the list as stored now (another copy may have
    // changed the preset).
    if (id == ID_RECORD_DELETE) {
        m_presetList.DeleteUserPreset(index, &m_presetError);
        m_presetList.Fill(-1);
        return 1;
    }
    // The variant just saved is the one the next build runs, also under a
    // new name.
    m_presetList.Fill(-1);
    m_presetList.SelectByName(preset.Title);
    return 1;
}
