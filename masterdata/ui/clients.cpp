/*
 * Edits the third parties of CLIENTS, with tag() choosing the kind: it fills the query parameter
 * C, the saved message, the archive and the exports. The grid on the left moves the current row
 * and the boxes on the right are bound to that row through m_binder. Typed text must be flushed
 * from the boxes before the row is read or posted. Commits and roll-backs go through m_saves, so
 * the same commands work on the session's transaction or on one kept apart from an open document.
 * Old invoices, the price catalogue, the register lookups and the file exports all start from the
 * current row.
 */
#include "masterdata/ui/clients.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "masterdata/third_parties.h"
#include "masterdata/third_party_export.h"
#include "masterdata/third_party_workbook.h"
#include "masterdata/ui/ar_client_info.h"
#include "masterdata/ui/catalogue.h"
#include "masterdata/ui/company_copy_run.h"
#include "masterdata/ui/qrcodefrm.h"
#include "registry/register_client.h"
#include "ui_common/grid_export.h"
#include "ui_common/scan_form.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::DataBinder;
using widgets::DatasetGrid;
using widgets::DbLineEdit;
using widgets::FilterRow;
using widgets::GridColumn;
using widgets::Screen;

namespace {
QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TCLIENTS::TCLIENTS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_saves(dm, dm.CLIENTS())
{
    data::Dataset& c = dm.CLIENTS();
    m_binder = new DataBinder(c, ui, this);
    auto* outer = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Liste des clients"), this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    outer->addWidget(Label1);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    filterRow = new FilterRow(c, 3, {"CODE", "DENOMINATION"}, ui, this);
    left->addWidget(filterRow);
    cxGrid1 = new DatasetGrid(c, ui, this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setReadOnly(true);
    cxGrid1->setColumns({GridColumn::plain("CODE", "CODE"),
                         GridColumn::plain("DENOMINATION", QString::fromUtf8("DENOMINATION"))});
    left->addWidget(cxGrid1, 1);
    body->addLayout(left, 2);

    // The form: one bound box per column, two columns of boxes.
    auto* form = new QGridLayout;
    body->addLayout(form, 3);
    int row = 0, col = 0;
    // Fills the form left to right, two boxes per row, each taking a label cell and a box cell.
    // CODE lands in row 0, cells 0 and 1, CPTE in row 0, cells 2 and 3, and DENOMINATION starts
    // row 1. The order of the calls below is therefore the layout, and also the order in which the
    // boxes are created.
    auto place = [&](const QString& caption, QWidget* w, QLabel** label = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        form->addWidget(l, row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
        if (label)
            *label = l;
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    // Creates a bound box and files it in m_boxes under its column name. Names must be in upper
    // case here, because box() upper-cases what it is asked for before looking it up.
    auto text = [&](const char* column, const char* caption) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), this);
        m_boxes.insert(QLatin1String(column), e);
        place(QString::fromUtf8(caption), e);
        return e;
    };
    text("CODE", "Code");
    text("CPTE", "Cpte");
    text("DENOMINATION", "Dénomination");
    text("ACTIVITE", "Activité");
    text("ADRESSE1", "Adresse");
    text("ADRESSE2", "");
    text("ADRESSE3", "");
    text("TEL", "Tél.");
    text("FAX", "Fax");
    text("MOBILE", "Mobile");
    text("EMAIL", "E-mail");
    text("URL", "Site web");
    auto* kind = m_binder->comboBox("RC_AGR", registrationKinds(), this);
    m_boxes.insert("RC_AGR", kind);
    place(QString(), kind);
    cxDBTextEdit16 = text("REF_RC", "Ref. RC/Agr.");
    cxDBTextEdit16->setObjectName("cxDBTextEdit16");
    text("DATE_RC", "Date RC/Agr.");
    ai = text("AI", "A.I./TIN");
    ai->setObjectName("ai");
    text("I_F", "I.F.");
    text("NIS", "N.I.S.");
    text("NIN", "N.I.N.");
    text("DB", "D.B.");
    text("RIB", "R.I.B.");
    text("CODE_POSTE", "Code postal");
    text("COMMUNE", "Commune");
    text("DAIRA", "Daïra");
    wilaya = m_binder->comboBox("WILAYA", wilayaList(), this);
    wilaya->setObjectName("wilaya");
    m_boxes.insert("WILAYA", wilaya);
    place(QStringLiteral("Wilaya"), wilaya);
    PAYS = m_binder->lineEdit("PAYS", this);
    m_boxes.insert("PAYS", PAYS);
    place(QStringLiteral("Pays"), PAYS, &labelPays);
    text("CONTRAT", "Contrat N°");
    text("SERVICE_GESTION", "SERVICE GESTIONNAIRE FISCAL");
    QLabel* soldeClientLabel = nullptr;
    QLabel* soldeFournLabel = nullptr;
    SOLDE_INI_CLIENT = m_binder->lineEdit("SOLDE_INI_CLIENT", this);
    m_boxes.insert("SOLDE_INI_CLIENT", SOLDE_INI_CLIENT);
    place(QStringLiteral("Solde INI"), SOLDE_INI_CLIENT, &soldeClientLabel);
    SOLDE_INI_FOURN = m_binder->lineEdit("SOLDE_INI_FOURN", this);
    m_boxes.insert("SOLDE_INI_FOURN", SOLDE_INI_FOURN);
    place(QStringLiteral("Solde INI"), SOLDE_INI_FOURN, &soldeFournLabel);
    // Shown by the caller for the kind it opens; the caption follows its box.
    for (auto [box, label] :
         {std::pair{SOLDE_INI_CLIENT, soldeClientLabel}, std::pair{SOLDE_INI_FOURN, soldeFournLabel}}) {
        // Both balance boxes start hidden. Their labels are hidden by hand as well, because the
        // event filter that keeps them in step is installed only afterwards.
        box->hide();
        label->hide();
        m_captions.insert(box, label);
        box->installEventFilter(this);
    }
    // Finishes a half-filled row so that the full-width rows below do not overlap it. The 30 boxes
    // placed above fill rows 0 to 14 exactly, leaving row at 15 and col at 0; a 31st box would
    // make this step move row on to 16.
    if (col != 0) {
        col = 0;
        ++row;
    }
    auto* flags = new QHBoxLayout;
    for (auto [column, caption] : {std::pair{"MIXTE", "Client/Fournisseur"}, std::pair{"LOCAL", "Gros"},
                                   std::pair{"PARTICULIER", "Particulier"}, std::pair{"BLOCKE", "bloqué"}}) {
        // A ticked box stands for 1 in the column and a cleared one for 0.
        auto* b = m_binder->checkBox(QLatin1String(column), QString::fromUtf8(caption), 1, 0, this);
        m_boxes.insert(QLatin1String(column), b);
        flags->addWidget(b);
    }
    form->addLayout(flags, row++, 0, 1, 4);
    auto* rotations = new QGroupBox(QString::fromUtf8("Paramètres rotations"), this);
    auto* rot = new QHBoxLayout(rotations);
    for (auto [column, caption] : {std::pair{"MIN_ROT_CREANCES", "Min"}, std::pair{"MID_ROT_CREANCES", "Moy"},
                                   std::pair{"MAX_ROT_CREANCES", "Max"}}) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), rotations);
        m_boxes.insert(QLatin1String(column), e);
        rot->addWidget(new QLabel(QLatin1String(caption), rotations));
        rot->addWidget(e);
    }
    form->addWidget(rotations, row++, 0, 1, 4);
    auto* lookupRow = new QHBoxLayout;
    // This box is not bound to a column: its text goes straight to the register lookup in
    // enterPressed and never reaches the row by itself.
    rc_number = new QLineEdit(this);
    rc_number->setObjectName("rc_number");
    lookupRow->addWidget(new QLabel(QStringLiteral("N° RC"), this));
    lookupRow->addWidget(rc_number);
    SpeedButton1 = makeButton(this, QString::fromUtf8("عربي"), "SpeedButton1");
    SpeedButton2 = makeButton(this, QStringLiteral("NIF"), "SpeedButton2");
    lookupRow->addWidget(SpeedButton1);
    lookupRow->addWidget(SpeedButton2);
    form->addLayout(lookupRow, row++, 0, 1, 4);

    cxGrid2 = new DatasetGrid(dm.ds("FACT_ANT"), ui, this);
    cxGrid2->setObjectName("cxGrid2");
    cxGrid2->setColumns({GridColumn::plain("NUM_FACT", QString::fromUtf8("N°")),
                         GridColumn::plain("DATE_FACT", "DATE"), GridColumn::plain("MONTANT", "MONTANT"), [] {
                             GridColumn c = GridColumn::plain("REGLEE", "REGLEE");
                             // Only 1 reads as settled. A null value converts to 0, so an invoice
                             // with an empty REGLEE shows as "Non Réglée".
                             c.format = [](const QVariant& v) {
                                 return v.toLongLong() == 1 ? QString::fromUtf8("Réglée")
                                                            : QString::fromUtf8("Non Réglée");
                             };
                             return c;
                         }()});
    cxGrid2->setAppending(true);
    // Appending is switched on, but the grid stays read-only until cxGrid2Enter finds the third
    // party in edit.
    cxGrid2->setReadOnly(true);
    cxGrid2->hide();
    cxGrid2Total = new QLabel(this);
    cxGrid2Total->hide();
    outer->addWidget(cxGrid2);
    outer->addWidget(cxGrid2Total, 0, Qt::AlignRight);
    data::Dataset& invoices = dm.ds("FACT_ANT");
    // The brace list needs signals of one and the same type, which is why rowChanged is connected
    // separately. Together they refresh the total when the invoices are reloaded, added, removed
    // or changed.
    for (auto signal : {&data::Dataset::resetDone, &data::Dataset::rowsInserted, &data::Dataset::rowRemoved})
        connect(&invoices, signal, this, &TCLIENTS::updateInvoiceTotal);
    connect(&invoices, &data::Dataset::rowChanged, this, &TCLIENTS::updateInvoiceTotal);
    // Each change of state of the third party, such as starting an edit, posting or cancelling,
    // decides again whether its invoices may be changed.
    connect(&c, &data::Dataset::stateChanged, this, &TCLIENTS::cxGrid2Enter);

    auto* buttons = new QHBoxLayout;
    AJOUTER = makeButton(this, QStringLiteral("Ajouter"), "AJOUTER");
    modifier = makeButton(this, QStringLiteral("Modifier"), "modifier");
    supprimer = makeButton(this, QStringLiteral("Supprimer"), "supprimer");
    Valider = makeButton(this, QStringLiteral("Valider"), "Valider");
    Annuler = makeButton(this, QStringLiteral("Annuler"), "Annuler");
    cxButton1 = makeButton(this, QString::fromUtf8("Détails"), "cxButton1");
    cxButton2 = makeButton(this, QString::fromUtf8("Activités"), "cxButton2");
    cxButton4 = makeButton(this, QStringLiteral("eDocs"), "cxButton4");
    qrcodebtn = makeButton(this, QStringLiteral("QrCode RC"), "qrcodebtn");
    btn_catalogue = makeButton(this, QStringLiteral("Catalogue des prix"), "btn_catalogue");
    btn_catalogue->hide();
    fermer = makeButton(this, QStringLiteral("Fermer"), "fermer");
    for (QPushButton* b : {AJOUTER, modifier, supprimer, Valider, Annuler, cxButton1, cxButton2, cxButton4,
                           qrcodebtn, btn_catalogue, fermer})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("Vers Excel"), this, &TCLIENTS::VersExcel1Click);
    PopupMenu1->addAction(QString::fromUtf8("Mettre à jour Activités et Modifications CNRC"), this,
                          &TCLIENTS::MettrejourActivitsetModificationsCNRC1Click);
    PopupMenu1->addAction(QStringLiteral("Appliquer compte sur tous les tiers"), this,
                          &TCLIENTS::Appliquercomptesurtouslestiers1Click);
    PopupMenu1->addAction(QStringLiteral("Exporter Tiers Vorta vers Tiers ORSA"), this,
                          &TCLIENTS::ExporterTiersVortaversTiersORSA1Click);
    m_importAction = PopupMenu1->addAction(QStringLiteral("Importer depuis un autre dossiers"), this,
                                           &TCLIENTS::Importerdepuisunautredossiers1Click);
    // The import needs a way to choose the other company, so the entry stays grey until
    // setOtherCompanyChooser supplies one.
    m_importAction->setEnabled(false);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(cxGrid1->viewport()->mapToGlobal(at)); });
    PopupActMod = new QMenu(this);
    PopupActMod->addAction(QString::fromUtf8("Activités"), this, &TCLIENTS::Activites1Click);
    PopupActMod->addAction(QStringLiteral("Modifications"), this, &TCLIENTS::Modifications1Click);

    connect(AJOUTER, &QPushButton::clicked, this, &TCLIENTS::AJOUTERClick);
    connect(modifier, &QPushButton::clicked, this, &TCLIENTS::modifierClick);
    connect(supprimer, &QPushButton::clicked, this, &TCLIENTS::supprimerClick);
    connect(Valider, &QPushButton::clicked, this, &TCLIENTS::ValiderClick);
    connect(Annuler, &QPushButton::clicked, this, &TCLIENTS::AnnulerClick);
    connect(fermer, &QPushButton::clicked, this, &TCLIENTS::fermerClick);
    connect(cxButton1, &QPushButton::clicked, this, &TCLIENTS::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TCLIENTS::cxButton2Click);
    connect(cxButton4, &QPushButton::clicked, this, &TCLIENTS::cxButton4Click);
    connect(qrcodebtn, &QPushButton::clicked, this, &TCLIENTS::qrcodebtnClick);
    connect(btn_catalogue, &QPushButton::clicked, this, &TCLIENTS::btn_catalogueClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TCLIENTS::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TCLIENTS::SpeedButton2Click);
    // After the binder has written the value.
    connect(ai, &QLineEdit::editingFinished, this, &TCLIENTS::aiExit);
    connect(cxDBTextEdit16, &QLineEdit::editingFinished, this, &TCLIENTS::cxDBTextEdit16Exit);
    resize(1100, 700);
}

