#pragma once
// Clients whose cards were made after the visits being reported, as when
// older daily sheets are typed in later: a card's first entries are dated the
// day the card is made. Small enough that every figure of the tests on it is
// worked out by hand; the period reports and the visits reports both read it.
//
// Town 10 "Область А" with 11 "Город Б"; service point 1 "Центр" (type 1,
// town 11); worker 50 "Иванов"; material 100 "Шприц 2мл" (65538, list 510).
// Clients (code, sex, birth year) and their vulnerable groups (date group,
// * = current record):
//   1 KKK0180M male 1980:     2013-02-01 1, 2013-06-01 4* (card made after
//                             all its visits)
//   2 LLL0290F female 1990:   2012-06-01 2* (after its March visit)
//   3 MMM0385M male 1985:     none
//   4 NNN0395F female 1995:   2011-01-01 4, 2013-01-10 2*
// Daily reports: 1 2012-03-10, 2 2012-11-20, both at point 1 by worker 50.
// Visits (report: client syringes): 1: c1 1, c2 1, c3 1; 2: c1 2, c2 1, c4 1.
//
// So the group on 2012-12-31 is 1 for c1 (its first record holds for the
// dates before it too), 2 for c2, none for c3 and 4 for c4 (its latest record
// by then, not the later one); on 2012-03-31 it is 1 for c1 and 2 for c2.
#include "tests/support/test_database.h"

#include <QStringList>

inline void LoadLateCardsFixture(const TestDatabase& db) {
    const QStringList statements = {
        "INSERT INTO towns (ROWID,nGroupID,cShortName,cFullName) VALUES (10,0,'Область А','Область "
        "А'),(11,10,'Город Б','Город Б')",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,bHidden,nTown,cString,nDirType,nType,"
        "nConfigGroup,nRegionDataID) VALUES (1,0,0,0,11,'Центр',1,1,0,0),"
        "(50,0,0,0,0,'Иванов',2,0,0,0),(100,0,0,0,0,'Шприц 2мл',3,65538,0,0)",
        "INSERT INTO clientdata (ROWID,cClientCode,bNewCode,nSex,nBirthYear,bIsFolder,"
        "nRegionDataID,bSecondary,bPDI) VALUES (1,'KKK0180M',1,1,1980,0,0,0,0),"
        "(2,'LLL0290F',1,2,1990,0,0,0,0),(3,'MMM0385M',1,1,1985,0,0,0,0),"
        "(4,'NNN0395F',1,2,1995,0,0,0,0)",
        "INSERT INTO clientdatachanges (nClientID,dDate,nClientType,nClientType2,nLastLinkID) "
        "VALUES (1,'2013-02-01',1,0,NULL),(1,'2013-06-01',4,0,1),(2,'2012-06-01',2,0,2),"
        "(4,'2011-01-01',4,0,NULL),(4,'2013-01-10',2,0,4)",
        "INSERT INTO dailyreport (ROWID,dDate,nWorkPlace,nWorker1,nProject,nRegionDataID,nGroupID,"
        "bIsFolder) VALUES (1,'2012-03-10',1,50,1,0,0,0),(2,'2012-11-20',1,50,1,0,0,0)",
        "INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) VALUES (1,1,100,1),(1,2,100,1),"
        "(1,3,100,1),(2,1,100,2),(2,2,100,1),(2,4,100,1)",
    };
    for (const QString& statement : statements)
        db.Exec(statement);
}
