#pragma once
// Salted, iterated password hashes as stored in USERS.PASSWORD_HASH:
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<key, Base64>".
#include <QByteArray>
#include <QString>

namespace vorta {

inline constexpr auto kPasswordHashScheme = "pbkdf2-sha256";
inline constexpr int kPasswordHashIterations = 120000;
inline constexpr int kPasswordSaltBytes = 16;
inline constexpr int kPasswordKeyBytes = 32;

// `count` bytes from the system's cryptographic random source. Throws std::runtime_error when the
// source fails: a predictable substitute is never used.
QByteArray generateRandomBytes(int count);

// PBKDF2 (RFC 8018) with HMAC-SHA-256, `keyLength` bytes. Empty for a non-positive count or length.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength);

// True when `text` begins with "pbkdf2-sha256$" (case matters); false for an empty text.
bool isPasswordHash(const QString& text);

// A new stored hash of the password's UTF-8 bytes as typed: 120000 iterations, 16-byte random salt,
// 32-byte key, 90 characters.
QString hashPassword(const QString& password);

// The most a stored hash may ask of the login: beyond these it is a damaged account, not a password to
// spend minutes on.
inline constexpr int kMaxPasswordHashIterations = 10'000'000;
inline constexpr int kMaxPasswordHashBytes = 64; // salt and key

// True when `stored` is a hash of the form hashPassword writes, within the bounds above.
bool isReadablePasswordHash(const QString& stored);

// True when `password` matches `stored`, using the iteration count, salt and key length the stored
// text gives. A malformed stored text (wrong prefix, not four fields, count not a positive integer,
// bad Base64, empty salt or key, a count or a size beyond the bounds above) never matches and costs no
// work. The key comparison takes the same time wherever the first difference lies.
bool verifyPasswordHash(const QString& password, const QString& stored);

} // namespace vorta
