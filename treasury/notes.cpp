/*
 * Sets up the expense and receipt notes: their schemas, the save behind "Valider", the logic of
 * the entry screen and the printed voucher. Both kinds share one schema builder, and only the
 * expense kind adds a lines table to it. Entry works on the datasets of the data module: entering
 * the lines posts the header first so that they have a key to hang on, leaving them writes their
 * sum back into the header, and validating runs a NoteSave through the EntryStay. The print reads
 * the same datasets, so it shows whichever note is current when its callbacks run.
 */
#include "treasury/notes.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"

namespace vorta::treasury {

using data::Dataset;

namespace {

// The columns of a note's header and the numbering of its series; the rest of the schema is the
// same for both kinds.
struct NoteColumns
{
    const char* name;
    const char* table;
    const char* key;
    const char* number;
    const char* date;
    const char* procedure;
};

// Fills what both kinds have in common and leaves the line fields empty, which suits a receipt
// note as it is. For an expense note the no-filter condition becomes "AND ID_NOTE_DEP IS NOT NULL"
// and the numbered column "NOTES_DEPENSES.NUM_NOTE_DEP".
documents::DocumentSchema buildNoteSchema(const NoteColumns& c)
{
    documents::DocumentSchema s;
    s.name = QString::fromLatin1(c.name);
    s.headerDataset = QString::fromLatin1(c.table);
    s.headerTable = s.headerDataset;
    s.key = QString::fromLatin1(c.key);
    s.number = QString::fromLatin1(c.number);
    s.date = QString::fromLatin1(c.date);
    s.locked.clear();
    s.closed.clear();
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    // The slot name and its line position must agree with the text of the header dataset. The
    // condition below starts with AND because it stands in for one line of a WHERE clause already
    // begun.
    s.selectSlots = {{QStringLiteral("GRID_FILTER"), 2}};
    s.noGridFilter = QStringLiteral("AND %1 IS NOT NULL").arg(s.key);
    s.numbering.perKind = {QString::fromLatin1(c.procedure), {}, s.headerTable + '.' + s.number, {}};
    s.numbering.unnumbered = QStringLiteral("0000");
    s.numbering.width = 5;
    return s;
}

documents::DocumentSchema buildExpenseNoteSchema()
{
    documents::DocumentSchema s = buildNoteSchema(
        {"EXPENSE_NOTE", "NOTES_DEPENSES", "ID_NOTE_DEP", "NUM_NOTE_DEP", "DATE_NOTE_DEP", "NUM_NOTE_DEP"});
    s.linesDataset = QStringLiteral("DET_NTE_DEP");
    s.linesTable = QStringLiteral("DET_NTE_DEP");
    s.lineKey = QStringLiteral("ID_DET");
    // ID_ENTET plays two parts: the column linking a line to its note, and the parameter the lines
    // dataset is reopened with.
    s.lineHeaderKey = QStringLiteral("ID_ENTET");
    s.linesParam = QStringLiteral("ID_ENTET");
    return s;
}

const char* noteAmountColumn(NoteKind kind)
{
    return kind == NoteKind::Expense ? "MONTANT_NOTE_DEP" : "MONTANT_NOTE_REC";
}

// "Valider" of a note: numbered while it is "0000", stored, committed. A note without lines is saved.
class NoteSave : public documents::DocumentSave
{
public:
    // The callback lets the save reach NoteEntry's private handling of the line being typed. It
    // may be empty, and postPendingLine() tests for that.
    NoteSave(TDM& dm, UserInteraction& ui, NoteKind kind, std::function<void()> pendingLine)
        : DocumentSave(dm, ui, noteSchema(kind)), m_pendingLine(std::move(pendingLine))
    {
    }

protected:
    // Numbering is the one step a note adds, since its amount was already brought up to date when
    // the lines were left.
    std::vector<Step> steps(int kind, bool) override { return {numberStep(kind)}; }
    QString emptyLinesMessage() const override { return {}; }
    void postPendingLine() override
    {
        if (m_pendingLine)
            m_pendingLine();
    }

private:
    std::function<void()> m_pendingLine;
};

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const documents::DocumentSchema& expenseNoteSchema()
{
    static const documents::DocumentSchema schema = buildExpenseNoteSchema();
    return schema;
}

const documents::DocumentSchema& receiptNoteSchema()
{
    static const documents::DocumentSchema schema = buildNoteSchema(
        {"RECEIPT_NOTE", "NOTES_RECETTES", "ID_NOTE_REC", "NUM_NOTE_REC", "DATE_NOTE_REC", "NUM_NOTE_REC"});
    return schema;
}

const documents::DocumentSchema& noteSchema(NoteKind kind)
{
    return kind == NoteKind::Expense ? expenseNoteSchema() : receiptNoteSchema();
}

int noteScreen(NoteKind kind)
{
    return kind == NoteKind::Expense ? kExpenseNoteScreen : kReceiptNoteScreen;
}

// The handler keeps a reference to the header dataset, which must therefore live as long as the
// lines dataset. It reads the current note at the moment of each insert, so the note needs its key
// before a line is appended; linesEntered() sees to that by posting first.
void installNoteRules(TDM& dm)
{
    Dataset& notes = dm.ds(expenseNoteSchema().headerDataset);
    dm.ds(expenseNoteSchema().linesDataset).afterInsert.add([&notes](Dataset& line) {
        line.field(QStringLiteral("ID_ENTET"))
            .setValue(documents::currentValue(notes, QStringLiteral("ID_NOTE_DEP")));
    });
}

// ------------------------------------------------------------------ list

NoteList::NoteList(TDM& dm, UserInteraction& ui, const Clock& clock, NoteKind kind, documents::ListUser user)
    : DocumentList(dm, ui, clock, noteSchema(kind), 0, user), m_kind(kind)
{
}

// The lines are deleted in the transaction handed in, so that they are committed or rolled back
// along with the rest of the work done in it. A receipt note has no lines table and returns at
// once.
void NoteList::deleteWith(db::Transaction& tr, const QVariant& id)
{
    if (m_kind != NoteKind::Expense)
        return;
    db::executeSql(tr, QStringLiteral("DELETE FROM DET_NTE_DEP WHERE ID_ENTET = :ID"),
                   {{QStringLiteral("ID"), id}});
}

// ------------------------------------------------------------------ entry

NoteEntry::NoteEntry(TDM& dm, UserInteraction& ui, NoteKind kind)
    : m_dm(dm), m_ui(ui), m_kind(kind),
      m_stay(dm, noteSchema(kind),
             dm.ds(noteSchema(kind).headerDataset).hasFlag(data::DatasetFlag::NewDocument))
{
}

// Rests on the NewDocument flag as the constructor read it, so the list must have appended or
// opened the note before this object is built.
bool NoteEntry::isNew() const
{
    return m_stay.isNew();
}

Dataset& NoteEntry::note() const
{
    return m_dm.ds(noteSchema(m_kind).headerDataset);
}

Dataset& NoteEntry::lines() const
{
    return m_dm.ds(expenseNoteSchema().linesDataset);
}

// The order matters: the post comes first, then the reading of the lines by the note's key, then
// the append, whose afterInsert rule copies that key into the line.
void NoteEntry::linesEntered()
{
    Dataset& n = note();
    if (n.isEditing())
        n.post();
    Dataset& l = lines();
    documents::reopenWith(l, expenseNoteSchema().linesParam, n.field(expenseNoteSchema().key).value());
    if (l.isEmpty())
        l.append();
}

// Any non-null quantity or amount counts as typed, even 0, while a designation made of spaces does
// not. A line with only spaces in DESIGNATION is thus cancelled, and one with QTE = 0 is posted.
void NoteEntry::postPendingLine()
{
    if (m_kind != NoteKind::Expense)
        return;
    Dataset& l = lines();
    if (!l.isEditing())
        return;
    // The line the grid appended and the user left untouched is no line.
    const bool typed = !l.field(QStringLiteral("DESIGNATION")).asString().trimmed().isEmpty() ||
                       !l.field(QStringLiteral("QTE")).isNull() ||
                       !l.field(QStringLiteral("MONTANT")).isNull();
    if (typed)
        l.post();
    else
        l.cancel();
}

// The pending line is settled before the sum because the SELECT sees stored rows, not the one
// still in the edit buffer. With stored lines of 120.00 and 30.50 the note's amount becomes
// 150.50, replacing whatever it held.
void NoteEntry::linesLeft()
{
    postPendingLine();
    Dataset& n = note();
    const QVariant sum = db::selectValue(
        m_dm.TR_VORTA, QStringLiteral("SELECT SUM(MONTANT) FROM DET_NTE_DEP WHERE ID_ENTET = :ID_ENTET"),
        {{QStringLiteral("ID_ENTET"), n.field(expenseNoteSchema().key).value()}});
    // linesEntered() may have posted the note, so it has to be put back in edit before its amount
    // can be set.
    if (!n.isEditing())
        n.edit();
    // SUM over no rows gives NULL, which is stored as a zero amount.
    n.field(QLatin1String(noteAmountColumn(m_kind))).set(sum.isNull() ? Money() : sum.value<Money>());
    n.post();
}

// The callback captures this object, which is sound because the save lives no longer than this
// call. The 0 is the kind number, the same as NoteList gives its base, as notes have no kinds.
bool NoteEntry::validate()
{
    NoteSave save(m_dm, m_ui, m_kind, [this] { postPendingLine(); });
    return m_stay.savedBy(save, 0, isNew());
}

void NoteEntry::cancel()
{
    m_stay.giveUp();
}

// ------------------------------------------------------------------ voucher

namespace {

// Holds the data sources of one print run together, so that a single shared pointer can keep them
// alive. The lines source exists for an expense note alone.
struct NoteSources
{
    NoteSources(TDM& dm, NoteKind kind)
        : note(dm.ds(noteSchema(kind).headerDataset)), company(documents::opened(dm.DOSSIERS()))
    {
        if (kind == NoteKind::Expense)
            lines.emplace(dm.ds(expenseNoteSchema().linesDataset));
    }

