/*
 * Shows the articles in a read-only grid beside a form bound to the same dataset, so the row
 * chosen in the grid is the one the form edits. Typed values go from the boxes through the binder
 * into the pending row, which is then posted and committed. Commits, give-ups and direct updates
 * of other rows go through `m_saves`, which decides whether they run on the session's transaction
 * or on one of the list's own. Actions that can fail run inside guarded(), and its result decides
 * whether the screen goes on, reports success or closes.
 */
#include "masterdata/ui/articles.h"
#include "masterdata/rights.h"

#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/settings/dialog_folder.h"
#include "masterdata/article_service.h"
#include "masterdata/third_parties.h"
#include "masterdata/ui/company_copy_run.h"
#include "masterdata/ui/familles_articles.h"
#include "masterdata/ui/marques.h"
#include "masterdata/ui/unites_m.h"
#include "ui_common/grid_export.h"
#include "ui_common/lookup_box.h"

#include <QEvent>
#include <QFileDialog>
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
using widgets::DbCheckBox;
using widgets::DbLineEdit;
using widgets::FilterRow;
using widgets::GridColumn;
using widgets::LookupBox;
using widgets::Screen;

namespace {
// Auto-default is switched off so that Enter in a box of the dialog does not press a button.
QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Builds the widgets, binds them to `ARTICLES` and connects the slots. Rights are not applied to
// the buttons here but in FormShow.
TARTICLES::TARTICLES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_saves(dm, dm.ARTICLES())
{
    setWindowTitle(QStringLiteral("Liste des articles"));
    data::Dataset& a = dm.ARTICLES();
    m_binder = new DataBinder(a, ui, this);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    filterRow = new FilterRow(a, 2, {"REF", "DESIGNATION"}, ui, this);
    left->addWidget(filterRow);
    cxGrid1 = new DatasetGrid(a, ui, this);
    cxGrid1->setObjectName("cxGrid1");
    // Changes are made in the form only, where the save and cancel buttons control them.
    cxGrid1->setReadOnly(true);
    // The family column holds a key, so the grid looks up its name in `FAMILLES_ARTICLES`.
    cxGrid1->setColumns(
        {GridColumn::plain("REF", "REF"), GridColumn::plain("DESIGNATION", QString::fromUtf8("DESIGNATION")),
         GridColumn::lookup("ID_FAMILLE", "FAMILLE", dm.ds("FAMILLES_ARTICLES"), "ID_FAMILLE", "FAMILLE")});
    left->addWidget(cxGrid1, 1);
    body->addLayout(left, 2);

    // Three boxes a row and the groups side by side, so that the whole form fits a 1366 x 768
    // screen without scrolling.
    auto* right = new QVBoxLayout;
    body->addLayout(right, 3);
    auto* form = new QGridLayout;
    right->addLayout(form);
    constexpr int kPairsPerRow = 3;
    int row = 0, col = 0;
    // Places a caption and its box in two neighbouring grid columns and starts a new row after
    // three pairs. The seventh call, for the family, lands in row 2, columns 0 and 1; the eighth
    // takes columns 2 and 3 of that row. The order of the calls below is therefore the layout of
    // the form.
    auto place = [&](const QString& caption, QWidget* w) {
        form->addWidget(new QLabel(caption, this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
        if (++col == kPairsPerRow) {
            col = 0;
            ++row;
        }
    };
    // Binds a box to its column and registers it under the column's upper-case name, the form in
    // which box() searches.
    auto text = [&](const char* column, const char* caption) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), this);
        m_boxes.insert(QLatin1String(column), e);
        place(QString::fromUtf8(caption), e);
        return e;
    };
    // `key` is matched against the article's `column`, and `shown` is the list column put on
    // screen. Lookup boxes are not registered here, because two of them share one article column.
    auto lookup = [&](const char* column, const char* caption, const char* list, const char* key,
                      const char* shown) {
        auto* box = new LookupBox(*m_binder, QLatin1String(column), dm.ds(QLatin1String(list)),
                                  QLatin1String(key), QLatin1String(shown), this);
        place(QString::fromUtf8(caption), box);
        return box;
    };
    text("REF", "Ref.");
    text("DESIGNATION", "Désignation");
    text("CODE_ORIGINE", "Code origine");
    text("ABR", "Abréviation");
    text("BAR_CODE", "Code Barre");
    text("QUALITE", "Qualité");
    FAMILLE = lookup("ID_FAMILLE", "Famille", "FAMILLES_ARTICLES", "ID_FAMILLE", "FAMILLE");
    FAMILLE->setObjectName("FAMILLE");
    UNITE = lookup("ID_UNITE", "Unité de mesure", "UNITES", "ID_UNITE", "UNITE");
    UNITE->setObjectName("UNITE");
    marque = lookup("ID_MARQUE", "Marque", "MARQUES", "ID_MARQUE", "MARQUE");
    marque->setObjectName("marque");
    CODETVA = lookup("ID_CODE_TVA", "Code TVA", "CODE_TVA", "ID_TVA", "CODE");
    CODETVA->setObjectName("CODETVA");
    // Bound to the same ID_CODE_TVA as the box before it, but showing the label instead of the
    // code. Only CODETVA is registered for that column, since a second insert would replace the
    // first.
    LIBELLETVA = lookup("ID_CODE_TVA", "", "CODE_TVA", "ID_TVA", "LIBELLES");
    LIBELLETVA->setObjectName("LIBELLETVA");
    m_boxes.insert("ID_FAMILLE", FAMILLE);
    m_boxes.insert("ID_UNITE", UNITE);
    m_boxes.insert("ID_MARQUE", marque);
    m_boxes.insert("ID_CODE_TVA", CODETVA);
    text("TAUX_TVA", "TVA");
    text("AUTRE_TAXE", "Autre taxe");
    text("DERNIER_P_ACHAT", "Dern Prix d'achat");
    text("STOCK_MIN", "Stock d'alerte");
    text("CONDITIONNEMENT", "Conditionnement");
    text("PALETTES", "Palettes");
    text("POIDS", "Poids");
    text("CBM", "C.B.M.");
    text("VOLUME", "Volume");
    text("ALCOOL", "Alcool");
    text("QTE_RECETTE", "Qte par recette");
    text("CHARGE_U_PROD", "Charge U Prod");
    cxDBMemo1 = m_binder->memo("DESIGNATION_AR", this);
    cxDBMemo1->setObjectName("cxDBMemo1");
    cxDBMemo1->setLayoutDirection(Qt::RightToLeft);
    cxDBMemo1->setMaximumHeight(48);
    m_boxes.insert("DESIGNATION_AR", cxDBMemo1);
    right->addWidget(cxDBMemo1);

