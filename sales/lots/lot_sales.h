#pragma once
// The kinds of the lot sales lists: sales invoices (1) and delivery notes (2), the same documents as
// the plain sales lists (every list, print and return reads them alike), entered lot by lot. Their
// menu commands, rights rows (16 and 17), titles and captions.
#include "documents/document_kind.h"

#include <vector>

namespace vorta::sales::lots {

// Kind 1 then kind 2.
const std::vector<documents::DocumentKind>& lotSalesKinds();
const documents::DocumentKind& lotSalesKind(int nature);

} // namespace vorta::sales::lots
