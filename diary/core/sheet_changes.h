#pragma once
// What a daily report form would lose if closed unsaved: how many rows of a
// sheet were added, changed and deleted between the sheet as loaded (or last
// saved) and as it stands. Rows are compared by what they hold (the client
// code, the values under their columns), not by their place, so a row
// deleted above others counts once, not once for every row below it; a row
// that holds nothing counts not at all. A row gone and one come with the
// same client code are that client's row changed; the rest are deleted and
// added. A sheet of consultations and redirections has its rows fixed (one
// for each kind): a count typed, altered or cleared is a row changed.
class CVisitsSheet;
struct CRedirectionsSheet;

struct CSheetChanges {
    int added = 0;
    int changed = 0;
    int deleted = 0;

    int Total() const { return added + changed + deleted; }
    CSheetChanges& operator+=(const CSheetChanges& other);
};

CSheetChanges SheetChanges(const CVisitsSheet& before, const CVisitsSheet& now);
CSheetChanges SheetChanges(const CRedirectionsSheet& before, const CRedirectionsSheet& now);
