#pragma once
// What a file the user chose holds, read on a thread of its own: a package's
// or a backup's whole checksum takes seconds on a large database, and the
// page that tells it answers meanwhile. The page asks (Look) as the file is
// chosen, says it is checking while IsRead is false, and hears `done` on the
// window's thread once the facts are in. A file is known by its size and time
// of change besides its path: one copied anew over a file read already is
// read again. One file is read at a time; a file asked for meanwhile is read
// next. A page that goes while a read runs leaves it to end on its own: the
// read touches nothing of the page.
#include <QFileInfo>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

template <typename Facts> class CxFileLook {
public:
    // On the read's thread: what the file at the path holds, or why it
    // cannot be used.
    using Reader = std::function<Facts(const QString& path)>;

    CxFileLook(Reader read, std::function<void()> done)
        : m_reader(std::move(read)), m_done(std::move(done)) {
        m_poll.setInterval(kPollMs);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Take(); });
    }
    ~CxFileLook() {
        if (m_thread.joinable())
            m_thread.detach();
    }
    CxFileLook(const CxFileLook&) = delete;
    CxFileLook& operator=(const CxFileLook&) = delete;

    // Reads the file unless it is read already as it is now.
    void Look(const QString& path) {
        m_wanted = path;
        if (m_thread.joinable() || IsRead(path))
            return;
        auto reading = std::make_shared<Reading>();
        m_reading = reading;
        m_thread = std::thread([reading, read = m_reader, path, stamp = Stamp(path)] {
            Facts facts = read(path);
            const std::lock_guard lock(reading->mutex);
            reading->facts = std::move(facts);
            reading->path = path;
            reading->stamp = stamp;
            reading->done = true;
        });
        m_poll.start();
    }
    // Whether Last holds the facts of the file at the path as it is now.
    bool IsRead(const QString& path) const {
        return m_last.path == path && m_last.stamp == Stamp(path);
    }
    // The facts of the file read last.
    const Facts& Last() const { return m_last.facts; }
    const QString& LastPath() const { return m_last.path; }

    // How often the window looks whether the read has ended (ms).
    static constexpr int kPollMs = 50;

private:
    struct Reading {
        std::mutex mutex;
        bool done = false;
        Facts facts{};
        QString path;
        QString stamp;
    };

    static QString Stamp(const QString& path) {
        const QFileInfo info(path);
        return QString::number(info.size()) + u' ' +
               QString::number(info.lastModified().toMSecsSinceEpoch());
    }

    void Take() {
        {
            const std::lock_guard lock(m_reading->mutex);
            if (!m_reading->done)
                return;
            m_last.facts = std::move(m_reading->facts);
            m_last.path = std::move(m_reading->path);
            m_last.stamp = std::move(m_reading->stamp);
        }
        m_poll.stop();
        m_thread.join();
        m_reading.reset();
        // A file chosen meanwhile is read in turn.
        Look(m_wanted);
        m_done();
    }

    Reader m_reader;
    std::function<void()> m_done;
    QTimer m_poll;
    QString m_wanted;
    std::shared_ptr<Reading> m_reading;
    std::thread m_thread;
    struct {
        Facts facts{};
        QString path;
        QString stamp;
    } m_last;
};
