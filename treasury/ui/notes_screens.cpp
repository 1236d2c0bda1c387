/*
 * Puts expense and receipt notes on screen: a list for each kind, the modal entry opened from it,
 * and the two commands that open the lists. The NoteKind fixed in the command travels down to the
 * list and the entry and picks columns, titles and form class on the way. The entries edit through
 * a data binder over the note's dataset, so typed text has to be flushed there before NoteEntry
 * works on it. Expense notes add a lines grid, and entering or leaving it passes data between
 * boxes, note and lines.
 */
#include "treasury/ui/notes_screens.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "treasury/ui/row_print.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/heading.h"
#include "ui_common/list_command.h"
#include "ui_common/show_print.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

using data::Dataset;
using widgets::GridColumn;

namespace {

// The columns each kind of note names its header's boxes by.
struct NoteFields
{
    const char* number;
    const char* date;
    const char* label;
    const char* amount;
};

// Any kind other than Expense gets the receipt columns, as it also falls to the receipt side in
// the titles, showEntry and runNoteList, so a further kind would need a branch in each.
NoteFields noteFields(NoteKind kind)
{
    return kind == NoteKind::Expense
               ? NoteFields{"NUM_NOTE_DEP", "DATE_NOTE_DEP", "LIBELLE_NOTE_DEP", "MONTANT_NOTE_DEP"}
               : NoteFields{"NUM_NOTE_REC", "DATE_NOTE_REC", "LIBELLE_NOTE_REC", "MONTANT_NOTE_REC"};
}

} // namespace

// ------------------------------------------------------------------ lists

NoteListScreen::NoteListScreen(const TreasuryScreenContext& context, NoteKind kind, Rights rights,
                               QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    m_list = std::make_unique<NoteList>(m_dm, m_ui, *context.clock, kind,
                                        documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);

    const NoteFields f = noteFields(kind);
    Setup setup;
    setup.title = kind == NoteKind::Expense ? QStringLiteral("Liste  des notes de depenses")
                                            : QStringLiteral("Liste  des notes de recettes");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = noteSchema(kind).headerDataset;
    setup.documents.dataset = &m_list->documents();
    setup.documents.columns << GridColumn::plain(QLatin1String(f.number), QStringLiteral("NUM"))
                            << GridColumn::plain(QLatin1String(f.date), QStringLiteral("DATE"))
                            << GridColumn::plain(QLatin1String(f.label), QStringLiteral("LIBELLE"))
                            << GridColumn::plain(QLatin1String(f.amount), QStringLiteral("MONTANTS"));
    setup.documents.footer = documents::FooterSpec{
        QStringLiteral("NUM"),
        {{QLatin1String(f.amount), QStringLiteral("MONTANTS"), QStringLiteral("#,0.00")}}};
    setup.archiveButton = true;
    buildList(setup);
}

NoteListScreen::~NoteListScreen() = default;

// The flag is dropped because neither entry takes it: adding and changing open the same form. The
// form has this screen as parent, but the unique_ptr deletes it once showModal returns.
void NoteListScreen::showEntry(bool)
{
    std::unique_ptr<NoteForm> entry;
    if (m_list->noteKind() == NoteKind::Expense)
        entry = std::make_unique<TEDIT_NOTE_DEPENSE>(m_ctx, this);
    else
        entry = std::make_unique<TEDIT_NOTE_RECETTE>(m_ctx, this);
    showModal(*entry);
}

void NoteListScreen::print()
{
    guarded([&] {
        widgets::showDocumentPrint(m_ctx, m_list->documents(),
                                   notePrint(m_dm, m_list->noteKind(), m_ctx.archiveFolder), this);
    });
}

TNOTES_DEPENSES::TNOTES_DEPENSES(const TreasuryScreenContext& context, Rights rights, QWidget* parent)
    : NoteListScreen(context, NoteKind::Expense, rights, parent)
{
    setObjectName(QStringLiteral("NOTES_DEPENSES"));
}

TNOTES_RECETTES::TNOTES_RECETTES(const TreasuryScreenContext& context, Rights rights, QWidget* parent)
    : NoteListScreen(context, NoteKind::Receipt, rights, parent)
{
    setObjectName(QStringLiteral("NOTES_RECETTES"));
}

// ------------------------------------------------------------------ entries

