#pragma once

#include <QLibrary>
#include <QString>

#include <mutex>

// A library loaded when it is first needed rather than with the program
// (the ones that bring dozens of other libraries into every start), its
// functions looked up into a table of pointers.

// What loading gave: the table, or why there is none.
template <typename Api>
struct RuntimeLibrary
{
    Api api{};
    bool ok = false;
    QString problem;
};

// Looks up a loaded library's functions into the table's slots; the first
// one missing is what the library lacks.
class FunctionResolver
{
public:
    explicit FunctionResolver(QLibrary &library)
        : m_library(library)
    {
    }

    template <typename Function>
    void operator()(Function &slot, const char *name)
    {
        slot = reinterpret_cast<Function>(m_library.resolve(name));
        if (!slot && m_missing.isEmpty())
            m_missing = QString::fromLatin1(name);
    }

    // Empty when every function was found.
    QString problem() const
    {
        return m_missing.isEmpty() ? QString() : m_library.fileName() + QStringLiteral(" has no ") + m_missing;
    }

private:
    QLibrary &m_library;
    QString m_missing;
};

// The table `load` makes, made once for the program's life, from any
// thread; null when the library cannot be used, and `problem` then says why.
template <typename Api>
const Api *loadedOnce(RuntimeLibrary<Api> (*load)(), QString &problem)
{
    static std::once_flag once;
    static RuntimeLibrary<Api> loaded;
    std::call_once(once, [load] { loaded = load(); });
    problem = loaded.problem;
    return loaded.ok ? &loaded.api : nullptr;
}
