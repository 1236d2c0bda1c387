/*
 * Keeps the portal settings in one database row, with the password encrypted under a key held in a
 * file. installationKeyFile settles the path, the PasswordProtector constructor loads or creates
 * the key there, and loading and saving pass the password through that object. Each function that
 * reads or writes the row first calls ensureCnrcSettingsTable, so its statements can count on
 * every column. Loading reports trouble in its return value; saving lets exceptions through.
 */
#include "registry/cnrc_settings.h"

#include "core/db/database.h"
#include "core/settings/path_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorta::registry {

namespace {

// AES-256 takes a 32-byte key. The nonce and tag sizes also fix the layout of the stored text, so
// changing either makes passwords already saved unreadable.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kPrefix = QStringLiteral("v1:");

// An existing file goes straight to the permission and size checks at the end; only when stat
// fails is a new key drawn and written.
QByteArray readOrCreateKey(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0) {
        QByteArray key(kKeySize, 0);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
            throw RegistryError(QStringLiteral("Generation de la cle CNRC impossible."));
        // O_EXCL: two workstations starting together must not each write a key of their own.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            const bool written = ::write(fd, key.constData(), kKeySize) == kKeySize;
            ::close(fd);
            if (!written)
                throw RegistryError(QStringLiteral("Ecriture de la cle CNRC impossible: %1").arg(path));
            // The process that created the file uses the key it holds in memory and needs no
            // second read.
            return key;
        }
        // EEXIST means that another process created the file between the stat and the open. Its
        // key is the one to use, so control falls through to the read below, after a second stat
        // has filled st for the permission check.
        if (errno != EEXIST)
            throw RegistryError(QStringLiteral("Creation de la cle CNRC impossible: %1").arg(path));
        if (::stat(native.constData(), &st) != 0)
            throw RegistryError(QStringLiteral("Cle CNRC illisible: %1").arg(path));
    }
    // Any bit for group or others refuses the file, not just the read bit: 0640 leaves 0040 after
    // the mask and throws, 0600 leaves zero and passes.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw RegistryError(
            QStringLiteral("La cle CNRC %1 est lisible par d'autres utilisateurs (droits attendus: 0600).")
                .arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("Cle CNRC illisible: %1").arg(path));
    const QByteArray key = f.readAll();
    // The file is raw bytes of exactly this length; even a line break added by an editor makes 33
    // and is refused.
    if (key.size() != kKeySize)
        throw RegistryError(QStringLiteral("Cle CNRC endommagee: %1").arg(path));
    return key;
}

// Copies an older key file into the shared folder unless one is there already; a failure leaves the
// shared path as it was, so the protector then says plainly what it cannot read or create.
void copyOlderKey(const QString& older, const QString& shared)
{
    QFile in(older);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray key = in.readAll();
    // A damaged older key is not carried over, since the shared file it would create would block a
    // good one.
    if (key.size() != kKeySize)
        return;
    const QByteArray native = QFile::encodeName(shared);
    // O_EXCL lets a key that has meanwhile appeared at the shared path win; it is never
    // overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, key.constData(), kKeySize) == kKeySize;
    ::close(fd);
    // A partly written file must go: readOrCreateKey would find it present, refuse its size and
    // never create another.
    if (!written)
        ::unlink(native.constData());
}

} // namespace

QString installationKeyFile(const QString& programFolder)
{
    const QString older = QDir(programFolder).absoluteFilePath(QLatin1String(kPortalKeyFileName));
    QString shared;
    try {
        shared = QDir(PathBuilder(ConnectionSettings::read(programFolder), programFolder).archiveFolder())
                     .absoluteFilePath(QLatin1String(kPortalKeyFileName));
    } catch (const std::exception&) {
        return older; // unreadable settings: the program's start reports them
    }
    // This has to run before a PasswordProtector is built on the shared path. Its constructor
    // would create a fresh random key there, the copy would then be skipped because the file
    // exists, and passwords saved under the older key would no longer open. Comparing absolute
    // paths avoids copying a file onto itself.
    if (QFileInfo(shared).absoluteFilePath() != QFileInfo(older).absoluteFilePath() &&
        !QFileInfo::exists(shared) && QFileInfo::exists(older))
        copyOlderKey(older, shared);
    return shared;
}

QString unreadableKeyMessage(const QString& keyFile)
{
    return QStringLiteral(
               "Le mot de passe CNRC enregistre ne peut pas etre lu sur ce poste: la cle %1 n'est pas "
               "celle de l'installation. Copiez sur ce poste la cle du poste sur lequel le mot de passe "
               "a ete saisi, ou saisissez-le de nouveau dans Parametres CNRC.")
        .arg(QDir::toNativeSeparators(keyFile));
}

