#pragma once
// The remembered connection's password. Where the desktop has a keyring (the
// Secret Service, through QtKeychain) the password is kept there and the
// settings file holds only the key it is kept under; where none answers it
// stays in the settings file, which is the owner's alone. Every question to
// the keyring runs on a thread of its own and its answer comes back to the
// window's thread by its event loop: the window never waits on a keyring,
// which may take long or never answer.
#include <QString>
#include <functional>
#include <optional>

class QObject;

class CxPasswordStore {
public:
    // What a keyring answers; the desktop's by default. Each is called on
    // the keyring's thread.
    struct Keyring {
        // The password kept under the key (empty when none is kept); nothing
        // when no keyring answered.
        std::function<std::optional<QString>(const QString& key)> read;
        // False when no keyring answered or it refused.
        std::function<bool(const QString& key, const QString& password)> write;
        std::function<void(const QString& key)> remove;
    };
    // Another keyring (tests); an empty one goes back to the desktop's.
    static void SetKeyring(Keyring keyring);
    // How long a keyring may take before it counts as none (3 s by default):
    // the start waits that long for the password, the window answering.
    static void SetTimeout(int milliseconds);
    static int Timeout();

    // Asks for the password kept under the key; `answer` gets it on
    // `receiver`'s thread whenever the keyring answers (nothing when none
    // did), unless the receiver has gone.
    static void Read(const QString& key, QObject* receiver,
                     std::function<void(const std::optional<QString>&)> answer);
    // Keeps the password under the key; `done` is told on `receiver`'s
    // thread whether the keyring took it, false too once the time is up
    // without an answer.
    static void Write(const QString& key, const QString& password, QObject* receiver,
                      std::function<void(bool kept)> done);
    // Lets go of what is kept under the key, answer unawaited.
    static void Remove(const QString& key);
};
