/*
 * Gives the print and view tests stored documents without passing through the entry rules: the
 * headers go into ENTETE_ENTREES and their lines into ENTREES by plain SQL. No rule works out an
 * amount on the way, so the totals, the VAT and the unit costs are literals that have to agree
 * with each other by hand. The lines point at their header through ID_ENTETE, and the tests find a
 * header again by the constants. The caller passes its own transaction, which is committed at the
 * end but stays usable.
 */
#pragma once
// The documents the purchase prints and views are read on, as the entry screen stores them (March
// 2026): purchase 00007 (invoice F-2026-15) of supplier 10 with two lines and a line of quantity 0,
// credit note 00003 of supplier 11 with one line, and import file 12 (D10 "D10-55") of one line.
#include "core/db/database.h"

#include <QString>

namespace vorta::purchases::test {

// The same numbers stand as literals in the SQL below, as ID_ENT_ENT and as ID_ENTETE, so a change
// here has to be made there too.
inline constexpr int kPrintedPurchase = 501, kPrintedCreditNote = 502, kPrintedImportFile = 503;

// The ids are fixed, so this is meant to run once on a fresh copy of the company.
inline void writePrintedPurchases(db::Transaction& tr)
{
    const char* const rows[] = {
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_DOS, NUM_FACT, DATE_FACT, DATE_SAISIE, ID_FOURN, "
        "DENOMINATION, "
        "NATURE_ENTREE, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, "
        "NET_A_PAYER, LOCKED, "
        "MATRICULE, MOIS, ANNEE) VALUES (501, '00007', 'F-2026-15', DATE '2026-03-10', DATE '2026-03-10', "
        "10, "
        "'SARL Argiles des Bibans', 2, 1, 1, 7300, 1107, 8407, 0, 100, 8307, 1, '00123-116-16', 3, 2026)",
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_DOS, NUM_FACT, DATE_FACT, DATE_SAISIE, ID_FOURN, "
        "DENOMINATION, "
        "NATURE_ENTREE, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, "
        "NET_A_PAYER, LOCKED) "
        "VALUES (502, '00003', '3', DATE '2026-03-12', DATE '2026-03-12', 11, 'Cimenterie de Ain Touta', 4, "
        "1, 2, "
        "1400, 126, 1526, 0, 0, 1526, 1)",
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_DOS, NUM_D10, DATE_D10, DATE_FACT, ID_FOURN, "
        "DENOMINATION, "
        "NATURE_ENTREE, ID_MAGAZIN, MONTANT_DEVISE, VALEUR_STOCK, LOCKED) VALUES (503, '12', 'D10-55', "
        "DATE '2026-03-05', DATE '2026-03-05', 11, 'Cimenterie de Ain Touta', 1, 1, 15, 2469, 1)",
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, ID_FOUR, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
        "ID_MAGAZIN, "
        "STOCKER, QUANTITE, P_U_DA_AV_REM, TAUX_REMISE, P_U_DA, REMISES, HT, TAUX_TVA, TVA, TTC, COUT_ACHAT, "
        "SENS, "
        "QTE_SENS) VALUES (601, 501, 10, 2, DATE '2026-03-10', 1, 1, 1, 10, 500, 10, 450, 500, 4500, 19, "
        "855, 5355, "
        "450, '+', 1)",
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, ID_FOUR, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
        "ID_MAGAZIN, "
        "STOCKER, QUANTITE, P_U_DA_AV_REM, TAUX_REMISE, P_U_DA, REMISES, HT, TAUX_TVA, TVA, TTC, COUT_ACHAT, "
        "SENS, "
        "QTE_SENS) VALUES (602, 501, 10, 2, DATE '2026-03-10', 3, 1, 1, 4, 700, 0, 700, 0, 2800, 9, 252, "
        "3052, 700, "
        "'+', 1)",
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, ID_FOUR, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
        "ID_MAGAZIN, "
        "STOCKER, QUANTITE, HT, TAUX_TVA, TVA, TTC, SENS, QTE_SENS) VALUES (603, 501, 10, 2, DATE "
        "'2026-03-10', 1, 1, "
        "1, 0, 0, 19, 0, 0, '+', 1)",
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, ID_FOUR, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
        "ID_MAGAZIN, "
        "STOCKER, QUANTITE, P_U_DA_AV_REM, P_U_DA, HT, TAUX_TVA, TVA, TTC, COUT_ACHAT, SENS, QTE_SENS) "
        "VALUES "
        "(604, 502, 11, 4, DATE '2026-03-12', 3, 1, 1, 2, 700, 700, 1400, 9, 126, 1526, 700, '-', -1)",
        "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, ID_FOUR, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
        "ID_MAGAZIN, "
        "STOCKER, QUANTITE, HT, TVA, TTC, COUT_ACHAT, SENS, QTE_SENS) VALUES (605, 503, 11, 1, DATE "
        "'2026-03-05', 1, "
        "1, 1, 2, 2469, 0, 2469, 1234.5, '+', 1)",
    };
    for (const char* sql : rows)
        db::executeSql(tr, QString::fromUtf8(sql));
    // Commits the rows and keeps the transaction open, as the tests go on reading through it.
    tr.commitRetaining();
}

} // namespace vorta::purchases::test