NoteForm::NoteForm(const TreasuryScreenContext& context, NoteKind kind, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_entry(*context.dm, *context.ui, kind)
{
    const QString title = kind == NoteKind::Expense ? QStringLiteral("Edition note de depense")
                                                    : QStringLiteral("Edition note de recette");
    setWindowTitle(title);
    Dataset& note = m_entry.note();
    m_binder = new widgets::DataBinder(note, m_ui, this);

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);
    top->addWidget(widgets::headingLabel(title, this), 1);
    X = new QLabel(QStringLiteral("X"), this);
    X->setObjectName(QStringLiteral("X"));
    X->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse release is caught in eventFilter.
    X->installEventFilter(this);
    top->addWidget(X);

    const NoteFields f = noteFields(kind);
    auto* form = new QGridLayout;
    main->addLayout(form);
    int line = 0;
    // Adds one captioned row bound to a column and returns its box. The caption uses the row
    // number as it stands and the box raises it afterwards, so both share a row: Num lands in row
    // 0, Date in 1, Objet in 2 and Montant in 3.
    const auto box = [&](const char* caption, const char* name, const char* column) {
        auto* b = m_binder->lineEdit(QLatin1String(column), this);
        b->setObjectName(QLatin1String(name));
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), line, 0);
        form->addWidget(b, line++, 1);
        return b;
    };
    NUM = box("Num", "NUM", f.number);
    // The number is for reading only: neither Tab nor a click can put the focus on it, which is
    // also why it is not among the watched boxes below.
    NUM->setReadOnly(true);
    NUM->setFocusPolicy(Qt::NoFocus);
    DATE = box("Date", "DATE", f.date);
    LIBELLE = box("Objet", "LIBELLE", f.label);
    MONTANT = box("Montant", "MONTANT", f.amount);
    // Left empty here; the derived form's constructor runs later and fills it.
    m_body = new QVBoxLayout;
    main->addLayout(m_body, 1);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    VALIDER = widgets::namedButton("VALIDER", QStringLiteral("Valider"), this);
    ANNULER = widgets::namedButton("ANNULER", QStringLiteral("Annuler"), this);
    buttons->addWidget(VALIDER);
    buttons->addWidget(ANNULER);
    connect(VALIDER, &QPushButton::clicked, this, &NoteForm::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &NoteForm::ANNULERClick);
    addCancelControl(ANNULER);
    for (QWidget* w :
         {static_cast<QWidget*>(DATE), static_cast<QWidget*>(LIBELLE), static_cast<QWidget*>(MONTANT)})
        watchBox(w);
    followChanges(note);
}

// Destroying child widgets can move the focus, so the following ends while the form's members
// still exist.
NoteForm::~NoteForm()
{
    stopFollowingFocus();
}

void NoteForm::FormShow()
{
    m_binder->reload();
}

bool NoteForm::eventFilter(QObject* watched, QEvent* event)
{
    // "X" leaves the screen as Escape does: what was typed is given up, never left half-stored.
    if (watched == X && event->type() == QEvent::MouseButtonRelease) {
        cancelEntry();
        return true;
    }
    return EntryForm::eventFilter(watched, event);
}

void NoteForm::VALIDERClick()
{
    // flush moves the typed text into the dataset, which must happen before validate looks at the
    // note there. If the save does not succeed the form stays open and m_stored stays false.
    if (!runSave([&] {
            m_binder->flush();
            return m_entry.validate();
        }))
        return;
    m_stored = true;
    accept();
}

void NoteForm::cancelDocument()
{
    m_entry.cancel();
}

TEDIT_NOTE_DEPENSE::TEDIT_NOTE_DEPENSE(const TreasuryScreenContext& context, QWidget* parent)
    : NoteForm(context, NoteKind::Expense, parent)
{
    setObjectName(QStringLiteral("EDIT_NOTE_DEPENSE"));
    Dataset& lines = m_entry.lines();
    LIGNES = new widgets::DatasetGrid(lines, m_ui, this);
    LIGNES->setObjectName(QStringLiteral("LIGNES"));
    LIGNES->setColumns({GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("DESIGNATION")),
                        GridColumn::plain(QStringLiteral("QTE"), QStringLiteral("QTE")),
                        GridColumn::plain(QStringLiteral("MONTANT"), QStringLiteral("MONTANT"))});
    LIGNES->setAppending(true);
    body()->addWidget(LIGNES, 1);
    linesFooter = new QLabel(this);
    linesFooter->setObjectName(QStringLiteral("linesFooter"));
    linesFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    body()->addWidget(linesFooter);
    // Enter steps through the columns, Escape cancels the line being typed, and a freshly appended
    // line starts at its designation.
    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    keys.escapeCancelsLine = true;
    keys.appended = [this] { LIGNES->focusColumn(QStringLiteral("DESIGNATION")); };
    setLineKeys(*LIGNES, keys);
    followLinesGrid(
        LIGNES, [this] { linesEntered(); }, [this] { linesLeft(); });
    followChanges(lines);
    // Enter goes from the amount into the lines, and from the lines on to "Valider".
    setTabOrder(MONTANT, LIGNES);
    setTabOrder(LIGNES, VALIDER);
    resize(640, 520);
}

// The following stops before the grid goes, because deleting a focused grid moves the focus and
// could call linesLeft, which uses LIGNES. NoteForm's destructor stops it a second time, so the
// call has to bear repeating.
TEDIT_NOTE_DEPENSE::~TEDIT_NOTE_DEPENSE()
{
    stopFollowingFocus();
    // The grid follows a shared dataset: it goes first.
    delete LIGNES;
}