TCLIENTS::~TCLIENTS()
{
    // The filter acts on CLIENTS, which outlives this screen, so it is lifted here; otherwise the
    // next user of the dataset could find a shortened list.
    filterRow->clear();
    // Back on the session's transaction while the boxes bound to the dataset still stand.
    m_saves.release();
}

// Keeps the label of a balance box as visible as the box itself, so an opener has only the box to
// show or hide. Other watched objects have no entry in m_captions and go straight to the base
// class, as does the event itself once the label has been adjusted.
bool TCLIENTS::eventFilter(QObject* watched, QEvent* e)
{
    if (QLabel* caption = m_captions.value(watched)) {
        // The "ToParent" events are sent even while the window itself is not on screen. An opener
        // that shows a balance box before showing the window would not trigger a plain Show event
        // at that moment.
        if (e->type() == QEvent::ShowToParent)
            caption->show();
        else if (e->type() == QEvent::HideToParent)
            caption->hide();
    }
    return Screen::eventFilter(watched, e);
}

// The pointer is kept without ownership, so the client must outlive this screen. Passing null
// brings back the fallback of registerClient().
void TCLIENTS::setRegisterClient(registry::RegisterClient* client)
{
    m_register = client;
}

registry::RegisterClient& TCLIENTS::registerClient()
{
    if (m_register)
        return *m_register;
    // The fallback is built on first need and then kept in a member, so the returned reference
    // stays valid after the call.
    if (!m_nullRegister)
        m_nullRegister = std::make_unique<registry::NullRegisterClient>(m_ui);
    return *m_nullRegister;
}

