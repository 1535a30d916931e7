#pragma once
// The smallest data a file of the program holds something of: this
// installation's organisation, a point («Пункт»), a worker, a syringe, one
// client and the five syringes he got at the point on 4 March 2021. The
// tests of the exports and of the files a job writes start from it.
#include "tests/support/test_database.h"

inline void SeedOneVisit(TestDatabase& db) {
    const char* statements[] = {
        "INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OWN')",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) VALUES (1,0,0,'Пункт',1,2,0,0,0),(3,0,0,'Работник',2,0,0,0,0),"
        "(4,0,0,'Шприц',3,65537,0,0,0)",
        "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,nEthnicity,"
        "nRelCount) VALUES (1,'АБВ0190Ч',1990,1,0,0,0,0)",
        "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,nWorkPlace,nGroupID,"
        "bIsFolder,nRegionDataID) VALUES (1,'2021-03-04',3,-1,-1,1,0,0,0)",
        "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,NPP,nVedID) VALUES "
        "(1,1,1,4,5,1,0)",
    };
    db.ExecAll(statements);
}
