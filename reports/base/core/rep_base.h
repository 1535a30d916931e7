#pragma once
// The document base of the configurable period reports. It fixes the order
// of one build (checks, template, the report's body), owns the run's context
// for the build's span, turns any error a report throws into the error page,
// and handles the view's preset commands. A report supplies its title and
// its body (OnGenerateReport).
#include "framework/core/containers/cx_obj.h"
#include "framework/core/report/rep_doc.h"
#include "preset_choices.h"
#include "preset_list.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class CRepBaseData;
class CRepBaseSummary;
class CRepField;
class CSimpleSelect;

// What the report view gathers for a build.
struct CRepBaseParams {
    QDate from;
    QDate to;
    int clientKind = 1;    // 1 all covered clients, 2 new clients, 3 regular clients
    int newClientMode = 0; // 0 per organisation, 1 per project, 2 country-wide
    long workerId = -1;    // the main social worker; 0 or less: all
    QString workerText;
    long project = -1; // -1: every project
    bool projectExact = false;
    // The chosen service points (id -> the name shown), in id order: the
    // run's own copy, which the window hands over before the build.
    QMap<long, QString> points;
    // The user's option to show client codes up to their last back-quote,
    // as it stood when the build was started (TakeRunValues).
    bool clipClientCodes = false;
};

// The controls of the report view, by the numbers reports use to enable or
// disable them (CRepViewLink::EnableControl).
enum RepViewControl : int {
    kRepCtlFrom = 2040,          // period start
    kRepCtlTo = 2041,            // period end
    kRepCtlPoshTree = 1546,      // the service points
    kRepCtlMarkPosh = 1155,      // mark service points (by type)
    kRepCtlUnmarkPosh = 1548,    // clear every mark
    kRepCtlPoshGrouping = 3292,  // grouping of the tree
    kRepCtlWorker = 1551,        // main social worker
    kRepCtlProject = 1424,       // project
    kRepCtlProjectExact = 3341,  // project must match exactly
    kRepCtlClientKind = 1046,    // which clients
    kRepCtlNewClientMode = 3339, // how new clients are counted
    kRepCtlPresets = 1784,       // the preset list
    kRepCtlBuild = 1552,         // "Формировать"
    kRepCtlNewWindow = 1587,     // "Новое окно"
};

// The commands of the view's preset list.
enum RepPresetCommand {};

class CRepBase : public CRepDoc {
    Q_OBJECT
public:
    // Edits a preset in a dialog (deleting: asks whether to delete it);
    // answers whether the user saved or confirmed. The view provides it.
    using PresetEditor = std::function<bool(KDRepPresetEx2& preset, bool deleting)>;

    explicit CRepBase(QObject* parent = nullptr);
    ~CRepBase() override;

    // The option of client codes and the checked preset, as they stand now.
    void TakeRunValues() override;
    // The report's own error page (DieMessage).
    void OnBuildRefused(const QString& message, const QString& reason) override;
    // The build: CheckSelection, CheckPreset, LoadTemplate, OnGenerateReport;
    // a CRepError thrown anywhere below becomes the error page.
    void OnInitHTML(CAccStringT<wchar_t>& html) override;
    // The work tables made before the tables read got their counts stay
    // current (KeepWorkTablesMoment).
    void OnTablesCounted(const DataChangeCounts& before) override;
    // The preset commands (new, edit, delete); others go to CRepDoc.
    int ProcessRepViewCommand(unsigned id, int queryOnly) override;

    // Lets a report disable what its view does not use (called by the view,
    // through GetView()->EnableControl with the numbers of RepViewControl).
    virtual void OnSetupView() {}
    // The start of the period for this end, for a report whose start follows
    // from its end (its view shows it in the disabled start field); an
    // invalid date for a report whose start the user chooses.
    virtual QDate StartForEnd(const QDate& end) const {
        (void)end;
        return {};
    }
    // The report fields its presets may name, for the preset editor (a
    // report with presets answers PresetChoicesOf its field catalogue).
    virtual QList<CRepPresetChoice> GetPresetChoices() { return {}; }
    virtual void OnGenerateReport(CAccStringT<wchar_t>& html) { (void)html; }
    virtual int CheckSelection();
    // The preset taken at the build's start goes to the run; without one the
    // error page says to choose one. Reports without a preset answer 1.
    virtual int CheckPreset();
    virtual int LoadTemplate();
    virtual CRepBaseData* CreateReportData();

    // Replaces the page by the error page; answers 1.
    int DieMessage(const QString& message, const QString& description,
                   const QString& title = QString());
    // With no service point in the database there is nothing to tick: the
    // error page says where points are entered (a link to that directory),
    // and the answer is true. False when there are points.
    bool DieWhenNoPoints();
    // Lists a field for the run, once per field id; answers the listed field
    // (the new one is deleted when one of its id was listed before).
    CRepField* AddField(CRepField* field);
    void AddFieldsToSelect(CSimpleSelect& select);

    CRepBaseParams& Params() { return m_params; }
    CRepPresetList2& GetPresetList() { return m_presetList; }
    void SetPresetEditor(PresetEditor editor) { m_presetEditor = std::move(editor); }
    // Problems of the last preset command for the view to show.
    QString GetPresetCommandError() const { return m_presetError; }

    // The running build's context; null outside a build.
    CRepBaseData* GetRunData() const { return m_run; }
    CxObjArray<CRepBaseSummary*>& GetSummaries() { return m_summaries; }

private:
    CRepBaseParams m_params;
    CRepPresetList2 m_presetList;
    // The checked preset as TakeRunValues read it (user presets live in the
    // settings store); m_runPresetChosen false when none was checked.
    KDRepPresetEx2 m_runPreset;
    bool m_runPresetChosen = false;
    PresetEditor m_presetEditor;
    QString m_presetError;
    CRepBaseData* m_run = nullptr;
    CxObjArray<CRepBaseSummary*> m_summaries;
};
