/*
 * Builds the list of service purchases and the form that enters one, and registers the command
 * that opens the list. The command prepares the suppliers and makes the list screen, which opens
 * the entry form modally. The form's boxes are bound to the header held by its entry object: once
 * a box has written its field, that object's rule runs and the boxes are reloaded to show the
 * result. Saving flushes the boxes before the entry validates.
 */
#include "treasury/ui/service_purchase_screens.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "stock/other_movement_schema.h"
#include "treasury/ui/row_print.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/heading.h"
#include "ui_common/list_command.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

using data::Dataset;
using widgets::GridColumn;

namespace {

// The two state texts go through fromUtf8 because they carry accents: "é" is two bytes in UTF-8
// and would come out as two characters through QLatin1String, which is enough for the plain field
// name. The caption stays empty.
GridColumn serviceFlag(const char* field, const char* on, const char* off)
{
    return GridColumn::state(QLatin1String(field), QString(), QString::fromUtf8(on), QString::fromUtf8(off));
}

} // namespace

// ------------------------------------------------------------------ list

TLISTE_ACHAT_PRESTATIONS::TLISTE_ACHAT_PRESTATIONS(const TreasuryScreenContext& context, Rights rights,
                                                   QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_ACHAT_PRESTATIONS"));
    // The context's clock is dereferenced here, so a context without one must not reach this
    // screen.
    m_list = std::make_unique<ServicePurchaseList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    // The screen owns the list through m_list; the base class is only lent a reference to it.
    setDocumentList(*m_list);

    Setup setup;
    setup.title = servicePurchaseKind().listTitle;
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("ACHATS");
    setup.documents.dataset = &m_list->documents();
    // Rows hold only the family's ID, so the FAMILLES column below matches ID_FAM_ACHAT with
    // ID_FAM in this dataset and shows FAMILLE. It has to be open before the grid looks anything
    // up.
    Dataset& families = documents::opened(m_dm.ds(QStringLiteral("FAMILLES_DEPENSES")));
    setup.documents.columns << lockColumn(m_list->schema()) << serviceFlag("REGLEE", "Réglée", "Non réglée")
                            << numberColumn(m_list->schema(), QStringLiteral("B.R."))
                            << GridColumn::plain(QStringLiteral("NUM_FACT"), QStringLiteral("N° FACT"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup(QStringLiteral("ID_FAM_ACHAT"), QStringLiteral("FAMILLES"),
                                                  families, QStringLiteral("ID_FAM"),
                                                  QStringLiteral("FAMILLE"))
                            << GridColumn::plain(QStringLiteral("DENOMINATION"),
                                                 QStringLiteral("FOURNISSEURS"))
                            << GridColumn::plain(QStringLiteral("PRESTATIONS"), QStringLiteral("PRESTATIONS"))
                            << GridColumn::plain(QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T."))
                            << GridColumn::plain(QStringLiteral("TOTAL_TVA"), QStringLiteral("TOTAL TVA"))
                            << GridColumn::plain(QStringLiteral("TOTAL_TTC"), QStringLiteral("TOTAL T.T.C."))
                            << GridColumn::plain(QStringLiteral("TIMBRE"), QStringLiteral("TIMBRE"))
                            << GridColumn::plain(QStringLiteral("REMISE"), QStringLiteral("REMISE"))
                            << GridColumn::plain(QStringLiteral("NET_A_PAYER"), QStringLiteral("NET A PAYER"))
                            << GridColumn::plain(QStringLiteral("MOIS"), QStringLiteral("MOIS"))
                            << GridColumn::plain(QStringLiteral("ANNEE"), QStringLiteral("ANNEE"))
                            << GridColumn::plain(QStringLiteral("FACTURE"), QStringLiteral("FACTURE"))
                            << GridColumn::plain(QStringLiteral("DATE_SAISIE"), QStringLiteral("SAISIE"))
                            << GridColumn::plain(QStringLiteral("DATE_ECHEANCE"), QStringLiteral("ECHEANCE"));
    // The indexes are positions in the chain above, counted from 0 at the lock column: REGLEE is
    // 1, TOTAL_HT 8, NET_A_PAYER 13 and ANNEE 15, so FACTURE is 16. Adding, removing or moving a
    // column before them means changing these numbers too, or the wrong columns disappear.
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        for (int column : {16, 17, 18}) // FACTURE, SAISIE, ECHEANCE
            g.setColumnHidden(column, true);
    };
    // The six totals differ only in field and caption; this keeps their two-decimal format in one
    // place.
    const auto sum = [](const char* column, const char* caption) {
        return documents::FooterSum{QLatin1String(column), QString::fromUtf8(caption),
                                    QStringLiteral("#,0.00")};
    };
    setup.documents.footer = documents::FooterSpec{
        QStringLiteral("Nombre de facture"),
        {sum("TOTAL_HT", "TOTAL H.T."), sum("TOTAL_TVA", "TOTAL TVA"), sum("TOTAL_TTC", "TOTAL T.T.C."),
         sum("TIMBRE", "TIMBRE"), sum("NET_A_PAYER", "NET A PAYER"), sum("REMISE", "REMISE")}};
    setup.archiveButton = true;
    using Entry = widgets::DocumentListScreen::PrintEntry;
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    // The last argument of the receipt entry is false without a report project, because the
    // receipt is a report. The Excel entry carries no such condition.
    setup.printEntries = {Entry::action(
                              QStringLiteral("Le bon de reception"), QStringLiteral("Lebondereception1"),
                              [this] { printReceipt(); }, m_ctx.reports != nullptr),
                          Entry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                                        [this] { VersExcel1Click(); })};
    // The setup must be complete by now: the grid and the print action picked up just below are
    // there only once the list is built.
    buildList(setup);
    ACHATS = documentsGrid;
    // The action is found by its caption path, so this text must stay identical to the one given
    // in printEntries.
    Lebondereception1 = printAction({QStringLiteral("Le bon de reception")});
}

TLISTE_ACHAT_PRESTATIONS::~TLISTE_ACHAT_PRESTATIONS() = default;

// The flag makes no difference here: either way a new form is built, titled for adding. It lives
// on the stack, so it is gone once the modal call returns.
void TLISTE_ACHAT_PRESTATIONS::showEntry(bool)
{
    TEDIT_ACHAT_PRESTATION entry(m_ctx, this);
    showModal(entry);
}

// The print's description is built inside the guarded step too, so a failure there is handled like
// one in the preview itself.
void TLISTE_ACHAT_PRESTATIONS::printReceipt()
{
    guarded([&] {
        widgets::showDocumentPrint(m_ctx, m_list->documents(), serviceReceiptPrint(m_dm, m_ctx.archiveFolder),
                                   this);
    });
}

// ------------------------------------------------------------------ entry

TEDIT_ACHAT_PRESTATION::TEDIT_ACHAT_PRESTATION(const TreasuryScreenContext& context, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_entry(*context.dm, *context.ui)
{
    setObjectName(QStringLiteral("EDIT_ACHAT_PRESTATION"));
    const QString title = servicePurchaseKind().addTitle;
    setWindowTitle(title);
    Dataset& h = m_entry.header();
    // The header belongs to m_entry and the binder only refers to it. The binder is a Qt child of
    // the form, so nothing here deletes it.
    m_binder = new widgets::DataBinder(h, m_ui, this);

    auto* main = new QVBoxLayout(this);
    main->addWidget(widgets::headingLabel(title, this));
    auto* form = new QGridLayout;
    main->addLayout(form);
    // The first argument is the widget's object name, the second the header field it edits. They
    // often differ: LIBELLE edits OBJET_PRESTATION and MONTANT edits TOTAL_TTC.
    const auto line = [this](const char* name, const char* column) {
        auto* b = m_binder->lineEdit(QLatin1String(column), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // `key` is the list's field whose value goes into `column`, and `shown` is the list's field
    // the user sees. For the supplier box, ID_CLIENT is stored in ID_FOURN while DENOMINATION is
    // displayed.
    const auto lookup = [this](const char* name, const char* column, Dataset& list, const char* key,
                               const char* shown) {
        auto* b = new widgets::LookupBox(*m_binder, QLatin1String(column), documents::opened(list),
                                         QLatin1String(key), QLatin1String(shown), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Each logical column takes two grid columns, caption then box: column 1 puts its caption in
    // grid column 2 and its box in 3. `span` counts grid columns for the box alone, so 3 stretches
    // it over grid columns 1 to 3.
    const auto put = [&](int row, int column, const char* caption, QWidget* w, int span = 1) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column * 2);
        form->addWidget(w, row, column * 2 + 1, 1, span);
    };
    Dataset& families = m_dm.ds(QStringLiteral("FAMILLES_DEPENSES"));
    BR = line("BR", "NUM_DOS");
    BR->setReadOnly(true);
    // Read-only alone would still let Tab or a click stop on the box; NoFocus takes it out of the
    // way as well.
    BR->setFocusPolicy(Qt::NoFocus);
    BR->setToolTip(QString::fromUtf8("Numéro bon de recéption"));
    NUM_FACT = line("NUM_FACT", "NUM_FACT");
    DATE_FACT = line("DATE_FACT", "DATE_FACT");
    DATE_ECHEANCE = line("DATE_ECHEANCE", "DATE_ECHEANCE");
    // Suppliers are read from the CLIENTS dataset, which runServicePurchaseList reopens before it
    // makes the list. That is why the key is ID_CLIENT.
    Fournisseur = lookup("Fournisseur", "ID_FOURN", m_dm.CLIENTS(), "ID_CLIENT", "DENOMINATION");
    LIBELLE = line("LIBELLE", "OBJET_PRESTATION");
    PRESTATIONS = m_binder->memo(QStringLiteral("PRESTATIONS"), this);
    PRESTATIONS->setObjectName(QStringLiteral("PRESTATIONS"));
    PRESTATIONS->setMaximumHeight(80);
    // Two boxes over the one field ID_FAM_ACHAT: this one presents a family by its CPTE, the next
    // by its FAMILLE. The record therefore cannot hold an account from one family and a name from
    // another.
    CPTE_FAM_DEP = lookup("CPTE_FAM_DEP", "ID_FAM_ACHAT", families, "ID_FAM", "CPTE");
    FAM_DEP = lookup("FAM_DEP", "ID_FAM_ACHAT", families, "ID_FAM", "FAMILLE");
    CPTE_PRESTATION = line("CPTE_PRESTATION", "CPTE_PRESTATION");
    MONTANT_HT = line("MONTANT_HT", "TOTAL_HT");
    MONTANT_TVA = line("MONTANT_TVA", "TOTAL_TVA");
    MONTANT_TIMBRE = line("MONTANT_TIMBRE", "TIMBRE");
    REMISE = line("REMISE", "REMISE");
    AUTRES_TAXES = line("AUTRES_TAXES", "AUTRES_TAXES");
    MONTANT = line("MONTANT", "TOTAL_TTC");
    NET_A_PAYER = line("NET_A_PAYER", "NET_A_PAYER");
    // Both totals are results and cannot be typed in; they change when the binder reloads after an
    // amount was entered.
    for (widgets::DbLineEdit* shown : {MONTANT, NET_A_PAYER}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    REGLEMENT =
        lookup("REGLEMENT", "ID_REGLEMENT", m_dm.ds(QStringLiteral("REGLEMENTS")), "ID_REGLEMENT", "LIBELLE");
    info_reglement = line("info_reglement", "INFO_REGLEMENT");
    // 1 and 0 are the field's values for a ticked and an unticked box.
    DETTE =
        m_binder->checkBox(QStringLiteral("AJOUTER_DETTES"), QString::fromUtf8("Gérer la dette"), 1, 0, this);
    DETTE->setObjectName(QStringLiteral("DETTE"));
    MOIS = line("MOIS", "MOIS");
    ANNEE = line("ANNEE", "ANNEE");

    put(0, 0, "N°", BR);
    put(0, 1, "N° Facture", NUM_FACT);
    put(1, 0, "Date facture", DATE_FACT);
    put(1, 1, "Echéance", DATE_ECHEANCE);
    put(2, 0, "Fournis.", Fournisseur, 3);
    put(3, 0, "Objet", LIBELLE, 3);
    form->addWidget(PRESTATIONS, 4, 1, 1, 3);
    put(5, 0, "Cpte", CPTE_FAM_DEP);
    // Added directly rather than with put, because it continues the account box and has no
    // caption: it fills grid columns 2 and 3, where put would spend column 2 on a label.
    form->addWidget(FAM_DEP, 5, 2, 1, 2);
    put(6, 0, "Compte comptable de la prestation", CPTE_PRESTATION);
    put(7, 0, "H.T.", MONTANT_HT);
    put(7, 1, "T.V.A.", MONTANT_TVA);
    put(8, 0, "Timbre", MONTANT_TIMBRE);
    put(8, 1, "Remise", REMISE);
    put(9, 0, "TAXES", AUTRES_TAXES);
    put(9, 1, "T.T.C.", MONTANT);
    put(10, 1, "TOTAL FACTURE", NET_A_PAYER);
    put(11, 0, "Règlement", REGLEMENT);
    form->addWidget(info_reglement, 11, 2, 1, 2);
    form->addWidget(DETTE, 12, 1);
    // A nested row lets month and year, each with its label, share grid columns 2 and 3 beside the
    // debt box.
    auto* recovery = new QHBoxLayout;
    recovery->addWidget(new QLabel(QString::fromUtf8("Récupération T.V.A. : Mois"), this));
    recovery->addWidget(MOIS);
    recovery->addWidget(new QLabel(QString::fromUtf8("Année"), this));
    recovery->addWidget(ANNEE);
    form->addLayout(recovery, 12, 2, 1, 2);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    VALIDER = widgets::namedButton("VALIDER", QStringLiteral("Valider"), this);
    ANNULER = widgets::namedButton("ANNULER", QStringLiteral("Annuler"), this);
    buttons->addWidget(VALIDER);
    buttons->addWidget(ANNULER);
    connect(VALIDER, &QPushButton::clicked, this, &TEDIT_ACHAT_PRESTATION::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TEDIT_ACHAT_PRESTATION::ANNULERClick);
    addCancelControl(ANNULER);

    bindField(documents::EntryField::PaymentMode, REGLEMENT);
    watchBox(DATE_FACT, {}, [this] { after([this] { m_entry.invoiceDateLeft(); }); });
    // The account box takes part as well: a change of CPTE_PRESTATION runs the same step as a
    // change of H.T. or T.V.A.
    for (QWidget* amount : {MONTANT_HT, MONTANT_TVA, CPTE_PRESTATION})
        watchBox(amount, {}, [this] { after([this] { m_entry.amountsChanged(); }); });
    // These three need no step of their own, but the reload must still happen, or the read-only
    // totals would keep their old figures on screen.
    for (QWidget* amount : {MONTANT_TIMBRE, REMISE, AUTRES_TAXES})
        watchBox(amount, {}, [this] { after({}); });
    // Not done through after(), because the check's result is needed once the boxes are fresh. The
    // order matters: rule, reload, then followCheck. If the rule fails, `checked` keeps its
    // default value.
    watchBox(REGLEMENT, {}, [this] {
        documents::CheckResult checked;
        guarded([&] { checked = m_entry.paymentModeLeft(); });
        m_binder->reload(false);
        followCheck(checked);
    });
    followChanges(h);
    resize(720, 560);
}

TEDIT_ACHAT_PRESTATION::~TEDIT_ACHAT_PRESTATION()
{
    // Qt deletes the child boxes in the base destructor, after m_entry is already destroyed. Focus
    // moving during that teardown must no longer start the watch steps, since they call m_entry.
    stopFollowingFocus();
}

void TEDIT_ACHAT_PRESTATION::FormShow()
{
    m_binder->reload();
}

// The reload stands outside the guarded step, so after a failed rule the boxes still go back to
// what the header holds. An empty `step` is allowed and means reload only.
void TEDIT_ACHAT_PRESTATION::after(const std::function<void()>& step)
{
    guarded([&] {
        if (step)
            step();
    });
    m_binder->reload(false);
}

void TEDIT_ACHAT_PRESTATION::VALIDERClick()
{
    // The box being edited may not have written its field yet, so the flush comes first; validate
    // sees the header and not the boxes. Its result goes back to closeOnSave.
    closeOnSave([&] {
        m_binder->flush();
        return m_entry.validate();
    });
}

void TEDIT_ACHAT_PRESTATION::cancelDocument()
{
    m_entry.cancel();
}

// ------------------------------------------------------------------ command

namespace {

// The service purchases of the fiscal year, the suppliers and the lookups' lists open.
void runServicePurchaseList(const TreasuryCommandDeps& deps)
{
    const TreasuryScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    widgets::ListCommand command;
    // The menu's right opens the list; its buttons follow no finer right.
    command.rightsScreen = std::nullopt;
    command.datasets = servicePurchaseKind().referenceDatasets;
    command.schema = &servicePurchaseSchema();
    command.kind = kServicePurchase;
    // The suppliers do not depend on the period, so it is ignored. The cleanup below closes the
    // dataset opened here.
    command.prepare = [](TDM& dm, const Period&) {
        documents::reopenWith(dm.CLIENTS(), QStringLiteral("C"), 0);
    };
    // Captures by reference, which holds because runListCommand is called before this function
    // returns. Keeping the command for later would leave `c` and `deps` dangling.
    command.make = [&](Rights rights) {
        return std::make_unique<TLISTE_ACHAT_PRESTATIONS>(c, rights, deps.parent);
    };
    command.cleanup = [](TDM& dm) { dm.CLIENTS().close(); };
    widgets::runListCommand(c, command);
}

} // namespace

// The handler stays in the table after this call, so it copies `deps` instead of referring to it.
// screenNumber is dereferenced, so this kind must have one for the Screen check to use.
void registerServicePurchaseCommands(CommandTable& table, const TreasuryCommandDeps& deps)
{
    const documents::DocumentKind& kind = servicePurchaseKind();
    Command c;
    c.name = kind.command;
    c.label = kind.menuCaption;
    c.check = CommandCheck::Screen;
    c.screen = *kind.screenNumber;
    c.handler = [deps] { runServicePurchaseList(deps); };
    table.add(std::move(c));
}

} // namespace vorta::treasury::ui
