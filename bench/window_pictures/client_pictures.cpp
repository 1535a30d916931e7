// Pictures of the client register's windows: the client journal, with its
// folders and as one flat list («Группировка»), the folder tree of
// «Переместить», each tab of a client's card, the training form and the trainings journal, on a few
// rows written for the purpose (kept out of a database that already holds clients).
#include "client_pictures.h"
#include "bench/common/window_grab.h"

#include "clients/card/client_card.h"
#include "clients/card/clients_journal.h"
#include "clients/card/visits_tab.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/sql_connection.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/form_view.h"
#include "framework/widgets/pages/tab.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// Adds the rows the client windows show, once per database. The organisation and directory rows
// use INSERT IGNORE, so rows already there are kept. The plain INSERTs for clients, their history
// and the reports run only when client 9010 is absent.
void Fill(CxSQL* sql) {
    // The other windows' pictures may have put clients in already: only
    // this register's own client tells whether it is there.
    CxResult r = sql->Execute(QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE ROWID=9010"));
    // A query that yields no row also returns before any insert. A count of 1 or more means this
    // register's rows were added on an earlier run.
    if (!r.FetchRow() || r.LFieldValue(0) != 0)
        return;
    // Directory rows 9001–9006 come first because later rows point at them by ROWID. For example,
    // the visit row links report 9001, client 9010 and item 9005. Client 9012 sits in the
    // clientdata folder 9001 through nGroupID, so the grouped journal has one filled folder.
    // Client 9010 is the one with rows for every tab of the card.
    const char* rows[] = {
        "INSERT IGNORE INTO orginf (ROWID,cOrgID,cOrgName) VALUES (0,'OWN','Своя организация')",
        "INSERT IGNORE INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nSpecFlags) VALUES (9001,0,0,'Пункт на вокзале',1,0,0,0,0),(9002,0,0,'Иванова О. П.',2,0,"
        "0,0,0),(9003,0,0,'Героин',4,1,0,0,0),(9004,0,0,'Метадон',4,1,0,0,0),"
        "(9005,0,0,'Шприц 2 мл',3,65537,0,0,0),(9006,0,0,'Тренинг по снижению вреда',7,0,0,0,0)",
        "INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,bIsFolder,nGroupID,nSex,nBirthYear,"
        "dBirthDate,bNewCode,dEnterDate,dStartInPrjDate,nEthnicity,nRelCount,cComment) VALUES "
        "(9001,'Вокзал',NULL,1,0,NULL,NULL,NULL,0,NULL,NULL,0,0,NULL),"
        "(9010,'АБВ0587ч','АБВ0587ч',0,0,1,1987,'1987-01-01',1,'2020-01-01','2020-01-01',0,0,"
        "'Направлен в центр СПИД'),(9011,'ГДЕ0190ж','ГДЕ0190ж',0,0,2,1990,'1990-01-01',1,"
        "'2021-03-01','2021-03-01',0,0,NULL),(9012,'ЖЗИ1292ч','ЖЗИ1292ч',0,9001,1,1992,"
        "'1992-01-01',1,'2022-05-01','2022-05-01',0,0,NULL)",
        "INSERT INTO clientdatachanges (nClientID,dDate,nClientType,nClientType2,nLastLinkID) "
        "VALUES (9010,'2021-01-01',1,0,NULL),(9010,'2023-01-01',1,1024,9010),"
        "(9011,'2021-03-01',2,0,9011)",
        "INSERT INTO drugusedata (nClientID,dDate,nBasicDrug,nMainRoute,nUseFrequency,"
        "nParticipation,nDrugStartDate,nSecondaryDrug,dUpdateDate,nLastLinkID) VALUES "
        "(9010,'2023-01-01',9003,1,4,NULL,2008,9004,'2023-01-01',9010)",
        "INSERT INTO riskbehavior (nClientID,dDate,nUseDirtySyr,nGivingUsed,nDesinfectionWay,"
        "nLastInjectWith,nUsingCondom,nLastSexualPart,dUpdateDate,nLastLinkID) VALUES "
        "(9010,'2023-01-01',0,0,5,1,1,1,'2023-01-01',9010)",
        "INSERT INTO socialstatus (nClientID,dDate,nEploymentStatus,nEducationLevel,"
        "nPlaceOfLiving,nLegalProblem,nChildCount,bRegPolice,bNarcoDisp,dUpdateDate,nLastLinkID) "
        "VALUES (9010,'2023-01-01',2,3,2,1,1,0,1,'2023-01-01',9010)",
        "INSERT INTO healthstatus (nClientID,nDisease,nStatus,nTreatmentStartDate) VALUES "
        "(9010,1,5,2019),(9010,2,3,0),(9010,3,0,0),(9010,4,0,0),(9010,5,1,0)",
        "INSERT INTO dailyreport (ROWID,dDate,nWorkPlace,nWorker1,nGroupID,bIsFolder) VALUES "
        "(9001,'2023-02-05',9001,9002,0,0)",
        "INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount,NPP,nVedID) VALUES "
        "(9001,9010,9005,10,0,0)",
        "INSERT INTO traininglist (ROWID,nTopicID,nNumberOfClients,nTimeInHours,dDate,nForType,"
        "nTrainingType,cName,cTrainers,nGroupID,bIsFolder) VALUES (9001,9006,2,3,'2023-03-01',1,1,"
        "'Безопасные инъекции','Петренко А.',0,0)",
        "INSERT INTO trainingssubdata (nTrainingID,nClientID) VALUES (9001,9010),(9001,9011)",
    };
    // Each statement runs on its own. A failure is only logged, so the remaining rows are still
    // tried and the pictures show whatever got in.
    for (const char* s : rows)
        if (!sql->Execute(QString::fromUtf8(s)).isValid())
            qWarning("Not added: %s", s);
}

} // namespace