    auto* groups = new QGridLayout;
    right->addLayout(groups);
    // Price levels: rate, margin and price of the retail and wholesale levels, minimum price.
    auto* prices = new QGroupBox(QStringLiteral("Prix de vente"), this);
    auto* pg = new QGridLayout(prices);
    pg->addWidget(new QLabel(QStringLiteral("Taux"), prices), 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Marge"), prices), 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("Prix"), prices), 0, 3);
    // `level` is both the grid row and the digit in the column names: level 2, Gros, puts TAUX_M2,
    // MARGE2 and PRIX_V2 in row 2, columns 1 to 3. Renumbering the rows would bind the boxes to
    // other columns.
    int level = 1;
    for (const char* caption : {"Detail", "Gros"}) {
        pg->addWidget(new QLabel(QLatin1String(caption), prices), level, 0);
        int c = 1;
        for (const QString& column :
             {QStringLiteral("TAUX_M%1").arg(level), QStringLiteral("MARGE%1").arg(level),
              QStringLiteral("PRIX_V%1").arg(level)}) {
            DbLineEdit* e = m_binder->lineEdit(column, prices);
            m_boxes.insert(column, e);
            pg->addWidget(e, level, c++);
        }
        ++level;
    }
    pg->addWidget(new QLabel(QStringLiteral("Prix Vente Min"), prices), 3, 0);
    DbLineEdit* minimum = m_binder->lineEdit("PRIX_V3", prices);
    m_boxes.insert("PRIX_V3", minimum);
    // Row 3 has a price only, so the box goes under the other prices in column 3.
    pg->addWidget(minimum, 3, 3);
    groups->addWidget(prices, 0, 0);

    auto* accounts = new QGroupBox(QStringLiteral("Comptes comptable"), this);
    auto* ag = new QGridLayout(accounts);
    int account = 0;
    for (auto [column, caption] : {std::pair{"CPTE_ACHAT", "Achats"}, std::pair{"CPTE_STOCK", "Stock"},
                                   std::pair{"CPTE_CONSOM", "Consom"}, std::pair{"CPTE_VENTE", "Vente"}}) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), accounts);
        m_boxes.insert(QLatin1String(column), e);
        // Two accounts a row, each with a caption and a box: the third, index 2, goes to row 1,
        // columns 0 and 1.
        ag->addWidget(new QLabel(QLatin1String(caption), accounts), account / 2, (account % 2) * 2);
        ag->addWidget(e, account / 2, (account % 2) * 2 + 1);
        ++account;
    }
    groups->addWidget(accounts, 0, 1);

    auto* fiscal = new QGroupBox(QStringLiteral("Infos Fiscales"), this);
    auto* fg = new QHBoxLayout(fiscal);
    for (auto [column, caption] : {std::pair{"P_U_F", "PRIX UNITAIRE"}, std::pair{"TX_TVA_F", "TAUX TVA"}}) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), fiscal);
        m_boxes.insert(QLatin1String(column), e);
        fg->addWidget(new QLabel(QLatin1String(caption), fiscal));
        fg->addWidget(e);
    }
    auto* rotations = new QGroupBox(QString::fromUtf8("Paramètres rotations"), this);
    auto* rg = new QHBoxLayout(rotations);
    for (auto [column, caption] : {std::pair{"MIN_ROT_CREANCES", "Min"}, std::pair{"MID_ROT_CREANCES", "Moy"},
                                   std::pair{"MAX_ROT_CREANCES", "Max"}}) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), rotations);
        m_boxes.insert(QLatin1String(column), e);
        rg->addWidget(new QLabel(QLatin1String(caption), rotations));
        rg->addWidget(e);
    }
    groups->addWidget(fiscal, 1, 0);
    groups->addWidget(rotations, 1, 1);

    // Each number is the value for MATIERE and the key by which button() finds the choice below.
    // The order of the list only sets the place on screen, so Emballages, with 5, comes third.
    const QList<QPair<QString, QVariant>> kinds{{"Prestation", 1},     {QString::fromUtf8("Matières"), 2},
                                                {"Emballages", 5},     {"Marchandises", 3},
                                                {"Porduits Finis", 4}, {"Semi Finis", 6}};
    typeProduit = m_binder->radioGroup("MATIERE", QStringLiteral("Type de produit"), kinds, this);
    // Its six choices in three columns rather than one tall column.
    delete typeProduit->layout();
    auto* kindGrid = new QGridLayout(typeProduit);
    for (int k = 0; k < kinds.size(); ++k)
        kindGrid->addWidget(typeProduit->button(kinds[k].second), k / 3, k % 3);
    m_boxes.insert("MATIERE", typeProduit);
    auto* flags = new QGridLayout;
    int flag = 0;
    for (auto [column, caption] :
         {std::pair{"GESTION_STOCK", "Gestion de Stock"}, std::pair{"IMPORTATION", "Importation"},
          std::pair{"STATISTIQUE", "Statistique"}, std::pair{"PROD_POIDS", "Production par poids"}}) {
        DbCheckBox* b = m_binder->checkBox(QLatin1String(column), QString::fromUtf8(caption), 1, 0, this);
        m_boxes.insert(QLatin1String(column), b);
        flags->addWidget(b, flag / 2, flag % 2);
        ++flag;
    }
    prix_vente_sur_achat = m_binder->checkBox(
        "PEREMPTION", QString::fromUtf8("Prix de vente saisie sur factures d'achats"), 1, 0, this);
    prix_vente_sur_achat->setObjectName("prix_vente_sur_achat");
    // Hidden until FormShow has read the company's setting.
    prix_vente_sur_achat->hide();
    m_boxes.insert("PEREMPTION", prix_vente_sur_achat);
    // The four flags above fill rows 0 and 1, two to a row; this one spans both columns of row 2.
    flags->addWidget(prix_vente_sur_achat, 2, 0, 1, 2);
    groups->addWidget(typeProduit, 2, 0);
    groups->addLayout(flags, 2, 1);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    AJOUTER = makeButton(this, QStringLiteral("Ajouter"), "AJOUTER");
    MODIFIER = makeButton(this, QStringLiteral("Modifier"), "MODIFIER");
    SUPPRIMER = makeButton(this, QStringLiteral("Supprimer"), "SUPPRIMER");
    valider = makeButton(this, QStringLiteral("Valider"), "valider");
    annuler = makeButton(this, QStringLiteral("Annuler"), "annuler");
    BitBtn1 = makeButton(this, QStringLiteral("Appliquer compte pour tous articles"), "BitBtn1");
    imp_barecode = makeButton(this, QStringLiteral("|||"), "imp_barecode");
    fermer = makeButton(this, QStringLiteral("Fermer"), "fermer");
    for (QPushButton* b : {AJOUTER, MODIFIER, SUPPRIMER, valider, annuler, BitBtn1, imp_barecode, fermer})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    popup = new QMenu(this);
    popup->addAction(QStringLiteral("Exporter vers Excel"), this, &TARTICLES::ExporterversExcel1Click);
    m_importAction = popup->addAction(QStringLiteral("Importer depuis un autre dossier"), this,
                                      &TARTICLES::Importerdepuisunautredossier1Click);
    // Stays disabled until setOtherCompanyChooser supplies a way to choose the company.
    m_importAction->setEnabled(false);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the grid's viewport coordinates, while a menu opens at screen
    // coordinates.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->popup(cxGrid1->viewport()->mapToGlobal(at)); });

    // The returned function outlives the constructor, hence the captures by copy. The sub-list
    // gets the user's rights on that list, not those on the articles.
    auto openList = [this](int screen, auto make) {
        return [this, screen, make] {
            auto list = make(rightsFor(screen));
            list->openForAdding();
            // Checked when the box is used, because keepApartFromDocument() can only be called
            // once this screen is built. A list opened from here must then stay out of the
            // document's transaction as well.
            if (m_saves.keptApart())
                list->keepApartFromDocument();
            showModal(*list);
            return true;
        };
    };
    FAMILLE->setPicker(openList(screens::Familles, [this](Rights r) {
        return std::make_unique<TFAMILLES_ARTICLES>(m_dm, m_ui, r, this);
    }));
    UNITE->setPicker(openList(screens::Unites,
                              [this](Rights r) { return std::make_unique<TUNITES_M>(m_dm, m_ui, r, this); }));
    marque->setPicker(openList(screens::Marques,
                               [this](Rights r) { return std::make_unique<TMARQUES>(m_dm, m_ui, r, this); }));
    // Leaving the family box (or the VAT-code box, which shares its handler) may carry a changed
    // family to the documents' lines.
    FAMILLE->installEventFilter(this);
    CODETVA->installEventFilter(this);

    connect(AJOUTER, &QPushButton::clicked, this, &TARTICLES::AJOUTERClick);
    connect(MODIFIER, &QPushButton::clicked, this, &TARTICLES::MODIFIERClick);
    connect(SUPPRIMER, &QPushButton::clicked, this, &TARTICLES::SUPPRIMERClick);
    connect(valider, &QPushButton::clicked, this, &TARTICLES::validerClick);
    connect(annuler, &QPushButton::clicked, this, &TARTICLES::annulerClick);
    connect(fermer, &QPushButton::clicked, this, &TARTICLES::fermerClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TARTICLES::BitBtn1Click);
    connect(imp_barecode, &QPushButton::clicked, this, &TARTICLES::imp_barecodeClick);
    resize(1200, 700);
}