// Finds the box of a column whatever the case of the name; an unknown column gives null, which
// callers have to test as focusCode does.
QWidget* TCLIENTS::box(const QString& column) const
{
    return m_boxes.value(column.toUpper());
}

data::Dataset& TCLIENTS::clients() const
{
    return m_dm.CLIENTS();
}

bool TCLIENTS::listEmpty() const
{
    // Activity is tested first, so emptiness is asked only of an open dataset.
    return !clients().isActive() || clients().isEmpty();
}

void TCLIENTS::focusCode()
{
    if (QWidget* w = box("CODE"))
        w->setFocus();
}

// Applies what the opener has set by now: the tag, the caption in Label1 and the rights. The
// country box and its label appear for suppliers only. Saving and cancelling need the right to add
// or to change, while the other commands each follow their own right.
void TCLIENTS::FormShow()
{
    const bool suppliers = tag() == kSuppliers;
    setWindowTitle(Label1->text()); // customers or suppliers, as the opener named the list
    labelPays->setVisible(suppliers);
    PAYS->setVisible(suppliers);
    AJOUTER->setEnabled(m_rights.ajouter);
    modifier->setEnabled(m_rights.modifier);
    supprimer->setEnabled(m_rights.supprimer);
    Valider->setEnabled(m_rights.canWrite());
    Annuler->setEnabled(m_rights.canWrite());
    // Without the right to add or change, nothing on the form can be changed.
    m_binder->setReadOnly(!m_rights.canWrite());
    // A list that is already open is used as it stands, with its rows and its parameter C; only a
    // closed one is opened for the kind in tag(). An opener that wants another kind has to see to
    // the dataset first.
    if (!clients().isActive())
        guarded([this] {
            clients().setParam("C", tag());
            clients().open();
        });
}

