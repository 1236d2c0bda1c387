/*
 * Maps wilaya names, addresses and typed codes to two-digit codes, and uses them to complete short
 * register numbers. The alias list is filled from the built-in rows, then a semicolon-separated
 * file is read over it, a later row replacing an earlier one with the same key. Stored aliases and
 * searched texts go through the same normalizeHeader folding, so a change there affects both sides
 * of the match. normalizeRcNumber asks resolve for a code only when the number came back without a
 * slash.
 */
#include "registry/wilaya_aliases.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace vorta::registry {

namespace {

struct ExtraAlias
{
    int code;
    const char* alias;
};

// The spellings the users' workbooks carry beside the table's own name; each follows its wilaya's name.
const ExtraAlias kExtraAliases[] = {
    {4, "OEB"},  {6, "BJAIA"},     {23, "BONE"}, {26, "MDEA"}, {28, "M SILA"}, {34, "BORDJ BOU ARERIDJ"},
    {34, "BBA"}, {36, "EL TAREF"},
};

struct BuiltIn
{
    QString code;
    QString alias;
};

// The wilayas of the register's table (the 58 and the delegated ones) and their extra spellings.
const std::vector<BuiltIn>& builtIn()
{
    // Built once, on first use, and shared by the seeding of each object and by the file that load
    // writes.
    static const std::vector<BuiltIn> rows = [] {
        std::vector<BuiltIn> r;
        for (int n = 1; n <= kWilayaCount; ++n) {
            // Pads 7 to "07", the two-digit form that resolve returns.
            const QString code = QString::number(n).rightJustified(2, QLatin1Char('0'));
            r.push_back({code, wilayaNameFromCode(code)});
            for (const ExtraAlias& e : kExtraAliases)
                if (e.code == n)
                    r.push_back({code, QString::fromLatin1(e.alias)});
        }
        return r;
    }();
    return rows;
}

const QString kHeader = QStringLiteral("code_wilaya;alias");

} // namespace

WilayaAliases::WilayaAliases()
{
    addBuiltIn();
}

void WilayaAliases::addBuiltIn()
{
    for (const BuiltIn& b : builtIn())
        add(b.code, b.alias);
}

void WilayaAliases::add(const QString& code, const QString& alias)
{
    const QString key = normalizeHeader(alias);
    QString c = code.trimmed();
    if (c.size() == 1)
        c.prepend(QLatin1Char('0'));
    // A code that is not a number is dropped without an error, so a bad file row does not stop the
    // loading.
    bool ok = false;
    const int value = c.toInt(&ok);
    if (key.isEmpty() || !ok || value < 1 || value > 69)
        return;
    // A known key keeps its place in the list and takes the new code: a file row can redirect a
    // built-in alias without changing the order that settles ties in resolve.
    for (Entry& e : m_entries)
        if (e.key == key) {
            e.code = c;
            return;
        }
    m_entries.push_back({key, c});
}

QString WilayaAliases::load(const QString& filePath)
{
    // Cleared first, so that a second load does not keep rows of the file read before.
    m_entries.clear();
    addBuiltIn();
    if (!QFileInfo::exists(filePath)) {
        QSaveFile out(filePath);
        QByteArray text = QByteArrayLiteral("\xEF\xBB\xBF") + kHeader.toUtf8() + "\r\n";
        for (const BuiltIn& b : builtIn())
            text += b.code.toLatin1() + ';' + b.alias.toLatin1() + "\r\n";
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // file that the next load would take for the user's own.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            throw RegistryError(QStringLiteral("Impossible d'ecrire le fichier des alias wilaya %1 : %2")
                                    .arg(filePath, out.errorString()));
    }
    QFile in(filePath);
    if (!in.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("Impossible de lire le fichier des alias wilaya %1 : %2")
                                .arg(filePath, in.errorString()));
    QString content = QString::fromUtf8(in.readAll());
    // The byte order mark written above would otherwise stick to the first line and keep it from
    // matching the header.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    for (const QString& raw : content.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.compare(kHeader, Qt::CaseInsensitive) == 0)
            continue;
        // Cut at the first semicolon: "16;ALGER" gives code 16 and alias ALGER, and any further
        // semicolon belongs to the alias.
        const int semi = line.indexOf(QLatin1Char(';'));
        if (semi < 0)
            continue;
        add(line.left(semi), line.mid(semi + 1));
    }
    // The count is of distinct keys, built-in ones included, not of the file's lines.
    return QStringLiteral("Alias wilaya charges: %1 (%2).")
        .arg(size())
        .arg(QFileInfo(filePath).absoluteFilePath());
}

