/*
 * Turns passwords into salted PBKDF2 texts and checks typed passwords against them, with OpenSSL
 * supplying the random bytes, the derivation and the comparison. hashPassword draws a salt,
 * derives a key and joins prefix, count, salt and key with '$'. In the other direction
 * parseStoredHash splits such a text and applies the bounds; isReadablePasswordHash and
 * verifyPasswordHash both go through it, so they agree on what is well formed.
 */
#include "app/core/password_hash.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <optional>
#include <stdexcept>

namespace vorta {

namespace {

const QString kPrefix = QLatin1String(kPasswordHashScheme) + u'$';

// Standard alphabet, padded to a multiple of four; anything else is a decoding error.
std::optional<QByteArray> decodeBase64(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    // toLatin1 replaces characters it cannot represent, so the round trip exposes them. An empty
    // text passes and decodes to no bytes; parseStoredHash refuses that.
    if (ascii.size() % 4 != 0 || QString::fromLatin1(ascii) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<int> parseIterations(const QString& text)
{
    // Ten digits are enough for the largest int, 2147483647, and keep toLongLong from overflowing;
    // 9999999999 gets through here and fails the range test below.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // toLongLong would also take a sign or surrounding spaces, so only digits are let through.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 v = text.toLongLong();
    if (v <= 0 || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// CRYPTO_memcmp reads every byte whatever it finds, so timing tells nothing about the first difference.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    // CRYPTO_memcmp takes a single length, so the sizes must be equal before it runs.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), std::size_t(a.size())) == 0;
}

} // namespace

QByteArray generateRandomBytes(int count)
{
    QByteArray bytes(qMax(count, 0), Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("Le générateur aléatoire du système est indisponible.");
    return bytes;
}

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    if (iterations <= 0 || keyLength <= 0)
        return {};
    QByteArray key(keyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), keyLength,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("Le calcul de l'empreinte du mot de passe a échoué.");
    return key;
}

bool isPasswordHash(const QString& text)
{
    return text.startsWith(kPrefix, Qt::CaseSensitive);
}

QString hashPassword(const QString& password)
{
    const QByteArray salt = generateRandomBytes(kPasswordSaltBytes);
    const QByteArray key =
        pbkdf2HmacSha256(password.toUtf8(), salt, kPasswordHashIterations, kPasswordKeyBytes);
    // The length is 13 + 1 + 6 + 1 + 24 + 1 + 44 = 90 characters.
    return kPrefix + QString::number(kPasswordHashIterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(key.toBase64());
}

namespace {

struct StoredHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// The stored text's parts when they are of a form this program writes: a count and sizes it could
// have chosen. Anything else (a damaged or forged row) is refused before any work is spent on it.
std::optional<StoredHash> parseStoredHash(const QString& stored)
{
    if (stored.isEmpty() || !isPasswordHash(stored))
        return std::nullopt;
    // '$' is not in the Base64 alphabet, so it can only separate fields. Empty parts are kept so
    // that a trailing '$' counts as a fifth field and is refused.
    const QStringList parts = stored.split(u'$', Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    const auto iterations = parseIterations(parts[1]);
    const auto salt = decodeBase64(parts[2]);
    const auto key = decodeBase64(parts[3]);
    if (!iterations || !salt || !key || salt->isEmpty() || key->isEmpty())
        return std::nullopt;
    if (*iterations > kMaxPasswordHashIterations || salt->size() > kMaxPasswordHashBytes ||
        key->size() > kMaxPasswordHashBytes)
        return std::nullopt;
    return StoredHash{*iterations, *salt, *key};
}

} // namespace

bool isReadablePasswordHash(const QString& stored)
{
    return parseStoredHash(stored).has_value();
}

bool verifyPasswordHash(const QString& password, const QString& stored)
{
    const std::optional<StoredHash> h = parseStoredHash(stored);
    if (!h)
        return false;
    // The derived key takes the stored key's length, so a 20-byte key is compared with 20 derived
    // bytes.
    const QByteArray actual = pbkdf2HmacSha256(password.toUtf8(), h->salt, h->iterations, int(h->key.size()));
    return constantTimeEqual(actual, h->key);
}

} // namespace vorta
