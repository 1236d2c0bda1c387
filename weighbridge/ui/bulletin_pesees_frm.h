#pragma once
// TBULLETIN_PESEES_FRM, "Bulletin de pesées": the weighbridge-ticket register. Lists the tickets of a
// period, takes tare and gross from the live scale reading (or typed after "Ajouter"), saves, modifies,
// deletes, locks and prints tickets, and transfers a ticket into a delivery note or a purchase receipt.
#include "weighbridge/scale_link.h"
#include "weighbridge/truck_tare.h"
#include "weighbridge/ui/scale_controls.h"
#include "weighbridge/ui/weighbridge_screens.h"

#include "ui_common/screen.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;

namespace vorta::widgets {
class DatasetGrid;
class FilterRow;
} // namespace vorta::widgets

namespace vorta::weighbridge::ui {

// A weight of the ticket: the text its box shows and the whole weight that text gives, read once when
// the box is filled (weighed, loaded from the truck or the ticket, or typed after "Ajouter").
struct TicketWeight
{
    QString shown = QStringLiteral("0");
    ParsedWeight value{Money(), WeightProblem::None};

    static TicketWeight of(qint64 weight);
    static TicketWeight typed(const QString& text);
    // The weight; empty when the text gives no whole weight within the scale's range.
    std::optional<qint64> whole() const;
};

class TBULLETIN_PESEES_FRM : public widgets::Screen
{
    Q_OBJECT
public:
    TBULLETIN_PESEES_FRM(const WeighbridgeScreenContext& context, const QDate& du, const QDate& au,
                         QWidget* parent = nullptr);
    ~TBULLETIN_PESEES_FRM() override;

    ScaleLink* scaleLink() const { return m_scale->link(); }
    // The ticket of the list's current row, if any.
    std::optional<qint64> currentTicket() const;

    widgets::DatasetGrid* BULLETIN_PESEE = nullptr;
    widgets::FilterRow* filtre = nullptr; // "Cherchez..." over the list's columns
    QLabel* footer = nullptr;             // the count and weights of every ticket listed
    QDateEdit* DU = nullptr;
    QDateEdit* AU = nullptr;
    QComboBox* matricule = nullptr;
    QComboBox* client = nullptr;
    QComboBox* produit = nullptr;
    QComboBox* chauffeur = nullptr;
    QComboBox* destination = nullptr;
    QComboBox* Transporteur = nullptr;
    QLineEdit* poids_tare = nullptr;
    QLineEdit* poids_brute = nullptr;
    QLineEdit* poids_net = nullptr;
    QDateEdit* date_tare = nullptr;
    QLineEdit* p_u = nullptr;
    QCheckBox* mnt_forfait = nullptr;
    QLineEdit* pu_tr = nullptr;
    QCheckBox* Tr_forfait = nullptr;
    QCheckBox* ToggleMouvement = nullptr;
    QLabel* indicateur_panel = nullptr;
    QPushButton* ajouterBtn = nullptr;
    QPushButton* MODIFIERBtn = nullptr;
    QPushButton* SUPPRIMERbtn = nullptr;
    QPushButton* AnnulerBtn = nullptr;
    QPushButton* IMPRIMERbtn = nullptr;
    QPushButton* Button1 = nullptr;      // "Transfert"
    QPushButton* SpeedButton1 = nullptr; // "Valider"
    QPushButton* perpesee = nullptr;
    QPushButton* despesee = nullptr;
    QPushButton* SpeedButton2 = nullptr; // undo tare
    QPushButton* SpeedButton3 = nullptr; // undo gross
    QPushButton* cxButton5 = nullptr;    // "Fermer"
    QPushButton* connect_btn = nullptr;
    QPushButton* Configurerbtn = nullptr;

public slots:
    void FormShow() override;
    void reloadList();
    void ajouterBtnClick();
    void MODIFIERBtnClick();
    void SUPPRIMERbtnClick();
    void AnnulerBtnClick();
    void SpeedButton1Click();
    void IMPRIMERbtnClick();
    void Button1Click();
    void perpeseeClick();
    void despeseeClick();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void cxButton5Click();
    void ToggleMouvementClick();
    void ResetTicketEntry();
    void UpdateTicketButtons();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* e) override;
    void escapePressed() override;

private:
    // The last reading's whole weight for a weighing button; empty (and said when the scale is gone
    // or the number beyond its range) when it gives none.
    std::optional<qint64> readingWeight();
    void buildWindow();
    void loadParties();
    void stopScale();
    void weightsChanged();
    // The box shows `weight`, which the ticket then holds in `held`.
    void showWeight(QLineEdit* box, TicketWeight& held, const TicketWeight& weight);
    // Text put in a box other than by showWeight: what the operator typed.
    void weightTyped(TicketWeight& held, const QString& text);
    void truckChosen();
    void printStored(qint64 ticket);
    void listDoubleClicked(const QModelIndex& at);

    WeighbridgeScreenContext m_ctx;
    ScaleControls* m_scale = nullptr; // the link, its reading and its buttons
    bool m_tareWeighed = false, m_grossWeighed = false, m_auto = true, m_editing = false, m_adding = false;
    std::optional<qint64> m_editedTicket;
    WeighedTares m_tares;         // what the ticket being weighed wrote to its trucks, until it is saved
    TicketWeight m_tare, m_gross; // as the tare and gross boxes show them
    TicketWeight m_previousTare, m_previousGross; // what the undo buttons put back
    bool m_showingWeight = false;                 // a box is being filled by showWeight
};

// "Bulletins de pesées" of the main menu: the register on the fiscal year, shown modally.
void showTicketRegister(const WeighbridgeScreenContext& context, QWidget* parent);

} // namespace vorta::weighbridge::ui
