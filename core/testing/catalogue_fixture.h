#pragma once
// A company database built from the project's scripts with the data module on it and a small
// catalogue (units, families, VAT codes, third parties, articles) for the tests of the screens'
// widgets and of the master data. The scripts' empty company rather than the test company: these
// tests count every row of the tables they keep. Header only: core/testing sits below the data
// module's library, and only tests that link it include this.
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/testing/db_fixture.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorta::test {

class CatalogueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({"SYSDBA", {}});
        dm->VORTA.setDatabaseName(freshCompanyCopy("catalogue"));
        dm->VORTA.connect();
        installRules();
        seed();
    }
    void TearDown() override
    {
        if (dm->VORTA.isConnected())
            dm->VORTA.disconnect();
    }
    // The rules a suite needs on the data module before the catalogue is written.
    virtual void installRules() {}

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    qint64 count(const QString& sql, const QVariantMap& params = {})
    {
        return value(sql, params).toLongLong();
    }

    // Two units, two families (the second with accounts), VAT codes 19 and 9, customers C0001 and
    // C0002 (id 1, 2), suppliers F0009 (id 3) and F0001 (id 4), a mixed party (id 5), two articles.
    void seed()
    {
        exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'KG')");
        exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (2, 'PIECE')");
        exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (1, 'DIVERS')");
        exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE, CPTE_ACHAT, CPTE_STOCK, CPTE_CONSOMMATION, "
             "CPTE_PRODUIT) VALUES (2, 'MATERIAUX', '60100', '30000', '60300', '70000')");
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (1, 'N', 'Normal', 19)");
        exec("INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (2, 'R', 'Reduit', 9)");
        db::Transaction& tr = dm->TR_VORTA;
        const QVariantMap notMixed{{"MIXTE", 0}};
        addParty(tr, 1, "C0001", "Client un", 1, notMixed);
        addParty(tr, 2, "C0002", "Client deux", 1, notMixed);
        addParty(tr, 3, "F0009", "Fournisseur A", 0, notMixed);
        addParty(tr, 4, "F0001", "Fournisseur B", 0, notMixed);
        addParty(tr, 5, "M0001", "Mixte", 1, {{"MIXTE", 1}});
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_FAMILLE, ID_UNITE, TAUX_M1, TAUX_M2, "
             "TAUX_TVA) VALUES (1, 'A001', 'Ciment', 1, 1, 20, 10, 19)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_FAMILLE, ID_UNITE, MARGE1, PRIX_V2, "
             "TAUX_TVA) VALUES (2, 'A002', 'Sable', 1, 1, 50, 300, 9)");
        db::nextGeneratorValue(tr, "CLIENTS_ID_CLIENT_GEN", 5);
        db::nextGeneratorValue(tr, "ARTICLES_ID_ART_GEN", 2);
        db::nextGeneratorValue(tr, "UNITES_ID_UNITE_GEN", 2);
        db::nextGeneratorValue(tr, "FAMILLES_ID_FAMILLE_GEN", 2);
        // Committed, so that a screen's rollback undoes only what the test did after.
        tr.commitRetaining();
    }

    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
};

} // namespace vorta::test