void TCLIENTS::AJOUTERClick()
{
    if (guarded([this] {
            // Text still in the focused box is written to the row it belongs to before a new row
            // takes its place. If that is refused, nothing is appended.
            m_binder->flush();
            appendThirdParty(m_dm, tag());
        }))
        focusCode();
}

void TCLIENTS::modifierClick()
{
    if (listEmpty())
        return;
    if (guarded([this] { clients().edit(); }))
        focusCode();
}

void TCLIENTS::supprimerClick()
{
    if (listEmpty() || !m_ui.confirm(QString::fromUtf8(kConfirmDeletion)))
        return;
    guarded([this] {
        clients().remove();
        // The deletion is committed before the reopen, so the reloaded list reflects a finished
        // change. If the removal throws, neither step runs.
        commitOwn();
        clients().reopen();
    });
}

// Runs a saving command under guarded() and remembers whether a duplicate code was the cause of
// failure. The exception is thrown on so that guarded() can report it like any other error. The
// focus moves to the code box only after that, because a message shown in between would take it
// away.
bool TCLIENTS::guardedSave(const std::function<void()>& command)
{
    bool codeRefused = false;
    const bool saved = guarded([&] {
        try {
            command();
        } catch (const DuplicateCode&) {
            codeRefused = true;
            throw;
        }
    });
    // Once the refusal has been read, the box that must change.
    if (codeRefused)
        focusCode();
    return saved;
}

