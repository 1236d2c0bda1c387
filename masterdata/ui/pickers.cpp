/*
 * Opens the master-data lists on behalf of another screen. A picker checks the rights, prepares
 * the shared datasets, builds the screen, runs it modally and returns true once it has been shown;
 * the caller then reads the choice from the dataset's current row. `giveMasterDataScreens` stores
 * these functions as lambdas in a ScreenContext, and `pickerContext` turns that context into the
 * one the pickers take. Nothing here closes the datasets again after the screen, so they stay open
 * for the caller.
 */
#include "masterdata/ui/pickers.h"
#include "masterdata/rights.h"

#include "core/dm/tdm.h"
#include "masterdata/third_parties.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/camions.h"
#include "masterdata/ui/chauffeurs.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/comptes.h"
#include "masterdata/ui/destination.h"
#include "masterdata/ui/devises.h"
#include "masterdata/ui/familles_articles.h"
#include "masterdata/ui/magazins.h"
#include "masterdata/ui/marques.h"
#include "masterdata/ui/mde_rgt.h"
#include "masterdata/ui/num_series.h"
#include "masterdata/ui/type_autres_mouvements.h"
#include "masterdata/ui/unites_m.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace vorta::masterdata::ui {

using widgets::Screen;

namespace {

// The context's own lookup wins. Without one the rights are read through the data module, so
// `c.dm` must be set.
Rights rightsOfScreen(const PickerContext& c, int screen)
{
    return c.rights ? c.rights(screen) : rightsOf(*c.dm, screen);
}

// Sets the modal runner and the rights lookup before the screen is shown, so that it has both
// while it runs.
int run(const PickerContext& c, Screen& screen)
{
    screen.setModalRunner(c.run);
    screen.setRightsLookup(c.rights);
    return c.run ? c.run(screen) : screen.exec();
}

// True means stop: the user has already been told why. Only `ouvrir` counts here; the other flags
// go on to the screen, which applies them itself.
bool refused(const PickerContext& c, const Rights& r)
{
    if (r.ouvrir)
        return false;
    c.ui->warn(QString::fromUtf8(kNoRightsMessage));
    return true;
}

} // namespace

// A mode other than `kCustomers` is taken as suppliers: rights, parameter, tag and caption all
// follow from that one test.
bool pickThirdParty(const PickerContext& c, int mode)
{
    const bool customers = mode == kCustomers;
    const Rights r = rightsOfScreen(c, customers ? screens::Clients : screens::Fournisseurs);
    if (refused(c, r))
        return false;
    data::Dataset& clients = c.dm->CLIENTS();
    // CLIENTS serves both kinds and may still be open on the other one, so it is closed, given its
    // parameter and reopened: C = 1 for customers, 0 for suppliers. The caller's current row in
    // CLIENTS is lost by this.
    clients.close();
    clients.setParam("C", customers ? 1 : 0);
    clients.open();
    clients.first();
    TCLIENTS screen(*c.dm, *c.ui, r, c.parent);
    screen.setTag(customers ? kCustomers : kSuppliers);
    screen.Label1->setText(customers ? QStringLiteral("Liste des clients")
                                     : QStringLiteral("Liste des fournisseur"));
    screen.btn_catalogue->setVisible(customers);
    screen.setRegisterClient(c.registerClient);
    screen.setCompany(c.company);
    // Must come before `run`, so that the saves of the list are already separate from the document
    // when the user makes the first edit.
    screen.keepApartFromDocument();
    run(c, screen);
    // Says that the list was shown, not that a row was chosen: the modal result is not passed on.
    return true;
}

bool pickArticle(const PickerContext& c)
{
    // The rights come first, so that a refusal leaves the datasets as they were.
    const Rights r = rightsOfScreen(c, screens::Articles);
    if (refused(c, r))
        return false;
    // The article form's boxes pick from these.
    for (const char* name : {"CODE_TVA", "MARQUES", "UNITES", "FAMILLES_ARTICLES", "EMPLACEMENTS"})
        if (!c.dm->ds(QLatin1String(name)).isActive())
            c.dm->ds(QLatin1String(name)).open();
    data::Dataset& articles = c.dm->ARTICLES();
    if (!articles.isActive())
        articles.open();
    articles.first();
    TARTICLES screen(*c.dm, *c.ui, r, c.parent);
    screen.setProductSettingsFolder(c.programFolder);
    screen.keepApartFromDocument();
    run(c, screen);
    return true;
}

