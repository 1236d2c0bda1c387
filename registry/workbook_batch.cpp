/*
 * Checks a workbook row by row, register numbers in one run and tax numbers in the other, and puts
 * the answers in new columns to the right of the used range. Each run loads the first sheet,
 * settles the heading row and the columns, writes its headings, then hands each filled cell to a
 * lookup function given by the caller. Source cells are read from the sheet while results go to
 * the editor, and closing the writer saves the output. Rows and columns count from 1 in the runs
 * and from 0 in the sheet and the editor.
 */
#include "registry/workbook_batch.h"

#include "core/excel/workbook_editor.h"
#include "core/excel/workbook_writer.h"
#include "registry/cnrc_result.h"
#include "registry/result_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <cmath>
#include <exception>

namespace vorta::registry {

namespace {

// Hooks are optional: this helper and the three after it test for an unset one, so the runs can
// call them without checking.
void say(const BatchHooks& h, const QString& line)
{
    if (h.log)
        h.log(line);
}

void progress(const BatchHooks& h, int done, int total)
{
    if (h.progress)
        h.progress(done, total);
}

bool cancelled(const BatchHooks& h)
{
    // Without a hook the run cannot be cancelled and goes to its last row.
    return h.cancelled && h.cancelled();
}

void pause(const BatchHooks& h, int ms)
{
    if (ms > 0 && h.pause)
        h.pause(ms);
}

// A cell as the user sees it: whole numbers without decimals or exponent (register numbers and NIFs
// stored as numbers keep all their digits), dates as the program writes them.
QString cellText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bound keeps the cast within qint64, which ends near 9.2e18. A 15-digit number held
        // as a double is exact and prints in full, where the general format could turn to an
        // exponent.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e18)
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary rounding: a stored 0.1 + 0.2 prints as 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        // Trimming makes a cell of spaces read as empty, so the runs skip it as they skip a blank
        // one.
        return v.toString().trimmed();
    }
}

bool hasValue(const QVariant& v)
{
    // Texts are not trimmed here: a cell holding only spaces still widens the used range, which
    // keeps the result columns clear of it.
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The used range of a sheet, rows and columns counted from 1 as the user counts them.
struct UsedRange
{
    // An empty sheet keeps these bounds of 1 to 1, so the loops over the range stay valid and the
    // heading searches simply find nothing.
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    bool empty = true;
};

UsedRange usedRange(const excel::Sheet& sheet)
{
    UsedRange u;
    // Rows can differ in length, so each is walked to its own size.
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            if (!hasValue(sheet.rows[r][c]))
                continue;
            // The first value sets all four bounds and later ones stretch them: values in B3 and
            // D7 give rows 3 to 7 and columns 2 to 4.
            if (u.empty) {
                u = {r + 1, c + 1, r + 1, c + 1, false};
            } else {
                u.firstRow = std::min(u.firstRow, r + 1);
                u.lastRow = std::max(u.lastRow, r + 1);
                u.firstColumn = std::min(u.firstColumn, c + 1);
                u.lastColumn = std::max(u.lastColumn, c + 1);
            }
        }
    return u;
}

QString text(const excel::Sheet& sheet, int row, int column)
{
    return cellText(sheet.cell(row - 1, column - 1));
}

// The whole folded heading must match, so a heading with further words in it is not taken for the
// register number's column.
bool isRcHeading(const QString& cell)
{
    const QString h = normalizeHeader(cell);
    return h == QLatin1String("NRC") || h == QLatin1String("NUMERORC") || h == QLatin1String("NRCOMMERCE") ||
           h == QLatin1String("NREGISTRECOMMERCE");
}

bool isNifHeading(const QString& cell)
{
    const QString h = normalizeHeader(cell);
    return h == QLatin1String("NIF") || h == QLatin1String("NUMERONIF") ||
           h == QLatin1String("NIDENTIFICATIONFISCALE");
}