// The dataset belongs to the data module and outlives this screen, so the filter must not stay on
// it.
TARTICLES::~TARTICLES()
{
    filterRow->clear();
    // Back on the session's transaction while the boxes bound to the dataset still stand.
    m_saves.release();
}

// Accepts the column name in any case and returns null for a column that has no registered box.
QWidget* TARTICLES::box(const QString& column) const
{
    return m_boxes.value(column.toUpper());
}

data::Dataset& TARTICLES::articles() const
{
    return m_dm.ARTICLES();
}

// A dataset that is not open counts as empty, so the slots can test this before they touch a row.
bool TARTICLES::listEmpty() const
{
    return !articles().isActive() || articles().isEmpty();
}

void TARTICLES::focusRef()
{
    if (QWidget* w = box("REF"))
        w->setFocus();
}

// The focus change is only observed: the event still goes on to the base class, so the boxes
// behave as usual.
bool TARTICLES::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == FAMILLE || watched == CODETVA))
        FAMILLEExit();
    return Screen::eventFilter(watched, e);
}

// Applies the rights to the buttons and the boxes, and opens the articles if the caller has not
// done so.
void TARTICLES::FormShow()
{
    AJOUTER->setEnabled(m_rights.ajouter);
    MODIFIER->setEnabled(m_rights.modifier);
    SUPPRIMER->setEnabled(m_rights.supprimer);
    valider->setEnabled(m_rights.canWrite());
    annuler->setEnabled(m_rights.canWrite());
    m_binder->setReadOnly(!m_rights.canWrite());
    // The purchase-price box serves the costing mode that enters sale prices on purchases.
    const data::Dataset& company = m_dm.DOSSIERS();
    // The tests go from the dataset to the row to the column, and each protects the next: the
    // value is read only if the company dataset is open, has a current row and has the column. If
    // one of them fails, the box stays hidden.
    const bool pricesOnPurchases = company.isActive() && company.recNo() >= 0 &&
                                   company.findField("TAUX_IFU") && company.field("TAUX_IFU").asInt() == 2;
    prix_vente_sur_achat->setVisible(pricesOnPurchases);
    if (!articles().isActive())
        guarded([this] { articles().open(); });
}

