#pragma once
// Articles (`ARTICLES`): "Liste des articles", the read-only list with its form. The caller opens
// the lists the form looks up (`CODE_TVA`, `MARQUES`, `UNITES`, `FAMILLES_ARTICLES`) and
// `ARTICLES`; when the screen closes, the current article is the one last edited or chosen.
#include "masterdata/ui/dataset_grid.h"
#include "masterdata/ui/db_widgets.h"
#include "masterdata/ui/screen.h"

#include <QMap>

class QCheckBox;
class QMenu;
class QPushButton;

namespace vorta::masterdata::ui {

class LookupBox;

class TARTICLES : public MasterScreen
{
    Q_OBJECT
public:
    TARTICLES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~TARTICLES() override;

    // Where "Vorta.ini" is read for new articles: the program's folder.
    void setProductSettingsFolder(const QString& folder) { m_settingsFolder = folder; }
    QWidget* box(const QString& column) const;
    DataBinder* binder() const { return m_binder; }

    DatasetGrid* cxGrid1 = nullptr;
    FilterRow* filterRow = nullptr;
    LookupBox* FAMILLE = nullptr;
    LookupBox* UNITE = nullptr;
    LookupBox* marque = nullptr;
    LookupBox* CODETVA = nullptr;
    LookupBox* LIBELLETVA = nullptr;
    DbMemo* cxDBMemo1 = nullptr; // Arabic name
    DbCheckBox* prix_vente_sur_achat = nullptr;
    DbRadioGroup* typeProduit = nullptr; // MATIERE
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
    data::Dataset& articles() const;
    bool listEmpty() const;
    void focusRef();
    void saveAndCommit();

    DataBinder* m_binder = nullptr;
    QMap<QString, QWidget*> m_boxes;
    QString m_settingsFolder;
};

} // namespace vorta::masterdata::ui