namespace {
// Declared ahead of its body because the public `pickReference` is defined before it.
bool pickReferenceOn(const PickerContext& c, ReferenceList list, const QString& column);
}

bool pickReference(const PickerContext& c, ReferenceList list)
{
    // The empty column asks for a start on a new row.
    return pickReferenceOn(c, list, {});
}

namespace {
// `column`: the list opens on its rows with the cursor in that column, instead of on a new row.
bool pickReferenceOn(const PickerContext& c, ReferenceList list, const QString& column)
{
    // The first switch only names the dataset and the rights screen, so that a refusal comes
    // before a dataset is opened or a screen built. The second switch builds the screen.
    struct Entry
    {
        const char* dataset;
        int screen; // 0: no rights of its own
    };
    // A new ReferenceList value needs a case in both switches. Left out of the first, it would
    // skip the rights check and have a null dataset name; left out of the second, `screen` would
    // be empty when `run` dereferences it.
    Entry e{};
    switch (list) {
    case ReferenceList::Magazins:
        e = {"MAGAZINS", screens::Magazins};
        break;
    case ReferenceList::Camions:
        e = {"CAMIONS", 0};
        break;
    case ReferenceList::Chauffeurs:
        e = {"CHAUFFEURS", 0};
        break;
    case ReferenceList::Destination:
        e = {"DESTINATION", 0};
        break;
    case ReferenceList::Devises:
        e = {"DEVISES", screens::Devises};
        break;
    case ReferenceList::Unites:
        e = {"UNITES", screens::Unites};
        break;
    case ReferenceList::Familles:
        e = {"FAMILLES_ARTICLES", screens::Familles};
        break;
    case ReferenceList::Marques:
        e = {"MARQUES", screens::Marques};
        break;
    case ReferenceList::Comptes:
        e = {"COMPTES", screens::Comptes};
        break;
    case ReferenceList::ModesReglement:
        e = {"REGLEMENTS", screens::ModesReglement};
        break;
    }
    // A list reached by "+" is the list of its menu, under the same rights: refused without OUVRIR,
    // its buttons and cells by the other flags.
    const Rights r = e.screen ? rightsOfScreen(c, e.screen) : Rights::all();
    // Trucks, drivers and destinations have screen 0: no check is made and they get
    // `Rights::all()`.
    if (e.screen && refused(c, r))
        return false;
    data::Dataset& ds = c.dm->ds(QLatin1String(e.dataset));
    // A dataset already open is used as it stands, without being read again.
    if (!ds.isActive())
        ds.open();
    std::unique_ptr<Screen> screen;
    switch (list) {
    case ReferenceList::Magazins:
        c.dm->ds("COMMUNES").open();
        screen = std::make_unique<TMAGAZINS>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Camions:
        // If CLIENTS is open already, the caller may be working on it, so neither its parameter
        // nor its rows are touched. Otherwise it is opened with C = 0, the value `pickThirdParty`
        // uses for suppliers.
        if (!c.dm->CLIENTS().isActive()) {
            c.dm->CLIENTS().setParam("C", 0);
            c.dm->CLIENTS().open();
        }
        screen = std::make_unique<TCAMIONS>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Chauffeurs:
        screen = std::make_unique<TCHAUFFEURS>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Destination:
        screen = std::make_unique<TDESTINATION>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Devises:
        screen = std::make_unique<TDEVISES>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Unites:
        screen = std::make_unique<TUNITES_M>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Familles:
        screen = std::make_unique<TFAMILLES_ARTICLES>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Marques:
        screen = std::make_unique<TMARQUES>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::Comptes:
        screen = std::make_unique<TCOMPTES>(*c.dm, *c.ui, r, c.parent);
        break;
    case ReferenceList::ModesReglement:
        // The account column of TMDE_RGT finds its names in COMPTES, which therefore has to be
        // open before the screen is built.
        if (!c.dm->ds("COMPTES").isActive())
            c.dm->ds("COMPTES").open();
        screen = std::make_unique<TMDE_RGT>(*c.dm, *c.ui, r, c.parent);
        break;
    }
    // "+" asks for a new row: the list starts on one, ready to type. It saves apart from the document
    // beneath, whose pending lines are not the list's to publish or give up.
    if (auto* list = dynamic_cast<ReferenceListScreen*>(screen.get())) {
        // Set before the screen is shown: the new row is begun in `showEvent` and must already
        // fall under the list's own saves. Inside this block `list` is the screen and hides the
        // parameter of that name.
        list->keepApartFromDocument();
        if (column.isEmpty())
            list->openForAdding();
        else
            list->openOnColumn(column);
    }
    run(c, *screen);
    return true;
}
} // namespace

