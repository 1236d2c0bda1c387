#pragma once
// The entry-reference data module: the stock datasets of a company file kept by entry reference
// (first in, first out; the company's TAUX_IFU = 2). Every query runs on the central module's company
// database and its default transaction; several have the same names as the central module's
// average-cost twins (PRODUIT_A_VENDRE, INVENTAIRES, ETAT_STOCK, FICHE_DE_STOCK...), so the screens
// pick the module by the costing mode and keep the dataset name.
#include "core/dataset/dataset.h"

#include <QObject>
#include <map>
#include <memory>

namespace vorta {

class TDM;

class TDM_REF_ENTREE : public QObject
{
    Q_OBJECT
public:
    explicit TDM_REF_ENTREE(TDM& dm, QObject* parent = nullptr);
    ~TDM_REF_ENTREE() override;

    data::Dataset& ds(const QString& name) const; // throws std::out_of_range for an unknown name
    data::Dataset* findDataset(const QString& name) const;
    TDM& dm() const { return m_dm; }

    // Stored texts the credit-note and return commands swap into PRODUIT_A_VENDRE:
    // "PRIX_A_VENDRE_SORTIES" (the list's own text) and "PRIX_A_VENDRE_RETOUR"; also "PAVA", "PAVV".
    static QStringList storedText(const QString& name);

private:
    data::Dataset& define(const QString& name, const QStringList& lines);

    TDM& m_dm;
    std::map<QString, std::unique_ptr<data::Dataset>> m_datasets; // upper-case name
};

// The company's costing mode, read afresh from the open company row (DOSSIERS.TAUX_IFU, compared as a
// decimal value): true for stock kept by entry reference.
bool entryReferenceMode(const TDM& dm);

} // namespace vorta