// Accepts more headings than isNifHeading. The tax-number run depends on this column, while the
// register run uses its NIF column just for a comparison.
bool isTaxIdHeading(const QString& cell)
{
    const QString h = normalizeHeader(cell);
    for (const char* name : {"NIF", "NUMERONIF", "NIDENTIFICATIONFISCALE", "NUMEROIDENTIFICATIONFISCALE",
                             "IDENTIFICATIONFISCALE", "IDFISCAL"})
        if (h == QLatin1String(name))
            return true;
    return false;
}

// Why a cell cannot go into a workbook; empty when it can.
QString cellRefusal(int row, int column, const QVariant& value)
{
    using excel::WorkbookWriter;
    // Row and column count from 0 here, so an index equal to the limit is already one past the
    // last allowed.
    if (row >= WorkbookWriter::kMaxRows)
        return QStringLiteral("la ligne depasse la limite de %1 lignes d'un classeur")
            .arg(WorkbookWriter::kMaxRows);
    if (column >= WorkbookWriter::kMaxColumns)
        return QStringLiteral("la cellule %1 depasse la limite de %2 colonnes d'un classeur")
            .arg(excel::cellName(row, column))
            .arg(WorkbookWriter::kMaxColumns);
    if (value.typeId() == QMetaType::QString && value.toString().size() > WorkbookWriter::kMaxTextLength)
        return QStringLiteral("le texte de la cellule %1 depasse %2 caracteres")
            .arg(excel::cellName(row, column))
            .arg(WorkbookWriter::kMaxTextLength);
    if (value.typeId() == QMetaType::Double && !std::isfinite(value.toDouble()))
        return QStringLiteral("la cellule %1 n'est pas un nombre fini").arg(excel::cellName(row, column));
    return {};
}

// The results go into a copy of the user's workbook, the source's own cells and everything else
// of it kept; a row whose results a workbook cannot hold gets none, with a note in the log, so that
// one odd cell does not end the run. The copy is written when the run ends, stopped or not, and put
// in place only when complete: an earlier result of that name stays until then.
class ResultWriter
{
public:
    // The path is copied, but the editor and the hooks are held by reference and must outlive the
    // writer.
    ResultWriter(const QString& path, excel::WorkbookEditor& book, const BatchHooks& hooks)
        : m_path(path), m_book(book), m_hooks(hooks)
    {
    }
    // Sets the results of a row (from 1), from `firstColumn` (from 1) on; empty texts set nothing,
    // except in the cells of `textCells` (offsets from `firstColumn`), which are given the text
    // number format whether they hold a text or not.
    void write(int row, int firstColumn, const QStringList& cells, const QList<int>& textCells = {})
    {
        // All the cells are checked before the first one is set, so a refusal found here leaves
        // the row as it was.
        QString refusal;
        for (int i = 0; i < cells.size() && refusal.isEmpty(); ++i)
            if (!cells[i].isEmpty())
                refusal = cellRefusal(row - 1, firstColumn - 1 + i, cells[i]);
        try {
            if (refusal.isEmpty())
                for (int i = 0; i < cells.size(); ++i) {
                    // Tested before emptiness, because a text cell is set even when it has nothing
                    // to show.
                    if (textCells.contains(i))
                        m_book.setTextCell(0, row - 1, firstColumn - 1 + i, cells[i]);
                    else if (!cells[i].isEmpty())
                        m_book.setCell(0, row - 1, firstColumn - 1 + i, cells[i]);
                }
        } catch (const excel::ExcelError& e) {
            // An error from the editor becomes the same kind of note, and the run goes on to the
            // next row.
            refusal = e.message();
        }
        if (!refusal.isEmpty())
            say(m_hooks, QStringLiteral("Ligne %1 ignoree dans le resultat: %2.").arg(row).arg(refusal));
    }
    void close()
    {
        // Set before saving, so that when the save itself throws, KeepResultsOnError sees a closed
        // writer and does not try to save a second time.
        m_closed = true;
        m_book.save(m_path);
    }
    bool closed() const { return m_closed; }

private:
    QString m_path;
    excel::WorkbookEditor& m_book;
    const BatchHooks& m_hooks;
    bool m_closed = false;
};

