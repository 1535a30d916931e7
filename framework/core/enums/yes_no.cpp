/*
 * Creates the global yes/no enumeration and fills it with codes 1 (yes) and 0 (no).
 */
#include "yes_no.h"

#include "framework/core/translation.h"

CxObjAutoAlloc<xYesNo> g_pYesNo;

void xYesNo::OnCreateInit() {
    Add(1, QStringLiteral("Yes"), CxTr()("Да", "msgYes"));
    Add(0, QStringLiteral("No"), CxTr()("Нет", "msgNo"));
}