// Takes the pictures in a fixed order. A window that does not open is skipped and leaves the
// result unchanged. The result turns false only when a SaveWindowPicture call fails.
bool SaveClientPictures(QWidget* frame, const QDir& out) {
    Fill(g_pBaseSQLConnection.get());
    bool saved = true;
    CxDocManager* docs = CxDocManager::Instance();
    if (OpenDocument(QStringLiteral("CJClients"))) {
        // The call comes before "&& saved", so it always runs. Every picture is still taken after
        // an earlier failure, and a false result stays false.
        saved =
            SaveWindowPicture(frame, out.filePath(QStringLiteral("clients_journal.png"))) && saved;
        if (auto* journal = qobject_cast<CJClients*>(docs->ActiveView())) {
            CxSQLListCtrlEdit* list = journal->List();
            // Grouping is switched off for the flat picture, then back on before the move, so the
            // journal is grouped again afterwards.
            list->SetGrouped(false);
            saved =
                SaveWindowPicture(frame, out.filePath(QStringLiteral("clients_flat.png"))) && saved;
            list->SetGrouped(true);
            // The folder tree, left with «Отмена».
            SetModalDriver([&](QDialog* dialog) {
                // The driver receives the modal dialog that MoveSelected opens. It pictures the
                // dialog, then rejects it, so client 9010 is not moved.
                saved =
                    SaveWindowPicture(dialog, out.filePath(QStringLiteral("move_to.png"))) && saved;
                dialog->reject();
            });
            // The move, and with it move_to.png, happens only if client 9010 could be selected.
            if (list->SelectKey(9010))
                list->MoveSelected();
            // Clearing the driver stops it from rejecting the modal windows opened later.
            SetModalDriver({});
        }
    }
    if (auto* card = qobject_cast<CDClients*>(
            docs->OpenSQLEditForm(QStringLiteral("CDClients"), 9010, EA_EDIT))) {
        // The names follow the tab positions 0 to 5: base, drugs, social, risk, health, visits.
        const char* names[] = {"card_base", "card_drugs",  "card_social",
                               "card_risk", "card_health", "card_visits"};
        for (int i = 0; i < card->Tab()->count(); ++i) {
            card->Tab()->SetCurSel(i);
            // Tab 5 is the visits tab. A visit page is added to it before its picture is taken.
            if (i == 5)
                if (auto* visits = qobject_cast<CDClientsVisits*>(card->Tab()->GetTabWindow(i)))
                    visits->AddVisitPage();
            saved =
                SaveWindowPicture(frame, out.filePath(QString::fromLatin1(names[i]) + ".png")) &&
                saved;
        }
        // The card is marked unchanged so that closing it later raises no save question.
        card->SetModified(false);
    }
    // Key -1 with EA_NEW opens an empty card for a new client.
    if (docs->OpenSQLEditForm(QStringLiteral("CDClients"), -1, EA_NEW))
        saved = SaveWindowPicture(frame, out.filePath(QStringLiteral("card_new.png"))) && saved;
    if (OpenDocument(QStringLiteral("CJTrainings")))
        saved = SaveWindowPicture(frame, out.filePath(QStringLiteral("trainings_journal.png"))) &&
                saved;
    // Training 9001 comes from Fill, with clients 9010 and 9011 as its participants.
    if (docs->OpenSQLEditForm(QStringLiteral("CDTraining"), 9001, EA_EDIT))
        saved =
            SaveWindowPicture(frame, out.filePath(QStringLiteral("training_form.png"))) && saved;
    return saved;
}
