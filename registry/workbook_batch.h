#pragma once
// The workbook checks: every row of the first sheet of a workbook looked up at the register portal
// (by its register number) or at the tax-id page (by its NIF), the answers written in result columns
// right of the sheet's used range, and a proof image per found row on request. The source is never
// changed; the result is a copy of it (an .xlsx one: an .xls source is converted by LibreOffice,
// refused without it) with its sheets, styles, formulas, merges and widths kept and the result
// columns added on its first sheet. A run stopped by the user, or ended by an error, still writes
// the copy with the results found so far. A row whose results a workbook cannot hold gets none, with
// a note in the log. An earlier result file of the same name is replaced only once the new one is
// complete.
#include "registry/nif_lookup.h"
#include "registry/portal_client.h"
#include "registry/proof_capture.h"
#include "registry/wilaya_aliases.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace vorta::registry {

// What a run tells while it goes; every member may be empty.
struct BatchHooks
{
    std::function<void(const QString&)> log; // one line, without its time
    std::function<void(int done, int total)> progress;
    std::function<bool()> cancelled;               // asked before each row
    std::function<void(int ms)> pause;             // the wait after a looked-up row
    std::function<void(const QString&)> proofMade; // the path of each proof made
};

// An input refused before anything is touched, with the box it concerns.
struct BatchInputError
{
    enum Field { Source, Output, RcColumn, WilayaColumn, NifColumn } field;
    QString message;
};

// <source folder>/<source name><suffix>.xlsx: the result is always an .xlsx workbook.
QString defaultBatchOutputPath(const QString& source, const QString& suffix);
// The source and output checks of a register run; `output` is completed (default path, missing
// extension).
std::optional<BatchInputError> checkRcBatchPaths(const QString& source, QString& output);
// A positive whole number, or 0 for a blank text; -1 when the text is neither.
int positiveColumn(const QString& text);
// A column typed as a number or as letters (E is 5, AB is 28); 0 when it is neither.
int columnNumber(const QString& text);
// The pause typed: 400 when it is not a number, 0 for a negative one.
int batchDelay(const QString& text);

struct RcBatchOptions
{
    QString source;
    QString output;
    int rcColumn = 6;     // 0: found by its heading
    int wilayaColumn = 0; // 0: none, short numbers are searched without completion
    int delayMs = 400;
    QDate today;
    ProofCapture capture;
    PairFirstBlock order = PairFirstBlock::Wilaya;
    std::optional<QString> officeProgram; // converts an .xls source; unset: LibreOffice on the PATH
};

// The register batch; throws RegistryError or excel::ExcelError for what ends a run (unreadable
// source, register column not found or outside the used range, output not writable). A row's own
// failure is logged and the run goes on. `search` is the portal search of one normalised number.
void processRcWorkbook(const RcBatchOptions& options, const WilayaAliases& aliases,
                       const std::function<PortalSearchResult(const QString& rc)>& search,
                       const BatchHooks& hooks);

struct NifBatchOptions
{
    QString source;
    QString output;
    QString nifColumn; // blank: found by its heading
    int delayMs = 400;
    bool proofs = false;
    QDate today;
    ProofCapture capture;
    std::optional<QString> officeProgram; // converts an .xls source; unset: LibreOffice on the PATH
};

// The tax-id batch; throws RegistryError or excel::ExcelError for what ends a run.
void processNifWorkbook(const NifBatchOptions& options,
                        const std::function<NifLookup(const QString& nif)>& lookup, const BatchHooks& hooks);

} // namespace vorta::registry
