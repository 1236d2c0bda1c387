/*
 * Edits the pending article row of `ARTICLES` in a short form, then hands the saved article's key
 * to the document line named by the tag. The boxes reach the row through one binder, so
 * AJOUTERClick has to flush them first, then post, then fill the line. cxButton1Click drops the
 * row and leaves the line alone. The family and unit boxes can also open their own lists, if the
 * user has the right to.
 */
#include "masterdata/ui/ajout_article.h"
#include "masterdata/rights.h"

#include "core/dm/tdm.h"
#include "masterdata/article_service.h"
#include "masterdata/ui/familles_articles.h"
#include "masterdata/ui/unites_m.h"
#include "ui_common/lookup_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::DataBinder;
using widgets::DbLineEdit;
using widgets::LookupBox;
using widgets::Screen;

TAJOUT_ARTICLE::TAJOUT_ARTICLE(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_binder(new DataBinder(dm.ARTICLES(), ui, this))
{
    setWindowTitle(QStringLiteral("Ajouter un produit"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Columns are registered in upper case because box() upper-cases the name it is asked for.
    auto text = [&](const char* column, const char* caption) {
        DbLineEdit* e = m_binder->lineEdit(QLatin1String(column), this);
        m_boxes.insert(QLatin1String(column), e);
        form->addRow(QString::fromUtf8(caption), e);
    };
    text("REF", "Ref.");
    text("DESIGNATION", "Désignation");
    FAMILLE =
        new LookupBox(*m_binder, "ID_FAMILLE", dm.ds("FAMILLES_ARTICLES"), "ID_FAMILLE", "FAMILLE", this);
    FAMILLE->setObjectName("FAMILLE");
    form->addRow(QStringLiteral("Famille"), FAMILLE);
    UNITE = new LookupBox(*m_binder, "ID_UNITE", dm.ds("UNITES"), "ID_UNITE", "UNITE", this);
    UNITE->setObjectName("UNITE");
    form->addRow(QString::fromUtf8("Unité de mesure"), UNITE);
    m_boxes.insert("ID_FAMILLE", FAMILLE);
    m_boxes.insert("ID_UNITE", UNITE);
    text("TAUX_TVA", "TVA");
    text("TAUX_M1", "Détail");
    text("PRIX_V1", "Prix");
    text("TAUX_M2", "Gros");
    text("PRIX_V2", "Prix");
    text("CPTE_ACHAT", "Achats");
    text("CPTE_STOCK", "Stock");
    text("CPTE_CONSOM", "Consom");
    text("CPTE_VENTE", "Vente");
    // The number beside a caption is the value for MATIERE, not the button's position: the third
    // button, Emballages, stands for 5.
    auto* kind = m_binder->radioGroup("MATIERE", QStringLiteral("Type de produit"),
                                      {{"Prestation", 1},
                                       {QString::fromUtf8("Matières"), 2},
                                       {"Emballages", 5},
                                       {"Marchandises", 3},
                                       {"Porduits Finis", 4}},
                                      this);
    m_boxes.insert("MATIERE", kind);
    layout->addWidget(kind);
    auto* buttons = new QHBoxLayout;
    AJOUTER = new QPushButton(QStringLiteral("&Valider"), this);
    AJOUTER->setObjectName("AJOUTER");
    cxButton1 = new QPushButton(QStringLiteral("Annuler"), this);
    cxButton1->setObjectName("cxButton1");
    // Without this, Enter typed in a box of a dialog could press one of the buttons.
    for (QPushButton* b : {AJOUTER, cxButton1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(AJOUTER, &QPushButton::clicked, this, &TAJOUT_ARTICLE::AJOUTERClick);
    connect(cxButton1, &QPushButton::clicked, this, &TAJOUT_ARTICLE::cxButton1Click);

    // The returned function runs when a picker is used, after the constructor has ended, so
    // `screen` and `make` are captured by copy. Rights are looked up at each use; a refusal warns
    // and returns false without creating the list.
    auto guardedList = [this](int screen, auto make) {
        return [this, screen, make] {
            const Rights r = rightsFor(screen);
            if (!r.ouvrir) {
                m_ui.warn(QString::fromUtf8(kNoRightsMessage));
                return false;
            }
            auto list = make(r);
            list->openForAdding();
            // The form is always taken from a document being typed: the unit or family is saved on
            // its own, never with the document's pending lines.
            list->keepApartFromDocument();
            showModal(*list);
            return true;
        };
    };
    UNITE->setPicker(guardedList(
        screens::Unites, [this](Rights r) { return std::make_unique<TUNITES_M>(m_dm, m_ui, r, this); }));
    FAMILLE->setPicker(guardedList(screens::Familles, [this](Rights r) {
        return std::make_unique<TFAMILLES_ARTICLES>(m_dm, m_ui, r, this);
    }));
}

QWidget* TAJOUT_ARTICLE::box(const QString& column) const
{
    return m_boxes.value(column.toUpper());
}

// The form closes only when every step went through; after a failure it stays open with the
// article still current.
void TAJOUT_ARTICLE::AJOUTERClick()
{
    if (guarded([this] {
            m_binder->flush();
            data::Dataset& a = m_dm.ARTICLES();
            // If an earlier click posted the article but failed on the document line, no edit is
            // open any more and this click goes straight to the line.
            if (a.isEditing())
                a.post();
            // Comes after the post, so a refused article never reaches the document line.
            putArticleIntoLine(m_dm, tag(), a.field("ID_ART").value());
        }))
        accept();
}

// Cancels the unsaved row before closing, so that no half-typed article stays pending in the
// shared dataset.
void TAJOUT_ARTICLE::cxButton1Click()
{
    m_dm.ARTICLES().cancel();
    reject();
}

void TAJOUT_ARTICLE::UNITEKeyPress()
{
    UNITE->pick();
}

void TAJOUT_ARTICLE::FAMILLEKeyPress()
{
    FAMILLE->pick();
}

} // namespace vorta::masterdata::ui