// Only builds the screen: the rights are taken as given, and opening the dataset and showing the
// window are left to the caller, who owns the result. The pointer is of the common base type
// because `keepApartFromDocument` is called on it.
std::unique_ptr<widgets::Screen> otherMovementKinds(const widgets::ScreenContext& s, bool entries,
                                                    Rights rights, QWidget* parent)
{
    std::unique_ptr<ReferenceListScreen> list;
    if (entries)
        list = std::make_unique<TTYPE_AUTRES_ENTREES>(*s.dm, *s.ui, rights, parent);
    else
        list = std::make_unique<TTYPE_AUTRES_SORTIES>(*s.dm, *s.ui, rights, parent);
    list->keepApartFromDocument();
    return list;
}

// The pointers are copied, not the objects behind them, so the data module, the user interaction
// and the register client must outlive the picker's run. `dm` and `ui` must not be null, since the
// pickers dereference them.
PickerContext pickerContext(const widgets::ScreenContext& s, QWidget* parent)
{
    PickerContext p;
    p.dm = s.dm;
    p.ui = s.ui;
    p.parent = parent;
    p.rights = s.rights;
    p.run = s.run;
    p.registerClient = s.registerClient;
    p.company = s.company;
    p.programFolder = s.programFolder;
    return p;
}

// The lambdas capture nothing and receive the context at each call. A copy of `c` with another
// data module, runner or set of rights therefore works with its own values, not with those in
// place here.
void giveMasterDataScreens(widgets::ScreenContext& c)
{
    using widgets::MasterList;
    c.pickList = [](const widgets::ScreenContext& s, MasterList list, QWidget* parent) {
        const PickerContext p = pickerContext(s, parent);
        switch (list) {
        case MasterList::Customers:
            return pickThirdParty(p, kCustomers);
        case MasterList::Suppliers:
            return pickThirdParty(p, kSuppliers);
        case MasterList::Depots:
            return pickReference(p, ReferenceList::Magazins);
        case MasterList::Trucks:
            return pickReference(p, ReferenceList::Camions);
        case MasterList::Drivers:
            return pickReference(p, ReferenceList::Chauffeurs);
        case MasterList::Destinations:
            return pickReference(p, ReferenceList::Destination);
        case MasterList::Articles:
            return pickArticle(p);
        case MasterList::Accounts:
            return pickReference(p, ReferenceList::Comptes);
        case MasterList::PaymentModes:
            return pickReference(p, ReferenceList::ModesReglement);
        // The columns the counter sale's messages ask for: "MAG VTE CPTE", "CAISSE", "REG V C".
        case MasterList::CounterDepots:
            // The three counter variants open on the existing rows, with the cursor in the named
            // column, because a flag is to be set on a row rather than a row added.
            return pickReferenceOn(p, ReferenceList::Magazins, QStringLiteral("VAC"));
        case MasterList::CounterAccounts:
            return pickReferenceOn(p, ReferenceList::Comptes, QStringLiteral("REG_V_C"));
        case MasterList::CounterPaymentModes:
            return pickReferenceOn(p, ReferenceList::ModesReglement, QStringLiteral("REG_V_C"));
        }
        // Reached only by a value outside the cases above; to the caller it looks like a refusal.
        return false;
    };
    // Returned unshown and without a rights check: the caller passes the rights and runs the form.
    c.newArticleForm = [](const widgets::ScreenContext& s, Rights rights,
                          QWidget* parent) -> std::unique_ptr<widgets::Screen> {
        return std::make_unique<TAJOUT_ARTICLE>(*s.dm, *s.ui, rights, parent);
    };
    // Opens no dataset: ALL_SERIES and NUM_SERIES must be prepared by the caller, with the tag of
    // NUM_SERIES at 1 or 2, before the screen is used.
    c.serialNumbersScreen = [](const widgets::ScreenContext& s, Rights rights,
                               QWidget* parent) -> std::unique_ptr<widgets::Screen> {
        return std::make_unique<TNUM_SERIES>(*s.dm, *s.ui, rights, parent);
    };
}

} // namespace vorta::masterdata::ui
