/*
 * Builds the menu bar's tree once as nested nodes, and works out from fixed name lists which nodes
 * to hide or disable with and without an open company file. buildTree puts the tree together from
 * small helpers and makes the names unique; mainMenuTree keeps the result for the whole run, and
 * the two lookup functions hand out pointers into it. The state functions do not read the tree:
 * they return sets of names, so the strings in their lists must match the node names letter for
 * letter. withAccelerators works on captions alone and shares no state with the rest.
 */
#include "app/main_menu.h"

#include "app/company_session.h"

#include <functional>

namespace vorta {

namespace {

// The name comes from the command, not from the caption: "Produits1Click" gives the node name
// "Produits1". A command without the "Click" ending would serve unchanged as its own name.
// Changing a command therefore also renames its node, and the hide and disable lists that use the
// old name must follow.
MenuNode item(const char* caption, const char* command)
{
    QString cmd = QString::fromUtf8(command);
    QString name = cmd;
    if (name.endsWith(QStringLiteral("Click")))
        name.chop(5);
    // The literals are read as UTF-8 because captions carry accents; a Latin-1 conversion would
    // garble "Unités de mesure".
    return MenuNode{name, QString::fromUtf8(caption), cmd, false, {}};
}

// Takes the node by value, so the flag is set on a copy and the call can be wrapped around item()
// inside an initializer list. For a submenu, sub() has a parameter that sets the same flag.
MenuNode hidden(MenuNode node)
{
    node.hiddenAtStart = true;
    return node;
}

// The command stays empty, which tells a submenu from an item. The flag covers this node only; the
// children keep their own flags.
MenuNode sub(const char* name, const char* caption, std::vector<MenuNode> items, bool hiddenAtStart = false)
{
    return MenuNode{QString::fromUtf8(name), QString::fromUtf8(caption), {}, hiddenAtStart, std::move(items)};
}

// "Tous les dépôts" / "Par dépôt" pairs of the accounting exports.
MenuNode depotPair(const char* name, const char* caption, const char* all, const char* byDepot)
{
    // The two captions are the same for each pair, so only the commands tell the entries apart:
    // the submenu Parfacture, for example, gets the items Parfacture1 and Pardpt2.
    return sub(name, caption, {item("Tous les dépôts", all), item("Par dépôt", byDepot)});
}

// The order of the push_back calls is the order of the top menus, and the order inside each list
// is the order of its entries. Node names are keys, odd spelling included: a caption can be
// reworded freely, but a name has to change together with the lists further down that use it.
std::vector<MenuNode> buildTree()
{
    std::vector<MenuNode> tree;
    // This menu and Outils2 are the two top menus that are not hidden at the start. Inside it,
    // Paremtres1 and Fermer1 wait for a company: noCompanyMenuState hides them, while
    // companyMenuState leaves them out of its hidden set and hides Quitter1 and Dossiers1 instead.
    tree.push_back(
        sub("Fichiers1", "Fichiers",
            {item("Dossiers", "Dossiers1Click"), item("Utilisateurs", "Utilisateurs1Click"),
             item("Changer mot de passe", "cH1Click"), hidden(item("Paremètres", "Paremtres1Click")),
             item("Quitter", "Quitter1Click"), hidden(item("Fermer", "Fermer1Click"))}));
    // Name and caption can differ: "Monnaies" is the node Devises1 and "Marques" is Marges1. Look
    // a node up by its command without "Click", not by what the user reads.
    tree.push_back(sub(
        "Tables1", "Tables",
        {item("Produits", "Produits1Click"), item("Clients", "Clients1Click"),
         item("Fournisseurs", "Fournisseurs1Click"), item("Qualités", "Qualits1Click"),
         item("Modes de règlement", "Modesderglement1Click"), item("Unités de mesure", "Unitsdemesure1Click"),
         item("Familles de produits", "Famillesdeproduits1Click"), item("Emplacements", "Emplacements1Click"),
         item("Monnaies", "Devises1Click"), item("Marques", "Marges1Click"), item("Dépôts", "Dpts1Click"),
         item("Comptes de trésoreire", "Comptes1Click"), item("Liste des prix", "Listedesprix1Click"),
         item("Code T.L.S.", "CodeTLS1Click"), item("Code T.V.A.", "AUXTVA1Click"),
         item("Liste des communes", "Listedescommunes1Click")},
        true));
    // The submenu names of the depot pairs have no final digit: Exportercrituresachatslocaux holds
    // the item Exportercrituresachatslocaux1. With equal names the uniqueness pass would rename
    // the item, since a parent is visited before its children.
    tree.push_back(sub(
        "Achats1", "Achats",
        {item("Bons de commandes", "Bonsdecommandes1Click"),
         item("Services et prestations", "Servicesetprestations1Click"), item("Locaux", "Locales1Click"),
         item("Importations", "Imoprtation1Click"), item("Avoirs achats", "Avoirsachats1Click"),
         item("Achat et Vente direct", "AchatetVentedirect1Click"),
         item("Exporter écritures prestations et services", "Exportercrituresprestationsetservices1Click"),
         item("Exporter écritures des factures jointes sur achats", "N221211Click"),
         depotPair("Exportercrituresachatslocaux", "Exporter écritures achats locaux",
                   "Exportercrituresachatslocaux1Click", "Pardpt5Click"),
         depotPair("Exporterentresenstock", "Exporter entrées en stock", "Exporterentresenstock1Click",
                   "Pardpt6Click")},
        true));
    // Submenus nest two deep under this menu: ExoptrerEcrituresConsomations holds Parfacture,
    // which holds the items. The recursive walks below take any depth.
    tree.push_back(sub(
        "vEN1", "Ventes",
        {item("Bon de commande", "Bondecommande1Click"), item("Factures de ventes", "Facruresdeventes1Click"),
         item("Factures d'avoir", "Avoirvente1Click"), item("Bons de livraison", "Bonsdelivraison1Click"),
         item("Bons de retour", "Bonderetour1Click"), item("Bons d'enlevement", "Bonsdenlevements1Click"),
         item("Factures Proforma", "Proformas1Click"), item("Ventes au comptoire", "icketsdecaisse1Click"),
         item("Factures de cessions", "Facturesdecessions1Click"),
         sub("VentesLots1", "Ventes par lots",
             {item("Factures de ventes", "FacturesdeventesLot1Click"),
              item("Bons de livraisons", "BonsdelivraisonsLot1Click")}),
         depotPair("ExoptrerEcrituresVentes", "Exoptrer Ecritures Ventes", "ExoptrerEcrituresVentes1Click",
                   "Pardpt1Click"),
         sub("ExoptrerEcrituresConsomations", "Exoptrer Ecritures Consomations",
             {depotPair("Parfacture", "Par facture", "Parfacture1Click", "Pardpt2Click"),
              depotPair("Mensuel", "Mensuel", "Mensuel1Click", "Pardpt3Click"),
              depotPair("Annuel", "Annuel", "Annuel1Click", "Pardpt4Click")})},
        true));
    // Each entry here is hidden in its own right, besides the menu as a whole, so showing
    // Production1 alone is not enough. companyMenuState keeps out of its hidden set just the
    // entries that productionMenus returns for the company's type.
    tree.push_back(sub(
        "Production1", "Production",
        {sub("Bescuiterie1", "Bescuiterie",
             {item("Nomenclatures", "Nomenclatures1Click"),
              item("Fiche de production", "Fichedeproduction2Click")},
             true),
         sub("Transformation1", "Transformation",
             {item("Nomenclature", "Nomenclature1Click"), item("Fiches de production", "Production2Click")},
             true),
         sub("CoupeetTransfetExtraction1", "Coupe et Transf. et Extraction",
             {item("Taux d'extraction", "auxdextraction1Click"),
              item("Fiche de production", "Fichedeproduction1Click")},
             true),
         hidden(item("Montages", "Montages1Click")),
         sub("FabricationCarrelages1", "Fabrication Carrelages",
             {item("Personnel", "Personnel1Click"), item("Prèsse", "Presse1Click"),
              item("Ponçage", "Ponage1Click")},
             true),
         sub("Drives1", "Dérivées",
             {item("Nomenclature", "Nomenclature2Click"),
              item("Fiches de production", "Fichesdeproduction1Click")},
             true)},
        true));
    // The three entries marked hidden are named again in companyMenuState, so showing one of them
    // with a company open takes a change in both places.
    tree.push_back(sub("Transport2", "Transport",
                       {item("Destinations", "Destinations1Click"), item("Camions", "Camions1Click"),
                        item("Chauffeurs", "Chauffeurs1Click"),
                        hidden(item("Rénumérations chauffeurs", "Rnumrationschauffeurs1Click")),
                        hidden(item("Soldes des chauffeurs", "Soldesdeschauffeurs1Click")),
                        hidden(item("Etat Camions", "Etatscamions1Click")),
                        item("Etat des transport", "ETATDESTRANSPORTS1Click")},
                       true));
    // Virementdefonds1 and Virementdefonds2 share a caption but run different commands, one
    // directly in this menu and the other under the accounting entries. In the same way Recettes2
    // is a submenu and Recettes1 an item inside it.
    tree.push_back(sub(
        "Finances1", "Finances",
        {item("Etat des comptes", "Etatdescomptes1Click"), item("Imprimer un chèque", "Imprimerchque1Click"),
         item("Virement de fonds", "Virementdefonds1Click"),
         item("Règlements Clients", "ReglementsClients1Click"),
         item("Avoirs commercials Clients", "AvoirscommercialsClients1Click"),
         item("Etat des creances", "Etatdesreances1Click"),
         item("Règlements Fournisseurs", "RglementsFournisseurs1Click"),
         item("Avoirs commercials Fournisseurs", "AvoirscommercialsFournisseurs1Click"),
         item("Etat des dettes", "Etatdesdettes1Click"), item("Etat Créances dettes", "Creancesdettes1Click"),
         sub("Recettes2", "Recettes",
             {item("Familles de recettes", "Famillesderecettes1Click"),
              item("Notes d'encaissement", "Notesdencaissement1Click"), item("Recettes", "Recettes1Click")}),
         sub("Depenses2", "Dépenses",
             {item("Familles dépenses", "Famillesdepenses1Click"),
              item("Notes de depenses", "Notesdedepenses1Click"), item("Dépenses", "Depenses1Click")}),
         sub("Ecriturescomptables1", "Ecritures comptables",
             {item("Règlements Clients/Fournisseurs", "RglementsClients1Click"),
              item("Dépenses", "Dpenses1Click"), item("Virement de fonds", "Virementdefonds2Click")})},
        true));
    // Mind the digits when editing the hide lists: Inventaire1 is "Stock début d'exercice", while
    // Inventaire2 is the entry captioned "Inventaire". The stockMenusHidden switch hides both, but
    // of the two only Inventaire2 is disabled for users who are not super-administrators.
    tree.push_back(sub(
        "Stock1", "Stock",
        {item("Stock début d'exercice", "Inventaire1Click"),
         item("Natures bons d'entrées", "ypeautresentres1Click"),
         item("Bons d'entrees", "AutresEntres1Click"),
         item("Natures bons de sorties", "ypeautressorties1Click"),
         item("Bons de sorties", "Autressorties1Click"), item("Bons de transfert", "Bonsdetransfert1Click"),
         item("Stock d'alèrte", "Stockdalrte1Click"), item("Etat de stok", "Etatdestok1Click"),
         item("Etat de stok par dépôt", "Etatdestokpardpt1Click"),
         item("Etat des stocks négétifs", "Etatdesstocksngtifs1Click"),
         item("Balance des stocks", "Balancedesstocks1Click"),
         item("Balance des stock par dépot", "Balancedesstockpardpot1Click"),
         item("Consommation", "Consommation1Click"),
         item("Consommation par dépot", "Consommationpardpot1Click"),
         item("Variation mensuelle", "Variationmensuelle1Click"), item("Inventaire", "Inventaire2Click"),
         item("Inventaire par dépôt", "Inventairepardpt1Click")},
        true));
    // Only the last digit separates three levels here: SrieG501 is the top menu, SrieG502 the
    // submenu inside it and SrieG503 an item of that submenu. The company list names SrieG501,
    // which covers everything below it.
    tree.push_back(sub("SrieG501", "Série G50",
                       {item("Etat récupération T.V.A.", "EtatrcuprationTVA1Click"),
                        sub("SrieG502", "Série G 50",
                            {item("Série G 50 avec timbre", "SrieG503Click"),
                             item("Série G 50 sans timbre", "SrieG50sanstimbre1Click"),
                             item("Série G 50 uniquement timbre", "SrieG50uniquementtimbre1Click")}),
                        item("Liste des G50", "Liste1Click"), item("Série G50 A", "SrieG50A1Click"),
                        item("Etat des I.R.G.S.", "EtatdesIRGS1Click"),
                        // Shown as the menu has it; it runs nothing, so it stays disabled.
                        item("Vérifier Excel Recup T.V.A.", "VrifierExcelRecupTVA1Click")},
                       true));
    // Ventes2 and Achats2 are submenus of this menu; the top menus with the same captions are vEN1
    // and Achats1. companyMenuState hides Etats1 as a whole when the stock menus are withheld, so
    // a report added here goes away with it.
    tree.push_back(sub(
        "Etats1", "Etats",
        {item("Tableu de bord 01", "ableudebord011Click"), item("Tableau reacp.", "DASHBOARD1Click"),
         sub("Etat1041", "Etat 104",
             {item("Etat des ventes (Etat 104)", "EtatdesventesGros1Click"),
              item("Etat 104 par Dépôt", "Etat104parDpt1Click"),
              item("Etat 104 Gros", "Etatdesventesgros2Click"),
              item("Etat 104 Particulier", "Etatdesventesparticulier1Click")}),
         sub("Ventes2", "Ventes",
             {item("Balance des clients", "Balancedesclients1Click"),
              item("Etat des ventes par marques", "Etatdesventesparmarques1Click"),
              item("Etat des ventes par produit", "Etatdesventesparproduits1Click"),
              item("Etat des ventes par produit cumulé", "Etatdesventesparproduitcumul1Click"),
              item("Ventes par produits", "Ventesparproduits1Click"),
              item("Ventes Produits par dépôt", "Vente1Click"),
              sub("Ventesfamillesproduits2", "Ventes familles/produits",
                  {item("Ventes familles/produits", "Ventesfamillesproduits1Click"),
                   item("Ventes familles/produits dépôt", "Ventesfamillesproduitsdpt1Click")}),
              item("Ventes par familles", "Ventesfamilles1Click"),
              item("Recap. mensuel des ventes", "Recapmensueldesventes1Click"),
              item("Ventes par mode de règlement", "Ventesparmodederglement1Click"),
              item("ventes mensuelles par produit", "ventesmensuellesproduit1Click"),
              item("Ventes mensuels par mode de règlements", "Ventesmensuelsparmodederglements1Click"),
              item("Liste des sorties", "Listedessorties1Click"),
              item("Sorties clients produits", "Sortiesclientsproduits1Click"),
              item("Sorties clients produits valeurs", "Sortiesclientsproduitsvaleurs1Click"),
              item("Avoirs sur sorties", "Avoirssorties1Click"),
              item("Etat des ventes par clients / familles de produits",
                   "Etatdesventesparclientsfamillesdeproduits1Click"),
              sub("Sortiesclientsquantites2", "Sorties clients quantités",
                  {item("Sorties clients quantités", "Sortiesclientsquantites1Click"),
                   item("Sorties clients quantités par dépôt", "SortiesclientsquantitsPARD2PTS1Click")}),
              item("Etat des ventes en exonération", "Etat1Click"),
              item("D.C.P.", "DCP1Click")}),
         sub("Achats2", "Achats",
             {item("Etat des achats par produit", "Etatdesacharsparproduit1Click"),
              item("Balance des fournisseurs", "Balancedesfournisseurs1Click"),
              item("Achats locaux Fournisseurs/Articles", "AchatslocauxFournisseursArticles1Click"),
              item("Achats import. Fournisseurs/Articles", "AchatsimportFournisseursArticles1Click"),
              item("Liste des entrées importation", "Listedesentresimportation1Click"),
              item("Liste des entrées locales", "Listedesentreslocales1Click"),
              item("Avoirs sur entrées", "Avoirssurentres1Click"),
              item("liste des entrées production", "listedesentresproduction1Click")}),
         sub("Statistiques1", "Statistiques",
             {item("Ventes par wilaya", "Venn1Click"),
              item("Ventes produits / wilaya", "Ventesproduitswilaya1Click"),
              item("Clients par tranche CA", "ClientspartrancheCA1Click"), item("Rotation", "Rotation1Click"),
              item("Ventes Produits / Clients", "VentesProduitsClients1Click"),
              item("Etat des ventes clients/produits 01", "Etatdesventesclientsproduits1Click"),
              item("Etat des ventes clients/produits 02", "Etatdesventesclientsproduits2Click")}),
         item("Journal sortie alcool", "Journalsortiealcool1Click")},
        true));
    // "Verifier numero CNRC" stands here twice with one command, so the pass at the end keeps
    // VerifierNumeroCNRC1 for the first and names the second VerifierNumeroCNRC1_2. The two
    // "Parametres CNRC" entries run different commands and need no suffix.
    tree.push_back(
        sub("Outils1", "Outils",
            {item("Bulletins de pesées", "Bacule1Click"),
             item("Parametres CNRC", "CNRCParametres1Click"),
             item("Verifier numero CNRC", "VerifierNumeroCNRC1Click"),
             item("Valider Fichier N° R.C.", "vALIDER1Click"),
             item("Valider Fichier N.I.F.", "Valider2Click"),
             item("Liste des fraudeurs", "Listedesfraudeurs1Click"),
             item("Cloture partielle", "Cloturepartielle1Click"),
             item("Parametres CNRC", "ParametresCNRC1Click"),
             item("Verifier numero CNRC", "VerifierNumeroCNRC1Click"),
             item("Marges pour tous les articles", "Margespourtouslesarticles1Click"),
             item("Mise à ajour taux tva", "Miseajourtauxtva1Click"),
             item("Vérifier Numéro de série", "VrifierNumrodesrie1Click"),
             item("Recalculer les mouvements des stocks", "Recalculerlesmouvementsdesstocks1Click"),
             item("Recalculer PAMP et consommations", "RecalculerPAMP1Click"),
             item("Sauvegarder", "Sauvegarder1Click"),
             item("Restaurer", "Restaurer1Click"),
             item("Cloturer exercice", "Cloturerexercice1Click"),
             item("Journal d'audit...", "AuditLog1Click"),
             hidden(item("Exporter", "Exporter1Click")),
             hidden(item("Importer", "Import1Click")),
             item("Stock initial local (classeur)", "exeClick"),
             item("Stock initial importé (classeur)", "Button1Click")},
            true));
    // The consignment documents' menu is hidden from the start, and nothing shows it.
    tree.push_back(
        sub("Consignations2", "Consignations",
            {item("Consignations", "Consignations1Click"), item("Déconsignations", "Dconsignations1Click")},
            true));
    // Not hidden at the start, unlike Outils1: it offers backup and restore while no company is
    // open, through commands of its own. With a company open companyMenuState hides it, and
    // Outils1 brings Sauvegarder1 and Restaurer1.
    tree.push_back(sub("Outils2", "Outils",
                       {item("Sauvegarder", "Sauvegarder2Click"), item("Restaurer", "Restaurer2Click")}));

    // Two items may run one command, but every item needs a name of its own.
    QSet<QString> seen;
    // A plain auto lambda cannot call itself by name, hence std::function. `seen` lives outside
    // the recursion, so names become unique over the whole tree and not just within one menu.
    std::function<void(std::vector<MenuNode>&)> uniqueNames = [&](std::vector<MenuNode>& nodes) {
        for (MenuNode& n : nodes) {
            QString name = n.name;
            // Counts up until a free name turns up: a third "X" finds "X" and "X_2" taken and
            // becomes "X_3". The suffix goes on the original name each time, so suffixes do not
            // pile up.
            for (int i = 2; seen.contains(name); ++i)
                name = n.name + QStringLiteral("_") + QString::number(i);
            // The name is settled before the children are visited, and the first node to hold a
            // name keeps it without a suffix. A hide or disable list that uses the plain name
            // therefore means the first one.
            n.name = name;
            seen.insert(name);
            uniqueNames(n.items);
        }
    };
    uniqueNames(tree);
    return tree;
}

// The ten top menus that need an open company. They are the top menus the tree starts hidden, less
// Consignations2, which noCompanyMenuState adds by itself. A new menu of this kind must be marked
// hidden in buildTree and listed here.
const QStringList kCompanyMenus{QStringLiteral("Tables1"),  QStringLiteral("Achats1"),
                                QStringLiteral("vEN1"),     QStringLiteral("Finances1"),
                                QStringLiteral("Stock1"),   QStringLiteral("Etats1"),
                                QStringLiteral("Outils1"),  QStringLiteral("Transport2"),
                                QStringLiteral("SrieG501"), QStringLiteral("Production1")};

// All the direct entries of Production1; Montages1 is a single item, the others are submenus.
// companyMenuState hides whatever productionMenus does not return out of this list, so an entry
// left out of it would show for every production type.
const QStringList kProductionMenus{QStringLiteral("Bescuiterie1"),
                                   QStringLiteral("Transformation1"),
                                   QStringLiteral("CoupeetTransfetExtraction1"),
                                   QStringLiteral("Montages1"),
                                   QStringLiteral("FabricationCarrelages1"),
                                   QStringLiteral("Drives1")};

} // namespace

// Built at the first call and kept until the program ends; C++ makes the first-time setup of a
// local static thread-safe. Because the tree is const afterwards, its vectors do not reallocate
// and pointers to its nodes stay valid.
const std::vector<MenuNode>& mainMenuTree()
{
    static const std::vector<MenuNode> tree = buildTree();
    return tree;
}

// The pointers aim into the static tree, not at copies, so they outlive the returned vector and
// must not be deleted. A submenu comes just before its own entries: Fichiers1, Dossiers1,
// Utilisateurs1 and so on.
std::vector<const MenuNode*> allMenuNodes()
{
    std::vector<const MenuNode*> out;
    std::function<void(const std::vector<MenuNode>&)> walk = [&](const std::vector<MenuNode>& nodes) {
        for (const MenuNode& n : nodes) {
            out.push_back(&n);
            walk(n.items);
        }
    };
    walk(mainMenuTree());
    return out;
}

// Compares names exactly, case included, and walks a freshly built list on each call. Null means
// that the tree has no such name, as for the panel buttons "parametre" and "supprimer" that a
// state can also mention.
const MenuNode* findMenuNode(const QString& name)
{
    for (const MenuNode* n : allMenuNodes())
        if (n->name == name)
            return n;
    return nullptr;
}

// Call it once per menu, since the set of taken letters starts empty each time. The result has one
// text per caption in the same order. In the Tables menu the first six entries take p, c, f, q, m
// and u, so "Familles de produits" finds f taken and becomes "Familles &de produits".
QStringList withAccelerators(const QStringList& captions)
{
    QSet<QChar> taken;
    QStringList result;
    for (const QString& caption : captions) {
        // Only ASCII letters and digits qualify, so accented letters are passed over. Case is
        // folded because an Alt shortcut does not tell "P" from "p".
        const auto usable = [&](int i) {
            const QChar c = caption.at(i);
            return c.unicode() < 128 && c.isLetterOrNumber() && !taken.contains(c.toLower());
        };
        int chosen = -1;
        // First choice: the start of a word, meaning a character with no letter or digit just
        // before it. In "Code T.V.A." the letters after the dots count as well as C and T. The
        // test on `chosen` in the loop condition ends the search at the first hit.
        for (int i = 0; i < caption.size() && chosen < 0; ++i) {
            const bool wordStart = i == 0 || !caption.at(i - 1).isLetterOrNumber();
            if (wordStart && usable(i))
                chosen = i;
        }
        // Finds something only when no word start was free. In the Tables menu "Dépôts" comes
        // after d and p are taken, é and ô do not qualify, and t is left: "Dépô&ts".
        for (int i = 0; i < caption.size() && chosen < 0; ++i) {
            if (usable(i))
                chosen = i;
        }
        QString text;
        // Qt reads a single "&" as the mark for the next character and "&&" as a literal
        // ampersand. The chosen character is a letter or digit, so the mark and the doubling
        // cannot meet on one character.
        for (int i = 0; i < caption.size(); ++i) {
            if (i == chosen)
                text += u'&';
            text += caption.at(i);
            if (caption.at(i) == u'&')
                text += u'&';
        }
        // A caption with no usable character gets no mark and takes no letter from the later ones.
        if (chosen >= 0)
            taken.insert(caption.at(chosen).toLower());
        result << text;
    }
    return result;
}

// Types 6 and 8 combine two entries. A value outside 1 to 8 gives an empty list, and
// companyMenuState then hides all six production entries.
QStringList productionMenus(int typeProduction)
{
    switch (typeProduction) {
    case 1:
        return {QStringLiteral("Bescuiterie1")};
    case 2:
        return {QStringLiteral("Transformation1")};
    case 3:
        return {QStringLiteral("CoupeetTransfetExtraction1")};
    case 4:
        return {QStringLiteral("Montages1")};
    case 5:
        return {QStringLiteral("FabricationCarrelages1")};
    case 6:
        return {QStringLiteral("Transformation1"), QStringLiteral("Montages1")};
    case 7:
        return {QStringLiteral("Drives1")};
    case 8:
        return {QStringLiteral("Transformation1"), QStringLiteral("Drives1")};
    default:
        return {};
    }
}

// Needs no mention of the hidden transport and tools entries, because their top menus are hidden
// as a whole.
MenuState noCompanyMenuState(bool superAdmin)
{
    MenuState s;
    for (const QString& m : kCompanyMenus)
        s.hidden.insert(m);
    for (const QString& m : kProductionMenus)
        s.hidden.insert(m);
    s.hidden.insert(QStringLiteral("Paremtres1"));
    s.hidden.insert(QStringLiteral("Fermer1"));
    s.hidden.insert(QStringLiteral("Consignations2"));
    // Disabled rather than hidden: other users still see the menu but cannot use it.
    if (!superAdmin)
        s.disabled.insert(QStringLiteral("Outils2"));
    return s;
}

// Returns a complete state, not a change to the one before. Tables1 and Fermer1 are hidden without
// a company and simply absent here, so the caller has to show and enable whatever is not listed.
MenuState companyMenuState(const CompanyState& company)
{
    MenuState s;
    s.hidden.insert(QStringLiteral("Outils2"));
    s.hidden.insert(QStringLiteral("Quitter1"));
    s.hidden.insert(QStringLiteral("Dossiers1"));
    // The consignment documents' menu stays hidden with a company open too: nothing shows it. So do
    // the drivers' pay, their balances and the trucks' state of the transport menu, and the tables'
    // export and import of the tools menu.
    for (const char* name : {"Consignations2", "Rnumrationschauffeurs1", "Soldesdeschauffeurs1",
                             "Etatscamions1", "Exporter1", "Import1"})
        s.hidden.insert(QString::fromLatin1(name));
    // For type 6 `shown` holds Transformation1 and Montages1, so the other four entries are
    // hidden.
    const QStringList shown = productionMenus(company.typeProduction);
    for (const QString& m : kProductionMenus)
        if (!shown.contains(m))
            s.hidden.insert(m);
    // Adds to `disabled` only, so these entries are not hidden by this test. Outils2 is in both
    // sets for such a user, as it was hidden above for everyone.
    if (!company.superAdmin) {
        for (const char* name : {"supprimer", "parametre", "Outils1", "Outils2", "Variationmensuelle1",
                                 "Inventaire2", "Inventairepardpt1"})
            s.disabled.insert(QString::fromLatin1(name));
    }
    // Independent of the test before it. When both apply, Variationmensuelle1, Inventaire2 and
    // Inventairepardpt1 end up hidden and disabled. Stock1 itself is not listed, so its remaining
    // entries, such as AutresEntres1, stay reachable.
    if (company.stockMenusHidden) {
        for (const char* name :
             {"Etats1", "Inventaire1", "Bonsdetransfert1", "Etatdestok1", "Etatdestokpardpt1", "Stockdalrte1",
              "Inventairepardpt1", "Inventaire2", "Consommationpardpot1", "Consommation1",
              "Balancedesstockpardpot1", "Balancedesstocks1", "Variationmensuelle1"})
            s.hidden.insert(QString::fromLatin1(name));
    }
    return s;
}

} // namespace vorta
