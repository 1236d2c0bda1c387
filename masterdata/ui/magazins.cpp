/*
 * Lists the depots in an editable grid and lets the user extend the list of communes while typing.
 * Two lookup columns write the same ID_COMMUNE, and a typed text that the list lacks goes to
 * addCommune, which returns the key to store, or null when there is none. When the screen is
 * shown, an empty depot list leads to an offer to create the main depot, after which the rows are
 * reloaded.
 */
#include "masterdata/ui/magazins.h"

#include "core/dm/tdm.h"
#include "masterdata/reference_lists.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TMAGAZINS::TMAGAZINS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.MAGAZINS(), QString::fromUtf8("Dépôts"), parent)
{
    data::Dataset& communes = dm.ds("COMMUNES");
    GridColumn code = GridColumn::lookup("ID_COMMUNE", "CODE", communes, "ID_COM", "CODE_COM");
    code.addTyped = [this](const QString& typed) { return addCommune(QStringLiteral("CODE_COM"), typed); };
    GridColumn name = GridColumn::lookup("ID_COMMUNE", "COMMUNE", communes, "ID_COM", "COMMUNE");
    name.addTyped = [this](const QString& typed) { return addCommune(QStringLiteral("COMMUNE"), typed); };
    // The 20 columns cover 19 fields, since the first two share ID_COMMUNE. governByRights below
    // names the same 19, so a new column has to be added there too if the rights are to govern it.
    setColumns({code,
                name,
                GridColumn::plain("DIRECTION", "DIRECTION"),
                GridColumn::plain("INSPECTION", "INSPECTION"),
                GridColumn::plain("RECETTE", "RECETTE"),
                GridColumn::plain("MAGAZIN", "DEPOTS"),
                GridColumn::plain("TELEPHONE", "TELEPHONE"),
                GridColumn::plain("FAX", "FAX"),
                GridColumn::plain("PORTABLE", "PORTABLE"),
                GridColumn::plain("EMAIL", "EMAIL"),
                GridColumn::plain("ADRESSE", "ADRESSES"),
                GridColumn::plain("ACTIVITE", "ACTIVITE"),
                GridColumn::plain("A_I", "NUMEROS D'ARTICLES"),
                GridColumn::plain("I_F", "IDENTIFIANT FISCAL"),
                GridColumn::plain("NIS", "NIS"),
                GridColumn::plain("RC", "R.C."),
                GridColumn::plain("NIN", "NIN"),
                GridColumn::plain("BP", "Business partner"),
                GridColumn::check("INITIAL", "PRINCIPAL", "O", "N"),
                GridColumn::check("VAC", "MAG VTE CPTE")});
    addNavigator();
    setAppending(true);
    // The depots follow the rights of their screen, opened from the menu or from "+".
    governByRights({"ID_COMMUNE", "DIRECTION", "INSPECTION", "RECETTE", "MAGAZIN", "TELEPHONE", "FAX",
                    "PORTABLE", "EMAIL", "ADRESSE", "ACTIVITE", "A_I", "I_F", "NIS", "RC", "NIN", "BP",
                    "INITIAL", "VAC"});
    announceSaves(QString::fromUtf8(kDepotSaved));
    // A commune typed in a depot is stored with the depot.
    alsoSaves(communes);
}

QVariant TMAGAZINS::addCommune(const QString& column, const QString& typed)
{
    data::Dataset& communes = m_dm.ds("COMMUNES");
    // A closed list or an unknown column gives a null key before the user is asked anything.
    const data::Field* f = communes.isActive() ? communes.findField(column) : nullptr;
    if (!f)
        return {};
    // A size of 0 sets no limit; with a size of 4, four characters pass and five are refused,
    // before the question about adding.
    if (f->size() > 0 && typed.size() > f->size()) {
        m_ui.warn(QString::fromUtf8(kCommuneCodeTooLong).arg(typed));
        return {};
    }
    if (!m_ui.confirm(QString::fromUtf8(kAddCommune).arg(typed)))
        return {};
    QVariant key;
    // The depot's commune known by its code only (or its name only) is completed rather than doubled:
    // "CODE" then "COMMUNE" typed make one commune.
    const QVariant current = dataset().field(QStringLiteral("ID_COMMUNE")).value();
    // locate() must come before the last test, which reads the commune row it has made current; a
    // null ID_COMMUNE skips both. A commune first typed by its name was stored with an empty code,
    // so a code typed next passes the test and fills that row.
    if (!current.isNull() && communes.locate(communes.keyFieldName(), current) &&
        communes.field(column).asString().trimmed().isEmpty()) {
        guarded([&] {
            communes.edit();
            communes.field(column).setValue(typed);
            communes.post();
            key = current;
        });
        // A failed post can leave the row in edit; cancelling drops the unfinished change from the
        // shared dataset.
        if (communes.isEditing())
            communes.cancel();
        return key;
    }
    guarded([&] {
        communes.append();
        communes.field(column).setValue(typed);
        // The list of communes shows those with a code: a commune typed by its name gets an empty one.
        if (column != QLatin1String("CODE_COM"))
            communes.field(QStringLiteral("CODE_COM")).setValue(QString());
        communes.post();
        // Taken after post(), so a failed insert leaves the key null and the cancel below discards
        // the row.
        key = communes.field(communes.keyFieldName()).value();
    });
    if (communes.isEditing())
        communes.cancel();
    return key;
}

void TMAGAZINS::FormShow()
{
    ReferenceListScreen::FormShow();
    data::Dataset& d = dataset();
    guarded([&] {
        d.open();
        if (d.isEmpty() && m_ui.confirm(QString::fromUtf8(kEmptyDepotList)))
            addMainDepot(listTransaction());
    });
    // Guarded apart from the block above, so the reload still runs if the offer was declined or
    // creating the depot failed.
    guarded([&] { d.reopen(); });
}

} // namespace vorta::masterdata::ui
