#pragma once
// Customers and suppliers (`CLIENTS`): the list with its form. The tag is the kind, 1 customers or
// 0 suppliers; the caller (main menu or a document screen picking a third party) sets it, the
// caption of `Label1`, the visibility of the catalogue button and of the opening-balance box of
// the kind, and opens `CLIENTS` on the kind's rows. When the screen closes, the current row of
// `CLIENTS` is the chosen or last edited third party.
#include "masterdata/article_service.h"
#include "masterdata/company_copy.h"
#include "masterdata/own_edits.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/filter_row.h"
#include "ui_common/screen.h"

#include <QMap>
#include <functional>
#include <memory>

class QLabel;
class QAction;
class QMenu;
class QPushButton;

namespace vorta::registry {
class RegisterClient;
}
namespace vorta::excel {
class DesktopOpener;
}

namespace vorta::masterdata::ui {

// What the status bar says once a third party is saved.
inline constexpr auto kCustomerSaved = "Client enregistré";
inline constexpr auto kSupplierSaved = "Fournisseur enregistré";

class TCLIENTS : public widgets::Screen
{
    Q_OBJECT
public:
    TCLIENTS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~TCLIENTS() override;

    // The register lookup and tax-id check; none: the client of an installation without portal.
    void setRegisterClient(registry::RegisterClient* client);
    // Opened through "+" from a document being typed: `CLIENTS` runs on a transaction of its own while
    // the list shows, so that its "Valider", "Supprimer", "Fermer" and "Annuler" commit or give up the
    // list's rows only, never the document's pending lines. The entry reads the saved third party
    // once the list closes (the session's transaction reads what is committed).
    void keepApartFromDocument();
    void setCompany(const widgets::CompanyContext& company) { m_company = company; }
    // "Importer depuis un autre dossiers": the company-file list in its choosing mode; none: the
    // entry is disabled.
    void setOtherCompanyChooser(OtherCompanyChooser choose);
    // "Exporter Tiers Vorta vers Tiers ORSA" asks where to write, offering the proposed path; the file
    // goes in the folder of the answer under the proposed name. Empty answer: nothing is written.
    // A save dialog by default.
    void setExportFileAsker(std::function<QString(QWidget* parent, const QString& proposed)> ask)
    {
        m_askExportFile = std::move(ask);
    }

    // "Vers Excel" asks where to write the workbook (empty answer: nothing is written) and opens it
    // with `opener`; a save dialog and the desktop's program by default.
    void setExcelFileAsker(std::function<QString(QWidget* parent)> ask) { m_askExcelFile = std::move(ask); }
    void setWorkbookOpener(excel::DesktopOpener* opener) { m_opener = opener; }

    // The data box of a column (null for columns the screen does not show).
    QWidget* box(const QString& column) const;
    widgets::DataBinder* binder() const { return m_binder; }

    QLabel* Label1 = nullptr;
    widgets::DatasetGrid* cxGrid1 = nullptr;
    widgets::FilterRow* filterRow = nullptr;
    QPushButton* AJOUTER = nullptr;
    QPushButton* modifier = nullptr;
    QPushButton* supprimer = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Annuler = nullptr;
    QPushButton* fermer = nullptr;
    QPushButton* cxButton1 = nullptr; // "Détails"
    QPushButton* cxButton2 = nullptr; // "Activités"
    QPushButton* cxButton4 = nullptr; // "eDocs"
    QPushButton* qrcodebtn = nullptr;
    QPushButton* btn_catalogue = nullptr;
    QPushButton* SpeedButton1 = nullptr; // Arabic fields
    QPushButton* SpeedButton2 = nullptr; // NIF check
    QLineEdit* rc_number = nullptr;
    widgets::DbLineEdit* cxDBTextEdit16 = nullptr; // register number (REF_RC)
    widgets::DbLineEdit* ai = nullptr;
    widgets::DbComboBox* wilaya = nullptr;
    widgets::DbLineEdit* PAYS = nullptr;
    QLabel* labelPays = nullptr;
    widgets::DbLineEdit* SOLDE_INI_CLIENT = nullptr;
    widgets::DbLineEdit* SOLDE_INI_FOURN = nullptr;
    widgets::DatasetGrid* cxGrid2 = nullptr; // open invoices of earlier years
    QLabel* cxGrid2Total = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupActMod = nullptr;

public slots:
    void FormShow() override;
    void AJOUTERClick();
    void modifierClick();
    void supprimerClick();
    void ValiderClick();
    void AnnulerClick();
    void fermerClick();
    void aiExit();
    void cxDBTextEdit16Exit();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void cxButton1Click();
    void cxGrid2Enter();
    void cxButton2Click();
    void cxButton4Click();
    void qrcodebtnClick();
    void btn_catalogueClick();
    void Appliquercomptesurtouslestiers1Click();
    void MettrejourActivitsetModificationsCNRC1Click();
    void Activites1Click();
    void Modifications1Click();
    void ExporterTiersVortaversTiersORSA1Click();
    // The listed third parties to a workbook under the company's identity lines.
    void VersExcel1Click();
    void Importerdepuisunautredossiers1Click();

protected:
    bool enterPressed(QWidget* focus) override;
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
    data::Dataset& clients() const;
    // "Client enregistré" (customers) or "Fournisseur enregistré" in the status bar.
    void announceSaved();
    bool listEmpty() const;
    void focusCode();
    // guarded(), and the code box takes the focus when the save was refused for its code.
    bool guardedSave(const std::function<void()>& command);
    void updateInvoiceTotal();
    registry::RegisterClient& registerClient();

    widgets::DataBinder* m_binder = nullptr;
    QMap<QString, QWidget*> m_boxes;
    QMap<QObject*, QLabel*> m_captions; // captions shown with their box
    widgets::CompanyContext m_company;
    registry::RegisterClient* m_register = nullptr;
    std::unique_ptr<registry::RegisterClient> m_nullRegister;
    OtherCompanyChooser m_chooseOtherCompany;
    QAction* m_importAction = nullptr;
    std::function<QString(QWidget*, const QString&)> m_askExportFile;
    std::function<QString(QWidget*)> m_askExcelFile;
    excel::DesktopOpener* m_opener = nullptr;
};

} // namespace vorta::masterdata::ui
