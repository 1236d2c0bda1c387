/*
 * Builds the settings form from one table and moves values between its controls and the current
 * PARAMETRES row. The constructor makes a control for each table entry and files it in m_controls
 * under the column name; load() and store() walk that map and use settingOf() to get back to the
 * entry. The constructor ends by filling the form, so the lookup datasets have to be open before
 * it is made. Saving runs store() and then the editor's validate(), while cancelling or closing
 * the window passes through reject().
 */
#include "app/ui/parametres.h"

#include "app/failure_text.h"
#include "app/settings_editor.h"
#include "app/ui/enter_validates.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "ui_common/enter_moves_focus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta {

namespace {

// The kind picks the control in the constructor and the parsing in store(): Flag gives a check
// box, Lookup a combo box and the others a line edit. ReadOnly is shown but not written back.
enum class Kind { Text, Integer, Amount, Date, Flag, Lookup, ReadOnly };

struct Setting
{
    // Field name in the row, key in m_controls and object name of the widget at once. It has to be
    // upper case, because control() upper-cases the name it is asked for.
    const char* column;
    const char* caption;
    Kind kind;
    const char* dataset = nullptr; // lookups: dataset, key, shown columns
    const char* key = nullptr;
    const char* shown = nullptr;
    // Null when one column is enough. When set, its text follows the first one after " - ", as for
    // the CODE_TVA lookup.
    const char* shown2 = nullptr;
};

// One framed box of the form. Its position in groups() decides the column it lands in, so
// inserting a group shifts those after it.
struct Group
{
    const char* title;
    std::vector<Setting> settings;
};

// Built on the first call and not changed afterwards, so settingOf() can hand out pointers into
// it. The constructor looks for the title "Options" to create Arrondi_pallettes; if that title
// changes here alone, the pointer stays null and FormShow() dereferences it.
const std::vector<Group>& groups()
{
    static const std::vector<Group> g{
        {"Exercice",
         {{"EXERCICE", "Exercice", Kind::ReadOnly},
          {"EXER_DU", "Du", Kind::Date},
          {"EXER_AU", "Au", Kind::Date},
          {"TAILLE_VIRGULE", "Taile Virgule Qté", Kind::Integer}}},
        {"Comptes",
         {{"CPTE_TVA_ACHAT", "Compte Tva sur achats", Kind::Text},
          {"CPTE_TVA_INVEST", "Compte Tva sur invest.", Kind::Text},
          {"CPTE_TIMBRE_VENTE", "Compte Timbre vente", Kind::Text},
          {"CPTE_TIMBRE_ACHAT", "Compte Timbre achat", Kind::Text},
          {"CPTE_TVA_PAYER", "Compte TVA payer", Kind::Text},
          {"CPTE_TVA_PRECOMPTE", "Compte TVA precompte", Kind::Text},
          {"CPTE_REMISE", "Remise vente", Kind::Text},
          {"CPTE_RMISE_ACHAT", "Remise achat", Kind::Text},
          {"CPTE_TVA_VENTE", "TVA Ventes", Kind::Text},
          {"CPTE_VIREMENT", "Virement/Fon.", Kind::Text},
          {"CPTE_AUTRES", "Autres charges", Kind::Text}}},
        {"Fiscalité",
         {{"ID_CODE_TVA", "Code TVA", Kind::Lookup, "CODE_TVA", "ID_TVA", "CODE", "LIBELLES"},
          {"ID_CODE_TLS", "Code TLS", Kind::Lookup, "CODE_TLS", "ID_TLS", "CODE", "LIBELLE"},
          {"PRECOMPTE", "Précompte antérieur", Kind::Amount},
          {"DIRECTION", "Ditection", Kind::Text},
          {"INSPECTION", "Inspection", Kind::Text},
          {"RECETTE", "Rcette", Kind::Text},
          {"AUTRES_CHARGES_LIB", "Libelle autres charge", Kind::Text},
          {"NIN", "N.I.N. du Gérant", Kind::Text}}},
        {"Dépôts et règlement",
         {{"ID_DEFALUT_DEPOT", "Dépôt de vente", Kind::Lookup, "MAGAZINS", "ID_MAG", "MAGAZIN"},
          {"ID_DEF_M_REGL", "Mode de règlement", Kind::Lookup, "REGLEMENTS", "ID_REGLEMENT", "LIBELLE"},
          {"ID_DEPOT_ACHAT", "Dépôt d'achat", Kind::Lookup, "MAGAZINS", "ID_MAG", "MAGAZIN"},
          {"ID_DEPOT_PF", "Dépôt produits finis", Kind::Lookup, "MAGAZINS", "ID_MAG", "MAGAZIN"},
          {"ID_DEPOT_MT", "Dépôt matière première", Kind::Lookup, "MAGAZINS", "ID_MAG", "MAGAZIN"}}},
        {"Timbre",
         {{"TAUX_TIMBRE", "Taux timbre", Kind::Amount},
          {"VAL_MIN_TIMBRE", "Min timbre", Kind::Amount},
          {"VAL_MAX_TIMBRE", "Max timbre", Kind::Amount},
          {"ARRONDI_TIMBRE", "Arrondi timbre", Kind::Flag}}},
        {"Options",
         {{"USE_PALETTE", "Vente par cartons ou palettes", Kind::Flag},
          {"TRANSPORT", "Transport", Kind::Flag},
          {"CLASSE", "Classer les ventes ", Kind::Flag},
          {"ORDER_ASC", "Ordre date Asc", Kind::Flag},
          {"GEST_QUALITE", "Ventes par qualités", Kind::Flag},
          {"TAXE_ACHAT", "Taxe sur achat", Kind::Flag},
          {"FOURN_DEP", "Vue Fourn. / Dépenses", Kind::Flag},
          {"ACT_PRIX_V", "prix de vente depuis achats", Kind::Flag},
          {"A_S_COUT", "Liste des articles avec prix", Kind::Flag},
          {"PROF_A_S", "Proforma atricles avec stock", Kind::Flag},
          {"DEPUIS_FAMILLE", "Nomenclature depuis familles de produits", Kind::Flag}}},
    };
    return g;
}

// Null for a column that has a control but no table entry. NEW_SQL is such a column, and load()
// and store() skip it on that null.
const Setting* settingOf(const QString& column)
{
    for (const Group& g : groups())
        for (const Setting& s : g.settings)
            if (column == QLatin1String(s.column))
                return &s;
    return nullptr;
}

} // namespace