    report::DatasetSource note, company;
    std::optional<report::DatasetSource> lines;
};

} // namespace

// Nothing is read here: each callback looks the note up when it is called. They capture the module
// by pointer and the kind and folder by value, so the module must outlive the returned object.
documents::DocumentPrint notePrint(TDM& dm, NoteKind kind, const QString& archiveFolder)
{
    TDM* module = &dm;
    const documents::DocumentSchema& schema = noteSchema(kind);
    documents::DocumentPrint print;
    print.layout = schema.headerTable;
    // The lines dataset may still hold another note's lines, so it is reopened on the current
    // note's key before printing. The empty pointer returned means there is nothing to keep alive.
    if (kind == NoteKind::Expense)
        print.openDocument = [module] {
            const documents::DocumentSchema& s = expenseNoteSchema();
            documents::reopenWith(module->ds(s.linesDataset), s.linesParam,
                                  documents::currentValue(module->ds(s.headerDataset), s.key));
            return std::shared_ptr<void>();
        };
    print.parameters = [module, kind] {
        documents::ReportParameters p;
        p.insert(QStringLiteral("LETTRE"), convertir(module->ds(noteSchema(kind).headerDataset)
                                                         .field(QLatin1String(noteAmountColumn(kind)))
                                                         .asMoney()));
        return p;
    };
    // The runner receives the addresses of the sources, so the returned pointer must be held for
    // as long as the report runs; dropping it earlier would leave the runner with dangling
    // pointers.
    print.prepare = [module, kind, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        auto sources = std::make_shared<NoteSources>(*module, kind);
        const QString name = noteSchema(kind).headerTable;
        runner.bindSource(name, &sources->note);
        runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
        if (sources->lines)
            runner.bindSource(expenseNoteSchema().linesDataset, &*sources->lines);
        return std::shared_ptr<void>(sources);
    };
    // The number is read when the name is asked for, so a note numbered after this object was made
    // still gets its final number in the name.
    print.pdfFileName = [module, kind] {
        const documents::DocumentSchema& s = noteSchema(kind);
        return documents::documentPdfName(s.headerTable,
                                          module->ds(s.headerDataset).field(s.number).asString());
    };
    return print;
}

} // namespace vorta::treasury
