#pragma once
// The remaining procedures of the company database that carry a body of their own: the company
// database's stamp duty, article lookups, a customer's purchases by product, the clean-up procedures.
#include "core/db/database.h"
#include "core/money/money.h"

#include <optional>

namespace vorta::procedures {

// CALCUL_TIMBRE of the company database: 1 % of the amount, at least 5, at most 2500, rounded to the
// cent half away from zero. (The documents' stamp duty comes from the program's own rule.)
Money companyStampDuty(db::Transaction& tr, Money amountWithTax);

// FAMILLE_ID_ART and UNITE_ID_ART: the article's family and unit names; empty when the article or its
// family / unit does not exist.
std::optional<QString> articleFamily(db::Transaction& tr, int article);
std::optional<QString> articleUnit(db::Transaction& tr, int article);

// T_M_P_V: the article's first margin rate, margin, sale price and VAT rate (zeros when unknown).
struct ArticlePricing
{
    Money marginRate; // TAUX_M1
    Money margin;     // MARGE1
    Money price;      // PRIX_V1
    Money vatRate;    // TAUX_TVA
};
ArticlePricing articlePricing(db::Transaction& tr, int article);

// VENTE_CLIENT_PRODUITS: the distinct (article, day, unit price, quantity) of a customer's exit lines
// dated `from`..`to`, whatever their kind.
struct CustomerProductRow
{
    int article = 0;
    QDate date;
    QString reference;
    QString designation;
    Money unitPrice;
    double quantity = 0; // the lines' quantities are floating-point columns
};
std::vector<CustomerProductRow> customerProducts(db::Transaction& tr, int customer, const QDate& from,
                                                 const QDate& to);

// VENTE_PROD_CLIENT: a customer's delivery-note lines dated `from`..`to`, by date then note number.
struct DeliveryNoteProductRow
{
    QString number;
    QDate date;
    int customer = 0;
    QString customerName;
    int article = 0;
    QString product;
    double quantity = 0;
    Money unitPrice;
    Money amountWithTax;
};
std::vector<DeliveryNoteProductRow> customerDeliveryNoteLines(db::Transaction& tr, const QDate& from,
                                                              const QDate& to, int customer);

// NETOYER_ENTREES / NETOYER_SORTIES: delete entry (exit) lines whose header no longer exists.
void removeOrphanEntryLines(db::Transaction& tr);
void removeOrphanExitLines(db::Transaction& tr);
// UPT_ENT_SRT_TL_CONS: every exit header's TOTAL_CONSOMMATION := the sum of its lines' costs.
void recomputeExitCosts(db::Transaction& tr);

} // namespace vorta::procedures