TPARAMETRES::TPARAMETRES(TDM& dm, SettingsEditor& editor, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_editor(editor), m_ui(ui)
{
    setObjectName(QStringLiteral("PARAMETRES"));
    setWindowTitle(QStringLiteral("Paramètres"));
    auto* heading = new QLabel(QStringLiteral("Paramètres"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);

    // Three columns of two groups each, so that the whole form and its "Valider" fit the smallest
    // display (1366 x 768) without scrolling.
    auto* columns = new QHBoxLayout;
    QVBoxLayout* column = nullptr;
    int index = 0;
    for (const Group& g : groups()) {
        // An even index opens a new column and the following odd one completes it: groups 0 and 1
        // share the first, 2 and 3 the second, 4 and 5 the third.
        if (index % 2 == 0) {
            column = new QVBoxLayout;
            columns->addLayout(column);
        }
        auto* box = new QGroupBox(QString::fromUtf8(g.title), this);
        auto* form = new QFormLayout(box);
        for (const Setting& s : g.settings) {
            const QString column = QString::fromLatin1(s.column);
            QWidget* w = nullptr;
            switch (s.kind) {
            case Kind::Flag: {
                auto* c = new QCheckBox(QString::fromUtf8(s.caption), box);
                if (column == QLatin1String("A_S_COUT"))
                    c->setToolTip(
                        QStringLiteral("Liste des articles avec prix de vente au moment de la facturation"));
                form->addRow(c);
                w = c;
                break;
            }
            case Kind::Lookup: {
                auto* c = new QComboBox(box);
                // The empty entry stands for no value. Its data is a null variant, so choosing it
                // makes store() write null.
                c->addItem(QString(), QVariant());
                data::Dataset& d = m_dm.ds(QString::fromLatin1(s.dataset));
                // A lookup that is not open leaves the empty entry alone in the list, and store()
                // would then write null over the saved id. This is why the caller has to open it
                // first.
                if (d.isActive()) {
                    d.fetchAll();
                    for (int row = 0; row < d.recordCount(); ++row) {
                        QString text = d.valueAt(row, d.field(QLatin1String(s.shown)).index()).toString();
                        if (s.shown2)
                            text += QStringLiteral(" - ") +
                                    d.valueAt(row, d.field(QLatin1String(s.shown2)).index()).toString();
                        // The key travels as item data, so load() finds the entry by id and the
                        // shown text is free to change.
                        c->addItem(text, d.valueAt(row, d.field(QLatin1String(s.key)).index()));
                    }
                }
                form->addRow(QString::fromUtf8(s.caption), c);
                w = c;
                break;
            }
            default: {
                auto* e = new QLineEdit(box);
                e->setReadOnly(s.kind == Kind::ReadOnly);
                if (s.kind == Kind::Date)
                    e->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
                form->addRow(QString::fromUtf8(s.caption), e);
                w = e;
                break;
            }
            }
            w->setObjectName(column);
            m_controls.insert(column, w);
        }
        // The pallet rounding is stored through its list position, not as a plain value, so its
        // box is added by hand. Being in m_controls lets control() find it.
        if (QLatin1String(g.title) == QLatin1String("Options")) {
            Arrondi_pallettes = new QComboBox(box);
            Arrondi_pallettes->setObjectName(QStringLiteral("Arrondi_pallettes"));
            Arrondi_pallettes->addItems(palletRoundingChoices());
            form->addRow(QStringLiteral("Palettes"), Arrondi_pallettes);
            m_controls.insert(QStringLiteral("NEW_SQL"), Arrondi_pallettes);
        }
        column->addWidget(box);
        // The stretch after the second box takes up the spare height, so the boxes of a shorter
        // column stay at the top.
        if (index % 2 == 1)
            column->addStretch();
        ++index;
    }

    VALIDER = new QPushButton(QStringLiteral("Valider"), this);
    VALIDER->setObjectName(QStringLiteral("VALIDER"));
    // Buttons in a QDialog are auto-default by themselves; without this, Enter in a field could
    // press one of them instead of being left to the Enter handling installed below.
    VALIDER->setAutoDefault(false);
    ANNULER = new QPushButton(QStringLiteral("Annuler"), this);
    ANNULER->setObjectName(QStringLiteral("ANNULER"));
    ANNULER->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(VALIDER);
    buttons->addWidget(ANNULER);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(VALIDER, &QPushButton::clicked, this, &TPARAMETRES::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TPARAMETRES::ANNULERClick);
    // activated is sent for a choice made by the user and not for setCurrentIndex(), so filling
    // the form in FormShow() does not write NEW_SQL.
    connect(Arrondi_pallettes, &QComboBox::activated, this, [this](int) { Arrondi_pallettesExit(); });
    widgets::EnterMovesFocus::install(this);
    validateOnEnter(VALIDER);
    // Comes last because it fills controls that must all exist by now.
    FormShow();
}

void TPARAMETRES::FormShow()
{
    try {
        // prepare() runs before the row is read, and its result is the list index of the rounding
        // choice. If either step fails, the message is shown and the form still opens.
        Arrondi_pallettes->setCurrentIndex(m_editor.prepare());
        load();
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TPARAMETRES::load()
{
    data::Dataset& p = m_dm.PARAMETRES();
    if (p.isEmpty())
        return;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const Setting* s = settingOf(it.key());
        if (!s)
            continue;
        const data::Field& field = p.field(it.key());
        if (auto* c = qobject_cast<QCheckBox*>(it.value())) {
            // Only 1 shows as ticked, in keeping with the 1 and 0 that store() writes.
            c->setChecked(field.asInt() == 1);
        } else if (auto* combo = qobject_cast<QComboBox*>(it.value())) {
            // Null goes straight to entry 0. An id that is not in the list gives -1 from
            // findData(), which the next line also turns into 0.
            const int at = field.isNull() ? 0 : combo->findData(QVariant(field.asInt()));
            combo->setCurrentIndex(at < 0 ? 0 : at);
        } else if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            // A null amount, number or text shows as an empty field, which store() turns back into
            // null. Amounts are shown with two decimals.
            if (s->kind == Kind::Date)
                e->setText(formatDate(field.asDate()));
            else if (s->kind == Kind::Amount)
                e->setText(field.isNull() ? QString() : field.asMoney().toString(2));
            else
                e->setText(field.isNull() ? QString() : field.value().toString());
        }
    }
}

// Columns are handled in the key order of the map, and the first invalid value stops the loop with
// the focus on its field. The columns before it are then already written to the row, which stays
// in edit, so a later "Valider" simply goes through all of them again.
bool TPARAMETRES::store()
{
    data::Dataset& p = m_dm.PARAMETRES();
    p.edit();
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const Setting* s = settingOf(it.key());
        if (!s || s->kind == Kind::ReadOnly)
            continue;
        data::Field& field = p.field(it.key());
        const QString caption = QString::fromUtf8(s->caption);
        QVariant value;
        if (auto* c = qobject_cast<QCheckBox*>(it.value())) {
            value = c->isChecked() ? 1 : 0;
            // A switch left empty stays empty until someone ticks it.
            if (field.isNull() && !c->isChecked())
                continue;
        } else if (auto* combo = qobject_cast<QComboBox*>(it.value())) {
            value = combo->currentData();
        } else if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            const QString text = e->text().trimmed();
            // An emptied field means null for every kind of line edit. Testing this before parsing
            // keeps a blank from being reported as an invalid date, amount or number.
            if (text.isEmpty()) {
                value = QVariant();
            } else if (s->kind == Kind::Date) {
                const auto d = parseDate(text, QDate::currentDate().year());
                if (!d) {
                    m_ui.warn(QStringLiteral("Date invalide pour « %1 » : %2").arg(caption, text));
                    e->setFocus();
                    return false;
                }
                value = *d;
            } else if (s->kind == Kind::Amount) {
                const auto m = Money::parse(text);
                if (!m) {
                    m_ui.warn(QStringLiteral("Montant invalide pour « %1 » : %2").arg(caption, text));
                    e->setFocus();
                    return false;
                }
                // The Money value itself goes into the variant, so the amount is not turned into a
                // double here.
                value = QVariant::fromValue(*m);
            } else if (s->kind == Kind::Integer) {
                bool ok = false;
                const int n = text.toInt(&ok);
                // Zero passes and a negative number does not: "3" is stored as 3, while "-1" and
                // "2,5" are refused.
                if (!ok || n < 0) {
                    m_ui.warn(QStringLiteral("Nombre invalide pour « %1 » : %2").arg(caption, text));
                    e->setFocus();
                    return false;
                }
                value = n;
            } else {
                value = text;
            }
        }
        field.setValue(value);
    }
    return true;
}