void TCLIENTS::ValiderClick()
{
    // Tells a real save from a click with nothing in edit. In the second case post is skipped and
    // the commit still runs, but no "saved" message appears. The flush comes first because writing
    // typed text can itself change what the dataset holds.
    bool saved = false;
    if (guardedSave([this, &saved] {
            m_binder->flush();
            saved = clients().isEditing();
            if (saved)
                clients().post();
            commitOwn();
        }) &&
        saved)
        announceSaved();
}

void TCLIENTS::announceSaved()
{
    m_ui.status(QString::fromUtf8(tag() == kSuppliers ? kSupplierSaved : kCustomerSaved));
}

void TCLIENTS::AnnulerClick()
{
    // The row leaves edit mode before the transaction is given up, so no half-typed row is left
    // hanging over work that has been dropped.
    clients().cancel();
    guarded([this] { giveUpOwn(); });
}

// Closing first writes the typed text, and stays open if that is refused. With a row in edit the
// user chooses: yes posts, commits and closes, no cancels and closes, and a failed save returns to
// the form. With no row in edit it closes at once, without committing.
void TCLIENTS::fermerClick()
{
    if (!guarded([this] { m_binder->flush(); }))
        return;
    if (clients().isEditing()) {
        if (m_ui.confirm(QString::fromUtf8(kSavePending))) {
            // A refused save keeps the screen open with the row, so nothing typed is lost.
            if (!guardedSave([this] {
                    clients().post();
                    commitOwn();
                }))
                return;
            announceSaved();
        } else {
            AnnulerClick();
        }
    }
    accept();
}

