#pragma once
// What the sales services need of the logged-in user.
#include "documents/document_login.h"

namespace vorta::sales {

using SalesLogin = documents::DocumentLogin;

} // namespace vorta::sales
