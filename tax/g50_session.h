#pragma once
// The life of one return from its build to its closing, as the editor lives it: an existing return
// of the period is offered for change and never overwritten silently, a build is stored without a
// commit, "Valider" stores and commits keeping the transaction, closing asks whether to keep the
// changes and otherwise undoes them, the build's own store included.
#include "core/common/user_interaction.h"
#include "tax/g50_builder.h"

namespace vorta::tax {

class G50Session
{
public:
    G50Session(db::Transaction& tr, UserInteraction& ui) : m_tr(tr), m_ui(ui) {}

    // Finds the return of the period and variant. A stored one is changed only when the user says so
    // ("G50 existe voullez vous la modifiée...?"); No shows it as stored, nothing rebuilt or written.
    // A new or accepted one is filled and stored, not committed. Throws G50BuildError (the
    // transaction rolled back to where it was) when the build cannot be done.
    void start(const G50BuildInput& in);

    G50Return& record() { return m_record; }
    const G50Return& record() const { return m_record; }
    // True once something was stored or typed that no commit has made durable.
    bool pending() const { return m_pending || !m_record.changedColumns().empty(); }
    // False after No to the question of an existing return: the editor shows it as stored.
    bool rebuilt() const { return m_rebuilt; }

    // "Valider": stores what changed and commits, keeping the transaction.
    void validate();
    // "Fermer": with pending changes asks "Enregistrer les modifications?"; Yes validates, No rolls
    // the transaction back (keeping it), which also undoes the build's store.
    void close();

private:
    db::Transaction& m_tr;
    UserInteraction& m_ui;
    G50Return m_record;
    bool m_pending = false;
    bool m_rebuilt = false;
};

} // namespace vorta::tax
