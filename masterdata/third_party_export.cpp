/*
 * Turns the rows of a dataset into fixed-width text lines, encodes them in Windows-1252 and writes
 * them to a file. writeThirdPartyExport asks thirdPartyExportBytes for the whole content, which
 * walks the dataset and passes each thirdPartyExportLine through one Cp1252 converter. The content
 * is complete in memory before the file is touched, so a character that cannot be encoded stops
 * the export earlier. The walk moves the dataset's cursor and ends on the first row, also when a
 * character is refused.
 */
#include "masterdata/third_party_export.h"

#include "core/common/replacing_file.h"
#include "core/dataset/dataset.h"
#include "core/money/money.h"
#include "core/settings/path_builder.h"
#include "masterdata/third_parties.h"

#include <QDir>

#include <cerrno>
#include <iconv.h>

namespace vorta::masterdata {

namespace {

// A field name and its width in characters.
struct Column
{
    const char* name;
    int width;
};

// The columns of a line before the balance, in order.
constexpr Column kColumns[] = {
    {"CODE", 12},      {"CPTE", 12},   {"DENOMINATION", 128}, {"ADRESSE1", 128},
    {"ACTIVITE", 128}, {"REF_RC", 20}, {"DATE_RC", 10},       {"AI", 20},
    {"I_F", 20},       {"NIS", 20},    {"NIN", 20},
};
// The widths above add up to 518, and these 18 bring the line to the 536 of kExportLineWidth.
// Change a width and that constant must follow.
constexpr int kBalanceWidth = 18;

// Padding is counted in characters before encoding. This holds in the file because Windows-1252
// uses one byte per character.
QString fitted(const QString& text, int width)
{
    return text.left(width).leftJustified(width, u' ');
}

// One character encoded in the code page, or nothing when the page has no place for it.
class Cp1252
{
public:
    Cp1252() : m_cd(iconv_open("WINDOWS-1252", "UTF-8"))
    {
        // iconv_open reports failure as -1, not as null. Throwing here means the destructor does
        // not run, so iconv_close never receives that value.
        if (m_cd == iconv_t(-1))
            throw ThirdPartyExportError(
                "Le jeu de caractères Windows-1252 n'est pas disponible sur ce poste.");
    }
    ~Cp1252() { iconv_close(m_cd); }
    // The converter owns its iconv handle; a copy would close it a second time.
    Cp1252(const Cp1252&) = delete;
    Cp1252& operator=(const Cp1252&) = delete;

    // False when `text` holds a character the code page cannot write; `bad` is that character.
    bool encode(const QString& text, QByteArray& out, QString& bad)
    {
        // Goes character by character so that the one refused can be named. On failure, `out`
        // keeps what was encoded before it, and the caller must discard it.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A character beyond the basic plane takes two QChars; converting half of it would not
            // give valid text.
            const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
            const QString one = text.mid(i, pair ? 2 : 1);
            QByteArray in = one.toUtf8();
            char buffer[8];
            char* src = in.data();
            size_t srcLeft = size_t(in.size());
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            // Puts the converter back in its initial state, so nothing carries over from an
            // earlier call.
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
                bad = one;
                return false;
            }
            // dstLeft is the room still free, so the difference is the number of bytes written.
            out.append(buffer, qsizetype(sizeof buffer - dstLeft));
            if (pair)
                ++i;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

QString thirdPartyExportFileName(const QString& companyCode, const QString& fiscalYear, int mode)
{
    return checkedPathName(companyCode, PathNameKind::CompanyCode) + u'_' +
           checkedPathName(fiscalYear, PathNameKind::FiscalYear) + u'_' +
           (mode == kCustomers ? QStringLiteral("Client") : QStringLiteral("Fourni")) +
           QStringLiteral(".txt");
}

QString plainBalance(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("0");
    QString text = moneyFromVariant(value).toString(4);
    // Only zeros after a decimal point may go: "1250.5000" becomes "1250.5" and "300.0000" becomes
    // "300", while a bare "300" must keep its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative amount can round to "-0.0000", which the trimming leaves as "-0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString thirdPartyExportLine(const data::Dataset& clients, int mode)
{
    QString line;
    line.reserve(kExportLineWidth);
    for (const Column& c : kColumns) {
        const data::Field& f = clients.field(QLatin1String(c.name));
        QString text;
        if (QLatin1String(c.name) == QLatin1String("DATE_RC"))
            text = f.isNull() ? QString() : f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
        else
            text = f.asString();
        line += fitted(text, c.width);
    }
    // Stays invalid when a supplier has no opening balance, and plainBalance writes that as "0".
    QVariant balance;
    if (mode == kCustomers) {
        balance = clients.field(QStringLiteral("SOLDE_INI_CLIENT")).value();
    } else {
        const data::Field& f = clients.field(QStringLiteral("SOLDE_INI_FOURN"));
        if (!f.isNull())
            balance = QVariant::fromValue(-f.asMoney());
    }
    line += fitted(plainBalance(balance), kBalanceWidth);
    return line;
}

QByteArray thirdPartyExportBytes(data::Dataset& clients, int mode)
{
    // Built before the cursor moves, so a missing character set leaves the dataset where it was.
    Cp1252 codePage;
    QByteArray out;
    clients.first();
    while (!clients.eof()) {
        QString bad;
        if (!codePage.encode(thirdPartyExportLine(clients, mode), out, bad)) {
            // The code and name are read before first() leaves the offending row.
            const QString code = clients.field(QStringLiteral("CODE")).asString();
            const QString name = clients.field(QStringLiteral("DENOMINATION")).asString();
            clients.first();
            // The three values go into one arg() call, so a "%1" inside a name is not taken for a
            // placeholder.
            throw ThirdPartyExportError(
                QStringLiteral("Le caractère « %1 » du tiers %2 (%3) ne peut pas être écrit dans le "
                               "fichier (jeu de caractères Windows-1252) : corrigez la fiche du tiers. "
                               "Aucun fichier n'a été écrit.")
                    .arg(bad, code, name)
                    .toStdString());
        }
        out.append("\r\n");
        clients.next();
    }
    clients.first();
    return out;
}

QString writeThirdPartyExport(data::Dataset& clients, int mode, const QString& folder,
                              const QString& fileName)
{
    // Done first, so a refused character leaves an existing file untouched.
    const QByteArray bytes = thirdPartyExportBytes(clients, mode);
    const QString path = QDir(folder).filePath(fileName);
    try {
        writeFileWhole(path, bytes);
    } catch (const FileWriteError& e) {
        throw ThirdPartyExportError(QStringLiteral("Le fichier « %1 » ne peut pas être écrit : %2.")
                                        .arg(QDir::toNativeSeparators(path), e.reason())
                                        .toStdString());
    }
    return path;
}

} // namespace vorta::masterdata