// The result columns stored as texts whatever they hold (long digit strings, paths), counted from
// the first result column: the portal's NIF, both register numbers and the proof's path; every
// column of the tax-id check, headings included.
const int kRcResultCount = 11;
// Offsets follow the order of the cells in rcRowResult. When the results start at column 8, offset
// 2 is column 10 and offset 10 is column 18; moving a result column means changing this list too.
const QList<int> kRcTextCells{2, 3, 4, 10};
const QList<int> kNifTextCells{0, 1, 2, 3, 4};

// The first sheet of the user's workbook, which the results go beside.
excel::Sheet firstSheet(const excel::WorkbookEditor& book, const QString& path)
{
    std::optional<excel::Sheet> sheet = book.reader().sheet(0);
    if (!sheet)
        throw excel::ExcelError(QStringLiteral("Le classeur « %1 » ne contient aucune feuille.")
                                    .arg(QDir::toNativeSeparators(path)));
    return std::move(*sheet);
}

// A run that an error ends keeps what it found: the rows done so far with their results, the others
// copied without, and the error goes on to the caller.
class KeepResultsOnError
{
public:
    // Remembers how many exceptions were in flight at the start, so the destructor can tell a new
    // one from one that was already being handled.
    KeepResultsOnError(ResultWriter& out, const BatchHooks& hooks, const int& row)
        : m_out(out), m_hooks(hooks), m_row(row), m_exceptions(std::uncaught_exceptions())
    {
    }
    ~KeepResultsOnError()
    {
        // An unchanged count means the scope was left normally, and a closed writer means that
        // saving was already tried; in both cases nothing is left to do.
        if (std::uncaught_exceptions() <= m_exceptions || m_out.closed())
            return;
        // Nothing may escape from here: a second exception leaving a destructor during unwinding
        // would end the program.
        try {
            say(m_hooks,
                QStringLiteral("Traitement arrete par une erreur a la ligne %1. Les resultats obtenus sont "
                               "enregistres; les lignes suivantes sont copiees sans resultat.")
                    .arg(m_row));
            m_out.close();
        } catch (...) {
            // The error being raised is the one the caller shows; the result is then missing.
        }
    }
    KeepResultsOnError(const KeepResultsOnError&) = delete;
    KeepResultsOnError& operator=(const KeepResultsOnError&) = delete;

private:
    ResultWriter& m_out;
    const BatchHooks& m_hooks;
    // Refers to the run's own row variable, so the message names the row reached when the error
    // came and not the one at construction.
    const int& m_row;
    int m_exceptions;
};

} // namespace

// The result sits beside the source and only the last extension is dropped: "clients.2023.xlsx"
// with "_cnrc_resultat" gives "clients.2023_cnrc_resultat.xlsx".
QString defaultBatchOutputPath(const QString& source, const QString& suffix)
{
    const QFileInfo in(source.trimmed());
    return QDir(in.absolutePath()).filePath(in.completeBaseName() + suffix + QStringLiteral(".xlsx"));
}

