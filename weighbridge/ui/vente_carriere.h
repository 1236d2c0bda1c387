#pragma once
// TVENTE_CARRIERE, "Bulletin de pesée": the quarry sale. The operator picks the truck, the driver, the
// customer and the product, takes the tare and gross weights from the live scale reading, prices the
// load and its transport, then "Valider" saves it as a sales document of the calling list's kind and
// prints its ticket. The scale is read on the link's own thread; closing the screen by any means
// stops it before the screen goes.
#include "weighbridge/quarry_arithmetic.h"
#include "weighbridge/scale_link.h"
#include "weighbridge/ui/scale_controls.h"
#include "weighbridge/ui/weighbridge_boxes.h"
#include "weighbridge/ui/weighbridge_screens.h"

#include "ui_common/screen.h"

#include <QMap>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vorta::weighbridge::ui {

class TVENTE_CARRIERE : public widgets::Screen
{
    Q_OBJECT
public:
    TVENTE_CARRIERE(const WeighbridgeScreenContext& context, int kind, QWidget* parent = nullptr);
    ~TVENTE_CARRIERE() override;

    ScaleLink* scaleLink() const { return m_scale->link(); }
    const ScaleSettings& scaleSettings() const { return m_scale->settings(); }

    // Controls (named as the users and the tests know them).
    QLineEdit* numero = nullptr;
    QDateEdit* date_piece = nullptr;
    QComboBox* matricule = nullptr;
    QDateEdit* date_tare = nullptr;
    QLineEdit* CODE_CHAUFFEUR = nullptr;
    QComboBox* chauffeur = nullptr;
    QLineEdit* code_client = nullptr;
    QComboBox* client = nullptr;
    QLineEdit* code_destination = nullptr;
    QComboBox* DESTINATION = nullptr;
    QLineEdit* REF = nullptr;
    QComboBox* produit = nullptr;
    QLineEdit* tare = nullptr;
    QLineEdit* poids_brute = nullptr;
    QLineEdit* poids_net = nullptr;
    QLineEdit* Qte = nullptr;
    QLineEdit* p_u = nullptr;
    QLineEdit* montant = nullptr;
    QLineEdit* remise = nullptr;
    QLineEdit* Timbre = nullptr;
    QLabel* total_lb = nullptr;
    QLineEdit* pu_tr = nullptr;
    QLineEdit* qte_tr = nullptr;
    QLineEdit* montant_tr = nullptr;
    QComboBox* reglement = nullptr;
    QLineEdit* Encaisser = nullptr;
    QCheckBox* ToggleMouvement = nullptr;
    QLabel* indicateur_panel = nullptr;
    QTableWidget* cxGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Tarrer"
    QPushButton* perpesee = nullptr; // "   Tare"
    QPushButton* despesee = nullptr; // "  Brute"
    QPushButton* validerbtn = nullptr;
    QPushButton* Imprimer_bltin = nullptr;
    QPushButton* Button2 = nullptr; // free ticket
    QPushButton* Annulerbtn = nullptr;
    QPushButton* Fermerbtn = nullptr;
    QPushButton* connect_btn = nullptr;
    QPushButton* Configurerbtn = nullptr;

public slots:
    void FormShow() override;
    void Button1Click();
    void perpeseeClick();
    void despeseeClick();
    void validerbtnClick();
    void Imprimer_bltinClick();
    void Button2Click();
    void AnnulerbtnClick();
    void FermerbtnClick();
    void connect_btnClick();
    void ConfigurerbtnClick();
    void matriculeExit();
    void produitExit();
    void ToggleMouvementClick();
    void RecalcSaleAmounts();
    void ResetSaleEntry();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* e) override;
    void escapePressed() override;
    bool enterPressed(QWidget* focus) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void loadLists();
    void loadParties();
    // Stops the polling and closes the port; the screen may go afterwards.
    void stopScale();
    void weightsChanged();
    void noteWeighing(const QVariant& truck);
    Money boxMoney(const QLineEdit* box) const;
    // The tare and gross boxes show the weights the screen holds.
    void setTare(Money weight);
    void setGross(Money weight);
    // The reading's weight for a weighing button, or the French reason it gives none (empty when the
    // scale gave no stable weight: what then happens is each button's own).
    std::optional<Money> readingWeight(QString* refusal) const;
    void printTicket(const report::Document& ticket);
    void codeEntered(QLineEdit* code, QComboBox* box, const QString& sql);
    // The article reference typed: the product, its price, and the focus on the gross weight.
    void referenceEntered();
    // Leaving the customer, destination or product box empty for another box.
    void focusMoved(QWidget* from, QWidget* to);
    // "+" typed in a box: its master list as a picker, the box on the row chosen there.
    void pickFromList(QComboBox* box);
    // The route's transport price into the transport unit price.
    void destinationChosen();

    WeighbridgeScreenContext m_ctx;
    int m_kind;
    ScaleControls* m_scale = nullptr; // the link, its reading and its buttons
    Money m_tare, m_gross;            // as the tare and gross boxes show them
    QuarryAmounts m_amounts;
    QMap<qint64, int> m_weighingRows; // truck -> row of the weighing list
    bool m_focusPlaced = false;       // the last code looked up moved the focus itself
    bool m_callingBack = false;       // an empty box's message is on its way
};

} // namespace vorta::weighbridge::ui