// Leaves without asking, unlike fermerClick: the row in edit is cancelled, pending work is given
// up and the dialog ends as rejected.
void TCLIENTS::escapePressed()
{
    clients().cancel();
    guarded([this] { giveUpOwn(); });
    reject();
}

// Turns Enter into a register lookup in the two registration number boxes and returns false for
// other widgets. For the bound box the text is flushed first, since the lookup also receives the
// dataset. True is returned even when the flush or the lookup fails, so the key counts as used.
bool TCLIENTS::enterPressed(QWidget* focus)
{
    if (focus == cxDBTextEdit16) {
        if (guarded([this] { m_binder->flush(); }))
            registerClient().lookUp(clients(), cxDBTextEdit16->text());
        return true;
    }
    if (focus == rc_number) {
        // The free box's lookup swallows its errors.
        try {
            registerClient().lookUp(clients(), rc_number->text());
        } catch (...) {
        }
        return true;
    }
    return false;
}

void TCLIENTS::aiExit()
{
    // The check is for new rows only; leaving the box while an existing third party is browsed or
    // changed looks nothing up. A match merely informs the user of the other customer's code, and
    // the row can still be saved.
    if (clients().state() != data::DatasetState::Insert)
        return;
    guarded([this] {
        const QString code = customerWithAi(m_dm.TR_VORTA, clients().field("AI").asString());
        if (!code.isEmpty())
            m_ui.inform(existingCustomerWarning(code));
    });
}

void TCLIENTS::cxDBTextEdit16Exit()
{
    if (!clients().isActive() || clients().recNo() < 0)
        return;
    guarded([this] {
        const QString rc = clients().field("REF_RC").asString();
        // A blank number is dropped before the query, so an empty box never warns. A match warns
        // and puts the focus back in the box, but does not cancel the row.
        if (rc.trimmed().isEmpty() || fraudListMatches(m_dm.TR_VORTA, rc) == 0)
            return;
        m_ui.warn(QString::fromUtf8(kFraudWarning));
        cxDBTextEdit16->setFocus();
    });
}

void TCLIENTS::SpeedButton1Click()
{
    TAR_CLIENT_INFO dialog(m_dm, m_ui, m_rights, this);
    showModal(dialog);
}

void TCLIENTS::SpeedButton2Click()
{
    // The number is read from the field and not from the box, so a value just typed has to be
    // flushed before it can be checked.
    if (!guarded([this] { m_binder->flush(); }))
        return;
    // A closed list or one without a current row gives an empty number, which ends in the same
    // message as an empty field.
    const QString nif =
        clients().isActive() && clients().recNo() >= 0 ? clients().field("I_F").asString() : QString();
    if (nif.isEmpty()) {
        m_ui.inform(QString::fromUtf8(kNifMissing));
        return;
    }
    registerClient().checkTaxNumber(nif);
}

// Works as a switch for the old invoices of the current third party. The first click loads and
// shows them with their total, the next one hides them and closes FACT_ANT.
void TCLIENTS::cxButton1Click()
{
    if (listEmpty())
        return;
    data::Dataset& invoices = m_dm.ds("FACT_ANT");
    // The caption is tested too, because isVisible() is false for a shown grid whose window is not
    // on screen. "Masquer" then still means that the invoices are open.
    if (cxGrid2->isVisible() || cxButton1->text() == QStringLiteral("Masquer")) {
        cxButton1->setText(QString::fromUtf8("Détails"));
        cxGrid2->hide();
        cxGrid2Total->hide();
        invoices.close();
        return;
    }
    // The dataset is closed to take the new key and opened again. Caption and grid change only on
    // success, so a failed load leaves "Détails" ready for another try. The last call sets the
    // grid's read-only state for the row as it is now.
    if (guarded([&] {
            invoices.close();
            invoices.setParam("ID_TIERS", clients().field("ID_CLIENT").value());
            invoices.open();
        })) {
        cxButton1->setText(QStringLiteral("Masquer"));
        cxGrid2->show();
        cxGrid2Total->show();
        cxGrid2Enter();
    }
}

