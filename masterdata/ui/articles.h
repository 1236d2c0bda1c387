#pragma once
// Articles (`ARTICLES`): "Liste des articles", the read-only list with its form. The caller opens
// the lists the form looks up (`CODE_TVA`, `MARQUES`, `UNITES`, `FAMILLES_ARTICLES`) and
// `ARTICLES`; when the screen closes, the current article is the one last edited or chosen.
#include "masterdata/article_service.h"
#include "masterdata/company_copy.h"
#include "masterdata/own_edits.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/filter_row.h"
#include "ui_common/screen.h"

#include <QMap>

class QCheckBox;
class QAction;
class QMenu;
class QPushButton;

namespace vorta::widgets {
class LookupBox;
}

namespace vorta::masterdata::ui {

// What the status bar says once an article is saved, and once the list is exported.
inline constexpr auto kArticleSaved = "Article enregistré";

class TARTICLES : public widgets::Screen
{
    Q_OBJECT
public:
    TARTICLES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~TARTICLES() override;

    // Where "Vorta.ini" is read for new articles: the program's folder.
    void setProductSettingsFolder(const QString& folder) { m_settingsFolder = folder; }
    // "Importer depuis un autre dossier": the company-file list in its choosing mode; none: the
    // entry is disabled.
    void setOtherCompanyChooser(OtherCompanyChooser choose);
    // Opened through "+" from a document being typed: `ARTICLES` runs on a transaction of its own
    // while the list shows, so that its "Valider", "Supprimer", "Fermer" and "Annuler" commit or give
    // up the list's rows only, never the document's pending lines. The entry reads the saved article
    // once the list closes (the session's transaction reads what is committed).
    void keepApartFromDocument();
    QWidget* box(const QString& column) const;
    widgets::DataBinder* binder() const { return m_binder; }

    widgets::DatasetGrid* cxGrid1 = nullptr;
    widgets::FilterRow* filterRow = nullptr;
    widgets::LookupBox* FAMILLE = nullptr;
    widgets::LookupBox* UNITE = nullptr;
    widgets::LookupBox* marque = nullptr;
    widgets::LookupBox* CODETVA = nullptr;
    widgets::LookupBox* LIBELLETVA = nullptr;
    widgets::DbMemo* cxDBMemo1 = nullptr; // Arabic name
    widgets::DbCheckBox* prix_vente_sur_achat = nullptr;
    widgets::DbRadioGroup* typeProduit = nullptr; // MATIERE
    QPushButton* AJOUTER = nullptr;
    QPushButton* MODIFIER = nullptr;
    QPushButton* SUPPRIMER = nullptr;
    QPushButton* valider = nullptr;
    QPushButton* annuler = nullptr;
    QPushButton* fermer = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Appliquer compte pour tous articles"
    QPushButton* imp_barecode = nullptr;
    QMenu* popup = nullptr;

public slots:
    void FormShow() override;
    void AJOUTERClick();
    void MODIFIERClick();
    void SUPPRIMERClick();
    void validerClick();
    void annulerClick();
    void fermerClick();
    void BitBtn1Click();
    void FAMILLEExit();
    void imp_barecodeClick();
    void ExporterversExcel1Click();
    void Importerdepuisunautredossier1Click();
    // The export itself, to `path`.
    void exportTo(const QString& path);
    // "+" in the family, unit and brand boxes.
    void FAMILLEKeyPress();
    void UNITEKeyPress();
    void marqueKeyPress();

protected:
    void escapePressed() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The list's own saves and "Annuler": opened through "+" from a document being typed, it gives up
    // what it wrote itself and nothing of the document's pending edits.
    void commitOwn();
    void giveUpOwn();
    // The transaction the list saves in: its own when opened from a document, else the session's.
    db::Transaction& listTransaction();
    ListSaves m_saves;
    data::Dataset& articles() const;
    bool listEmpty() const;
    void focusRef();
    void saveAndCommit();

    widgets::DataBinder* m_binder = nullptr;
    QMap<QString, QWidget*> m_boxes;
    QString m_settingsFolder;
    OtherCompanyChooser m_chooseOtherCompany;
    QAction* m_importAction = nullptr;
};

} // namespace vorta::masterdata::ui
