/*
 * Holds the fixed table of G50 VAT codes with their French labels and turns a typed code into a
 * display line. g50VatLineOf searches the list that g50VatLines hands out, so both give the same
 * codes and wording.
 */
#include "masterdata/g50_vat_lines.h"

namespace vorta::masterdata {

const std::vector<G50VatLine>& g50VatLines()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Labels repeat, as for E3B21 and E3B32; the code is what tells lines apart.
    static const std::vector<G50VatLine> lines{
        {"E3B11", QString::fromUtf8("Biens, produits et denrées (art. 23)")},
        {"E3B12", QString::fromUtf8("Prestations de services (art. 23)")},
        {"E3B13", QString::fromUtf8("Opérations immobilières (art. 23)")},
        {"E3B14", QString::fromUtf8("Actes médicaux")},
        {"E3B15", QString::fromUtf8("Commissionnaires et courtiers")},
        {"E3B16", QString::fromUtf8("Fourniture d'énergie")},
        {"E3B21", QString::fromUtf8("Productions (art. 21)")},
        {"E3B22", QString::fromUtf8("Revente en l'état (art. 21)")},
        {"E3B23", QString::fromUtf8("Autres travaux immobiliers à 7 %")},
        {"E3B24", QString::fromUtf8("Professions libérales")},
        {"E3B25", QString::fromUtf8("Opérations de banque et d'assurance")},
        {"E3B26", QString::fromUtf8("Services de téléphone et télex")},
        {"E3B28", QString::fromUtf8("Autres prestations de services")},
        {"E3B31", QString::fromUtf8("Débits de boissons")},
        {"E3B32", QString::fromUtf8("Productions (art. 21)")},
        {"E3B33", QString::fromUtf8("Revente en l'état (art. 21)")},
        {"E3B34", QString::fromUtf8("Tabacs et allumettes")},
        {"E3B35", QString::fromUtf8("Spectacles, jeux et divertissements")},
        {"E3B36", QString::fromUtf8("Autres services (art. 21)")},
        {"E3B37", QString::fromUtf8("Consommation sur place")},
        {"AUTRES", QString::fromUtf8("Autres opérations")},
    };
    return lines;
}

QString g50VatLineOf(const QString& code)
{
    // " e3b21 " gives "E3B21 : Productions (art. 21)", in the table's own spelling. An empty code,
    // or one outside the list such as E3B27, falls through to the last return.
    const QString wanted = code.trimmed();
    for (const G50VatLine& l : g50VatLines())
        if (l.code.compare(wanted, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 : %2").arg(l.code, l.label);
    return QStringLiteral("Aucune ligne de la G50");
}

} // namespace vorta::masterdata