// The list counts from 0 and the column from 1, so picking the second entry, index 1, writes 2.
// The row is left in edit; validate() or cancel() settles it later.
void TPARAMETRES::Arrondi_pallettesExit()
{
    data::Dataset& p = m_dm.PARAMETRES();
    if (p.isEmpty())
        return;
    p.edit();
    p.field(QStringLiteral("NEW_SQL")).setValue(Arrondi_pallettes->currentIndex() + 1);
}

void TPARAMETRES::VALIDERClick()
{
    try {
        // Without a settings row there is nothing to store, so "Valider" just closes the form.
        if (m_dm.PARAMETRES().isEmpty()) {
            accept();
            return;
        }
        if (!store())
            return;
        // The rounding goes over as a list index because store() leaves NEW_SQL out. accept()
        // follows only when nothing was thrown, so a failed save keeps the form open.
        m_editor.validate(Arrondi_pallettes->currentIndex());
        accept();
    } catch (const std::exception& e) {
        // The row stays in edit: the user corrects the value or cancels.
        m_ui.error(failureText(e));
    }
}

void TPARAMETRES::ANNULERClick()
{
    // Uses the overridden reject(), so the button, Escape and the window's close box share one
    // path to the editor's cancel().
    reject();
}

void TPARAMETRES::reject()
{
    // Closing the window any way but "Valider" leaves the stored row as it was.
    try {
        m_editor.cancel();
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    // Reached even when cancel() failed, otherwise the user could not leave the form.
    QDialog::reject();
}

} // namespace vorta