// The key is read once and kept for the life of the object, so a key file replaced later is
// noticed only by a new protector.
PasswordProtector::PasswordProtector(const QString& keyFile)
    : m_keyFile(keyFile), m_key(readOrCreateKey(keyFile))
{
}

bool PasswordProtector::isProtected(const QString& stored)
{
    // Only the prefix is looked at; whether the rest decodes and opens is found out in unprotect.
    return stored.startsWith(kPrefix);
}

QString PasswordProtector::protect(const QString& password) const
{
    const QByteArray plain = password.toUtf8();
    QByteArray nonce(kNonceSize, 0);
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize);
    // GCM produces as many bytes as it is given, so the cipher text needs no room for padding.
    QByteArray cipher(plain.size(), 0);
    QByteArray tag(kTagSize, 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order is fixed: the cipher is chosen, then the nonce length is set, and only then are
    // key and nonce supplied. The tag exists only after the final call. The chain stops at the
    // first step that fails.
    bool ok =
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw RegistryError(QStringLiteral("Chiffrement du mot de passe CNRC impossible."));
    const QString text = kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
    // The column holds 255 characters. Less the 3 of the prefix, 252 base64 characters carry 189
    // bytes, of which nonce and tag take 28, so a password may have up to 161 bytes in UTF-8.
    // Accented letters count for more than one.
    if (text.size() > 255)
        throw RegistryError(QStringLiteral("Mot de passe CNRC trop long."));
    return text;
}