void TEDIT_NOTE_DEPENSE::FormShow()
{
    // The boxes are loaded first, then the lines are reopened for this note's key: with a key of
    // 12 the lines parameter becomes 12. The footer comes last since it adds up the rows just
    // loaded.
    NoteForm::FormShow();
    guarded([&] {
        const documents::DocumentSchema& s = expenseNoteSchema();
        documents::reopenWith(m_entry.lines(), s.linesParam, documents::currentValue(m_entry.note(), s.key));
        refreshFooter();
    });
}

void TEDIT_NOTE_DEPENSE::linesEntered()
{
    // The boxes are flushed first so that NoteEntry finds the typed header in the dataset. If
    // either step throws, the form is not marked as being in the grid and the focus is not sent to
    // the first column.
    guarded([&] {
        m_binder->flush();
        m_entry.linesEntered();
        setInLinesGrid(true);
        LIGNES->focusColumn(QStringLiteral("DESIGNATION"));
    });
}

void TEDIT_NOTE_DEPENSE::linesLeft()
{
    // Cleared outside guarded, so it holds even when a step below fails. The open cell is
    // committed first, or NoteEntry would miss its value; boxes and footer are then read again to
    // show what NoteEntry left behind.
    setInLinesGrid(false);
    guarded([&] {
        LIGNES->commitOpenEditor();
        m_entry.linesLeft();
        m_binder->reload(false);
        refreshFooter();
    });
}

// Reads the amounts by row number through a const reference, so the current line is not moved.
// Null amounts are passed over: 100, null and 50.25 give 150.25. With the dataset closed nothing
// is added and the initial sum is shown.
void TEDIT_NOTE_DEPENSE::refreshFooter()
{
    const Dataset& lines = m_entry.lines();
    Money sum;
    if (lines.isActive()) {
        const data::Field& amount = lines.field(QStringLiteral("MONTANT"));
        for (int row = 0; row < lines.recordCount(); ++row) {
            const QVariant v = lines.valueAt(row, amount.index());
            if (!v.isNull())
                sum += v.value<Money>();
        }
    }
    linesFooter->setText(formatNumber(sum, QStringLiteral("#,0.00")));
}

TEDIT_NOTE_RECETTE::TEDIT_NOTE_RECETTE(const TreasuryScreenContext& context, QWidget* parent)
    : NoteForm(context, NoteKind::Receipt, parent)
{
    setObjectName(QStringLiteral("EDIT_NOTE_RECETTE"));
    // The memo comes from the same binder as the boxes, so the flush in VALIDERClick and the
    // reload in FormShow cover it and this form needs no overrides.
    PRESTATIONS = m_binder->memo(QStringLiteral("OPERATION_NOTE_REC"), this);
    PRESTATIONS->setObjectName(QStringLiteral("PRESTATIONS"));
    body()->addWidget(PRESTATIONS, 1);
    watchBox(PRESTATIONS);
    setTabOrder(MONTANT, PRESTATIONS);
    setTabOrder(PRESTATIONS, VALIDER);
    resize(560, 400);
}

// ------------------------------------------------------------------ commands

namespace {

// The notes of the kind over the fiscal year, without a grid filter.
void runNoteList(const TreasuryCommandDeps& deps, NoteKind kind)
{
    // The context is taken anew at each run. Without a data module or a user interface the command
    // quietly does nothing, since the entry form dereferences both.
    const TreasuryScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    const documents::DocumentSchema& schema = noteSchema(kind);
    widgets::ListCommand command;
    command.rightsScreen = noteScreen(kind);
    command.schema = &schema;
    // Captures locals by reference, so runListCommand has to be done with it before this function
    // returns.
    command.make = [&](Rights rights) -> std::unique_ptr<widgets::DocumentListScreen> {
        if (kind == NoteKind::Expense)
            return std::make_unique<TNOTES_DEPENSES>(c, rights, deps.parent);
        return std::make_unique<TNOTES_RECETTES>(c, rights, deps.parent);
    };
    // The expense entry reopens the lines dataset for a single note, so the command's cleanup
    // closes it. A schema that names no lines dataset has nothing to close.
    command.cleanup = [&schema](TDM& dm) {
        if (!schema.linesDataset.isEmpty())
            dm.ds(schema.linesDataset).close();
    };
    widgets::runListCommand(c, command);
}

} // namespace

void registerNoteCommands(CommandTable& table, const TreasuryCommandDeps& deps)
{
    const auto add = [&](const char* name, const char* caption, NoteKind kind) {
        Command c;
        c.name = QLatin1String(name);
        c.label = QString::fromUtf8(caption);
        c.check = CommandCheck::Screen;
        c.screen = noteScreen(kind);
        // deps and kind are copied because the handler runs after this function has returned and
        // its references are gone.
        c.handler = [deps, kind] { runNoteList(deps, kind); };
        table.add(std::move(c));
    };
    add("Notesdedepenses1Click", "Notes de depenses", NoteKind::Expense);
    add("Notesdencaissement1Click", "Notes d'encaissement", NoteKind::Receipt);
}

} // namespace vorta::treasury::ui
