/*
 * Words an exception for display: the demangled name of its dynamic type, then its message read as
 * UTF-8.
 */
#include "app/failure_text.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace vorta {

namespace {

QString className(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; if it fails, the mangled name is
    // shown.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // "std::runtime_error" becomes "runtime_error".
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

} // namespace

QString failureMessage(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QString failureText(const std::exception& e)
{
    return className(e) + QStringLiteral(" : ") + failureMessage(e);
}

} // namespace vorta
