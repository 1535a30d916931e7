#pragma once
// The remembered connection's password. Where the desktop has a keyring (the
// Secret Service, through QtKeychain) the password is kept there and the
// settings file holds only the key it is kept under; where none answers it
// stays in the settings file, which is the owner's alone. A keyring that does
// not answer within the time limit counts as none, so the start never waits
// on it for long.
#include <QString>
#include <functional>
#include <optional>

class CxPasswordStore {
public:
    // What a keyring answers; the desktop's by default.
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
    // How long the desktop's keyring may take to answer (3 s by default).
    static void SetTimeout(int milliseconds);

    static std::optional<QString> Read(const QString& key);
    static bool Write(const QString& key, const QString& password);
    static void Remove(const QString& key);
};
