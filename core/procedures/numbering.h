#pragma once
// Document numbers: the numbering procedures of the company database (the highest number of a series
// + 1), the series lock that keeps two workstations from drawing the same number, the padding of text
// numbers, the last date of a series and the number checks of the entry screens.
//
// Drawing a number takes the series' row in VERROU_SERIES for the rest of the transaction. Number,
// store and commit the document in that same transaction: a second workstation drawing in the series
// meanwhile waits (retrying for a while) until the first commits, then reads the number it stored.
#include "core/db/database.h"

#include <chrono>
#include <optional>

namespace vorta::procedures {

// How long a numbering call keeps retrying while another workstation holds the series.
struct SeriesLockPolicy
{
    int attempts = 25;
    std::chrono::milliseconds pause{200};
};

// Takes the lock of one series (`series` names the numbered column, `key1`/`key2` the kind and
// depot). Throws DatabaseError(LockConflict) with a French message once the attempts are used up.
void lockSeries(db::Transaction& tr, const QString& series, int key1 = 0, int key2 = 0,
                const SeriesLockPolicy& policy = {});

// Sales documents (ENTETE_SORTIES.NUM_PIECE), one series per kind (NUM_ENTET_SORTIE). A document is
// numbered per kind and depot only through the documents' numbering (documents::drawDocumentNumber),
// which reads the company's switch.
int nextSalesNumber(db::Transaction& tr, int nature, const SeriesLockPolicy& policy = {});
// Entry documents: NUM_FACT per kind (NUM_ENTET_ENTREE) and NUM_DOS per kind (NUM_DOS_IMPORTATION).
int nextEntryNumber(db::Transaction& tr, int nature, const SeriesLockPolicy& policy = {});
int nextImportFileNumber(db::Transaction& tr, int nature, const SeriesLockPolicy& policy = {});
// Settlements are numbered by their writer only (documents/settlement_writer.h).
// Single series.
int nextProformaNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});      // NUM_PROFORMA
int nextSupplierOrderNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {}); // NUM_BC_F
int nextTransferNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});      // NUM_TRANSFERT
int nextFundTransferNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});  // NUM_VIR_FONDS
int nextExpenseNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});       // NUM_DEP
int nextReceiptNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});       // NUM_REC
int nextExpenseNoteNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});   // NUM_NOTE_DEP
int nextReceiptNoteNumber(db::Transaction& tr, const SeriesLockPolicy& policy = {});   // NUM_NOTE_REC

// The text of a number left-padded with "0" to `width` characters ("00007"); longer numbers stay whole.
QString padNumber(qint64 number, int width = 5);

// Highest document date of a kind (MAX_DATE_SORTIES, MAX_DATE_ENTREES); empty for an empty series.
std::optional<QDate> lastSalesDate(db::Transaction& tr, int nature);
std::optional<QDate> lastEntryDate(db::Transaction& tr, int nature);

// The digits of a text, in order (GET_DIGIT_ONLY).
QString digitsOnly(db::Transaction& tr, const QString& text);

// True when the number is already used by a sales document of that kind and depot (VERIF_NUM_SORTIES);
// "7" and "00007" are the same number.
bool salesNumberTaken(db::Transaction& tr, int nature, const QString& number, int depot,
                      std::optional<int> exceptDocument = std::nullopt);
// True when the supplier's invoice number is already recorded for that kind (VERIF_NUM_ENTREES).
bool supplierInvoiceRecorded(db::Transaction& tr, int nature, int supplier, const QString& number);

// A number that a series leaves out (not numeric) or a sales number used twice (VERIF_NUMEROS_SERIES).
struct NumberingProblem
{
    QString series; // "ENTETE_SORTIES.NUM_PIECE", "ENTETE_ENTREES.NUM_FACT", "ENTETE_ENTREES.NUM_DOS"
    int id = 0;     // key of the document
    int nature = 0;
    std::optional<int> depot;
    QString number;
    QString reason; // French, as the check lists it
};
std::vector<NumberingProblem> numberingProblems(db::Transaction& tr);

// The French message for a storage refused by the unique sales number (index UNQ_ENT_SORT_NUMERO), or
// empty when `error` is another failure. Category Duplicate.
std::optional<db::DatabaseError> explainDuplicateNumber(const db::DatabaseError& error,
                                                        const QString& number);

} // namespace vorta::procedures