// Both reads and changes `output`: it is trimmed, filled with the default name when empty, and
// given .xlsx when it has no extension. The caller must go on with the changed value. No value
// returned means that the paths are accepted; an error names the field concerned.
std::optional<BatchInputError> checkRcBatchPaths(const QString& sourceText, QString& output)
{
    const QString source = sourceText.trimmed();
    if (source.isEmpty())
        return BatchInputError{BatchInputError::Source, QStringLiteral("Choisis le fichier Excel source.")};
    if (!QFileInfo(source).isFile())
        return BatchInputError{BatchInputError::Source,
                               QStringLiteral("Le fichier Excel source est introuvable.")};
    const QString ext = QFileInfo(source).suffix().trimmed().toLower();
    if (ext != QLatin1String("xlsx") && ext != QLatin1String("xls"))
        return BatchInputError{
            BatchInputError::Source,
            QStringLiteral("Le fichier source doit etre un classeur Excel .xls ou .xlsx.")};
    output = output.trimmed();
    if (output.isEmpty())
        output = defaultBatchOutputPath(source, QStringLiteral("_cnrc_resultat"));
    else if (QFileInfo(output).suffix().isEmpty())
        output += QStringLiteral(".xlsx");
    // A name with another extension is refused and not extended: "resultat.v2" counts as having
    // the extension "v2".
    if (QFileInfo(output).suffix().trimmed().toLower() != QLatin1String("xlsx"))
        return BatchInputError{BatchInputError::Output,
                               QStringLiteral("Le fichier de sortie doit avoir l'extension .xlsx.")};
    // Absolute paths are compared without regard to case, so a relative path or other capitals do
    // not hide that the result would replace the source.
    if (QFileInfo(output).absoluteFilePath().compare(QFileInfo(source).absoluteFilePath(),
                                                     Qt::CaseInsensitive) == 0)
        return BatchInputError{BatchInputError::Output,
                               QStringLiteral("Le fichier de sortie doit etre different du fichier source.")};
    return std::nullopt;
}

// Separates "nothing typed" from "typed wrongly": blank gives 0, while "abc", "0" or "-3" gives
// -1.
int positiveColumn(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 1 ? n : -1;
}

// Takes a number or column letters: "5" gives 5 and "AB" gives 28. Blank or unreadable input gives
// 0, which the tax-number run treats as a request to search by heading.
int columnNumber(const QString& input)
{
    const QString t = input.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n > 0 ? n : 0;
    qint64 value = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return 0;
        // Letters are base 26 digits from 1 to 26: for "AB", A gives 1, then 1 * 26 + 2 makes 28.
        value = value * 26 + (c.unicode() - 'A' + 1);
        // Tested at each letter, so a long run of letters stops here before the value can
        // overflow.
        if (value > excel::WorkbookWriter::kMaxColumns)
            return 0;
    }
    return int(value);
}

// Text that is not a number gives 400 milliseconds, and a negative number gives no wait.
int batchDelay(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return 400;
    return std::max(0, n);
}