QString PasswordProtector::unprotect(const QString& stored) const
{
    // A password typed in clear is handed back unchanged; the next saveCnrcSettings writes it in
    // protected form.
    if (!isProtected(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // With fewer than 28 bytes there is no room for nonce and tag, and the length computed below
    // would be negative.
    if (raw.size() < kNonceSize + kTagSize)
        return {};
    // The slices mirror the order written by protect: of 40 raw bytes, 0 to 11 are the nonce, 12
    // to 23 the cipher text and 24 to 39 the tag.
    const QByteArray nonce = raw.left(kNonceSize);
    QByteArray tag = raw.right(kTagSize);
    const QByteArray cipher = raw.mid(kNonceSize, raw.size() - kNonceSize - kTagSize);
    QByteArray plain(cipher.size(), 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The tag must be set before the final call, which is the one that checks it. Until then the
    // decrypted bytes are unverified, so plain is used only when the whole chain succeeded; a
    // wrong key or an altered byte gives an empty text.
    const bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? QString::fromUtf8(plain) : QString();
}

// The catalogue holds unquoted names in upper case, hence the capitals in the literals. A
// retaining commit also makes permanent whatever the caller had pending in this transaction, so
// call this before starting other work.
void ensureCnrcSettingsTable(db::Transaction& tr)
{
    const QVariant table = db::selectValue(
        tr, QStringLiteral(
                "select rdb$relation_name from rdb$relations where rdb$relation_name = 'CNRC_PARAMETRES'"));
    if (!table.isValid() || table.isNull()) {
        db::executeSql(
            tr, QStringLiteral(
                    "create table CNRC_PARAMETRES (ID integer not null, LOGIN_URL varchar(255), "
                    "USER_NAME varchar(128), USER_PASSWORD varchar(255), RC_BLOC1_WILAYA smallint "
                    "default 1, NIF_URL varchar(255), constraint PK_CNRC_PARAMETRES primary key (ID))"));
        // Firebird makes a new table usable by later statements only once its creation is
        // committed. Retaining keeps the transaction active for the caller's own statements.
        tr.commitRetaining();
        return;
    }
    const QVariant column = db::selectValue(
        tr, QStringLiteral(
                "select rdb$field_name from rdb$relation_fields where rdb$relation_name = 'CNRC_PARAMETRES' "
                "and rdb$field_name = 'RC_BLOC1_WILAYA'"));
    if (!column.isValid() || column.isNull()) {
        db::executeSql(tr,
                       QStringLiteral("alter table CNRC_PARAMETRES add RC_BLOC1_WILAYA smallint default 1"));
        tr.commitRetaining();
    }
    // Each column is checked separately, so a table that has one but not the other gains just what
    // it lacks. Rows already there have no address, which the readers turn into an empty text.
    const QVariant nif = db::selectValue(
        tr, QStringLiteral(
                "select rdb$field_name from rdb$relation_fields where rdb$relation_name = 'CNRC_PARAMETRES' "
                "and rdb$field_name = 'NIF_URL'"));
    if (!nif.isValid() || nif.isNull()) {
        db::executeSql(tr, QStringLiteral("alter table CNRC_PARAMETRES add NIF_URL varchar(255)"));
        tr.commitRetaining();
    }
}

CnrcSettingsLoad loadCnrcSettings(db::Database* list, db::Transaction* tr, const QString& defaultUrl,
                                  const PasswordProtector& protector)
{
    CnrcSettingsLoad r;
    // Set before the first check, so that each early return still carries a usable address.
    r.settings.loginUrl = defaultUrl;
    if (!list || !tr) {
        r.message = QStringLiteral("Module donnees non initialise pour charger les parametres CNRC.");
        return r;
    }
    if (!list->isConnected()) {
        r.message = QStringLiteral("Base GEST_DOS non connectee pour charger les parametres CNRC.");
        return r;
    }
    try {
        // A transaction started here is left active on return; ending it is up to the caller.
        if (!tr->isActive())
            tr->start();
        ensureCnrcSettingsTable(*tr);
        db::Query q(
            *tr, QStringLiteral("select login_url, user_name, user_password, rc_bloc1_wilaya, nif_url from "
                                "cnrc_parametres where id = 1"));
        q.open();
        bool found = false;
        bool keyRefused = false;
        if (q.next()) {
            found = true;
            const QString url = q.value(0).toString().trimmed();
            // A blank stored address does not replace the default.
            if (!url.isEmpty())
                r.settings.loginUrl = url;
            r.settings.user = q.value(1).toString().trimmed();
            // Unlike the other texts the password is not trimmed, since blanks at its ends may
            // belong to it.
            const QString stored = q.value(2).toString();
            r.settings.password = protector.unprotect(stored);
            // unprotect signals failure only by an empty text, so the stored form is consulted to
            // tell a refused key from a password that was never entered.
            keyRefused = PasswordProtector::isProtected(stored) && r.settings.password.isEmpty();
            // Only a stored 0 selects Secondaire; null, as in a row that never had the value, and
            // other numbers mean Wilaya.
            r.settings.order =
                !q.isNull(3) && q.value(3).toInt() == 0 ? PairFirstBlock::Secondaire : PairFirstBlock::Wilaya;
            r.settings.nifAddress = q.value(4).toString().trimmed();
        }
        q.close();
        // Tested before the general check below, which an empty password would also trigger with a
        // message that hides the real cause.
        if (keyRefused) {
            r.message = unreadableKeyMessage(protector.keyFile());
            return r;
        }
        if (!found || r.settings.user.isEmpty() || r.settings.password.isEmpty()) {
            r.message = QStringLiteral("Parametres CNRC manquants dans la table CNRC_PARAMETRES.");
            return r;
        }
    } catch (const std::exception& e) {
        r.message = QStringLiteral("Erreur chargement parametres CNRC depuis la base: ") +
                    QString::fromStdString(e.what());
        return r;
    }
    // The only path that sets ok. On the others settings may be partly filled, so callers should
    // test ok first.
    r.ok = true;
    return r;
}

void saveCnrcSettings(db::Transaction& tr, const CnrcSettings& s, const PasswordProtector& protector)
{
    ensureCnrcSettingsTable(tr);
    // The password is encrypted while this map is built, so one that is too long throws before the
    // row is touched. The id is not among the parameters because both statements fix it at 1.
    const QVariantMap params{{"LOGIN_URL", s.loginUrl.trimmed()},
                             {"USER_NAME", s.user.trimmed()},
                             {"USER_PASSWORD", protector.protect(s.password)},
                             {"RC_BLOC1_WILAYA", s.order == PairFirstBlock::Secondaire ? 0 : 1},
                             {"NIF_URL", s.nifAddress.trimmed()}};
    // The row's presence decides between insert and update, which keeps the table at a single
    // settings row.
    const QVariant id = db::selectValue(tr, QStringLiteral("select id from cnrc_parametres where id = 1"));
    if (!id.isValid() || id.isNull())
        db::executeSql(tr,
                       QStringLiteral("insert into cnrc_parametres (id, login_url, user_name, user_password, "
                                      "rc_bloc1_wilaya, nif_url) values (1, :login_url, :user_name, "
                                      ":user_password, :rc_bloc1_wilaya, "
                                      ":nif_url)"),
                       params);
    else
        db::executeSql(
            tr,
            QStringLiteral(
                "update cnrc_parametres set login_url = :login_url, user_name = :user_name, "
                "user_password = :user_password, rc_bloc1_wilaya = :rc_bloc1_wilaya, nif_url = :nif_url "
                "where id = 1"),
            params);
    tr.commitRetaining();
}

// Needs no PasswordProtector, so the address can be read even where the key file cannot. A missing
// connection, a database error and a blank column all give the same empty text.
QString loadNifServiceAddress(db::Database* list, db::Transaction* tr)
{
    if (!list || !tr || !list->isConnected())
        return {};
    try {
        if (!tr->isActive())
            tr->start();
        ensureCnrcSettingsTable(*tr);
        const QVariant v =
            db::selectValue(*tr, QStringLiteral("select nif_url from cnrc_parametres where id = 1"));
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace vorta::registry
