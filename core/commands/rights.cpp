/*
 * Works out what the logged-in user may do, from the ROLES rows per screen and the SUPER_ADM flag
 * in Actif_user. checkOpenRight calls rightsFor, which opens ROLES if needed, then rightsOf picks
 * the row and flagsOfRow turns it into a Rights. The two sources differ in freshness: an open
 * ROLES is used as it stands, while Actif_user is queried again at each super-administrator check.
 */
#include "core/commands/rights.h"

#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"

namespace vorta {

// The position in the list is not the screen number: 34 stands sixth and 36 twentieth, so look a
// screen up by id. The list is built on the first call and the reference stays valid afterwards.
const std::vector<ScreenRight>& screenRights()
{
    // The ids and names are stored data the screens rely on, typos and the second 34 included.
    static const std::vector<ScreenRight> rows{
        {1, "Dossiers", false},
        {2, "Modes de règlement", false},
        {3, "Unités de mesure", false},
        {4, "Monnaies", false},
        {5, "Marges", false},
        {34, "Dépôts", false},
        {6, "Familles de produits", false},
        {7, "Produits", false},
        {8, "Clients", false},
        {9, "Fournisseurs", false},
        {10, "Importation", false},
        {11, "Achats locaux", false},
        {12, "Avoirs achats", false},
        {13, "Familles autres entrées", false},
        {14, "Autres entrées", false},
        {15, "Proforma ventes", false},
        {16, "Ventes", false},
        {17, "Bons de livraisons", false},
        {18, "Avoirs ventes", false},
        {36, "Tickets de caisse", false},
        {19, "Familles Autres sorties", false},
        {20, "Autres sorties", false},
        {21, "Etats des ventes gros", false},
        {22, "Nomenclatures", false},
        {23, "Productions", false},
        {24, "Comptes trésories", false},
        {35, "Virement de fonds", false},
        {25, "Etats des comptes", false},
        {26, "Règlements clients", false},
        {27, "Etats des créances", false},
        {28, "Règlements fournisseurs", false},
        {29, "Etats des dettes", false},
        {30, "Familles recettes", false},
        {31, "Recettes", false},
        {32, "Familles dépenses", false},
        {33, "Dépenses", false},
        {34, "Inventaire", false},
        {37, "Inventaire", false},
        {38, "Bon de commande", false},
        {39, "Notes d'encaissements", false},
        {40, "Notes de dépenses", false},
        {41, "VENTES AU COMPTOIRE", false},
        {42, "Modifier prix de ventes", true},
    };
    return rows;
}

namespace {

// Reads by row index, so the current row of ROLES does not move. A missing column or a value other
// than 1 leaves that right refused.
Rights flagsOfRow(const data::Dataset& roles, int row)
{
    auto flag = [&](const char* column) {
        const data::Field* f = roles.findField(QLatin1String(column));
        return f && roles.valueAt(row, f->index()).toLongLong() == 1;
    };
    Rights r;
    r.ouvrir = flag("OUVRIR");
    r.ajouter = flag("AJOUTER");
    r.modifier = flag("MODIFIER");
    r.supprimer = flag("SUPPRIMER");
    r.imprimer = flag("IMPRIMER");
    // Set even when all five flags are 0, which tells a row without rights from no row at all.
    r.found = true;
    return r;
}

} // namespace

Rights rightsOf(const TDM& dm, int screen)
{
    data::Dataset& roles = dm.ROLES();
    if (!roles.isActive())
        return {};
    // The search below runs up to recordCount, and the row with the lowest ID_ROLE may come last,
    // so everything is loaded first.
    roles.fetchAll();
    const int idTable = roles.field(QStringLiteral("ID_TABLE")).index();
    const int idRole = roles.field(QStringLiteral("ID_ROLE")).index();
    int best = -1;
    qint64 bestId = 0;
    for (int row = 0; row < roles.recordCount(); ++row) {
        if (roles.valueAt(row, idTable).toInt() != screen)
            continue;
        const qint64 id = roles.valueAt(row, idRole).toLongLong();
        // The lowest ID_ROLE wins whatever the row order: with rows 52 then 18 for screen 34, 52
        // is taken first and 18 replaces it. The -1 in best lets the first match in whatever its
        // id.
        if (best < 0 || id < bestId) {
            best = row;
            bestId = id;
        }
    }
    return best < 0 ? Rights{} : flagsOfRow(roles, best);
}

Rights currentRowRights(const TDM& dm)
{
    const data::Dataset& roles = dm.ROLES();
    if (!roles.isActive() || roles.recNo() < 0)
        return {};
    return flagsOfRow(roles, roles.recNo());
}

Rights rightsFor(TDM& dm, int screen)
{
    data::Dataset& roles = dm.ROLES();
    // The user id is bound only when ROLES is opened here, so after a change of user ROLES must be
    // closed for this to load the new user's rows.
    if (!roles.isActive()) {
        roles.setParam(QStringLiteral("ID"), dm.currentUserId());
        roles.open();
    }
    return rightsOf(dm, screen);
}

bool checkOpenRight(TDM& dm, UserInteraction& ui, int screen, const QString& refusal)
{
    // A screen without a row has every flag false and is refused like one whose OUVRIR is 0.
    if (rightsFor(dm, screen).ouvrir)
        return true;
    ui.warn(refusal.isEmpty() ? QString::fromUtf8(kNoRightsMessage) : refusal);
    return false;
}

// If a name occurs twice in USERS, the lowest ID_USERS is taken.
bool refreshActifUser(TDM& dm, const LoginState& login)
{
    // Found by name, as every command does: the name is what the main window holds.
    const QVariant id =
        db::selectValue(dm.T_GEST_DOS,
                        QStringLiteral("SELECT FIRST 1 ID_USERS FROM USERS WHERE USERS = :NOM "
                                       "ORDER BY ID_USERS"),
                        {{QStringLiteral("NOM"), login.userName}});
    // Closed first so that open() runs the query with the new id. An unknown name binds -1, the id
    // LoginState uses for nobody, rather than keeping the previous user's row.
    data::Dataset& actif = dm.Actif_user();
    actif.close();
    actif.setParam(QStringLiteral("ID"), id.isNull() ? QVariant(qint64(-1)) : id);
    actif.open();
    return !id.isNull();
}

bool isSuperAdmin(TDM& dm, const LoginState& login)
{
    if (!refreshActifUser(dm, login))
        return false;
    data::Dataset& actif = dm.Actif_user();
    // The row is fetched by a second query after the name lookup, so it may be gone by then; an
    // empty result means no super-administrator.
    return !actif.isEmpty() && actif.field(QStringLiteral("SUPER_ADM")).asInt() == 1;
}

} // namespace vorta
