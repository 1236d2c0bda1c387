/*
 * Checks the password hashing from the bottom up: the raw derivation against published vectors,
 * the text hashPassword writes, the prefix test, and verification of stored texts. kForeignHash,
 * made elsewhere with other sizes and another count than this program's, shows that verification
 * takes its parameters from the text. The last test feeds malformed texts to verifyPasswordHash
 * and isReadablePasswordHash, which must refuse the same ones.
 */
#include "app/core/password_hash.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vorta {
namespace {

TEST(Pbkdf2HmacSha256, PublishedTestVectors)
{
    // RFC 7914, section 11.
    struct Case
    {
        const char* password;
        const char* salt;
        int iterations;
        const char* keyHex;
    };
    const Case cases[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c7"
         "1b845b1e3"
         "0bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a2"
         "72bdebba"
         "1d078478f62b397f33c8d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // 64 bytes need two SHA-256 blocks of 32, so the joining of blocks is tested; the 20-byte
        // key below cuts the first block short. In hex they are 128 and 40 digits.
        EXPECT_EQ(pbkdf2HmacSha256(c.password, c.salt, c.iterations, 64).toHex(), QByteArray(c.keyHex));
        // A shorter key is the start of the longer one.
        EXPECT_EQ(pbkdf2HmacSha256(c.password, c.salt, c.iterations, 20).toHex(),
                  QByteArray(c.keyHex).left(40));
    }
}

TEST(PasswordHash, NewHashFormat)
{
    const QString a = hashPassword(QStringLiteral("Secret-1"));
    const QString b = hashPassword(QStringLiteral("Secret-1"));
    // 16 salt bytes encode to 22 characters and "==", 32 key bytes to 43 and "=". The count is
    // written out, so changing kPasswordHashIterations means changing this pattern too.
    static const QRegularExpression format(
        QStringLiteral("^pbkdf2-sha256\\$120000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    for (const QString& h : {a, b}) {
        SCOPED_TRACE(h.toStdString());
        EXPECT_EQ(h.size(), 90);
        EXPECT_TRUE(format.match(h).hasMatch());
        EXPECT_TRUE(isPasswordHash(h));
        EXPECT_TRUE(verifyPasswordHash(QStringLiteral("Secret-1"), h));
    }
    EXPECT_NE(a, b) << "each hash has a fresh salt";
    EXPECT_EQ(generateRandomBytes(16).size(), 16);
    EXPECT_NE(generateRandomBytes(16), generateRandomBytes(16));
}

TEST(PasswordHash, IsPasswordHash)
{
    // Only the prefix is looked at, so a text with nothing after it passes here although
    // verifyPasswordHash would refuse it. The refusals below cover an empty text, other case, a
    // missing '$' and a leading space.
    EXPECT_TRUE(isPasswordHash(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(isPasswordHash(QString()));
    EXPECT_FALSE(isPasswordHash(QStringLiteral("PBKDF2-SHA256$120000$x$y")));
    EXPECT_FALSE(isPasswordHash(QStringLiteral("pbkdf2-sha256")));
    EXPECT_FALSE(isPasswordHash(QStringLiteral(" pbkdf2-sha256$1$x$y")));
}

// Made by another PBKDF2 implementation: 10000 iterations, 12-byte salt 01..0C, 20-byte key of "Été2024!".
const char* const kForeignHash = "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=";

TEST(PasswordHash, VerificationUsesTheStoredParameters)
{
    struct Case
    {
        const char* password;
        const char* stored;
        bool expected;
    };
    // The first rows vary case, accent and a trailing space: the password is hashed exactly as
    // typed. In the changed key it is the last byte that differs, so the comparison has to reach
    // the end.
    const Case cases[] = {
        {"Été2024!", kForeignHash, true},
        {"été2024!", kForeignHash, false},
        {"Ete2024!", kForeignHash, false},
        {"Été2024! ", kForeignHash, false},
        {"", kForeignHash, false},
        // The same key with one changed byte.
        {"Été2024!", "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysg=", false},
        // The right key under another iteration count.
        {"Été2024!", "pbkdf2-sha256$10001$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / " + c.stored);
        EXPECT_EQ(verifyPasswordHash(QString::fromUtf8(c.password), QString::fromUtf8(c.stored)), c.expected);
    }
}

TEST(PasswordHash, MalformedStoredHashNeverMatches)
{
    // The count 99999999999 fails on its eleven digits, while 10000001 is one above the accepted
    // maximum. The long salt has 88 characters, which decode to 66 bytes against a limit of 64.
    // The last row uses '_' and '-' from the URL alphabet, which the standard one lacks.
    const char* const malformed[] = {
        "",
        "PBKDF2-SHA256$10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM",
        "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=$",
        "pbkdf2-sha256$0$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$-10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$abc$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$99999999999$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        // Beyond what the program ever writes: refused before any work.
        "pbkdf2-sha256$10000001$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$10000$"
        "AQIDBAUGBwgJCgsMAQIDBAUGBwgJCgsMAQIDBAUGBwgJCgsMAQIDBAUGBwgJCgsMAQIDBAUGBwgJCgsMAQID"
        "BAUG$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$10000$$",
        "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$",
        "pbkdf2-sha256$10000$$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$10000$AQID*AUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF/VnIQh/8aLysc",
        "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$ea8CTuOf lSuPeF/VnIQh/8aLysc=",
        "pbkdf2-sha256$10000$AQIDBAUGBwgJCgsM$ea8CTuOflSuPeF_VnIQh-8aLysc=",
    };
    for (const char* stored : malformed) {
        SCOPED_TRACE(stored);
        // This password matches kForeignHash, so the rows that only damage its form cannot pass
        // merely because the password is wrong.
        EXPECT_FALSE(verifyPasswordHash(QStringLiteral("Été2024!"), QString::fromUtf8(stored)));
        EXPECT_FALSE(isReadablePasswordHash(QString::fromUtf8(stored)));
    }
}

} // namespace
} // namespace vorta