void TCLIENTS::cxGrid2Enter()
{
    // The open invoices change only with their third party, and only once it has its key.
    const data::Dataset& c = clients();
    const data::Field* key = c.findField("ID_CLIENT");
    // While a new third party is being inserted and its ID_CLIENT is still null, the grid stays
    // read-only, since an invoice would have no owner to refer to. It opens once the row is in
    // edit and the key is set.
    const bool editable = c.isEditing() && key && !key->isNull();
    cxGrid2->setReadOnly(!editable);
}

// Adds up MONTANT over the loaded rows; 1200.50 and 300.00 give 1500.50. Values that are not
// Money, such as an empty cell, are passed over. A closed dataset or an unknown column leaves the
// total at zero, so the label never keeps an old sum.
void TCLIENTS::updateInvoiceTotal()
{
    data::Dataset& invoices = m_dm.ds("FACT_ANT");
    Money total;
    if (invoices.isActive()) {
        const data::Field* f = invoices.findField("MONTANT");
        for (int r = 0; f && r < invoices.recordCount(); ++r) {
            const QVariant v = invoices.valueAt(r, f->index());
            if (v.userType() == qMetaTypeId<Money>())
                total += v.value<Money>();
        }
    }
    cxGrid2Total->setText(formatNumber(total, QStringLiteral("0,0.00")));
}

void TCLIENTS::cxButton2Click()
{
    // The point at x 0 and y equal to the button's height makes the menu drop from the button's
    // lower left corner.
    PopupActMod->popup(cxButton2->mapToGlobal(QPoint(0, cxButton2->height())));
}

void TCLIENTS::Activites1Click()
{
    registerClient().showActivities(clients());
}

void TCLIENTS::Modifications1Click()
{
    registerClient().showModifications(clients());
}

void TCLIENTS::MettrejourActivitsetModificationsCNRC1Click()
{
    registerClient().updateAll(clients());
}

void TCLIENTS::cxButton4Click()
{
    if (listEmpty())
        return;
    // Only the customers' tag selects the customer archive; any other tag falls to the suppliers'
    // one. The key of the current row then names the entry to open.
    const int category = tag() == kCustomers ? kCustomerArchive : kSupplierArchive;
    QVariant piece;
    if (!guarded([&] { piece = clients().field("ID_CLIENT").value(); }))
        return;
    widgets::openArchive(m_dm, m_ui, m_company, modalRunner(), category, piece, this);
}

void TCLIENTS::qrcodebtnClick()
{
    if (listEmpty())
        return;
    QString picture, folder;
    if (!guarded([&] {
            picture = qrCodePicturePath(m_company.archiveFolder, m_company.companyCode,
                                        clients().field("CODE").asString());
            // With an archive folder of /data and a company code of 01, this gives /data/CLI01.
            folder = m_company.archiveFolder + QStringLiteral("/CLI") + m_company.companyCode;
        }))
        return;
    Tqrcodefrm window(m_dm, m_ui, m_rights, picture, folder, this);
    // A third party without a picture gets the blank one on display, while the window was still
    // built with the path its own picture would have.
    window.loadPicture(QFileInfo::exists(picture) ? picture : blankPicturePath(m_company.archiveFolder));
    showModal(window);
}

void TCLIENTS::btn_catalogueClick()
{
    if (listEmpty())
        return;
    data::Dataset& articles = m_dm.ARTICLES();
    data::Dataset& catalogue = m_dm.ds("CATALOGUE");
    // A document screen behind may be using the articles: they are closed only when opened here.
    const bool articlesWereOpen = articles.isActive();
    // Both datasets are opened before the window is built on them. Articles supply the names in
    // its grid, and the catalogue starts on the current third party; from then on the window
    // reopens it as the user moves through the customers.
    if (!guarded([&] {
            articles.open();
            catalogue.close();
            catalogue.setParam("ID_TIER", clients().field("ID_CLIENT").value());
            catalogue.open();
        }))
        return;
    TCATALOGUE window(m_dm, m_ui, m_rights, this);
    // The separation is passed on, so prices saved in that window do not commit the pending lines
    // of the document behind this list.
    if (m_saves.keptApart())
        window.keepApartFromDocument();
    showModal(window);
    // The catalogue is closed before the articles it looks its names up in.
    catalogue.close();
    if (!articlesWereOpen)
        articles.close();
}

