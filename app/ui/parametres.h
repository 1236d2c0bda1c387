#pragma once
// TPARAMETRES, heading "Paramètres": the settings row of the open fiscal year. "Valider" saves and
// applies the switches at once; "Annuler" leaves the stored row as it was.
#include <QDialog>
#include <QMap>

class QComboBox;
class QPushButton;

namespace vorta {

class TDM;
class SettingsEditor;
class UserInteraction;

class TPARAMETRES : public QDialog
{
    Q_OBJECT
public:
    // The caller opens the lookup datasets (settingsLookupDatasets()).
    TPARAMETRES(TDM& dm, SettingsEditor& editor, UserInteraction& ui, QWidget* parent = nullptr);

    // The control bound to a PARAMETRES column (QLineEdit, QCheckBox or QComboBox).
    QWidget* control(const QString& column) const { return m_controls.value(column.toUpper()); }
    QComboBox* Arrondi_pallettes = nullptr; // NEW_SQL
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;

    void FormShow();
    void Arrondi_pallettesExit();
    void VALIDERClick();
    void ANNULERClick();
    void reject() override;

private:
    void load();
    // Writes the controls into the row; false (with the message shown) when a value is not valid.
    bool store();

    TDM& m_dm;
    SettingsEditor& m_editor;
    UserInteraction& m_ui;
    QMap<QString, QWidget*> m_controls;
};

} // namespace vorta