// The boxes are flushed first, so that text still being typed goes to the row it belongs to and
// not to the new one. If either step fails, the focus does not move.
void TARTICLES::AJOUTERClick()
{
    if (guarded([this] {
            m_binder->flush();
            appendArticle(m_dm, m_settingsFolder);
        }))
        focusRef();
}

// Opens the current row for editing, then reloads the boxes from it. With no article there is
// nothing to edit and the click does nothing.
void TARTICLES::MODIFIERClick()
{
    if (listEmpty())
        return;
    if (guarded([this] {
            makeAllColumnsWritable(articles());
            articles().edit();
        })) {
        m_binder->reload();
        focusRef();
    }
}

// Both steps report failure by throwing, so this is called inside guarded(); a refused post never
// reaches the commit.
void TARTICLES::saveAndCommit()
{
    articles().post();
    commitOwn();
}

void TARTICLES::validerClick()
{
    // guarded() also succeeds when the action returns early because nothing was being edited. The
    // flag keeps the status bar from announcing a save that did not take place.
    bool saved = false;
    if (guarded([this, &saved] {
            // Must come before the isEditing() test, as text still in a box may be the only
            // change.
            m_binder->flush();
            if (!articles().isEditing())
                return;
            saveAndCommit();
            saved = true;
            makeAllColumnsWritable(articles());
            m_binder->reload();
        }) &&
        saved)
        m_ui.status(QString::fromUtf8(kArticleSaved));
}

