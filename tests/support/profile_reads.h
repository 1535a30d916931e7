#pragma once
// Counts how often the program reads one setting while it lives: the running
// settings store is swapped for one of the same kind that keeps its values
// in the same place (the table `profiles` of the same connection, or memory)
// and counts the reads of the entry; on the way out a plain store of that
// kind is put back.
#include "framework/core/app/profile_manager.h"
#include "framework/core/tarvik_app.h"

#include <memory>

class ProfileReads {
public:
    explicit ProfileReads(const QString& entry) : m_count(std::make_shared<int>(0)) {
        if (auto* sql = dynamic_cast<CxSQLProfileManager*>(CTarvikApp::GetProfileManager())) {
            m_sql = sql->GetSQL();
            m_table = sql->Table();
            m_user = sql->User();
            CTarvikApp::SetProfileManager(
                new Counting<CxSQLProfileManager>(entry, m_count, m_sql, m_table, m_user));
        } else {
            CTarvikApp::SetProfileManager(new Counting<CxProfileManager>(entry, m_count));
        }
    }
    ~ProfileReads() {
        if (m_sql)
            CTarvikApp::SetProfileManager(new CxSQLProfileManager(m_sql, m_table, m_user));
        else
            CTarvikApp::SetProfileManager(new CxProfileManager);
    }
    ProfileReads(const ProfileReads&) = delete;
    ProfileReads& operator=(const ProfileReads&) = delete;

    int Count() const { return *m_count; }
    void Reset() { *m_count = 0; }

private:
    template <class Store> class Counting : public Store {
    public:
        template <class... Args>
        Counting(const QString& entry, std::shared_ptr<int> count, Args&&... args)
            : Store(std::forward<Args>(args)...), m_entry(entry), m_count(std::move(count)) {}
        QString GetProfileString(const QString& section, const QString& entry,
                                 const QString& defaultValue) override {
            if (entry == m_entry)
                ++*m_count;
            return Store::GetProfileString(section, entry, defaultValue);
        }

    private:
        QString m_entry;
        std::shared_ptr<int> m_count;
    };

    std::shared_ptr<int> m_count;
    CxSQL* m_sql = nullptr;
    QString m_table;
    QString m_user;
};
