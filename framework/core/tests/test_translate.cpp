/*
 * Tests the translation layer: CxTr calls resolved first through the program's built-in
 * message-key dictionary and then through the user's stored translations, the user store's round
 * trip through SetTranslation, Load and Entries, the choice of Russian plural forms, and failure
 * on a store path that cannot be read. The store path, the loaded translations and the texts seen
 * so far are process-wide state that all test functions share. So each test that touches the store
 * points it at a temporary file and, on exit, restores the default path and reloads it. A
 * translation written by SetTranslation takes effect only after Load.
 */
#include "framework/core/translation.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestTranslate : public QObject {
    Q_OBJECT
private slots:
    void translate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default with known key") << "Мужской"
                                                << "msgGen_mujskoyi_566743875"
                                                << "Мужской";
        // With an empty context, DictionaryText tries the text itself as a key: "msgParsingConfig"
        // starts with msg, has no space and is found, so its dictionary text is returned.
        QTest::newRow("bare known key") << "msgParsingConfig"
                                        << ""
                                        << "Обработка файла конфигурации";
        QTest::newRow("known key as context, key as text")
            << "msgLoadingTowns"
            << "msgLoadingTowns"
            << "Копирование списка населенных пунктов";
        // A key found in neither place makes DictionaryText return the caller's text unchanged.
        QTest::newRow("unknown key falls back to default") << "Текст"
                                                           << "msgNoSuchKeyAnywhere"
                                                           << "Текст";
        // A "Class::Method" context does not start with msg, so it is never looked up and the text
        // comes back as given.
        QTest::newRow("class and method context") << "Ошибка чтения"
                                                  << "CDDiary::OnApply"
                                                  << "Ошибка чтения";
        // A bare key that is not in the dictionary answers the key itself, not an empty string.
        QTest::newRow("unknown bare key answers itself") << "msgNoSuchKeyAnywhere"
                                                         << ""
                                                         << "msgNoSuchKeyAnywhere";
    }
    void translate() {
        QFETCH(QString, text);
        QFETCH(QString, context);
        QFETCH(QString, expected);
        QCOMPARE(CxTr()(text, context), expected);
    }

    // A translation the user keeps is used from the next start (Load) in its
    // context only; texts with tabs, line breaks and back-slashes come back
    // as they were; an emptied translation gives the text back; the list
    // holds the texts seen, with their translations, and no text not shown.
    void userTranslations() {
        QTemporaryDir dir;
        // The "sub" directory does not exist yet; the first SetTranslation relies on WriteStore
        // creating it with mkpath.
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("sub/translations.tsv")));
        // Declared after dir, so it runs first on exit: an empty path sends StoreFile back to the
        // settings location, and Load replaces the temporary file's translations with that file's.
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        // Holds a tab, a back-slash and a line break, so Escaped and Unescaped must round-trip all
        // three through one tab-separated line.
        const QString odd = QStringLiteral("Строка\tс\\табуляцией\nи переводом");
        // Each call also records the text in its context among the seen entries that Entries lists
        // later.
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
        QCOMPARE(CxTr()(odd, "CTest::Odd"), odd);
        QString error;
        QVERIFY2(CxTrDictionary::SetTranslation(QStringLiteral("CTest::Save"),
                                                QStringLiteral("Сохранить"),
                                                QStringLiteral("Записать"), &error),
                 qPrintable(error));
        // The appended "\\t" is a back-slash followed by t, not a tab; it only survives if Escaped
        // doubles the back-slash before Unescaped reads it.
        QVERIFY2(CxTrDictionary::SetTranslation(QStringLiteral("CTest::Odd"), odd,
                                                odd + QStringLiteral("\\t!"), &error),
                 qPrintable(error));
        // Until the next start the text stays.
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
        // Load swaps in the file's translations; until then the map read earlier stays in use.
        QVERIFY(CxTrDictionary::Load());
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Записать"));
        // Entries are keyed by context plus text, so the same text in another context has no
        // translation.
        QCOMPARE(CxTr()("Сохранить", "CTest::Other"), QStringLiteral("Сохранить"));
        QCOMPARE(CxTr()(odd, "CTest::Odd"), odd + QStringLiteral("\\t!"));
        // A message key's text is translated under its key.
        QVERIFY(CxTrDictionary::SetTranslation(QStringLiteral("msgParsingConfig"),
                                               QStringLiteral("Обработка файла конфигурации"),
                                               QStringLiteral("Чтение настроек"), &error));
        QVERIFY(CxTrDictionary::Load());
        // The unbound single-argument call has no context, so the text is tried as a key and its
        // dictionary text gets the user translation.
        QCOMPARE(CxTr()("msgParsingConfig"), QStringLiteral("Чтение настроек"));

        // The file only supplies translations; only texts already passed through Translate in this
        // process are listed.
        const QList<CxTrEntry> entries = CxTrDictionary::Entries();
        const auto find = [&](const QString& context, const QString& text) {
            for (const CxTrEntry& entry : entries)
                if (entry.context == context && entry.text == text)
                    return entry.translation;
            return QStringLiteral("(нет)");
        };
        QCOMPARE(find(QStringLiteral("CTest::Save"), QStringLiteral("Сохранить")),
                 QStringLiteral("Записать"));
        // Seen above but never translated: listed with an empty translation, which differs from
        // "(нет)" for an unlisted text.
        QCOMPARE(find(QStringLiteral("CTest::Other"), QStringLiteral("Сохранить")), QString());
        // Shown during the translate() rows, which run earlier in the same process.
        QCOMPARE(find(QStringLiteral("msgLoadingTowns"),
                      QStringLiteral("Копирование списка населенных пунктов")),
                 QString());
        QCOMPARE(find(QStringLiteral("msgParsingConfig"),
                      QStringLiteral("Обработка файла конфигурации")),
                 QStringLiteral("Чтение настроек"));
        // A message key's text is listed once it was shown, not before.
        QCOMPARE(find(QStringLiteral("msgMergeOrgWiz"), QStringLiteral("Объединение организаций")),
                 QStringLiteral("(нет)"));
        // Passing the text through CxTr is what adds it to the seen entries.
        QCOMPARE(CxTr()("Объединение организаций", "msgMergeOrgWiz"),
                 QStringLiteral("Объединение организаций"));
        bool listed = false;
        for (const CxTrEntry& entry : CxTrDictionary::Entries())
            listed |= entry.context == QStringLiteral("msgMergeOrgWiz");
        QVERIFY(listed);

        // An empty translation removes the line from the file, so after Load the text is itself
        // again.
        QVERIFY(CxTrDictionary::SetTranslation(QStringLiteral("CTest::Save"),
                                               QStringLiteral("Сохранить"), QString(), &error));
        QVERIFY(CxTrDictionary::Load());
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
    }

    // A count takes the phrase Russian gives its number; only the phrase
    // used is listed for translation, and its translation is used.
    void plural_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // Last two digits 11 to 14 force many before the last digit is checked: 111 gives many,
        // 101 gives one, 1004 gives few.
        const struct {
            int count;
            const char* text;
        } cases[] = {{1, "добавлена 1 строка"},      {2, "добавлены 2 строки"},
                     {4, "добавлены 4 строки"},      {5, "добавлено 5 строк"},
                     {0, "добавлено 0 строк"},       {11, "добавлено 11 строк"},
                     {12, "добавлено 12 строк"},     {14, "добавлено 14 строк"},
                     {21, "добавлена 21 строка"},    {22, "добавлены 22 строки"},
                     {25, "добавлено 25 строк"},     {101, "добавлена 101 строка"},
                     {111, "добавлено 111 строк"},   {112, "добавлено 112 строк"},
                     {1004, "добавлены 1004 строки"}};
        for (const auto& c : cases)
            QTest::newRow(c.text) << c.count << QString::fromUtf8(c.text);
    }
    void plural() {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("translations.tsv")));
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        // A context of each case's own: the list shows what this case used.
        const QByteArray context = "CTest::Plural" + QByteArray::number(count);
        const CxTr tr(context.constData());
        const auto say = [&] {
            return tr.Plural(count, "добавлена %1 строка", "добавлены %1 строки",
                             "добавлено %1 строк");
        };
        QCOMPARE(say(), expected);
        QStringList listed;
        for (const CxTrEntry& entry : CxTrDictionary::Entries())
            if (entry.context == QString::fromLatin1(context))
                listed << entry.text;
        // Plural passes only the chosen form through the dictionary, so exactly one entry appears.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(QString(listed.first()).arg(count), expected);
        QString error;
        QVERIFY(CxTrDictionary::SetTranslation(QString::fromLatin1(context), listed.first(),
                                               QStringLiteral("строк: %1"), &error));
        QVERIFY(CxTrDictionary::Load(&error));
        // Plural looks up the chosen form, now translated, and then fills %1 with the count.
        QCOMPARE(say(), QStringLiteral("строк: %1").arg(count));
    }

    // A file that cannot be read is said, and the texts stay as they are.
    void unreadableStore() {
        QTemporaryDir dir;
        // The path is a directory: it exists but cannot be opened, so ReadStore fails, and
        // SetTranslation fails before any write.
        CxTrDictionary::SetStoreFile(dir.path());
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        QString error;
        QVERIFY(!CxTrDictionary::Load(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!CxTrDictionary::SetTranslation(QStringLiteral("CTest::Save"),
                                                QStringLiteral("Сохранить"),
                                                QStringLiteral("Записать"), &error));
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTranslate)
#include "test_translate.moc"