// Drops the unsaved row first, then gives up what the list has already written but not committed.
// fermerClick uses it too, when the user declines to save.
void TARTICLES::annulerClick()
{
    articles().cancel();
    guarded([this] { giveUpOwn(); });
}

// Closes only when nothing typed is left undecided. A failed flush or a failed save keeps the
// screen open; answering no to the question cancels the edit and closes.
void TARTICLES::fermerClick()
{
    if (!guarded([this] { m_binder->flush(); }))
        return;
    if (articles().isEditing()) {
        if (m_ui.confirm(QString::fromUtf8(kSavePending))) {
            if (!guarded([this] { saveAndCommit(); }))
                return;
            m_ui.status(QString::fromUtf8(kArticleSaved));
        } else {
            annulerClick();
        }
    }
    accept();
}

// Discards without asking, unlike fermerClick, and ends with reject() so that the caller can tell
// the two apart.
void TARTICLES::escapePressed()
{
    articles().cancel();
    guarded([this] { giveUpOwn(); });
    reject();
}

void TARTICLES::SUPPRIMERClick()
{
    if (listEmpty() || !m_ui.confirm(QString::fromUtf8(kConfirmDeletion)))
        return;
    // The commit follows the deletion at once, so a later "Annuler" cannot bring the article back.
    // The list is read again only after that.
    guarded([this] {
        articles().remove();
        commitOwn();
        articles().reopen();
    });
}

