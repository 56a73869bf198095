#pragma once

#include <QString>

#include <optional>

// Per-user data protection: protects a short text so that only this user on
// this machine reads it back. AES-256-GCM with a random key kept in a file of
// mode 0600 under the user's config folder; no key is built into the program.
class DataProtection {
public:
    // The protected form: a marker followed by base64 of nonce, cipher text and tag;
    // nullopt when no key is usable (the caller then stores nothing, never the plain text).
    static std::optional<QString> protect(const QString &plain);
    // The plain text of a protected form; nullopt when it was altered or made with another key.
    static std::optional<QString> unprotect(const QString &protectedText);
    // Whether a stored text is in the protected form (an older plain value is not).
    static bool isProtected(const QString &text);
    // A stored value as plain text: protected forms are opened, a legacy plain value is given as is.
    static std::optional<QString> readStored(const QString &stored);

    static const QString marker;

    // The key file's path. The key is made only when this file is absent; a file that
    // cannot be read or is not a key is reported (SEVERE) and kept, and nothing is
    // protected or opened until it is mended.
    static QString keyFile();
    // Forgets the loaded key (tests that move the folders).
    static void resetForTests();
};
