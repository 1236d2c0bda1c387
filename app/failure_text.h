#pragma once
// How the start-up and the company-file commands report a failure: the exception's class name, " : "
// and its message, as the users and the support staff have always read them.
#include <QString>
#include <exception>

namespace vorta {

// "DatabaseError : <server message>"; the class name without its namespaces.
QString failureText(const std::exception& e);
// The message alone (for refusals the program words itself).
QString failureMessage(const std::exception& e);

} // namespace vorta