// Copies the four accounts of the current article to all articles, without asking first.
void TARTICLES::BitBtn1Click()
{
    guarded([this] {
        m_binder->flush();
        data::Dataset& a = articles();
        // A pending edit is saved and committed first, so the accounts just typed are the ones
        // applied. That save stands even if the update after it fails.
        if (a.isEditing())
            saveAndCommit();
        // Without a current row there are no accounts to copy.
        if (a.recNo() < 0)
            return;
        // The accounts are passed by position: purchases, stock, consumption, sales.
        applyAccountsToAllArticles(listTransaction(),
                                   {a.field("CPTE_ACHAT").asString(), a.field("CPTE_STOCK").asString(),
                                    a.field("CPTE_CONSOM").asString(), a.field("CPTE_VENTE").asString()});
        commitOwn();
        // The update went straight to the database, so the dataset has to be read again to show
        // it.
        a.reopen();
    });
}

// Called when the focus leaves the family or VAT-code box, so it must stay quiet unless the family
// really changed on the row being edited. Refusing the question leaves the article's new family in
// place and only spares the document lines.
void TARTICLES::FAMILLEExit()
{
    if (!familyChangedOnEdit(articles()))
        return;
    if (!m_ui.confirm(QString::fromUtf8(kAskFamilyOnLines)))
        return;
    guarded([this] {
        // Not committed here: the moved lines wait in the list's transaction, together with the
        // article, for the save or the give-up.
        moveArticleLinesToFamily(listTransaction(), articles().field("ID_ART").value(),
                                 articles().field("ID_FAMILLE").value());
    });
}

void TARTICLES::FAMILLEKeyPress()
{
    FAMILLE->pick();
}

void TARTICLES::UNITEKeyPress()
{
    UNITE->pick();
}

void TARTICLES::marqueKeyPress()
{
    marque->pick();
}

// An article without a barcode gets a message instead of a label. If no layout printer has been
// set, the click does nothing.
void TARTICLES::imp_barecodeClick()
{
    if (listEmpty())
        return;
    if (articles().field("BAR_CODE").asString().isEmpty()) {
        m_ui.inform(QString::fromUtf8(kBarcodeEmpty));
        return;
    }
    if (layoutPrinter())
        guarded([this] { layoutPrinter()(QStringLiteral("CODE_BARE")); });
}

// Only asks for the path; exportTo does the work and can be called without a dialog. The default
// suffix completes a name typed without one: "articles" becomes "articles.xlsx".
void TARTICLES::ExporterversExcel1Click()
{
    QFileDialog dialog(this, QStringLiteral("Exporter vers Excel"), fileDialogFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportTo(dialog.selectedFiles().first());
}

void TARTICLES::exportTo(const QString& path)
{
    if (guarded([&] {
            // A local object passed by address, so it has to live until the export call returns.
            excel::SystemDesktopOpener opener;
            ExportQueryToExcel(articles(), path, nullptr, &opener);
        }))
        m_ui.status(widgets::exportWrittenText(path));
}

void TARTICLES::setOtherCompanyChooser(OtherCompanyChooser choose)
{
    m_chooseOtherCompany = std::move(choose);
    // Tests the member, because the parameter has just been moved from. Passing an empty chooser
    // disables the entry again.
    m_importAction->setEnabled(bool(m_chooseOtherCompany));
}

// The copy is given the list's transaction, so it follows the same separation from a document as
// the list's other writes. The articles are read again only when the run reports true.
void TARTICLES::Importerdepuisunautredossier1Click()
{
    if (runCompanyCopy(*this, listTransaction(), m_chooseOtherCompany, CopyKind::Articles, 0))
        dm().ARTICLES().reopen();
}

// Meant to be called before the user saves anything: from then on the writes made through
// listTransaction() and the commits go where `m_saves` directs them.
void TARTICLES::keepApartFromDocument()
{
    m_saves.keepApartFromDocument();
}

// Direct updates must use this transaction and not pick the session's themselves, or commitOwn()
// and giveUpOwn() would not cover them.
db::Transaction& TARTICLES::listTransaction()
{
    return m_saves.transaction();
}

void TARTICLES::commitOwn()
{
    m_saves.commit();
}

void TARTICLES::giveUpOwn()
{
    m_saves.giveUp();
}

} // namespace vorta::masterdata::ui
