#pragma once
// TEDIT_DOS, caption "Informations dossier": the identity of the current `DOSSIERS` row. Opened by the
// manager to create a company file (its "OK" also creates the first fiscal-year database) or to change
// one, and by "Paremètres" on the open company file.
#include "app/files/company_files.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vorta {
class DialogRunner;
namespace data {
class Dataset;
}
namespace registry {
class RegisterClient;
}
} // namespace vorta

namespace vorta::files {

class TEDIT_DOS : public QDialog
{
    Q_OBJECT
public:
    // `registerClient` null: the register lookup answers as an installation without portal settings.
    TEDIT_DOS(FilesEnv env, CompanyFiles& files, DialogRunner& dialogs,
              registry::RegisterClient* registerClient, bool costingEnabled, QWidget* parent = nullptr);
    ~TEDIT_DOS() override;

    // The control bound to a LISTE_DOS column (QLineEdit or QCheckBox).
    QWidget* control(const QString& column) const { return m_controls.value(column.toUpper()); }
    QLineEdit* DBEdit1 = nullptr;        // "Code"
    QComboBox* TYPE_DOSSIER = nullptr;   // costing method
    QLineEdit* rc_number = nullptr;      // "Infos depuis site C.N.R.C. :"
    QLabel* DBImage1 = nullptr;          // the logo
    QMenu* logoMenu = nullptr;           // "Charger", "Enregistrer", "Effacer"
    QPushButton* BitBtn1 = nullptr;      // "OK"
    QPushButton* BitBtn2 = nullptr;      // cancel
    QPushButton* Button1 = nullptr;      // "Ajouter Fond"
    QPushButton* SpeedButton1 = nullptr; // the Arabic fields

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();
    void DBEdit1Exit();
    void TYPE_DOSSIERExit();
    void Charger1Click();
    void Enregistrer1Click();
    void Effacer1Click();
    void Button1Click();
    void SpeedButton1Click();
    // Enter in `rc_number`: the register lookup of the typed number.
    void RechercherCnrcRefRc(const QString& registerNumber);

    // Writes the controls into the row; false (with the message shown) when a value cannot be read.
    bool store();
    // Shows the row's values again (after a lookup or a picture change).
    void load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void showLogo();

    FilesEnv m_env;
    CompanyFiles& m_files;
    DialogRunner& m_dialogs;
    registry::RegisterClient* m_registerClient;
    QMap<QString, QWidget*> m_controls;
    QMap<QString, QString> m_captions;
};

// TAR_DOS_INFO: the Arabic name, activity and address of the company, right to left. What is typed
// stays in the row until the identity form is saved or cancelled; "OK" and cancel only close it.
class TAR_DOS_INFO : public QDialog
{
    Q_OBJECT
public:
    TAR_DOS_INFO(vorta::data::Dataset& dossiers, QWidget* parent = nullptr);

    QLineEdit* DENOMINATION_AR = nullptr;
    QLineEdit* ACTIVITE_AR = nullptr;
    QLineEdit* ADRESSE_AR = nullptr;
    QPushButton* OK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    vorta::data::Dataset& m_dossiers;
};

} // namespace vorta::files
