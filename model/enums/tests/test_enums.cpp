/*
 * Checks every enumeration against one known item: its mode, that it is a single object, that each
 * item is found by its code and has a text, that identifiers are unique, that bit-set codes are
 * single bits, and the lookups by code and by text. Further tests cover the texts of bit-set
 * values, a single value without an item, equal texts across enumerations, the material types'
 * code order and groups, and what Add does to an existing code.
 */
#include "model/enums/enums.h"

#include <QSet>
#include <QTest>

namespace {
using Getter = CEnum2* (*)();
// A lambda with no captures converts to a plain function pointer, so the holder is kept in a
// static of the instantiation: there is one per type T, and it is set by the first call for that
// T.
template <class T> Getter GetterOf(CxObjAutoAlloc<T>& holder) {
    static CxObjAutoAlloc<T>* h = &holder;
    return [] { return static_cast<CEnum2*>(h->Get()); };
}
} // namespace
// This declaration lets QTest::addColumn and QFETCH take the function-pointer type.
Q_DECLARE_METATYPE(Getter)

class TestEnums : public QObject {
    Q_OBJECT
private slots:
    // The mode of every enumeration and one item of each (by code and by
    // text); every item is found by its code, has a text to show and, in a
    // bit set, a code of one bit, so that a set of values reads back.
    void enumerations_data() {
        QTest::addColumn<Getter>("get");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("text");
        QTest::newRow("xSex") << GetterOf(g_pSex) << 1 << 8 << "Child"
                              << "Ребенок";
        // In these rows, the enumerations used as bit sets further down all have mode 2, and their
        // codes, such as 0x200000 and 1024, are single bits.
        QTest::newRow("xClientGroup") << GetterOf(g_pClientGroup) << 2 << 0x200000 << "OTHCONT"
                                      << "Другие группы-контакты";
        QTest::newRow("xPubType") << GetterOf(g_pPubType) << 1 << 3 << "Dictionary"
                                  << "Справочник";
        QTest::newRow("xBookAUID") << GetterOf(g_pBookAUID) << 2 << 1024 << "Transgender"
                                   << "Трансгендер";
        QTest::newRow("xTrainingFor") << GetterOf(g_pTrainingFor) << 1 << 999 << "GroupByAud"
                                      << "по аудитории";
        QTest::newRow("xConsAndDir") << GetterOf(g_pConsAndDir) << 2 << 64 << "DirTreat"
                                     << "Получил лечение (по направлению)";
        QTest::newRow("xEployment") << GetterOf(g_pEployment) << 1 << 99 << "NoDataEmployment"
                                    << "Нет данных";
        QTest::newRow("xLivingPlaceEnum") << GetterOf(g_pLivingPlaceEnum) << 1 << 3 << "polVil"
                                          << "ПГТ, Село";
        QTest::newRow("xEducationLevelEnum")
            << GetterOf(g_pEducationLevelEnum) << 1 << 6 << "PrimaryEdu"
            << "Начально образование";
        QTest::newRow("xLegalProblemsEnum")
            << GetterOf(g_pLegalProblemsEnum) << 1 << 2 << "PunishedWithout"
            << "Условно осужденный";
        // Code 0 is a real item in these single-value enumerations; it could never pass the
        // single-bit check that applies to bit sets.
        QTest::newRow("xCondYesNoNosex: item 0") << GetterOf(g_pCondYesNoNosex) << 1 << 0 << "No"
                                                 << "Нет";
        QTest::newRow("xLastSexual: item 0") << GetterOf(g_pLastSexual) << 1 << 0 << "Nonregual"
                                             << "Не постоянный";
        QTest::newRow("xLastInjectionWith")
            << GetterOf(g_pLastInjectionWith) << 1 << 100 << "DoNotAssume"
            << "Не употребляет";
        QTest::newRow("xDesinfectionWay") << GetterOf(g_pDesinfectionWay) << 1 << 3 << "Bleach"
                                          << "Хлоргексидин, спирт";
        QTest::newRow("xDrugsEnum") << GetterOf(g_pDrugsEnum) << 1 << 7 << "MultiDrug"
                                    << "Другие вещества/больше одного вещества";
        QTest::newRow("xMainRouteEnum") << GetterOf(g_pMainRouteEnum) << 2 << 8 << "Smoke"
                                        << "Курение/вдыхание";
        QTest::newRow("xProdType") << GetterOf(g_pProdType) << 1 << 2 << "Pharmaceutical"
                                   << "Фармацевтический";
        QTest::newRow("xNodeType") << GetterOf(g_pNodeType) << 1 << 999 << "StatOther"
                                   << "Другие";
        QTest::newRow("xDiseases") << GetterOf(g_pDiseases) << 1 << 5 << "HIPB"
                                   << "Гепатит B";
        QTest::newRow("xDiseaseStates") << GetterOf(g_pDiseaseStates) << 2 << 8 << "KnowNegative"
                                        << "Знает, -";
        QTest::newRow("xUseFreqEnum") << GetterOf(g_pUseFreqEnum) << 1 << 4 << "OneTimeInDay"
                                      << "Раз в день";
        QTest::newRow("xOrgInfoFields") << GetterOf(g_pOrgInfoFields) << 1 << 550 << "cRegion"
                                        << "Область";
        QTest::newRow("xTrainingType") << GetterOf(g_pTrainingType) << 1 << 4 << "ProfIgra"
                                       << "Профилактическая игра";
        QTest::newRow("xSocOtherReg") << GetterOf(g_pSocOtherReg) << 2 << 8 << "Derm"
                                      << "в дерматовенерологическом";
        // 0x3000b is group 3 in the high 16 bits and kind 0xb within that group.
        QTest::newRow("xMaterialType")
            << GetterOf(g_pMaterialType) << 1 << 0x3000b << "InjectionWater"
            << "Вода для инъекций";
        QTest::newRow("xYesNo") << GetterOf(g_pYesNo) << 1 << 1 << "Yes"
                                << "Да";
    }
    void enumerations() {
        QFETCH(Getter, get);
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QString, identifier);
        QFETCH(QString, text);
        CEnum2* e = get();
        // Two calls return the same pointer because the holder makes its object only once.
        QCOMPARE(e, get()); // one singleton
        QCOMPARE(e->GetMode(), mode);
        QVERIFY(e->GetCount_sEnum2() > 0);
        QSet<QString> names;
        POSITION pos = e->InitScan_sEnum2();
        while (e->ScanNext_sEnum2(pos)) {
            const sEnum2* each = e->Current_sEnum2(pos);
            const QString where = each->cName + u' ' + QString::number(each->nCode);
            // A lookup by code must return the very item that the scan gave.
            QVERIFY2(e->Lookup_sEnum2(each->nCode) == each, qPrintable(where));
            QVERIFY2(!each->cText.trimmed().isEmpty(), qPrintable(where));
            // Items with an empty identifier may repeat; every other identifier must be new.
            QVERIFY2(each->cName.isEmpty() || !names.contains(each->cName), qPrintable(where));
            names << each->cName;
            // A power of two has a single bit, so n & (n - 1) is zero: 64 & 63 is 0, while 5 & 4
            // is 4.
            if (e->IsBitSet())
                QVERIFY2(each->nCode > 0 && (each->nCode & (each->nCode - 1)) == 0,
                         qPrintable(where));
        }
        const sEnum2* item = e->Lookup_sEnum2(code);
        QVERIFY(item);
        QCOMPARE(item->cName, identifier);
        QCOMPARE(item->cText, text);
        int found = -1;
        // found is set to 1 when the code has an item.
        QCOMPARE(e->IDToString(code, QStringLiteral("?"), &found), text);
        QCOMPARE(found, 1);
        // A code that none of these enumerations has returns the default and sets found to 0.
        QCOMPARE(e->IDToString(123456789, QStringLiteral("?"), &found), QStringLiteral("?"));
        QCOMPARE(found, 0);
        // Texts shared by several items (such as "Нет данных") find the last
        // one added; the test items are chosen to be unique or last.
        QCOMPARE(e->FindString(text, 0, &found), long(code));
        QCOMPARE(found, 1);
        // A text with one extra character matches no item, so -1 comes back.
        QCOMPARE(e->FindString(text + QStringLiteral("x")), -1L);
    }

    // result is what GetValueText returns: 1 when at least one set bit has an item, otherwise 0.
    // text is what it leaves in the output.
    void bitSetTexts_data() {
        QTest::addColumn<Getter>("get");
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("consultation 1 and 4")
            << GetterOf(g_pConsAndDir) << 5u
            << "Учет по коду, Направлен на консультацию/ тестирование/ лечение" << 1;
        // 0x8001 is bit 1 plus bit 0x8000, and the output uses each item's text.
        QTest::newRow("groups by text, not description")
            << GetterOf(g_pClientGroup) << 0x8001u << "ПИН, Партнёры ПИН" << 1;
        QTest::newRow("ascending bit order") << GetterOf(g_pMainRouteEnum) << 15u
                                             << "Инъекции, Перорально, Интерназально, "
                                                "Курение/вдыхание"
                                             << 1;
        // Of 2048, 0x40000 and 2, only bit 2 has an item, so there is one text and no separator.
        QTest::newRow("bits without items skipped")
            << GetterOf(g_pClientGroup) << (2048u | 0x40000u | 2u) << "РКС" << 1;
        // With no matching bit, the output is still replaced, here with an empty string.
        QTest::newRow("no bit with an item") << GetterOf(g_pClientGroup) << 2048u << "" << 0;
        QTest::newRow("zero") << GetterOf(g_pConsAndDir) << 0u << "" << 0;
        // The top bit of a 32-bit value has no item and is skipped; bit 1 still gives its text.
        QTest::newRow("high bit without item")
            << GetterOf(g_pConsAndDir) << 0x80000001u << "Учет по коду" << 1;
    }
    void bitSetTexts() {
        QFETCH(Getter, get);
        QFETCH(uint, value);
        QFETCH(QString, text);
        QFETCH(int, result);
        // The output starts as "old", so each row shows whether it was replaced.
        QString out = QStringLiteral("old");
        QCOMPARE(get()->GetValueText(value, out), result);
        QCOMPARE(out, text);
    }

    void singleValueTextLeavesOutputWithoutItem() {
        QString out = QStringLiteral("old");
        // For a single value, 4 has no item, so the result is 0 and the output keeps "old"; 2 has
        // an item and replaces it.
        QCOMPARE(g_pSex.Get()->GetValueText(4, out), 0);
        QCOMPARE(out, QStringLiteral("old"));
        QCOMPARE(g_pSex.Get()->GetValueText(2, out), 1);
        QCOMPARE(out, QStringLiteral("Женский"));
    }

    void sharedKeysGiveSharedTexts() {
        // Different enumerations give the same text here: both for code 99, for 3 against 1024,
        // and for 2 against 500.
        QCOMPARE(g_pEployment.Get()->IDToString(99), g_pDesinfectionWay.Get()->IDToString(99));
        QCOMPARE(g_pSex.Get()->IDToString(3), g_pBookAUID.Get()->IDToString(1024));
        QCOMPARE(g_pLivingPlaceEnum.Get()->IDToString(2), g_pOrgInfoFields.Get()->IDToString(500));
    }

    void materialTypesScanInCodeOrder() {
        xMaterialType* types = g_pMaterialType.Get();
        QList<long> codes;
        POSITION pos = types->InitScan_sEnum2();
        while (types->ScanNext_sEnum2(pos))
            codes << types->Index_sEnum2(pos);
        // There are 46 items, scanned in ascending code order from the first group 0x10000 up to
        // the mask item 0xfff0000.
        QCOMPARE(codes.size(), 46);
        QCOMPARE(codes.first(), 0x10000L);
        QCOMPARE(codes.last(), 0xfff0000L);
        QVERIFY(std::is_sorted(codes.begin(), codes.end()));
        // 0x30010 has group 3 in its code but belongs to the group item 0x90000, while 0x30011
        // belongs to 0x30000, and the mask item belongs to no group.
        QCOMPARE(types->Lookup(0x30010)->nGroup, 0x90000L);
        QCOMPARE(types->Lookup(0x30011)->nGroup, 0x30000L);
        QCOMPARE(types->Lookup(0xfff0000)->nGroup, 0L);
        // 0x403ec carries a note; 0x403ed, one above it, has no item, so Lookup returns null.
        QCOMPARE(types->Lookup(0x403ec)->cNote,
                 QStringLiteral("Поле для отчетов. В базе такого типа нет"));
        QVERIFY(types->Lookup(0x403ed) == nullptr);
    }

    void addOverwritesAndLastTextWins() {
        xSex local;
        local.OnCreateInit();
        // Adding code 1 again replaces its item instead of adding one, so the count stays at the
        // five items OnCreateInit made, and FindString finds code 1 by the new text.
        local.Add(1, QStringLiteral("Man"), QStringLiteral("Неизвестно"));
        QCOMPARE(local.GetCount_sEnum2(), 5);
        QCOMPARE(local.IDToString(1), QStringLiteral("Неизвестно"));
        QCOMPARE(local.FindString(QStringLiteral("Неизвестно")), 1L);
        QCOMPARE(local.FindIdentifier(QStringLiteral("Man"))->nCode, 1L);
        // With 1 as the second argument, a lowercase spelling still finds code 1.
        QCOMPARE(local.FindString(QStringLiteral("неизвестно"), 1), 1L);

        // Built without OnCreateInit, this object has no items, so the scan stops at once and
        // leaves the position null.
        xClientGroup empty;
        POSITION pos = empty.InitScan_sEnum2();
        QVERIFY(!empty.ScanNext_sEnum2(pos));
        QVERIFY(!pos);
    }
};

QTEST_GUILESS_MAIN(TestEnums)
#include "test_enums.moc"
