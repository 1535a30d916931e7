#pragma once
// What a daily report form would lose if closed unsaved: how many rows of a
// sheet differ between the sheet as loaded (or last saved) and as it stands.
// Rows are compared by what they hold (the client code, the values under
// their columns), not by their place, so a row deleted above others counts
// once, not once for every row below it; a row that holds nothing counts not
// at all. A changed row counts once.
class CVisitsSheet;
struct CRedirectionsSheet;

int ChangedSheetRows(const CVisitsSheet& before, const CVisitsSheet& now);
int ChangedSheetRows(const CRedirectionsSheet& before, const CRedirectionsSheet& now);
