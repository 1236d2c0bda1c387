#include "amount_in_words.h"

#include <stdexcept>

namespace vorta {

namespace {

// The one-word "et Un" for 1 is what joins 21, 31... ("Vingt et Un") and also what the thousands,
// millions and dinar steps look for to write the singular.
const char* const kUnits[20] = {"",         "et Un",  "Deux",  "Trois",    "Quatre",   "Cinq",    "Six",
                                "Sept",     "Huit",   "Neuf",  "Dix",      "Onze",     "Douze",   "Treize",
                                "Quatorze", "Quinze", "Seize", "Dix-Sept", "Dix-Huit", "Dix-Neuf"};
// Tens digit 2..9; 70s and 90s are written from 60 and 80 plus 10..19.
const char* const kTens[10] = {"",          "",         "Vingt",    "Trente",       "Quarante",
                               "Cinquante", "Soixante", "Soixante", "Quatre Vingt", "Quatre Vingt"};

constexpr qint64 kMilliard = 1000000000;
constexpr qint64 kMillion = 1000000;

// Thousands and units of a whole number below one million, as the last two steps of the amount write
// them. Also writes a count of milliards of a thousand or more, which the three-digit group cannot.
QString belowMillion(qint64 w)
{
    QString r;
    const qint64 th = w / 1000;
    if (th > 1)
        r += ConvertHundreds(int(th)) + QStringLiteral(" Mille ");
    else if (th == 1)
        r += QStringLiteral(" Mille ");
    w -= th * 1000;
    if (w > 0)
        r += ConvertHundreds(int(w));
    return r;
}

QString words(Money amount)
{
    // Whole part and centimes are both taken from the amount rounded to the centime, so that the words
    // never disagree with the printed figure (12.999 prints 13.00).
    const qint64 cents = amount.rounded(2).toScaled(2);
    if (cents == 0)
        return QStringLiteral("Zero Dinar Algerien");
    qint64 w = cents / 100;
    const int c2 = int(cents % 100);

    QString r;
    const qint64 m = w / kMilliard;
    if (m > 0) {
        r += (m < 1000 ? ConvertHundreds(int(m)) : belowMillion(m)) + QStringLiteral(" Milliards ");
        if (r.startsWith(QStringLiteral(" et"))) {
            r.remove(0, 3);
            r.remove(12, 1); // " Un Milliard "
        }
        w -= m * kMilliard;
    }
    const qint64 mi = w / kMillion;
    if (mi > 0) {
        r += ConvertHundreds(int(mi)) + QStringLiteral(" Millions ");
        // Only the very start of the text is looked at: after milliards one million stays "et Un Millions".
        if (r.startsWith(QStringLiteral(" et"))) {
            r.remove(0, 3);
            r.remove(11, 1); // " Un Million "
        }
        w -= mi * kMillion;
    }
    r += belowMillion(w);

    if (r == QStringLiteral(" et Un")) {
        r.remove(0, 3);
        r += QStringLiteral(" Dinar Algerien");
    } else {
        r += QStringLiteral(" Dinars Algeriens");
    }

    if (c2 != 0) {
        QString s = ConvertHundreds(c2) + QStringLiteral(" Centimes");
        if (s.startsWith(QStringLiteral(" et Un"))) {
            s.chop(1);
            r += u' ' + s;
        } else {
            r += QStringLiteral(" et ") + s;
        }
    }
    return r;
}

} // namespace

QString ConvertHundreds(int n)
{
    if (n < 0 || n > 999)
        throw std::out_of_range("ConvertHundreds : le nombre doit etre compris entre 0 et 999");
    QString r;
    if (n > 99) {
        const int h = n / 100;
        if (h > 1)
            r += QString::fromLatin1(kUnits[h]);
        n -= 100 * h;
        r += QStringLiteral(" Cent  ");
    }
    if (n == 0)
        return r;
    if (n > 19) {
        const int t = n / 10;
        r += QString::fromLatin1(kTens[t]);
        if ((n >= 70 && n < 80) || n >= 90)
            n += 10;
        n -= 10 * t;
    }
    if (n > 0)
        r += u' ' + QString::fromLatin1(kUnits[n]);
    return r;
}

QString convertir(Money amount)
{
    if (amount < Money()) {
        const QString magnitude = words(amount.abs());
        if (magnitude == QStringLiteral("Zero Dinar Algerien"))
            return magnitude;
        // One blank after "Moins", whether or not the words start with one.
        return QStringLiteral("Moins") + (magnitude.startsWith(u' ') ? magnitude : u' ' + magnitude);
    }
    return words(amount);
}

} // namespace vorta