QString WilayaAliases::resolve(const QString& text) const
{
    const QString k = normalizeHeader(text);
    if (k.isEmpty())
        return {};
    // The longest alias found wins, so that a short alias inside a longer name (BBA, MILA) does not
    // take the place of the name itself; equal lengths keep the table's order.
    std::vector<const Entry*> order;
    for (const Entry& e : m_entries)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry* a, const Entry* b) { return a->key.size() > b->key.size(); });
    // The alias may stand anywhere in the folded text, which is how a full address finds its
    // wilaya.
    for (const Entry* e : order)
        if (k.contains(e->key))
            return e->code;
    if (k.contains(QLatin1String("BORDJBOUARRRIDJ")))
        return QStringLiteral("34");
    if (k.contains(QLatin1String("ELMEGHAIER")))
        return QStringLiteral("57");
    // Digits are read as a code only after no name matched: "5" gives "05", while "00" fits the
    // pattern and is dropped by the range test below.
    static const QRegularExpression typed(QStringLiteral("^([1-9]|[0-6][0-9]|69)$"));
    const QRegularExpressionMatch m = typed.match(text.trimmed().toUpper());
    if (!m.hasMatch())
        return {};
    const QString code = m.captured(1).rightJustified(2, QLatin1Char('0'));
    const int value = code.toInt();
    return value >= 1 && value <= 69 ? code : QString();
}

RcCompletion normalizeRcNumber(const QString& rc, const QString& wilayaText, const WilayaAliases& aliases,
                               PairFirstBlock order)
{
    RcCompletion r;
    QString cleaned = rc.trimmed().toUpper();
    cleaned.replace(QChar(0x00A0), QLatin1Char(' '));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    cleaned.replace(spaces, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty()) {
        r.message = QStringLiteral("N-RC vide.");
        return r;
    }
    const std::optional<QString> normal = tryNormalizeRc(cleaned, order);
    if (!normal) {
        r.message = QStringLiteral("Format N-RC non reconnu par les regles CNRC unifiees.");
        return r;
    }
    r.rc = *normal;
    if (!r.rc.contains(QLatin1Char('/'))) {
        const QString w = aliases.resolve(wilayaText);
        // With wilaya 16, "16B0123456" becomes "16B0123456/16-00" when the wilaya block comes
        // first and "16B0123456/00-16" otherwise; a typed "-05" takes the place of the 00.
        static const QRegularExpression shortForm(QStringLiteral("^(\\d{2}[ABCD]\\d{7})(?:-(\\d{2}))?$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = shortForm.match(r.rc);
        if (!w.isEmpty() && m.hasMatch()) {
            const QString s = m.captured(2).isEmpty() ? QStringLiteral("00") : m.captured(2);
            r.rc = order == PairFirstBlock::Wilaya ? m.captured(1) + "/" + w + "-" + s
                                                   : m.captured(1) + "/" + s + "-" + w;
        }
    }
    // A number left without a wilaya still counts as read; the message then calls it a root.
    r.ok = true;
    r.message = r.rc.contains(QLatin1Char('/'))
                    ? QStringLiteral("RC normalise avec les regles CNRC unifiees.")
                    : QStringLiteral("RC racine reconnu avec les regles CNRC unifiees.");
    return r;
}

} // namespace vorta::registry