// Copies the account of the current row to the third parties of the same kind. An edit in progress
// is posted and committed first, so the account applied is the stored one and the mass update does
// not run beside an unsaved row. The reopen then brings the changed rows into the grid. Without a
// current row nothing is applied.
void TCLIENTS::Appliquercomptesurtouslestiers1Click()
{
    guardedSave([this] {
        m_binder->flush();
        data::Dataset& c = clients();
        if (c.isEditing()) {
            c.post();
            commitOwn();
        }
        if (c.recNo() < 0)
            return;
        applyAccountToAll(listTransaction(), tag(), c.field("CPTE").asString());
        commitOwn();
        c.reopen();
    });
}

void TCLIENTS::setOtherCompanyChooser(OtherCompanyChooser choose)
{
    m_chooseOtherCompany = std::move(choose);
    // The member is tested after the move, since the argument no longer holds the function.
    // Passing an empty chooser turns the menu entry off again.
    m_importAction->setEnabled(bool(m_chooseOtherCompany));
}

void TCLIENTS::ExporterTiersVortaversTiersORSA1Click()
{
    guarded([this] {
        const QString name = thirdPartyExportFileName(m_company.companyCode, m_company.fiscalYear, tag());
        if (listEmpty()) {
            interaction().inform(QString::fromUtf8(kExportEmpty));
            return;
        }
        // The dialog starts on the generated name, but only the folder of the answer is used. If
        // the user picks /tmp/other.txt, the export goes to /tmp under the generated name, and the
        // final message shows the path really written.
        const QString proposed = QDir(fileDialogFolder()).filePath(name);
        const QString chosen = m_askExportFile
                                   ? m_askExportFile(this, proposed)
                                   : QFileDialog::getSaveFileName(this, QString(), proposed,
                                                                  QStringLiteral("Fichiers texte (*.txt)"));
        if (chosen.isEmpty())
            return;
        // The file keeps its proposed name in the folder the user chose.
        const QString written =
            writeThirdPartyExport(clients(), tag(), QFileInfo(chosen).absolutePath(), name);
        interaction().inform(
            QStringLiteral("Exportation terminée : %1").arg(QDir::toNativeSeparators(written)));
    });
}

// Asks for the target through the injected function if there is one, otherwise through a save
// dialog that adds .xlsx when no suffix is typed. A cancelled dialog leaves path empty, and
// nothing is exported.
void TCLIENTS::VersExcel1Click()
{
    QString path;
    if (m_askExcelFile) {
        path = m_askExcelFile(this);
    } else {
        QFileDialog dialog(this, QStringLiteral("Exporter vers Excel"), fileDialogFolder());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty())
        return;
    if (guarded([&] {
            // The typed text is written to the row before the list is read. The local opener
            // stands in only when no other was set, and it must last until the export returns,
            // hence its place in the same block.
            m_binder->flush();
            excel::SystemDesktopOpener desktop;
            exportThirdPartyList(clients(), companyIdentity(m_dm, m_company.companyCode), path,
                                 m_opener ? m_opener : &desktop);
        }))
        m_ui.status(widgets::exportWrittenText(path));
}

void TCLIENTS::Importerdepuisunautredossiers1Click()
{
    // The copy runs on the list's own transaction, so it follows the same separation as the other
    // saves. The list is loaded again only when the copy reports true; setting C once more makes
    // sure it shows the kind that was copied.
    if (runCompanyCopy(*this, listTransaction(), m_chooseOtherCompany, CopyKind::ThirdParties, tag())) {
        data::Dataset& c = clients();
        c.close();
        c.setParam(QStringLiteral("C"), tag());
        c.open();
    }
}

// From here on, the commits, roll-backs and bulk updates of this class, which reach the database
// through the three methods below, leave the document's transaction alone. TCAMIONS passes its own
// separation on by calling this before the list is shown.
void TCLIENTS::keepApartFromDocument()
{
    m_saves.keepApartFromDocument();
}

db::Transaction& TCLIENTS::listTransaction()
{
    return m_saves.transaction();
}

void TCLIENTS::commitOwn()
{
    m_saves.commit();
}

void TCLIENTS::giveUpOwn()
{
    m_saves.giveUp();
}

} // namespace vorta::masterdata::ui