namespace {

// Where a register workbook's figures are: the heading row and the columns of the register number, of
// the wilaya or address (0: none) and of the NIF (0: none).
struct RcColumns
{
    int heading = 0;
    int rc = 0;
    int wilaya = 0;
    int nif = 0;
};

// The register number's column, the one typed (its heading found in it, else the first used row) or
// the first whose heading names it in the first rows; the heading row with it.
void findRcColumn(const excel::Sheet& sheet, const UsedRange& u, const RcBatchOptions& o,
                  const BatchHooks& hooks, RcColumns& columns)
{
    // Looks at the first used row and at most 20 below it: a range starting at row 3 is searched
    // down to row 23 at the furthest.
    const int scanLast = std::min(u.firstRow + 20, u.lastRow);
    columns.heading = u.firstRow;
    if (o.rcColumn >= 1) {
        columns.rc = o.rcColumn;
        say(hooks, QStringLiteral("Colonne RC saisie manuellement: %1.").arg(columns.rc));
        // A column outside the range has no values, so every row would pass as blank. The error
        // comes before the result writer exists, and therefore no output is saved.
        if (columns.rc < u.firstColumn || columns.rc > u.lastColumn)
            throw RegistryError(
                QStringLiteral("La colonne RC saisie (%1) est hors de la zone utilisee Excel (%2 a %3).")
                    .arg(columns.rc)
                    .arg(u.firstColumn)
                    .arg(u.lastColumn));
        // The first matching heading wins. Without one, columns.heading keeps the first used row,
        // and the data is taken to start just below it.
        bool found = false;
        for (int r = u.firstRow; r <= scanLast && !found; ++r)
            if (isRcHeading(text(sheet, r, columns.rc))) {
                columns.heading = r;
                found = true;
            }
        say(hooks, found ? QStringLiteral("En-tete RC detecte en ligne %1 dans la colonne manuelle.")
                               .arg(columns.heading)
                         : QStringLiteral("Aucun en-tete N-RC detecte dans la colonne manuelle. Ligne %1 "
                                          "utilisee comme en-tete.")
                               .arg(columns.heading));
        return;
    }
    say(hooks, QStringLiteral("Recherche automatique de la colonne N-RC."));
    // Goes row by row from left to right, and both loops stop as soon as a column is set, so the
    // topmost, then leftmost heading is taken.
    for (int r = u.firstRow; r <= scanLast && !columns.rc; ++r)
        for (int c = u.firstColumn; c <= u.lastColumn && !columns.rc; ++c)
            if (isRcHeading(text(sheet, r, c))) {
                columns.heading = r;
                columns.rc = c;
            }
    if (!columns.rc)
        throw RegistryError(QStringLiteral("Impossible de trouver la colonne N-RC dans la feuille 1."));
}

// The wilaya column typed, checked to lie in the used range; the NIF column found by its heading.
void findWilayaAndNifColumns(const excel::Sheet& sheet, const UsedRange& u, const RcBatchOptions& o,
                             const BatchHooks& hooks, RcColumns& columns)
{
    // Anything below 1 counts as no column; the run then goes on, with an empty wilaya text for
    // each row.
    columns.wilaya = o.wilayaColumn;
    if (columns.wilaya >= 1) {
        if (columns.wilaya < u.firstColumn || columns.wilaya > u.lastColumn)
            throw RegistryError(
                QStringLiteral(
                    "La colonne Wilaya/Adresse saisie (%1) est hors de la zone utilisee Excel (%2 a %3).")
                    .arg(columns.wilaya)
                    .arg(u.firstColumn)
                    .arg(u.lastColumn));
        say(hooks, QStringLiteral("Colonne Wilaya/Adresse saisie manuellement: %1.").arg(columns.wilaya));
    } else {
        say(hooks, QStringLiteral(
                       "Colonne Wilaya/Adresse non saisie. Les RC courts sans wilaya ne pourront pas etre "
                       "completes."));
    }
    // Searches the heading row alone, which is why findRcColumn must have run first. Not finding
    // the column is no error: the workbook's NIF is then passed on as empty.
    for (int c = 1; c <= u.lastColumn && !columns.nif; ++c)
        if (isNifHeading(text(sheet, columns.heading, c)))
            columns.nif = c;
    say(hooks,
        columns.nif
            ? QStringLiteral("Colonne NIF detectee en colonne %1.").arg(columns.nif)
            : QStringLiteral("Colonne NIF non detectee. La comparaison des 15 premiers chiffres sera vide."));
}

// The proof of a register number found, as a picture of the portal's answer; empty when it could not
// be made.
QString rcProof(const RcBatchOptions& o, const QString& proofs, int r, const PortalSearchResult& result,
                const CnrcResultValues& v, const QString& normalized, const BatchHooks& hooks)
{
    try {
        const QString proof = makeCnrcProofPng(o.capture, proofs, r, result.searchSummary, v.rc, normalized);
        say(hooks, QStringLiteral("Preuve PNG ligne %1: %2").arg(r).arg(QDir::toNativeSeparators(proof)));
        if (hooks.proofMade)
            hooks.proofMade(proof);
        return proof;
    } catch (const RegistryError&) {
        // A proof that could not be made costs the row its picture and nothing else: the portal's
        // answer is still written.
        return QString();
    }
}

// The result cells of one row with a register number: the number completed, looked up on the portal,
// its NIF compared with the workbook's, and its proof when found. A failed lookup says "NON".
QStringList rcRowResult(const excel::Sheet& sheet, int r, const QString& rc, const RcColumns& columns,
                        const RcBatchOptions& o, const WilayaAliases& aliases, const QString& proofs,
                        const std::function<PortalSearchResult(const QString& rc)>& search,
                        const BatchHooks& hooks)
{
    const QString wilayaText = columns.wilaya >= 1 ? text(sheet, r, columns.wilaya) : QString();
    const QString workbookNif = columns.nif ? text(sheet, r, columns.nif) : QString();
    CnrcResultValues v;
    QString normalized, compared, proof;
    const RcCompletion completion = normalizeRcNumber(rc, wilayaText, aliases, o.order);
    // A number that cannot be read is not sent to the portal; the reason goes to the log and the
    // run moves on.
    if (!completion.ok) {
        say(hooks, QStringLiteral("Ligne %1: %2 -> %3").arg(r).arg(rc, completion.message));
    } else {
        normalized = completion.rc;
        say(hooks, QStringLiteral("Ligne %1: %2 -> %3").arg(r).arg(rc, normalized));
        try {
            const PortalSearchResult result = search(normalized);
            // The portal's own writing of the number, when it gives one, replaces ours in the
            // result column and in the proof.
            if (!result.rc.trimmed().isEmpty())
                normalized = result.rc.trimmed();
            v = readCnrcResult(searchResultToJsonObject(result));
            if (!v.logLine.isEmpty())
                say(hooks, v.logLine);
            compared = compareNif15(workbookNif, v.nif);
            if (v.found.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
                proof = rcProof(o, proofs, r, result, v, normalized, hooks);
        } catch (const std::exception& e) {
            // Catching here limits a failed lookup to its own row. Values read before the failure
            // stay in the cells, but the row is marked as not found.
            v.found = QStringLiteral("NON");
            // RegistryError carries its message as a QString; other exceptions give bytes, read as
            // UTF-8.
            const auto* registry = dynamic_cast<const RegistryError*>(&e);
            say(hooks, QStringLiteral("Erreur CNRC ligne %1: %2")
                           .arg(r)
                           .arg(registry ? registry->message() : QString::fromUtf8(e.what())));
        }
    }
    // The eleven cells must keep the order of the headings written in processRcWorkbook and of the
    // offsets in kRcTextCells, since nothing but position links them.
    return {v.name,
            v.address,
            v.nif,
            normalized,
            v.rc,
            v.found,
            v.type,
            v.state,
            compared,
            v.email,
            proof.isEmpty() ? QString() : QDir::toNativeSeparators(proof)};
}

} // namespace

// Takes the paths as given, without the tests of checkRcBatchPaths, so `o.output` must already be
// complete. Errors before the row loop leave no output; from the loop on, KeepResultsOnError tries
// to save what was found.
void processRcWorkbook(const RcBatchOptions& o, const WilayaAliases& aliases,
                       const std::function<PortalSearchResult(const QString& rc)>& search,
                       const BatchHooks& hooks)
{
    say(hooks, QStringLiteral("Preparation du fichier de sortie."));
    excel::WorkbookEditor book(o.source, o.officeProgram);
    const excel::Sheet sheet = firstSheet(book, o.source);
    say(hooks, QStringLiteral("Copie du fichier source terminee."));
    const QString proofs = makeProofFolder(o.output, QStringLiteral("_preuves_cnrc"), o.today);
    say(hooks, QStringLiteral("Dossier preuves CNRC: ") + QDir::toNativeSeparators(proofs));
    say(hooks, QStringLiteral("Acces a la feuille 1."));
    const UsedRange u = usedRange(sheet);
    RcColumns columns;
    findRcColumn(sheet, u, o, hooks, columns);
    findWilayaAndNifColumns(sheet, u, o, hooks, columns);
    const int H = columns.heading, L = u.lastRow;

    // The first column after the used range: with data up to column 7, the results fill columns 8
    // to 18 and cover no source value.
    const int R = u.lastColumn + 1;
    say(hooks, QStringLiteral("Ecriture des colonnes resultat."));
    ResultWriter out(o.output, book, hooks);
    out.write(H, R,
              {QStringLiteral("nom_cnrc"), QStringLiteral("adresse_cnrc"), QStringLiteral("nif_cnrc"),
               QStringLiteral("rc_normaliser"), QStringLiteral("rc_cnrc"), QStringLiteral("CNRC_TROUVE"),
               QStringLiteral("CNRC_TYPE"), QStringLiteral("CNRC_ETAT"), QStringLiteral("nif15_identique"),
               QStringLiteral("email_cnrc"), QStringLiteral("preuve_cnrc_png")});
    say(hooks,
        QStringLiteral("Colonne N-RC detectee en colonne %1, ligne d'en-tete %2.").arg(columns.rc).arg(H));
    // Counts blank rows too: a heading in row 3 and a last row of 10 make 7.
    const int total = std::max(0, L - H);
    progress(hooks, 0, total);
    say(hooks, QStringLiteral("Traitement de %1 lignes.").arg(total));

    bool stopped = false;
    int current = H;
    // Declared after the writer and the row variable because locals are destroyed in reverse
    // order: both must still exist when this destructor uses them.
    const KeepResultsOnError keep(out, hooks, current);
    for (int r = H + 1; r <= L; ++r) {
        // Set before any work on the row, so an error is reported against the right one.
        current = r;
        // Asked once a row, before its lookup, so a stop requested during a lookup takes effect at
        // the next row. With the heading in row 1, stopping at row 5 reports 3 rows done.
        if (cancelled(hooks)) {
            stopped = true;
            say(hooks, QStringLiteral("Traitement interrompu par l'utilisateur a la ligne %1 (%2 / %3).")
                           .arg(r)
                           .arg(r - H - 1)
                           .arg(total));
            break;
        }
        const QString rc = text(sheet, r, columns.rc);
        if (rc.isEmpty()) {
            // Writes eleven empty texts: the text columns still get their number format and the
            // others are left alone. As the portal was not asked, there is no pause.
            out.write(r, R, QStringList(kRcResultCount), kRcTextCells);
            progress(hooks, r - H, total);
            continue;
        }
        out.write(r, R, rcRowResult(sheet, r, rc, columns, o, aliases, proofs, search, hooks), kRcTextCells);
        pause(hooks, o.delayMs);
        progress(hooks, r - H, total);
    }
    // After a stop the progress stays at the last row done instead of jumping to the end.
    if (!stopped)
        progress(hooks, total, total);
    say(hooks, QStringLiteral("Sauvegarde du classeur."));
    // Reached after a stop as well, so an interrupted run also saves its rows.
    out.close();
    say(hooks, QStringLiteral("Classeur sauvegarde."));
}

// Checks its own paths and throws on a bad one, where the register run leaves that to
// checkRcBatchPaths. The heading must be in the first used row, as no search goes further down.
void processNifWorkbook(const NifBatchOptions& o, const std::function<NifLookup(const QString& nif)>& lookup,
                        const BatchHooks& hooks)
{
    const QString source = o.source.trimmed();
    QString output = o.output.trimmed();
    if (source.isEmpty())
        throw RegistryError(QStringLiteral("Choisir le fichier Excel source NIF."));
    if (!QFileInfo(source).isFile())
        throw RegistryError(QStringLiteral("Fichier Excel source NIF introuvable."));
    if (output.isEmpty())
        throw RegistryError(QStringLiteral("Choisir le fichier Excel resultat NIF."));
    // Added before the comparison with the source, so that "clients" typed beside a source
    // "clients.xlsx" is recognised as the same file.
    if (QFileInfo(output).suffix().isEmpty())
        output += QStringLiteral(".xlsx");
    if (QFileInfo(output).absoluteFilePath().compare(QFileInfo(source).absoluteFilePath(),
                                                     Qt::CaseInsensitive) == 0)
        throw RegistryError(QStringLiteral("Le fichier resultat doit etre different du fichier source."));
    if (QFileInfo(output).suffix().toLower() != QLatin1String("xlsx"))
        throw RegistryError(QStringLiteral("Le fichier resultat doit avoir l'extension .xlsx."));

    excel::WorkbookEditor book(source, o.officeProgram);
    const excel::Sheet sheet = firstSheet(book, source);
    QString proofs;
    if (o.proofs) {
        proofs = makeProofFolder(output, QStringLiteral("_preuves_dgi"), o.today);
        say(hooks, QStringLiteral("Dossier preuves DGI: ") + QDir::toNativeSeparators(proofs));
    }
    say(hooks, QStringLiteral("Ouverture Excel..."));
    const UsedRange u = usedRange(sheet);
    const int H = u.firstRow, L = u.lastRow, C2 = u.lastColumn;
    // A typed column takes precedence; the headings are searched only when this gives 0.
    int nifColumn = columnNumber(o.nifColumn);
    for (int c = 1; c <= C2 && nifColumn < 1; ++c)
        if (isTaxIdHeading(text(sheet, H, c)))
            nifColumn = c;
    if (nifColumn < 1)
        throw RegistryError(
            QStringLiteral("Colonne NIF introuvable. Saisir la colonne manuellement, exemple A ou 5."));
    const int R = C2 + 1;
    ResultWriter out(output, book, hooks);
    out.write(H, R,
              {QStringLiteral("DGI_NIF_TROUVE"), QStringLiteral("NIF_NORMALISE"), QStringLiteral("NOM_DGI"),
               QStringLiteral("DGI_MESSAGE"), QStringLiteral("PREUVE_DGI_PNG")},
              kNifTextCells);
    const int total = std::max(0, L - H);
    progress(hooks, 0, total);
    int current = H;
    const KeepResultsOnError keep(out, hooks, current);
    for (int r = H + 1; r <= L; ++r) {
        current = r;
        if (cancelled(hooks)) {
            say(hooks, QStringLiteral("Traitement interrompu par l'utilisateur a la ligne %1 (%2 / %3).")
                           .arg(r)
                           .arg(r - H - 1)
                           .arg(total));
            break;
        }
        const QString nif = text(sheet, r, nifColumn);
        // A row without a number gets no lookup, no pause and no result cells, unlike the register
        // run, which still formats its text columns.
        if (nif.isEmpty())
            continue;
        // Starts as "NON", so a lookup that throws leaves the row marked as not found.
        QString found = QStringLiteral("NON"), normalized, name, message, proof;
        say(hooks, QStringLiteral("Ligne %1: %2").arg(r).arg(nif));
        try {
            const NifLookup l = lookup(nif);
            normalized = l.normalizedNif;
            name = l.name;
            message = l.message;
            if (l.found) {
                found = QStringLiteral("OUI");
                if (o.proofs) {
                    // Has its own handler so that a failed proof does not reach the outer one,
                    // which would put the proof's error in place of the lookup's message.
                    try {
                        proof = makeDgiProofPng(o.capture, proofs, r, name, normalized);
                        say(hooks, QStringLiteral("Preuve DGI PNG ligne %1: %2")
                                       .arg(r)
                                       .arg(QDir::toNativeSeparators(proof)));
                        if (hooks.proofMade)
                            hooks.proofMade(proof);
                    } catch (const RegistryError& e) {
                        // The path may already be set when the proofMade hook is what failed;
                        // clearing it keeps the cell in line with the log, which says the proof
                        // was ignored.
                        proof.clear();
                        say(hooks, QStringLiteral("Preuve DGI ignoree ligne %1: %2").arg(r).arg(e.message()));
                    }
                }
            }
        } catch (const std::exception& e) {
            const auto* registry = dynamic_cast<const RegistryError*>(&e);
            // The error's text goes into the DGI_MESSAGE column of the row, and the run continues.
            message = registry ? registry->message() : QString::fromUtf8(e.what());
        }
        out.write(
            r, R,
            {found, normalized, name, message, proof.isEmpty() ? QString() : QDir::toNativeSeparators(proof)},
            kNifTextCells);
        progress(hooks, r - H, total);
        pause(hooks, o.delayMs);
    }
    out.close();
    say(hooks, QStringLiteral("Termine: ") + QDir::toNativeSeparators(output));
}

} // namespace vorta::registry
